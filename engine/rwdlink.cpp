// The calls into the routines of the subset-map copies, the labelled reads,
// the set writers and the Display pages.
#include "engine/rwdwork.h"

namespace engine::rwd {

bool subset_copy_real(char, const Work&, std::span<float>, std::span<float>, std::string& err) { return internal("E-Not yet wired: subset copy", err); }
bool subset_copy_int(char, const Work&, std::span<int>, std::span<int>, std::string& err) { return internal("E-Not yet wired: subset copy", err); }
bool read_block(Work&, std::span<float>, std::vector<std::string>&, std::string&, std::string& err) { return internal("E-Not yet wired: read block", err); }
bool read_whole(Work&, std::span<float>, std::vector<std::string>&, header_array::Dims7&, std::string&, std::string& err) { return internal("E-Not yet wired: read whole", err); }
bool work_file_read(Work&, std::span<float>, std::string& err) { return internal("E-Not yet wired: work file", err); }
bool text_head(Work&, std::string& err) { return internal("E-Not yet wired: text head", err); }
bool write_gams(Work&, std::span<float>, std::span<int>, std::string& err) { return internal("E-Not yet wired: gams", err); }
bool display_page(Work&, std::span<float>, std::span<int>, std::string& err) { return internal("E-Not yet wired: display", err); }
bool write_set(Work&, std::string& err) { return internal("E-Not yet wired: set", err); }
bool write_all_sets(Work&, std::string& err) { return internal("E-Not yet wired: all sets", err); }

}  // namespace engine::rwd

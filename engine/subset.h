// SUBSET statements: how the elements of a small set lie in a big set, as a
// subset map (kinds "e" by names, "n" by numbers read from a file, "C" a
// complement) or as an offset (kind "i", a consecutive run).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/readunit.h"
#include "run_files/stmt_records.h"
#include "services/kr_types.h"

namespace engine {

// The body of a SUBSET record read back (its bytes are written by
// run_files/stmt_records.h): false when the bytes are not a whole record.
// The complement's Postsim letter is not read: a complement is always
// carried out as a statement of the simulation (Postsim "n").
bool subset_map_parse(const std::vector<unsigned char>& bytes, run_files::SubsetMapRecord& r);
bool subset_run_parse(const std::vector<unsigned char>& bytes, run_files::SubsetRunRecord& r);
bool subset_complement_parse(const std::vector<unsigned char>& bytes, run_files::SubsetComplementRecord& r);

// The next SUBSET statement of kind "e", "n" or "f" on stunit. caller "fx"
// reads the kind record first; "pv" does not. q: the subset number the
// caller expects. pvswitch: the interpreter's "carry out" switch. The map
// goes to the subset-map store from ssmpst(q).
void fxniss(std::string_view caller, int stunit, int q, ReadUnit& ru, bool pvswitch, std::string& err);

// Kind "e": map(k) = position in set b of the name of element k of set s
// (case ignored). map holds `room` entries.
void fxssel(int s, int b, int room, std::span<int> map, std::string& err);

// Kind "n": the map read from the integer vector at header of logical file
// lfn, checked against the sizes ns of S and nb of B.
void fxssen(int lfn, ReadUnit& ru, std::string_view header, int ns, int nb, std::span<int> map, std::string& err);

// Kind "C": subset q (set s) is big set B without the elements of T, mapped
// to B through the chain of subsets on the record. store_name names the
// map store in messages.
void fxssc(std::string_view caller, int stunit, bool pvswitch, int q, int s, std::string_view store_name,
           std::string& err);

// Kind "i": the offset of a consecutive run S in B, into ssios(q).
void fxiss(std::string_view caller, int stunit, int q, bool pvswitch, std::string& err);

}  // namespace engine

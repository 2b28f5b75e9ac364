// Writes the Auxiliary files of a model program from its description:
//   kr_axgen ledora|decomp <root>
// gives <root>.axs and <root>.axt. Run by the build next to the programs.
//   kr_axgen names <file>
// writes the modeller's reference of the files, sets and coefficients of
// both programs (docs/COEFFICIENTS.md, target coefficients_doc).
#include <cstdio>
#include <fstream>
#include <string>

#include "models/decomp/decomp_desc.h"
#include "models/description/names_doc.h"
#include "models/ledora/ledora_desc.h"
#include "run_files/ax_writer.h"
#include "services/errors.h"
#include "services/reset.h"
#include "services/std_descriptors.h"

namespace {

int write_names(const char* path) {
  const std::string text = models::names_doc({&models::ledora_desc(), &models::decomp_desc()});
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "E-Unable to write '%s'\n", path);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  services::open_standard_descriptors();
  if (argc != 3) {
    std::fprintf(stderr, "E-Usage: kr_axgen ledora|decomp <root of the Auxiliary files>\n"
                         "         kr_axgen names <file>\n");
    return 1;
  }
  const std::string which = argv[1];
  if (which == "names") return write_names(argv[2]);
  const models::ModelDesc* d = which == "ledora"   ? &models::ledora_desc()
                               : which == "decomp" ? &models::decomp_desc()
                                                   : nullptr;
  if (!d) {
    std::fprintf(stderr, "E-Unknown model '%s'\n", which.c_str());
    return 1;
  }
  services::reset_run_services();  // the start-of-run settings the file opener needs
  std::string err;
  const run_files::AxModel m = models::to_ax_model(*d, d->created, err);
  if (!services::iserr(err)) run_files::write_aux_files(m, argv[2], err);
  if (services::iserr(err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  return 0;
}

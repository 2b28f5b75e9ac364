// Writes the Auxiliary files of a model program from its description:
//   kr_axgen ledora|decomp <root>
// gives <root>.axs and <root>.axt. Run by the build next to the programs.
#include <cstdio>
#include <string>

#include "models/decomp/decomp_desc.h"
#include "models/ledora/ledora_desc.h"
#include "run_files/ax_writer.h"
#include "services/errors.h"
#include "services/reset.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "E-Usage: kr_axgen ledora|decomp <root of the Auxiliary files>\n");
    return 1;
  }
  const std::string which = argv[1];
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

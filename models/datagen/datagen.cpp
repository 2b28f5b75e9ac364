// Makes example data files for a model program:
//   kr_datagen ledora|decomp <directory> [regions=3] [traded=5] [margins=1]
//              [cgds=1] [endowments=3] [seed=1]
// The sizes are the numbers of regions, traded commodities (of which the
// last `margins` are margin commodities), capital goods and endowments (the
// last of which is "capital"). The same seed gives the same files.
// Stopped by SIGINT, SIGTERM or SIGHUP, it leaves every data file as it was,
// says so ("E-Interrupted by signal ..."), and ends with exit code 1.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "models/datagen/database.h"
#include "models/datagen/write_files.h"
#include "models/decomp/decomp_desc.h"
#include "models/ledora/ledora_desc.h"
#include "services/errors.h"
#include "services/reset.h"
#include "services/std_descriptors.h"
#include "services/stop_signals.h"

namespace {

int usage(const char* why) {
  std::fprintf(stderr,
               "E-%s\nUsage: kr_datagen ledora|decomp <directory> [regions=N] [traded=N] [margins=N] [cgds=N] "
               "[endowments=N] [seed=N]\n",
               why);
  return 1;
}

bool number(const std::string& text, long long& v) {
  if (text.empty() || text.size() > 18) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  v = std::atoll(text.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  services::open_standard_descriptors();
  if (argc < 3) return usage("Program and directory needed");
  const std::string which = argv[1];
  const models::ModelDesc* d = which == "ledora"   ? &models::ledora_desc()
                               : which == "decomp" ? &models::decomp_desc()
                                                   : nullptr;
  if (!d) return usage("Unknown program");
  models::datagen::Sizes z;
  long long seed = 1;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    const auto eq = a.find('=');
    long long v = 0;
    if (eq == std::string::npos || !number(a.substr(eq + 1), v)) return usage(("Bad argument " + a).c_str());
    const std::string key = a.substr(0, eq);
    if (key == "seed") {
      seed = v;
      continue;
    }
    // The limit of the data base itself, so that every size the arguments
    // pass can be made.
    if (v > models::datagen::kMaxSize)
      return usage(("Size too large in " + a + " (at most " + std::to_string(models::datagen::kMaxSize) + ")").c_str());
    if (key == "regions") z.regions = int(v);
    else if (key == "traded") z.traded = int(v);
    else if (key == "margins") z.margins = int(v);
    else if (key == "cgds") z.cgds = int(v);
    else if (key == "endowments") z.endowments = int(v);
    else return usage(("Unknown argument " + a).c_str());
  }
  services::reset_run_services();  // the start-of-run settings the writers need
  services::catch_stop_signals();
  std::string err;
  models::datagen::write_data_files(*d, argv[2], z, std::uint64_t(seed), err);
  if (services::iserr(err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  return 0;
}

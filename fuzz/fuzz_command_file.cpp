// A Command file from outside: read and stored as a run reads it, then the
// statements taken as the run takes them (debug options, first sizes of the
// matrix store, the option statements, "file" statements with "<cmf>"
// replaced, words of every statement).
#include <cstdint>
#include <string>

#include "command_file/access.h"
#include "command_file/debug_options.h"
#include "command_file/fxsnz.h"
#include "command_file/optstmts.h"
#include "command_file/progopts.h"
#include "common.h"
#include "services/cmdline.h"
#include "services/errors.h"
#include "tables/krcm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  krfuzz::run_one([&] {
    krfuzz::write_input("run.cmf", data, size);
    services::krbas1.cmffn = "run.cmf";
    if (!krfuzz::read_command_file("run.cmf")) return;
    tables::krcm_t& cm = tables::krcm;
    std::string err;
    // Words of every statement, and the "?" under a character of each.
    for (int n = 1; n <= cm.ncmst && n <= 200; ++n) {
      int start = 1;
      for (int k = 0; k < 40; ++k) {
        std::string word;
        int endoff = 0;
        command_file::cmgnwc(word, n, start, endoff, 1, cm, err);
        if (!err.empty() || endoff <= start) break;
        start = endoff;
      }
      err.clear();
      command_file::cmsep("sy", n, cm.cmst(n) + 1, cm, err);
      err.clear();
    }
    kr::Vec1<int> switches(200, 0);
    command_file::cmdbop(cm, 200, switches, err);
    err.clear();
    int mmnz = 0, mmnz1 = 0, mmnz2 = 0;
    command_file::fxsnz("fx", true, mmnz, mmnz1, mmnz2, cm, err);
    err.clear();
    // The option statements name a log file; a name that could reach
    // outside the private directory is not given to them.
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('/') == std::string::npos && text.find('\\') == std::string::npos) {
      command_file::ProgramOptions opt;
      opt.cmf = 1;
      command_file::RunOptions ro;
      command_file::fxopcf("fx", opt, cm, "fuzz", ro, err);
      err.clear();
    }
    for (int i = 0; i < 20; ++i) {
      int n = 0;
      command_file::cmgnck("file", n, cm, err);
      if (n == 0 || !err.empty()) break;
      std::string word;
      int endoff = 0;
      command_file::cmgnwc(word, n, 1, endoff, 4, cm, err);
      if (!err.empty()) break;
      int repok = 0;
      std::string root;
      command_file::cmf_root("run.cmf", repok, root);
      command_file::krreps("cmf", repok, root, word, err);
      err.clear();
    }
  });
  return 0;
}

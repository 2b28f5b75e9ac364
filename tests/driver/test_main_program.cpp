// The main program run as a real process: a small model program on the
// driver, copied into a temporary directory beside the Auxiliary files the
// run-files writer makes for it, with its Command file and data files.
#include <filesystem>
#include <iostream>
#include <regex>

#include "../run_files/ax_fixture.h"
#include "kr_test.h"
#include "run_files/ax_writer.h"
#include "run_process.h"

namespace {

using drvtest::has_flat;
using drvtest::has_line;
using drvtest::Outcome;
using drvtest::tail;

const char* const kOk = "  (The program has completed without error.)";
const char* const kFail = "  (The program terminated with an error.)";

class MainProgram : public axtest::AxTest {
 protected:
  std::string temp;
  std::string prog;

  void SetUp() override {
    axtest::AxTest::SetUp();
    temp = dir.file("tmp");
    std::filesystem::create_directory(temp);
    prog = dir.file("drvtest");
    std::filesystem::copy_file(KR_DRVTEST, prog);
    write_model(axtest::small_model());
    axtest::ints_file("in.har", "VAL1", {1, 2, 3});
  }

  void write_model(const run_files::AxModel& m) {
    std::string err;
    run_files::write_aux_files(m, dir.file("drvtest"), err);
    ASSERT_EQ(err, "");
    axtest::restart_run();
  }

  Outcome run(const std::vector<std::string>& args) { return drvtest::run(prog, args, temp); }

  // A run with the Command file run.cmf holding text.
  Outcome run_cmf(const std::string& text, std::vector<std::string> extra = {}) {
    krtest::write_file("run.cmf", text);
    std::vector<std::string> args = {"-cmf", "run.cmf"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run(args);
  }
};

const char* const kCmf =
    "file INPUT = in.har ;\n"
    "file OUTPUT = out.har ;\n"
    "log file = run.log ;\n";

}  // namespace

TEST_F(MainProgram, CleanRunEndsWithoutError) {
  Outcome r = run_cmf(kCmf);
  EXPECT_EQ(r.code, 0) << r.out;
  std::cerr << r.out;
  EXPECT_EQ(tail(r.lines, 3), (std::vector<std::string>{"  ", kOk, "  "})) << r.out;
}

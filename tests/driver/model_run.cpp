/*
 * Sets up a directory where the built test program can run as a process of its own, with its
 * Auxiliary files and input beside it. SetUp makes all of these before a test starts. A test may
 * then replace the model with write_model and start the program through run, or through run_cmf,
 * which writes the Command file first.
 */
#include "model_run.h"

#include <filesystem>

#include "header_array/ha_write2d.h"
#include "kr_test.h"
#include "lifecycle/openfile.h"
#include "run_files/ax_writer.h"
#include "services/fio.h"
#include "services/units.h"

namespace drvtest {

run_files::AxModel drvtest_model() { return axtest::small_model(); }

void ModelRun::SetUp() {
  axtest::AxTest::SetUp();
  temp = dir.file("tmp");
  std::filesystem::create_directory(temp);
  prog = dir.file("drvtest");
  // The program beside its own Auxiliary files: a second name of the built
  // program where the file system allows it, else a copy (tens of megabytes
  // for each test running at the same time).
  std::error_code linked;
  // The error_code overload does not throw, so a refused link only sets linked and the copy
  // follows.
  std::filesystem::create_hard_link(KR_DRVTEST, prog, linked);
  if (linked) std::filesystem::copy_file(KR_DRVTEST, prog);
  write_model(drvtest_model());
  // COM varies fastest, so the three regions get 1 to 4, 5 to 8 and 9 to 12, and V2 sums to 10, 26
  // and 42.
  write_input({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
}

void ModelRun::write_input(const std::vector<float>& v1) {
  std::string err;
  int unit = 0, ok = 0;
  services::krunit("new", unit, err);
  lifecycle::opflpn(unit, "in.har", "new", "header", ok, err);
  const std::vector<std::string> com = {"trade", "transport", "food", "mfg"};
  krtest::capture([&] {
    header_array::putcv(unit, "H2  ", com, 12, 1, 4, 12, "Commodities", err);
    header_array::putrm(unit, "VAL1", v1, 4, 3, 4, 3, "Value flows", err);
  });
  services::fio::close(unit);
  services::krunit("end", unit, err);
  ASSERT_EQ(err, "");
}

void ModelRun::write_model(const run_files::AxModel& m) {
  std::string err;
  krtest::capture([&] { run_files::write_aux_files(m, dir.file("drvtest"), err); });
  ASSERT_EQ(err, "");
  axtest::restart_run();
}

Outcome ModelRun::run(const std::vector<std::string>& args) { return drvtest::run(prog, args, temp); }

Outcome ModelRun::run_cmf(const std::string& text, std::vector<std::string> extra) {
  krtest::write_file("run.cmf", text);
  std::vector<std::string> args = {"-cmf", "run.cmf"};
  args.insert(args.end(), extra.begin(), extra.end());
  return run(args);
}

}  // namespace drvtest

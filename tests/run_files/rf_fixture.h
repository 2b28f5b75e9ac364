// Shared set-up of the run-file tests: a clean run in a temporary directory,
// the logical-file table filled directly, a Command-file store, a Report
// file, and small Header Array files.
#pragma once

#include <string>
#include <vector>

#include "kr_test.h"
#include "run_files/datafiles.h"

namespace rftest {

// One logical file: name, type ("old", "new", "wuv"), form ('h', 't', 'g'),
// used by the program, updated.
struct Lfile {
  std::string name;
  std::string type;
  char form = 'h';
  int used = 1;
  char updated = 'n';
};

// The headers of a Header Array file, in order (at most 64).
std::vector<std::string> file_headers(const std::string& name);

class RunFilesTest : public krtest::RunTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The model's logical files (rows 1..n; three extra rows).
  void files(const std::vector<Lfile>& rows);
  // A Command file run.cmf holding these statements (in stored form).
  void cmf(const std::vector<std::string>& statements);
  // Starts a Report file; report_text() gives what it holds so far.
  void report();
  std::string report_text();
  // Runs the naming of the data files; returns the terminal output.
  std::string oadf(run_files::DataFilePlan& plan, std::string& err);

  // A Header Array file holding integer arrays at the given headers.
  static void make_har(const std::string& name, const std::vector<std::string>& headers);
  // The headers of a Header Array file, in order.
  static std::vector<std::string> headers_of(const std::string& name);

  std::string dir() const { return tmp_->path(); }

 private:
  krtest::TempDir* tmp_ = nullptr;
  int report_unit_ = 0;
};

}  // namespace rftest

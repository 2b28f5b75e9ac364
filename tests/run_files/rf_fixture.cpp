/*
 * Prepares a run without reading Auxiliary files or a Command file: the logical-file table and the
 * statement store are filled directly, and fxoadf then works on them. SetUp makes the directory
 * and puts the run settings to a known state, and TearDown closes the files before removing it.
 * The tables are global, so a test sets up its rows before it calls oadf.
 */
#include "rf_fixture.h"

#include "cm_store.h"

#include "command_file/progopts.h"
#include "header_array/duphead.h"
#include "header_array/ha_find.h"
#include "header_array/ha_write2d.h"
#include "run_files/filenames.h"
#include "services/cmdline.h"
#include "services/fio.h"
#include "lifecycle/openfile.h"
#include "services/settings.h"
#include "services/units.h"
#include "tables/krcm.h"
#include "tables/pvinc5.h"

namespace rftest {

void RunFilesTest::SetUp() {
  krtest::RunTest::SetUp();
  // A test that starts a new case calls SetUp again: the directory of the
  // case before goes first.
  delete tmp_;
  tmp_ = new krtest::TempDir();
  services::krscmf(0);
  services::krsrec(0);
  services::krsrpt(0, 0);
  services::krsefo(0);
  services::krseci(0);
  std::string err;
  services::krscmp(err);
  services::krseha("off", err);
  char policy = 'd', occurred = 'n';
  services::krdphs('s', policy, occurred, 0, err);
}

void RunFilesTest::TearDown() {
  // Files are closed while their directory still exists. The pointer is cleared after the delete,
  // so a later SetUp deletes nothing twice.
  services::fio::close_all();
  delete tmp_;
  tmp_ = nullptr;
  krtest::RunTest::TearDown();
}

void RunFilesTest::files(const std::vector<Lfile>& rows) {
  std::string err;
  const int n = int(rows.size());
  // Three rows more than the model has are allocated, but NUMFL counts the model's own: two files
  // give 5 rows and NUMFL 2.
  tables::allfl(n + 3, err);
  ASSERT_EQ(err, "");
  auto& t = tables::pvinc5;
  t.NUMFL = n;
  for (int i = 1; i <= n; ++i) {
    const Lfile& r = rows[std::size_t(i - 1)];
    t.fllnam(i) = kr::pad(r.name, 20);
    t.fltyp(i) = kr::pad(r.type, 3);
    t.flfm(i) = r.form;
    t.flsm(i) = r.used;
    t.fludst(i) = r.updated;
  }
}

// No file is written; the settings only say that a Command file named run.cmf is in use.
void RunFilesTest::cmf(const std::vector<std::string>& statements) {
  krtest::fill_store(tables::krcm, statements);
  services::krscmf(1);
  services::krbas1.clcmf = 1;
  services::krbas1.cmffn = "run.cmf";
}

void RunFilesTest::report() {
  std::string err;
  std::string desc = "RPTUN ";
  services::kruni2("new", report_unit_, desc, err);
  ASSERT_EQ(services::fio::open(report_unit_, {"run.rpt", services::fio::Form::formatted, "replace"}), 0);
  services::krsrpt(1, report_unit_);
}

std::string RunFilesTest::report_text() {
  // Without the flush, lines still in the buffer would be missing from the text read back.
  services::fio::flush(report_unit_);
  return krtest::read_file("run.rpt");
}

std::string RunFilesTest::oadf(run_files::DataFilePlan& plan, std::string& err) {
  return krtest::capture([&] { run_files::fxoadf(plan, err); });
}

void RunFilesTest::make_har(const std::string& name, const std::vector<std::string>& headers) {
  std::string err;
  int u = 0;
  services::krunit("new", u, err);
  int ok = 0;
  lifecycle::opflpn(u, name, "new", "header", ok, err);
  ASSERT_EQ(ok, 1) << name;
  // Each header gets an array of one integer, as these tests care about the headers and not the
  // data.
  const std::vector<int> v{7};
  for (const auto& h : headers) header_array::putiv(u, h, v, 1, 1, 1, "test array", err);
  services::fio::close(u, false);
  services::krunit("end", u, err);
  ASSERT_EQ(err, "");
}

std::vector<std::string> RunFilesTest::headers_of(const std::string& name) { return file_headers(name); }

std::vector<std::string> file_headers(const std::string& name) {
  std::string err;
  int u = 0;
  services::krunit("new", u, err);
  std::vector<std::string> list(64);
  // The count stays 0 when the file does not open, so the list is cut to nothing and the caller
  // gets an empty result.
  int count = 0;
  if (services::fio::open(u, {name, services::fio::Form::unformatted, "old"}) == 0)
    header_array::lsthd2(u, 0, 64, "list", list, count, err);
  services::fio::close(u, false);
  services::krunit("end", u, err);
  list.resize(std::size_t(count));
  return list;
}

}  // namespace rftest

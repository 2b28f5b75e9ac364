// TRANSFER statements between real Header Array files in a temporary
// directory: one header, every unread or unwritten header, the updated file,
// when a statement is due, and its refusals.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "engine/transfer.h"
#include "engine_fixture.h"
#include "header_array/ha_find.h"
#include "header_array/ha_write2d.h"
#include "run_files/filenames.h"
#include "services/errors.h"
#include "services/settings.h"
#include "services/units.h"

using enginetest::EngineTest;
namespace fio = services::fio;

namespace {

// Logical file 1 "INFILE" (old, headers ABCD, EFGH, XXAB, xxcd, IJKL) and
// file 2 "OUTFILE" (new, empty); the updated version of file 1 is
// "in-upd.har".
class TransferTest : public EngineTest {
 protected:
  // Builds tables and files for two logical files. Allocation comes before any entry is set, and
  // the paths in afn are filled before the files are created under the same names.
  void SetUp() override {
    EngineTest::SetUp();
    // The record of output files outlives a single test, so it is cleared both here and in
    // TearDown; otherwise one test's outputs would still be known to the next.
    run_files::forget_outputs();
    std::string err;
    services::krscmp(err);  // the layout check of existing files needs the compiler code
    tables::allfl(2, err);
    tables::allwr(2, err);
    tables::alltr(3, err);
    tables::allst('p', 1, err);
    tables::allss('p', 1, err);
    tables::allrd(2, err);
    ASSERT_EQ(err, "");
    tables::pvinc5_t& t = tables::pvinc5;
    t.NUMFL = 2;
    const char* names[] = {"INFILE", "OUTFILE"};
    const char* types[] = {"old", "new"};
    for (int f = 1; f <= 2; ++f) {
      t.fllnam(f) = kr::pad(names[f - 1], 20);
      t.flfm(f) = 'h';
      t.fltyp(f) = types[f - 1];
      t.flntru(f) = 0;
    }
    // The second index picks the version: 1 is the file itself, 2 its updated version. File 2 is
    // given no updated version.
    t.afn(1, 1) = kr::pad(dir_.file("in.har"), 512);
    t.afn(1, 2) = kr::pad(dir_.file("in-upd.har"), 512);
    t.afn(2, 1) = kr::pad(dir_.file("out.har"), 512);
    t.NUMST = t.NUMSS = 1;
    // One set and one subset exist with blank headers, so they do not mark any header of INFILE as
    // read. Tests that need this fill in the header and its file number.
    t.stelhd(1) = t.ssenhd(1) = "    ";
    make_file("in.har", {"ABCD", "EFGH", "XXAB", "xxcd", "IJKL"});
    make_file("in-upd.har", {"OLD1"});
    make_file("out.har", {});
    units_.reset();
    services::krunit("new", units_.rdun, err);
    services::krunit("new", units_.wrun, err);
    ASSERT_EQ(err, "");
    // With these three switches on, statements to a new file and to an updated file are both due;
    // tests turn off what they want to hold back.
    run_.fstpas = run_.dowr = run_.doud = true;
  }

  void TearDown() override {
    run_files::forget_outputs();
    EngineTest::TearDown();
  }

  // A Header Array file holding a 1 x 1 integer array at each header.
  void make_file(const std::string& name, const std::vector<std::string>& heads) {
    // An empty list of heads still creates the file, which is how out.har starts. The arrays hold
    // 1, 2, 3 and so on in file order.
    ASSERT_EQ(enginetest::open_unformatted(90, dir_.file(name), "replace"), 0);
    std::string err;
    int k = 0;
    for (const std::string& h : heads) {
      const std::vector<int> v{++k};
      krtest::capture([&] { header_array::putiv(90, h, v, 1, 1, 1, "value " + h, err); });
    }
    fio::close(90);
    ASSERT_EQ(err, "");
  }

  // The headers of a file, in file order.
  std::vector<std::string> headers_of(const std::string& name) {
    // Opens the file on a unit of its own, so a test calls close_units() first to let go of the
    // file. The list has room for 20 headers and is then cut to the number found.
    EXPECT_EQ(enginetest::open_unformatted(91, dir_.file(name), "old"), 0);
    std::string err;
    int n = 0;
    std::vector<std::string> list(20);
    header_array::lsthd2(91, 0, 20, "MMHEAD", list, n, err);
    fio::close(91);
    EXPECT_EQ(err, "");
    list.resize(std::size_t(n));
    return list;
  }

  static std::vector<unsigned char> body(const std::string& head, int fln1, int fln2) {
    engine::TransferRecord r;
    r.trhead = kr::pad(head, 4);
    r.fln1 = fln1;
    r.fln2 = fln2;
    return run_files::transfer_record_bytes(r);
  }

  // Runs the TRANSFER statements (kind and body records each) one after
  // the other; the error text of the first failure.
  std::string run(const std::vector<std::vector<unsigned char>>& bodies) {
    // Each statement becomes two records, the kind "TR" and the body.
    std::vector<std::vector<unsigned char>> recs;
    for (const auto& b : bodies) {
      recs.push_back(kind_record("TR"));
      recs.push_back(b);
    }
    const int unit = records_file(recs);
    std::string err;
    output_ = krtest::capture([&] {
      // Stops at the first error, so the text returned belongs to the statement that failed and
      // the later ones are not run.
      for (std::size_t k = 0; k < bodies.size() && !services::iserr(err); ++k)
        engine::fxtrhd("fx", unit, run_, units_, tables::pvinc5, tables::pvinc1, err);
    });
    return err;
  }

  // Closes the data files so that their contents can be read.
  void close_units() {
    fio::close(units_.rdun);
    fio::close(units_.wrun);
    // Clearing the file numbers along with the units keeps the two in step: a later statement sees
    // that no file is open and opens it again, as the tests that call run() after this rely on.
    units_.lfnord = units_.lfnowr = 0;
  }


  // The READ, WRITE and TRANSFER statements of the model: header and file
  // (the destination of a TRANSFER, whose source is file 1).
  using Entries = std::vector<std::pair<std::string, int>>;
  static void reads(const Entries& e) {
    tables::pvinc1_t& r = tables::pvinc1;
    r.NUMRD = int(e.size());
    // Each pair is unpacked into the header and file tables. The tables count from 1 and the
    // vector from 0, hence k - 1.
    for (int k = 1; k <= r.NUMRD; ++k) std::tie(r.rdhd(k), r.rdfln(k)) = e[std::size_t(k - 1)];
  }
  static void writes(const Entries& e) {
    tables::pvinc5_t& t = tables::pvinc5;
    t.NUMWR = int(e.size());
    for (int k = 1; k <= t.NUMWR; ++k) std::tie(t.wrhd(k), t.wrfln(k)) = e[std::size_t(k - 1)];
  }
  static void transfers(const Entries& e) {
    tables::pvinc5_t& t = tables::pvinc5;
    t.NUMTR = int(e.size());
    for (int k = 1; k <= t.NUMTR; ++k) {
      std::tie(t.trhd(k), t.trfln2(k)) = e[std::size_t(k - 1)];
      // The source is fixed at file 1, the only old file in the fixture.
      t.trfln1(k) = 1;
    }
  }

  run_files::datafile_units_t units_;
  engine::TransferRun run_;
};

// A named transfer copies XXAB without objection, although the transfers of every unread or
// unwritten header leave it out. The second statement adds to the destination and must not replace
// what the first one put there.
TEST_F(TransferTest, OneNamedHeader) {
  run_.echo1 = true;
  EXPECT_EQ(run({body("EFGH", 1, 2), body("XXAB", 1, 2)}), "");
  EXPECT_TRUE(krtest::has(output_, " Transferring \"EFGH\" from file 'INFILE' to file 'OUTFILE'\n"));
  EXPECT_EQ(units_.lfnord, 1);
  EXPECT_EQ(units_.lfnowr, 2);  // open for writing again
  EXPECT_EQ(units_.lffowr, 'h');
  close_units();
  EXPECT_EQ(headers_of("out.har"), (std::vector<std::string>{"EFGH", "XXAB"}));
}

TEST_F(TransferTest, EveryUnreadHeader) {
  // ABCD drops out through the READ and IJKL through the elements of set 1. XXAB and xxcd are left
  // behind although nothing reads them, so of the five headers only EFGH arrives.
  reads({{"abcd", 1}});  // a READ in lower case still counts
  tables::pvinc5_t& t = tables::pvinc5;
  t.stelhd(1) = "IJKL";
  t.stelfn(1) = 1;
  run_.echo1 = true;
  EXPECT_EQ(run({body(" % r", 1, 2)}), "");
  EXPECT_TRUE(krtest::has(output_, " Transferring unread from file 'INFILE' to file 'OUTFILE'\n"));
  close_units();
  EXPECT_EQ(headers_of("out.har"), (std::vector<std::string>{"EFGH"}));
}

TEST_F(TransferTest, UnreadLeavesOutWhatIsWrittenOrNamedForTheDestination) {
  writes({{"ABCD", 2}});
  // A later statement names EFGH: it is copied once, by that one.
  transfers({{" % r", 2}, {"efgh", 2}});
  EXPECT_EQ(run({body(" % r", 1, 2), body("EFGH", 1, 2)}), "");
  close_units();
  EXPECT_EQ(headers_of("out.har"), (std::vector<std::string>{"IJKL", "EFGH"}));
}

TEST_F(TransferTest, EveryUnwrittenHeader) {
  reads({{"ABCD", 1}});  // reading does not matter here
  // IJKL is written to the destination, so it is left out, and so are the two headers that begin
  // with XX in either case. ABCD is copied in spite of the READ.
  writes({{"ijkl", 2}});
  run_.echo1 = true;
  EXPECT_EQ(run({body(" % w", 1, 2)}), "");
  EXPECT_TRUE(krtest::has(output_, " Transferring unwritten from file 'INFILE' to file 'OUTFILE'\n"));
  close_units();
  EXPECT_EQ(headers_of("out.har"), (std::vector<std::string>{"ABCD", "EFGH"}));
}

TEST_F(TransferTest, NothingUnreadStillClosesAndReopensTheDestination) {
  reads({{"ABCD", 1}, {"EFGH", 1}});
  tables::pvinc5_t& t = tables::pvinc5;
  t.NUMSS = 1;
  // The elements of subset 1 count as read from IJKL. With the two READs nothing is left to copy,
  // but the units must end up as after any other transfer.
  t.ssenhd(1) = "IJKL";
  t.ssenfn(1) = 1;
  EXPECT_EQ(run({body(" % r", 1, 2)}), "");
  EXPECT_EQ(units_.lfnowr, 2);
  EXPECT_TRUE(fio::connected(units_.wrun));
  close_units();
  EXPECT_TRUE(headers_of("out.har").empty());
}

// File number -1 means the updated version of file 1. EFGH is read and IJKL is named by the second
// statement, so the first copies ABCD alone; both additions follow OLD1, which stays in place.
TEST_F(TransferTest, ToTheUpdatedFile) {
  reads({{"EFGH", 1}});
  transfers({{"IJKL", -1}});
  writes({{"ABCD", 2}});  // a WRITE to another file does not matter here
  const tables::pvinc5_t& t = tables::pvinc5;
  run_.echo1 = true;
  run_.dowr = false;  // updated files are due on their own
  EXPECT_EQ(run({body(" % r", 1, -1), body("IJKL", 1, -1)}), "");
  EXPECT_TRUE(krtest::has(output_, " Transferring unread from file 'INFILE' to updated file\n"));
  EXPECT_TRUE(krtest::has(output_, " Transferring \"IJKL\" from file 'INFILE' to updated file\n"));
  EXPECT_EQ(t.flntru(1), 2);
  // The unit for new files was not used, so no file is recorded for it.
  EXPECT_EQ(units_.lfnowr, 0);
  close_units();
  EXPECT_EQ(headers_of("in-upd.har"), (std::vector<std::string>{"OLD1", "ABCD", "IJKL"}));
}

TEST_F(TransferTest, StatementsNotDueOnlyConsumeTheirRecords) {
  struct Case {
    const char* what;
    bool fstpas, dowr, doud, approx, skip_acc;
    int fln2;
  };
  // Each row differs from a due statement in one respect. The destination is the new file or the
  // updated one, depending on the switch being tested.
  const std::vector<Case> cases = {
      {"later pass", false, true, true, false, false, 2},
      {"no WRITE output", true, false, true, false, false, 2},
      {"no updated files", true, true, false, false, false, -1},
      {"approximate run", true, true, true, true, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run_ = {.dowr = c.dowr, .doud = c.doud, .fstpas = c.fstpas, .echo1 = true, .cp_approx = c.approx,
            .cp_skip_acc = c.skip_acc};
    // Two statements run in each case: had the first left its body unread, the second would not
    // find a "TR" record and would return an error.
    EXPECT_EQ(run({body("ABCD", 1, c.fln2), body("EFGH", 1, c.fln2)}), "");
    EXPECT_EQ(output_, "");
    EXPECT_EQ(units_.lfnord, 0);
    fio::close(60);
  }
  close_units();
  EXPECT_TRUE(headers_of("out.har").empty());
  EXPECT_EQ(headers_of("in-upd.har"), (std::vector<std::string>{"OLD1"}));
  // The accurate run skipped: the approximate run transfers.
  run_ = {.dowr = true, .doud = true, .fstpas = true, .cp_approx = true, .cp_skip_acc = true};
  EXPECT_EQ(run({body("ABCD", 1, 2)}), "");
  close_units();
  EXPECT_EQ(headers_of("out.har"), (std::vector<std::string>{"ABCD"}));
}

TEST_F(TransferTest, TheSameSourceIsNotReopened) {
  EXPECT_EQ(run({body("ABCD", 1, 2)}), "");
  ASSERT_EQ(units_.lfnord, 1);
  // The generation changes when a unit is opened anew, so an equal value shows that the second
  // statement used the connection already there.
  const auto gen = fio::generation(units_.rdun);
  EXPECT_EQ(run({body("EFGH", 1, 2)}), "");
  EXPECT_EQ(fio::generation(units_.rdun), gen);
  close_units();
  EXPECT_EQ(headers_of("out.har"), (std::vector<std::string>{"ABCD", "EFGH"}));
}

TEST_F(TransferTest, Refusals) {
  struct Case {
    const char* what;
    std::vector<unsigned char> kind, rec;
    std::function<void()> prepare;
    const char* err;
  };
  // Each row has a single fault, so its error can come only from the check it names. FLN1 is tried
  // just below and just above the two files; FLN2 = -2 is refused for source 1, whose updated file
  // is -1.
  const std::vector<Case> cases = {
      {"wrong kind", kind_record("ST"), body("ABCD", 1, 2), nullptr, "E-Expected TR"},
      {"blank header", kind_record("TR"), body("    ", 1, 2), nullptr, "E-TRHEAD is blank"},
      {"FLN1 below 1", kind_record("TR"), body("ABCD", 0, 2), nullptr, "E-FLN1 problem"},
      {"FLN1 beyond the table", kind_record("TR"), body("ABCD", 3, 2), nullptr, "E-FLN1 problem"},
      {"FLN2 neither a file nor the updated one", kind_record("TR"), body("ABCD", 1, -2), nullptr, "E-FLN2 problem"},
      {"source not Header Array", kind_record("TR"), body("ABCD", 1, 2), [] { tables::pvinc5.flfm(1) = 't'; },
       "E-FLFM(FLN1) problem"},
      {"destination not Header Array", kind_record("TR"), body("ABCD", 1, 2), [] { tables::pvinc5.flfm(2) = 't'; },
       "E-FLFM(FLN2) problem"},
      {"destination not new", kind_record("TR"), body("ABCD", 1, 2), [] { tables::pvinc5.fltyp(2) = "old"; },
       "E-FLTYP(FLN2) problem"},
      {"source not old", kind_record("TR"), body("ABCD", 1, 2), [] { tables::pvinc5.fltyp(1) = "new"; },
       "E-FLTYP(FLN1) problem"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tables::pvinc5_t& t = tables::pvinc5;
    // Puts the forms and types back to valid values, because prepare() changes the shared tables
    // and its change would otherwise carry over into the next case.
    t.flfm(1) = t.flfm(2) = 'h';
    t.fltyp(1) = "old";
    t.fltyp(2) = "new";
    if (c.prepare) c.prepare();
    const int unit = records_file({c.kind, c.rec});
    std::string err;
    output_ = krtest::capture([&] { engine::fxtrhd("fx", unit, run_, units_, t, tables::pvinc1, err); });
    EXPECT_EQ(err, c.err);
    EXPECT_TRUE(krtest::has(output_, "(ERROR RETURN FROM ROUTINE: FXTRHD)"));
    fio::close(60);
  }
  // A blank header is refused even when the statement is not due.
  run_.fstpas = false;
  // The header check therefore comes before the test of whether the statement is due.
  EXPECT_EQ(run({body("    ", 1, 2)}), "E-TRHEAD is blank");
}

TEST_F(TransferTest, ExtraStatementsReadNoKindRecord) {
  // The file holds the body alone. Caller "pv" reads it as the first record, where "fx" would
  // expect a kind record.
  const int unit = records_file({body("EFGH", 1, 2)});
  std::string err;
  output_ = krtest::capture(
      [&] { engine::fxtrhd("pv", unit, run_, units_, tables::pvinc5, tables::pvinc1, err); });
  EXPECT_EQ(err, "");
  std::string err2;
  // The end of the file has been reached by now, yet the error names the caller, so the caller is
  // checked before anything is read.
  krtest::capture([&] { engine::fxtrhd("xx", unit, run_, units_, tables::pvinc5, tables::pvinc1, err2); });
  EXPECT_EQ(err2, "E-Unexpected CALLER");
  close_units();
  EXPECT_EQ(headers_of("out.har"), (std::vector<std::string>{"EFGH"}));
}

TEST_F(TransferTest, EndOfTheStatementFile) {
  // The kind record is there but the body is missing, so the read of the body meets the end of the
  // file and the statement must report it.
  const int unit = records_file({kind_record("TR")});
  std::string err;
  output_ = krtest::capture(
      [&] { engine::fxtrhd("fx", unit, run_, units_, tables::pvinc5, tables::pvinc1, err); });
  EXPECT_EQ(err, "E--END OF FILE DURING READ");
}

}  // namespace

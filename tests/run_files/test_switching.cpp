// Switching data files on the read and write units, and closing them after
// a pass and at the end of a run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "header_array/duphead.h"
#include "header_array/ha_get.h"
#include "header_array/ha_write2d.h"
#include "lifecycle/openfile.h"
#include "other_run.h"
#include "rf_fixture.h"
#include "run_files/closefiles.h"
#include "run_files/filenames.h"
#include "services/debugopt.h"
#include "services/settings.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/output.h"
#include "services/units.h"
#include "tables/pvinc5.h"

namespace {

using krtest::has;
using rftest::Lfile;
using run_files::dfunits;

class Switching : public rftest::RunFilesTest {
 protected:
  // Two new Header Array outputs A and B, created as a run creates them.
  void two_outputs() {
    files({{"A", "new"}, {"B", "new"}});
    cmf({"file a = a.har ;", "file b = b.har ;"});
    run_files::DataFilePlan plan;
    plan.writes_done = 1;
    std::string err;
    oadf(plan, err);
    ASSERT_EQ(err, "");
  }
  // Switches logical file f onto the write unit and writes one array there.
  void write_to(int f, const std::string& header, std::string& err) {
    auto& t = tables::pvinc5;
    run_files::fxcofl(t.afn(f, 1), dfunits.wrun, dfunits.lfnowr, dfunits.lffowr, 'w', 'h', f, 1, t.afs, 0, err);
    dfunits.lffowr = 'h';
    const std::vector<int> v{f};
    if (err.empty()) header_array::putiv(dfunits.wrun, header, v, 1, 1, 1, "written", err);
  }
  // One old Header Array input BASE (base.har), planned as a run plans it.
  void base_input() {
    make_har("base.har", {"ABCD", "EFGH"});
    files({{"BASE", "old"}});
    cmf({"file base = base.har ;"});
    run_files::DataFilePlan plan;
    std::string err;
    oadf(plan, err);
    ASSERT_EQ(err, "");
  }
  // Switches BASE onto the read unit.
  static void read_base(std::string& err) {
    auto& t = tables::pvinc5;
    run_files::fxcofl(t.afn(1, 1), dfunits.rdun, dfunits.lfnord, ' ', 'r', 'h', 1, 1, t.afs, 0, err);
  }
  // What another program does to base.har: one value changed in place, the
  // size kept, its times of access and modification put back; another name
  // linked to it; made read-only; replaced by another file of the name.
  static void rewrite_base_in_place() {
    struct stat before {};
    ASSERT_EQ(stat("base.har", &before), 0);
    std::string bytes = krtest::read_file("base.har");
    bytes[bytes.size() - 5] ^= 1;
    krtest::write_file("base.har", bytes);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, "base.har", times, 0), 0);
  }
  static void link_base() { ASSERT_EQ(link("base.har", "another.har"), 0); }
  static void base_read_only() { ASSERT_EQ(chmod("base.har", 0444), 0); }
  static void replace_base() {
    make_har("new.har", {"ABCD", "EFGH"});
    std::filesystem::rename("new.har", "base.har");
  }
  static std::vector<std::string> data_headers(const std::string& name) {
    std::vector<std::string> out;
    for (const auto& h : headers_of(name))
      if (h.rfind("XX", 0) != 0) out.push_back(h);
    return out;
  }
};

TEST_F(Switching, AlternatingWritesAppendToEachOutput) {
  two_outputs();
  std::string err;
  std::vector<std::string> want_a, want_b;
  for (int i = 0; i < 40; ++i) {
    const int f = i % 2 + 1;
    const std::string h = std::string(1, f == 1 ? 'A' : 'B') + std::to_string(100 + i);
    write_to(f, h, err);
    ASSERT_EQ(err, "") << i;
    (f == 1 ? want_a : want_b).push_back(h);
  }
  run_files::fxcdf('c', {}, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(data_headers("a.har"), want_a);
  EXPECT_EQ(data_headers("b.har"), want_b);
  EXPECT_EQ(dfunits.lfnowr, 0);
  EXPECT_FALSE(services::fio::connected(dfunits.wrun));
  EXPECT_EQ(tables::pvinc5.afs(1, 1), 'k');
  EXPECT_EQ(tables::pvinc5.afs(2, 1), 'k');
}

// A file changed behind the run's back is found again at its real end.
TEST_F(Switching, OutputChangedElsewhereIsAppendedAtItsRealEnd) {
  two_outputs();
  std::string err;
  write_to(1, "A001", err);
  write_to(2, "B001", err);
  ASSERT_EQ(err, "");
  int u = 0;
  services::krunit("new", u, err);
  ASSERT_EQ(services::fio::open(u, {"a.har", services::fio::Form::unformatted, "old", false, true}), 0);
  const std::vector<int> v{9};
  header_array::putiv(u, "OTHR", v, 1, 1, 1, "from elsewhere", err);
  services::fio::close(u);
  write_to(1, "A002", err);
  run_files::fxcdf('c', {}, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(data_headers("a.har"), (std::vector<std::string>{"A001", "OTHR", "A002"}));
}

// The duplicate-header check of an output is made once, at the end of the
// pass, and still finds headers written in different turns.
TEST_F(Switching, DuplicateHeadersFoundAtTheFinalClose) {
  two_outputs();
  std::string err;
  char policy = 'k', occurred = 'n';
  services::krdphs('s', policy, occurred, 0, err);
  write_to(1, "ABCD", err);
  write_to(2, "B001", err);
  write_to(1, "abcd", err);
  write_to(2, "B002", err);
  ASSERT_EQ(err, "");
  const std::string out = krtest::capture([&] { run_files::fxcdf('c', {}, err); });
  EXPECT_EQ(err, "E-Duplicate headers");
  EXPECT_TRUE(services::fio::exists("a.har"));
}

// An output that can no longer be opened for its final duplicate-header
// check is an error, never a check passed over.
TEST_F(Switching, OutputThatCannotBeReopenedForItsCheckIsAnError) {
  two_outputs();
  std::string err;
  write_to(1, "A001", err);
  write_to(2, "B001", err);
  ASSERT_EQ(err, "");
  std::filesystem::remove("a.har");
  std::filesystem::create_directory("a.har");
  const std::string out = krtest::capture([&] { run_files::fxcdf('c', {}, err); });
  EXPECT_EQ(err, "E-New file not opened");
  EXPECT_TRUE(has(out, "(IOSTAT value is")) << out;
  EXPECT_TRUE(has(out, "   (ERROR RETURN FROM ROUTINE: FXCOFL)\n   (E-New file not opened)\n")) << out;
}

// An input that is gone when a later pass reads it again, and an output that
// has become a folder when it is written again: the opening says why, and
// the switching ends with its own traceback and error text.
TEST_F(Switching, AFileThatNoLongerOpensEndsWithItsReasonAndItsErrorText) {
  struct Case {
    const char* what;
    char type;
    std::function<void()> spoil;
    std::vector<std::string> says;
  };
  const std::vector<Case> cases = {
      {"an input removed", 'r', [] { std::filesystem::remove("base.har"); },
       {"      (IOSTAT value is 2.)", "No such file or directory", "**UNABLE TO OPEN FILE 'base.har'."}},
      {"an input replaced by a link to nothing", 'r',
       [] {
         std::filesystem::remove("base.har");
         std::filesystem::create_symlink("gone.har", "base.har");
       },
       {"      (IOSTAT value is 2.)", "No such file or directory", "**UNABLE TO OPEN FILE 'base.har'."}},
      {"an output replaced by a folder", 'w',
       [] {
         std::filesystem::remove("a.har");
         std::filesystem::create_directory("a.har");
       },
       {"      (IOSTAT value is 21.)", "Is a directory", "**UNABLE TO OPEN FILE 'a.har'."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::string err;
    if (c.type == 'r') {
      ASSERT_NO_FATAL_FAILURE(base_input());
      read_base(err);
    } else {
      ASSERT_NO_FATAL_FAILURE(two_outputs());
      write_to(1, "A001", err);
    }
    ASSERT_EQ(err, "");
    run_files::fxcdf('c', {}, err);
    ASSERT_EQ(err, "");
    c.spoil();
    const std::string out = krtest::capture([&] { c.type == 'r' ? read_base(err) : write_to(1, "A002", err); });
    EXPECT_EQ(err, "E-New file not opened");
    for (const std::string& l : c.says) EXPECT_TRUE(has(out, l)) << l << "\n" << out;
    EXPECT_TRUE(has(out, "   (ERROR RETURN FROM ROUTINE: FXCOFL)\n   (E-New file not opened)\n")) << out;
  }
}

TEST_F(Switching, ReadingReopensFromTheStart) {
  ASSERT_NO_FATAL_FAILURE(base_input());
  std::string err;
  auto& t = tables::pvinc5;
  for (int pass = 0; pass < 2; ++pass) {
    read_base(err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(t.afs(1, 1), 'r');
    std::vector<unsigned char> rec;
    ASSERT_EQ(services::fio::read_record(dfunits.rdun, rec), 0);
    EXPECT_EQ(std::string(rec.begin(), rec.end()).substr(0, 4), "ABCD");
  }
  run_files::fxcdf('c', {}, err);
  EXPECT_EQ(t.afs(1, 1), 'k');
}

// Every opening of an input after its first finds it as it was, or the run
// stops. A write shows in the file's size or times; put back its
// modification time after writing in place, and the change time of its
// inode still moved. That time also moves when a name is linked to the file
// or its permissions change, alone or in the same moment as a write: the
// run cannot tell them apart, and stops all the same.
TEST_F(Switching, InputsAreCheckedAtEveryOpening) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::vector<std::function<void()>> before_each;  // before each opening after the first
    bool refused;                                     // at the last opening
  };
  const std::vector<Case> cases = {
      {"unchanged", {[] {}, [] {}}, false},
      {"another name linked", {link_base}, true},
      {"made read-only", {base_read_only}, true},
      {"a name linked and removed again",
       {[] {
         link_base();
         fs::remove("another.har");
       }},
       true},
      {"rewritten in place, times put back", {rewrite_base_in_place}, true},
      {"rewritten in place, times put back, made read-only",
       {[] {
         rewrite_base_in_place();
         base_read_only();
       }},
       true},
      {"rewritten in place, times put back, a name linked",
       {[] {
         rewrite_base_in_place();
         link_base();
       }},
       true},
      {"replaced by another file", {replace_base}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ASSERT_NO_FATAL_FAILURE(base_input());
    std::string err;
    for (const auto& change : c.before_each) {
      ASSERT_NO_FATAL_FAILURE(change());
      ASSERT_EQ(err, "");
      const std::string out = krtest::capture([&] { read_base(err); });
      if (!err.empty()) {
        EXPECT_TRUE(has(out, "has been changed or replaced since")) << out;
      }
    }
    EXPECT_EQ(err, c.refused ? "E-Data file changed during the run" : "");
    services::fio::close_all();
  }
}

// What the input on the read unit holds is looked after while it is read
// too: the file layer looks at it after each read of its bytes (the hold
// point "check", where another program acts here). A rewrite in place, even
// with its times put back, fails the read that follows with the lines naming
// the file, and no value is given; so does a name linked or a change of
// permissions, which the run cannot tell from a write made in the same
// moment, and a file renamed over the input's name, which takes that name
// from the file the unit reads.
TEST_F(Switching, InputsAreCheckedAfterEachRead) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* read_err;  // of the read during which the file changes
  };
  const std::vector<Case> cases = {
      {"unchanged", [] {}, ""},
      {"rewritten in place, times put back", rewrite_base_in_place, "E-Data file changed during the run"},
      {"another name linked", link_base, "E-Data file changed during the run"},
      {"made read-only", base_read_only, "E-Data file changed during the run"},
      {"replaced by another file", replace_base, "E-Data file changed during the run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ASSERT_NO_FATAL_FAILURE(base_input());
    std::string err;
    read_base(err);
    ASSERT_EQ(err, "");
    std::vector<int> v{0};
    int rows = 0, cols = 0;
    std::string lname;
    std::string out;
    {
      krtest::OtherRunAt other("check", [&](int met, std::string_view) {
        if (met == 1) c.change();
      });
      out = krtest::capture([&] { header_array::getivn(dfunits.rdun, "EFGH", v, 1, rows, cols, lname, err); });
      EXPECT_GE(krtest::OtherRunAt::met, 1);
    }
    EXPECT_EQ(err, c.read_err) << out;
    if (*c.read_err) {
      EXPECT_TRUE(has(out, "%% Data file 'base.har' has been changed or replaced since")) << out;
      EXPECT_TRUE(has(out, "this run first opened it: another program has written it meanwhile.")) << out;
      EXPECT_EQ(v, std::vector<int>{0});
    } else {
      EXPECT_EQ(v, std::vector<int>{7});
      out = krtest::capture([&] { read_base(err); });
      EXPECT_EQ(err, "") << out;
    }
    services::fio::close_all();
    fs::remove("another.har");
    chmod("base.har", 0644);
  }
}

// A text file with a record length is reopened with it.
TEST_F(Switching, TextOutputKeepsItsRecordLength) {
  files({{"TXT", "new", 't'}});
  tables::pvinc5.flrls(1) = 10;
  cmf({"file txt = out.txt ;"});
  run_files::DataFilePlan plan;
  plan.writes_done = 1;
  std::string err;
  oadf(plan, err);
  ASSERT_EQ(err, "");
  auto& t = tables::pvinc5;
  for (int turn = 0; turn < 2; ++turn) {
    run_files::fxcofl(t.afn(1, 1), dfunits.wrun, dfunits.lfnowr, 't', 'w', 't', 1, 1, t.afs, t.flrls(1), err);
    ASSERT_EQ(err, "");
    int width = 0;
    services::krwide(dfunits.wrun, width, err);
    EXPECT_EQ(width, 161);
    ASSERT_EQ(services::fio::write_line(dfunits.wrun, std::string(160, '1') + std::to_string(turn)), 0);
    dfunits.lffowr = 't';
  }
  run_files::fxcdf('c', {}, err);
  ASSERT_EQ(err, "");
  const std::string text = krtest::read_file("out.txt");
  EXPECT_TRUE(has(text, std::string(160, '1') + "0\n" + std::string(160, '1') + "1\n"));
}

TEST_F(Switching, RefusedCalls) {
  files({{"A", "old"}});
  auto& t = tables::pvinc5;
  t.afn(1, 1) = kr::pad("missing.har", 512);
  struct Case {
    char type, form;
    int recl;
    std::string error;
  };
  const std::vector<Case> cases = {{'x', 'h', 0, "E-Unexpected type"},
                                   {'r', 'x', 0, "E-Unexpected form"},
                                   {'r', 't', -1, "E-Expect RECL=0"},
                                   {'r', 'h', 0, "E-New file not opened"}};
  for (const auto& c : cases) {
    std::string err;
    int current = 0;
    krtest::capture([&] {
      run_files::fxcofl(t.afn(1, 1), 61, current, ' ', c.type, c.form, 1, 1, t.afs, c.recl, err);
    });
    EXPECT_EQ(err, c.error);
    EXPECT_EQ(current, 0);
  }
}

TEST_F(Switching, NameChecks) {
  files({{"A", "old"}});
  auto& t = tables::pvinc5;
  t.afn(1, 1) = kr::pad("a.har", 512);
  struct Case {
    int i, j;
    std::string error;
  };
  const std::vector<Case> cases = {
      {1, 1, ""}, {0, 1, "E-ARG1 problem"}, {5, 1, "E-ARG1 problem"}, {1, 0, "E-ARG2 problem"},
      {1, 10, "E-ARG2 problem"}, {1, 2, "E-AFN problem"}};
  for (const auto& c : cases) {
    std::string err;
    const std::string out = krtest::capture([&] { run_files::fxcfn(t.MMNFL, t.afn, c.i, c.j, err); });
    EXPECT_EQ(err, c.error) << c.i << "," << c.j;
    if (c.error == "E-AFN problem") {
      EXPECT_TRUE(has(out, "[AFN(1,2) is blank.]")) << out;
    }
  }
}

TEST_F(Switching, DisplayFileMustDifferFromEveryDataFile) {
  files({{"BASE", "old"}, {"VIEWS", "new"}});
  auto& t = tables::pvinc5;
  t.afn(1, 1) = kr::pad("base.har", 512);
  t.afn(2, 1) = kr::pad("views.har", 512);
  t.afn(2, 2) = kr::pad("upd.har", 512);
  t.afn(3, 2) = kr::pad("term.ud2", 512);
  struct Case {
    int open;
    std::string display, error, message;
  };
  const std::vector<Case> cases = {
      {1, "run.dis", "", ""},
      {0, "base.har", "", ""},
      {1, "base.har", "E-Display file is same as for another file",
       "The name of the original file with logical name 'BASE'"},
      {1, "views.har", "E-Display file is same as for another file",
       "The name of the output file with logical name 'VIEWS'"},
      {1, "term.ud2", "E-Display file is same as for another file",
       "The name of the updated terminal or formula initial file"},
  };
  for (const auto& c : cases) {
    std::string err;
    const std::string out = krtest::capture([&] {
      run_files::fxntds(t.MMNFL, t.NUMFL, t.afn, t.fltyp, t.fllnam, c.open, c.display, int(c.display.size()), err);
    });
    EXPECT_EQ(err, c.error) << c.display;
    if (!c.message.empty()) {
      EXPECT_TRUE(has(out, c.message)) << out;
    }
  }
}

// After a pass that read version 8 of an updated file, that version is
// deleted unless intermediate versions are kept.
TEST_F(Switching, PassEndDeletesTheIntermediateVersionItRead) {
  for (bool keep : {false, true}) {
    SetUp();
    files({{"BASE", "old", 'h', 1, 'y'}});
    auto& t = tables::pvinc5;
    make_har("base.ud8", {"ABCD"});
    t.afn(1, 8) = kr::pad("base.ud8", 512);
    std::string err;
    std::string desc = "RDUN  ";
    services::kruni2("new", dfunits.rdun, desc, err);
    desc = "WRUN  ";
    services::kruni2("new", dfunits.wrun, desc, err);
    run_files::fxcofl(t.afn(1, 8), dfunits.rdun, dfunits.lfnord, ' ', 'r', 'h', 1, 8, t.afs, 0, err);
    ASSERT_EQ(err, "");
    dfunits.rdfsno = 8;
    if (keep) services::krdebg.debg(services::kDebugKeepVersions) = 1;
    run_files::fxcdf('c', {}, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(services::fio::exists("base.ud8"), keep);
    EXPECT_EQ(t.afs(1, 8), keep ? 'k' : 'n');
    EXPECT_EQ(dfunits.lfnord, 0);
    TearDown();
  }
}

TEST_F(Switching, ErrorRunKeepsTheOutputBeingWritten) {
  two_outputs();
  std::string err;
  write_to(1, "A001", err);
  ASSERT_EQ(err, "");
  err = "E-Something failed";
  const std::string out = krtest::capture([&] { run_files::fxcdfe({}, err); });
  EXPECT_EQ(err, "E-Something failed");
  EXPECT_TRUE(has(out, "(%%Information. Retained (possibly incomplete) file 'a.har'.)")) << out;
  // b.har was created but never written: it is kept and announced too.
  EXPECT_TRUE(has(out, "'b.har'")) << out;
  EXPECT_EQ(data_headers("a.har"), std::vector<std::string>{"A001"});
  EXPECT_TRUE(services::fio::exists("b.har"));
}

TEST_F(Switching, ErrorRunDeletesIntermediateVersionsButNeverOriginals) {
  files({{"UPD", "old", 'h', 1, 'y'}, {"PLAIN", "old", 'h', 1, 'n'}});
  auto& t = tables::pvinc5;
  make_har("upd.ud5", {"ABCD"});
  make_har("plain.har", {"ABCD"});
  t.afn(1, 5) = kr::pad("upd.ud5", 512);
  t.afn(2, 1) = t.afn(2, 8) = kr::pad("plain.har", 512);
  std::string err;
  std::string desc = "RDUN  ";
  services::kruni2("new", dfunits.rdun, desc, err);
  desc = "WRUN  ";
  services::kruni2("new", dfunits.wrun, desc, err);
  run_files::fxcofl(t.afn(1, 5), dfunits.wrun, dfunits.lfnowr, ' ', 'w', 'h', 1, 5, t.afs, 0, err);
  run_files::fxcofl(t.afn(2, 8), dfunits.rdun, dfunits.lfnord, ' ', 'r', 'h', 2, 8, t.afs, 0, err);
  ASSERT_EQ(err, "");
  dfunits.wrfsno = 5;
  dfunits.rdfsno = 8;
  err = "E-Stopped";
  krtest::capture([&] { run_files::fxcdfe({}, err); });
  EXPECT_EQ(err, "E-Stopped");
  EXPECT_FALSE(services::fio::exists("upd.ud5"));
  EXPECT_TRUE(services::fio::exists("plain.har"));
}

// After an error every version the run wrote for the user and left on disk
// is kept with the notice, however the run left it; intermediate versions
// go; originals stay untouched and unannounced. A run without error says
// nothing about its outputs.
TEST_F(Switching, ErrorRunSettlesEveryVersionTheRunLeft) {
  struct Left {
    const char* name;
    bool exists;
    bool announced;
  };
  struct Case {
    const char* name;
    bool outputs;  // the two new outputs a.har and b.har; else an updated file and an original
    std::function<void(std::string&)> leave;
    std::vector<Left> want;
    int extrapolate = 0;
    bool error = true;
  };
  auto& t = tables::pvinc5;
  const std::vector<Left> both = {{"a.har", true, true}, {"b.har", true, true}};
  const std::vector<Case> cases = {
      {"an output switched away from during the pass", true,
       [this](std::string& e) {
         write_to(1, "A001", e);
         write_to(2, "B001", e);
       },
       both},
      {"outputs closed complete by an earlier pass", true,
       [this](std::string& e) {
         write_to(1, "A001", e);
         write_to(2, "B001", e);
         if (e.empty()) run_files::fxcdf('c', {}, e);
       },
       both},
      {"a failed close released the write unit", true,
       [this](std::string& e) {
         write_to(1, "A001", e);
         services::fio::close(dfunits.wrun);
       },
       both},
      {"a new file left open while its creation information was written", true,
       [&t](std::string& e) {
         int ok = 0;
         lifecycle::opflpn(dfunits.wrun, "b.har", "wro", "header", ok, e);
         t.afs(2, 1) = 'w';
       },
       both},
      {"outputs of an extrapolating run", true,
       [this](std::string& e) {
         write_to(1, "A001", e);
         write_to(2, "B001", e);
       },
       both, 1},
      {"a run without error", true,
       [this](std::string& e) {
         write_to(1, "A001", e);
         write_to(2, "B001", e);
         if (e.empty()) run_files::fxcdf('c', {}, e);
       },
       {{"a.har", true, false}, {"b.har", true, false}}, 0, false},
      {"an intermediate version switched away from; an original read", false,
       [&t](std::string& e) {
         make_har("upd.ud5", {"ABCD"});
         make_har("plain.har", {"ABCD"});
         t.afn(1, 5) = kr::pad("upd.ud5", 512);
         t.afn(2, 1) = kr::pad("plain.har", 512);
         run_files::fxcofl(t.afn(1, 5), dfunits.wrun, dfunits.lfnowr, 'h', 'w', 'h', 1, 5, t.afs, 0, e);
         run_files::fxcofl(t.afn(2, 1), dfunits.rdun, dfunits.lfnord, ' ', 'r', 'h', 2, 1, t.afs, 0, e);
         // Both switched away from.
         services::clseq(dfunits.wrun, "keep", e);
         services::clseq(dfunits.rdun, "keep", e);
         dfunits.lfnowr = dfunits.lfnord = 0;
         t.afs(1, 5) = t.afs(2, 1) = 'k';
       },
       {{"upd.ud5", false, false}, {"plain.har", true, false}}},
      {"the final version of an updated file, created empty", false,
       [&t](std::string&) {
         krtest::write_file("upd.har", "");
         t.afn(1, 2) = kr::pad("upd.har", 512);
         t.afs(1, 2) = 'n';
       },
       {{"upd.har", true, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::string err;
    if (c.outputs) {
      two_outputs();
    } else {
      files({{"UPD", "old", 'h', 1, 'y'}, {"PLAIN", "old", 'h', 1, 'n'}});
      std::string desc = "RDUN  ";
      services::kruni2("new", dfunits.rdun, desc, err);
      desc = "WRUN  ";
      services::kruni2("new", dfunits.wrun, desc, err);
    }
    c.leave(err);
    ASSERT_EQ(err, "");
    run_files::CloseRun run;
    run.extrapolate = c.extrapolate;
    if (c.error) err = "E-Stopped";
    const std::string out = krtest::capture([&] { run_files::fxcdfe(run, err); });
    EXPECT_EQ(err, c.error ? "E-Stopped" : "");
    for (const Left& l : c.want) {
      EXPECT_EQ(services::fio::exists(l.name), l.exists) << l.name;
      const std::string notice = std::string("(%%Information. Retained (possibly incomplete) file '") + l.name + "'.)";
      EXPECT_EQ(has(out, notice), l.announced) << l.name << "\n" << out;
    }
    TearDown();
  }
}

TEST_F(Switching, CleanEndDeletesTemporaryCopiesOnly) {
  files({{"BASE", "old"}});
  auto& t = tables::pvinc5;
  make_har("copy.tmg", {"ABCD"});
  make_har("base.har", {"ABCD"});
  t.afn(1, 1) = kr::pad("copy.tmg", 512);
  t.fltempcopy(1) = 'y';
  std::string err;
  const std::string out = krtest::capture([&] { run_files::fxcdfe({}, err); });
  EXPECT_EQ(err, "");
  EXPECT_FALSE(services::fio::exists("copy.tmg"));
  EXPECT_TRUE(services::fio::exists("base.har"));
  EXPECT_TRUE(has(out, "Deleted following file - it is a temporary copy of an original file:\n copy.tmg\n")) << out;
  // Nothing to do: nothing written, error text left blank.
  const std::string quiet = krtest::capture([&] { run_files::fxcdfe({}, err); });
  EXPECT_EQ(err, "");
  EXPECT_EQ(quiet, "");
}

}  // namespace

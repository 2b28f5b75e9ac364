// Naming and opening the Auxiliary files, the header records of the
// statement file, and the checks that both files belong together.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "ax_fixture.h"
#include "run_files/ax_writer.h"
#include "services/cmdline.h"
#include "services/errors.h"
#include "services/settings.h"
#include "tables/pvinc5.h"

namespace axtest {
namespace {

using namespace run_files;

std::string trimmed(const std::string& s) { return std::string(kr::rtrim(s)); }

// An expect that starts with "E-" is an error text, and DIR in a name stands for the test's
// directory.
struct Naming {
  const char* name;
  const char* exe;     // program path; empty: not known
  const char* cmf;     // Command file name; empty: none in use
  const char* stmt;    // "Auxiliary files" statement; empty: none
  const char* given;   // names as the driver set them
  const char* expect;  // names settled, or the error text
  int nax = 0;         // the names were given by the user (NAX)
};

const Naming kNaming[] = {
    {"program_path", "DIR/prog", "run.cmf", "Auxiliary files = other ;", "x", "DIR/prog"},
    {"program_path_exe_any_case", "DIR/ledora.EXE", "", "", "x", "DIR/ledora"},
    {"statement_with_cmf_root", "", "run.cmf", "Auxiliary files = <cmf>aux ;", "x", "runaux"},
    {"statement_without_cmf_root", "", "run.txt", "Auxiliary files = <cmf>aux ;", "x",
     "E-<cmf> replacement not allowed here"},
    {"no_statement_keeps_the_names", "", "run.cmf", "", "given", "given"},
    {"no_command_file", "", "", "", "given", "given"},
    // Names the user gave win over the program's path and a statement.
    {"user_names_win", "DIR/prog", "run.cmf", "Auxiliary files = other ;", "given", "given", 1},
    {"user_names_without_program_path", "", "run.cmf", "Auxiliary files = other ;", "given", "given", 1},
    {"user_names_that_do_not_open", "DIR/prog", "", "", "absent", "E-Unable to open Auxiliary Statement file", 1},
};

class AuxNaming : public AxTest, public ::testing::WithParamInterface<Naming> {};

// GoogleTest finds this by the argument's type and shows the case name instead of the raw bytes of
// the row.
void PrintTo(const Naming& n, std::ostream* os) { *os << n.name; }

TEST_P(AuxNaming, SettlesTheNamesAndOpensBothFiles) {
  const Naming& c = GetParam();
  auto fix = [&](std::string s) {
    const auto p = s.find("DIR");
    if (p != std::string::npos) s.replace(p, 3, dir.path());
    return s;
  };
  std::string err;
  const std::string expect = fix(c.expect);
  // The files are written under the expected name alone, so settling on another name makes the
  // open fail. Rows that expect an error get no files.
  if (expect.rfind("E-", 0) != 0) {
    write_aux_files(small_model(), expect, err);
    ASSERT_EQ(err, "");
  }
  services::krbas1.exepath = fix(c.exe);
  services::krbas1.exeknown = *c.exe ? 1 : 0;
  services::krbas1.cmffn = c.cmf;
  tables::krcm_t cm;
  fill_cmf(cm, *c.stmt ? std::vector<std::string>{c.stmt} : std::vector<std::string>{});
  // Both names are fixed fields of 512 characters, blank-filled, and must come back at that
  // length.
  std::string s = kr::pad(c.given, 512), t = s;
  int us = 0, ut = 0;
  bool os = false, ot = false;
  const std::string out =
      krtest::capture([&] { fxoaxf("fx", s, t, c.nax, us, ut, os, ot, *c.cmf ? 1 : 0, cm, err); });
  if (expect.rfind("E-", 0) == 0) {
    EXPECT_EQ(err, expect) << out;
    return;
  }
  ASSERT_EQ(err, "") << out;
  EXPECT_EQ(trimmed(s), expect);
  EXPECT_EQ(trimmed(t), expect);
  EXPECT_TRUE(os && ot);
  EXPECT_EQ(s.size(), 512u);
  EXPECT_TRUE(krtest::has(out, expect + ".axs")) << out;
  // With the program path known the statement is not looked at.
  if (*c.stmt && *c.exe) {
    // A processed statement has its cmst entry turned negative, so a positive entry shows that it
    // was left alone.
    EXPECT_GT(cm.cmst(1), 0);
  }
  // The creation-information echo is on again afterwards.
  int ci = 0;
  // The first argument receives the current setting, which is why ci starts at 0 and is expected
  // to be 1.
  services::kreci(ci, err);
  EXPECT_EQ(ci, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, AuxNaming, ::testing::ValuesIn(kNaming),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(AxTest, FilesThatCannotBeOpenedAreNamed) {
  std::string err;
  tables::krcm_t cm;
  std::string s = kr::pad("absent", 512), t = s;
  int us = 0, ut = 0;
  bool os = false, ot = false;
  std::string out = krtest::capture([&] { fxoaxf("fx", s, t, 0, us, ut, os, ot, 0, cm, err); });
  EXPECT_EQ(err, "E-Unable to open Auxiliary Statement file");
  EXPECT_TRUE(krtest::has(out, "Unable to open Auxiliary Statement file.")) << out;
  EXPECT_FALSE(os);

  restart_run();
  err.clear();
  // One record is enough here, since fxoaxf opens the Statement file without checking its
  // contents. The Statement file now opens and the failure moves on to the Table file, which is
  // why os is true and ot is false below.
  krtest::write_file("absent.axs", krtest::framed("XSVN"));
  out = krtest::capture([&] { fxoaxf("fx", s, t, 0, us, ut, os, ot, 0, cm, err); });
  EXPECT_EQ(err, "E-Unable to open Auxiliary Table file");
  EXPECT_TRUE(os);
  EXPECT_FALSE(ot);
}

// The first argument selects the kind of program; "fx" and "pv" are used elsewhere in these tests,
// and other text must end in an error before any file is looked for.
TEST_F(AxTest, AnUnknownCallerIsRefused) {
  std::string err, s(512, ' '), t(512, ' ');
  tables::krcm_t cm;
  int us = 0, ut = 0;
  bool os = false, ot = false;
  krtest::capture([&] { fxoaxf("xx", s, t, 0, us, ut, os, ot, 0, cm, err); });
  EXPECT_EQ(err, "E-Unexpected CALLER");
}

// --- the header records of the statement file -------------------------------

std::string with_int(std::string rec, int k, std::int32_t v) {
  // Words count from 0 and follow the first four bytes of the record, so word 6 is at byte 28. The
  // length of the record does not change.
  std::memcpy(&rec[std::size_t(4 + 4 * k)], &v, 4);  // the test machine is little-endian as the file
  return rec;
}

// Record and word both count from 0. The bad values lie just past a limit set by the small model
// where they can: three coefficients with at most seven arguments each allow 21, so 22 is refused,
// and one display allows one to do, so 2 is refused. The model has no variables, so a single
// backsolved one is already too many.
struct Count {
  const char* name;
  int record, word;
  std::int32_t value;
  const char* err;
};

// Records: 0 XSVN, 1 BENF, 2 its follower, 3 PVEN, 4 BPNF, 5 the 15 counts,
// 6 the 5 counts, 7 the Information file, 8 the creation time, 9 BCBC.
const Count kCounts[] = {
    {"version_54", 0, 0, 54, "E-Incompatible Auxiliary files"},
    {"statements_negative", 2, 0, -3, "E-Unexpected NUMIG"},
    {"reads_negative", 5, 6, -1, "E-Unexpected NUMRD"},
    {"more_reads_than_statements", 5, 6, 20, "E-Unexpected NUMRD"},
    {"sets_negative", 5, 4, -2, "E-Unexpected NUMST"},
    {"coefficient_arguments_beyond_seven_each", 5, 11, 22, "E-Unexpected NCSSTN"},
    {"displays_to_do_beyond_displays", 6, 1, 2, "E-Unexpected DISPLAYs to do"},
    {"backsolved_beyond_variables", 1, 2, 1, "E-Unexpected NUMBVC"},
    // Counts that the bytes of both files cannot back.
    {"complementarities_beyond_the_files", 5, 14, 33000000, "E-Unexpected NUMCP"},
    {"coefficients_beyond_the_files", 5, 0, 2000000000, "E-Unexpected NUMCS"},
    {"statements_beyond_the_files", 2, 0, 1000000, "E-Unexpected NUMIG"},
};

class AxsCounts : public AxTest, public ::testing::WithParamInterface<Count> {};

void PrintTo(const Count& c, std::ostream* os) { *os << c.name; }

// A good file is taken apart, one integer in it is changed and the file is put together again, so
// nothing else can cause the error. The message has to name FXRAXS, which load calls before
// allocate_tables; a bad count is thus stopped before a store is sized from it.
TEST_P(AxsCounts, AreCheckedBeforeTheySizeAnything) {
  const Count& c = GetParam();
  std::string err;
  write_aux_files(small_model(), "m", err);
  ASSERT_EQ(err, "");
  auto recs = records_of("m.axs");
  recs[std::size_t(c.record)] = with_int(recs[std::size_t(c.record)], c.word, c.value);
  write_records("m.axs", recs);
  Loaded L = load("m");
  EXPECT_EQ(L.err, c.err) << L.out;
  EXPECT_TRUE(krtest::has(L.out, "(ERROR RETURN FROM ROUTINE: FXRAXS)")) << L.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, AxsCounts, ::testing::ValuesIn(kCounts),
                         [](const auto& i) { return std::string(i.param.name); });

// Two ways to the same error: a version number of 54, and a file with the right version whose
// first record, the one that carries it, is missing.
TEST_F(AxTest, AnotherVersionOrNoVersionRecordIsIncompatible) {
  AxModel m = small_model();
  m.version = 54;
  std::string err;
  write_aux_files(m, "m", err);
  ASSERT_EQ(err, "");
  Loaded L = load("m");
  EXPECT_EQ(L.err, "E-Incompatible Auxiliary files");
  EXPECT_TRUE(krtest::has(L.out, "%% This AXS/PVS file must have been written by a different version of FENRO."))
      << L.out;
  EXPECT_TRUE(krtest::has(L.out, "It is not compatible with the program you are running.")) << L.out;
  EXPECT_TRUE(krtest::has(L.out, " You need to rerun the current version of FENRO first.")) << L.out;

  restart_run();
  // The version is put right again, so that only the missing record can be the reason for the
  // second error.
  m.version = 55;
  write_aux_files(m, "m", err);
  auto recs = records_of("m.axs");
  recs.erase(recs.begin());
  write_records("m.axs", recs);
  L = load("m");
  EXPECT_EQ(L.err, "E-Incompatible Auxiliary files");
}

TEST_F(AxTest, ATruncatedOrShortHeaderRecordIsAReadFailure) {
  std::string err;
  write_aux_files(small_model(), "m", err);
  ASSERT_EQ(err, "");
  const auto recs = records_of("m.axs");
  // Records 0 to 6 are kept, so the reader gets through both groups of counts and meets the end of
  // the file at the Information file name.
  write_records("m.axs", std::vector<std::string>(recs.begin(), recs.begin() + 7));
  Loaded L = load("m");
  EXPECT_EQ(L.err, "E--END OF FILE DURING READ") << L.out;

  restart_run();
  auto shorter = recs;
  // Fifteen counts after the first four bytes need 64 bytes; 20 leave room for four. write_records
  // gives the cut record correct length markers, so the failure is a record too short for its list
  // and not the end of the file.
  shorter[5].resize(20);
  write_records("m.axs", shorter);
  L = load("m");
  EXPECT_EQ(L.err, "E-Read error") << L.out;
}

// The flag goes in as 1 both times, and fxraxs may only clear it. With two complementarities it
// stays 1, and with none it becomes 0. The tables are not needed, so the header records are read
// without load.
TEST_F(AxTest, NoComplementaritiesClearTheFlag) {
  for (bool with : {false, true}) {
    restart_run();
    std::string err;
    write_aux_files(with ? model_with_equations() : small_model(), "m", err);
    ASSERT_EQ(err, "");
    Opened u = open_aux("m");
    fxaxs_t h;
    int cp = 1;
    krtest::capture([&] { fxraxs(u.axs, kAxsVersion, h, cp, err); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(cp, with ? 1 : 0);
  }
}

// --- the two files belong together ------------------------------------------

TEST_F(AxTest, FilesOfDifferentTranslationsAreRefused) {
  // The two times differ by one second, which is already enough to refuse the pair. Each file is
  // good by itself, and the error comes from comparing their creation texts.
  AxModel m = small_model();
  std::string err;
  write_axs(m, "m.axs", "at 10:00:00 on 01-DEC-2026", err);
  write_axt(m, "m.axt", "at 10:00:01 on 01-DEC-2026", err);
  ASSERT_EQ(err, "");
  Loaded L = load("m");
  EXPECT_EQ(L.err, "E-AX date problem");
  EXPECT_TRUE(krtest::has(L.out, "%% Auxiliary files were created at different times.")) << L.out;
  EXPECT_TRUE(krtest::has(L.out, "AXS file was created at 10:00:00 on 01-DEC-2026")) << L.out;
  EXPECT_TRUE(krtest::has(L.out, "AXT was created at 10:00:01 on 01-DEC-2026.")) << L.out;
}

// One generation letter and the error it must give; an empty text means that the files load.
struct Gen {
  char code;
  const char* err;
};

TEST_F(AxTest, TheGenerationLetterDecides) {
  for (const Gen& g : {Gen{'y', ""}, Gen{'n', "E-Auxiliary files of the older generation"},
                       Gen{'x', "E-Unexpected CH90CD"}}) {
    restart_run();
    AxModel m = small_model();
    m.code90 = g.code;
    std::string err;
    write_aux_files(m, "m", err);
    ASSERT_EQ(err, "");
    // The echo setting is given a value after the files are written and before they are loaded, so
    // the check below shows whether a good load leaves it as it was.
    services::krseha("local", err);
    Loaded L = load("m");
    EXPECT_EQ(L.err, g.err) << L.out;
    // The field is five characters long, just enough for "local"; a shorter setting would come
    // back with blanks, hence the trimming.
    std::string echo(5, ' ');
    services::kreha(echo, err);
    if (g.code == 'y') {
      EXPECT_EQ(trimmed(echo), "local");
    }
    if (g.code == 'x') {
      EXPECT_TRUE(krtest::has(L.out, "internal program error")) << L.out;
    }
  }
}

// Both files carry the same time, so the first comparison passes and the error has to come from
// the program's time. load cannot be used, as it gives no separate program time.
TEST_F(AxTest, AProgramOfAnotherTimeIsRefused) {
  std::string err;
  write_aux_files(small_model(), "m", err);
  ASSERT_EQ(err, "");
  Opened u = open_aux("m");
  fxaxs_t h;
  int cp = 0;
  std::string t;
  const std::string out = krtest::capture([&] {
    fxraxs(u.axs, kAxsVersion, h, cp, err);
    fxcaxd("fx", h.dtxt, t, u.axt, "at 09:00:00 on 01-JAN-2026", err);
  });
  EXPECT_EQ(err, "E-PG date problem");
  EXPECT_TRUE(krtest::has(out, "%% Program and Auxiliary files were created at")) << out;
}

TEST_F(AxTest, StatusTablesAreBlanked) {
  // Both tables start full of 'x', so a cell that fxiafs misses is found by the loops below.
  kr::Arr<char> afs(3, 9, 'x');
  kr::Vec1<char> tc(3, 'x');
  std::string err;
  fxiafs(3, afs, tc, err);
  EXPECT_EQ(err, "");
  for (char c : afs.raw()) EXPECT_EQ(c, ' ');
  for (char c : tc) EXPECT_EQ(c, ' ');
}

}  // namespace
}  // namespace axtest

namespace axtest {
namespace {

using namespace run_files;

// The interpreter's files have their own suffixes and must be named.
TEST_F(AxTest, TheInterpreterNeedsTheStatementAndItsOwnSuffixes) {
  std::string err;
  write_aux_files(small_model(), "aux", err);
  ASSERT_EQ(err, "");
  // write_aux_files makes the files with the usual suffixes, while the "pv" caller looks for .pvs
  // and .pvt, so they are renamed.
  std::rename("aux.axs", "aux.pvs");
  std::rename("aux.axt", "aux.pvt");
  // The program path is known here and there are no files under it. That the open succeeds shows
  // that the interpreter takes its name from the statement, where an "fx" program would have used
  // the path.
  services::krbas1.exepath = dir.file("prog");
  services::krbas1.exeknown = 1;
  services::krbas1.cmffn = "run.cmf";
  tables::krcm_t cm;
  fill_cmf(cm, {"Auxiliary files = aux ;"});
  std::string s(512, ' '), t(512, ' ');
  int us = 0, ut = 0;
  bool os = false, ot = false;
  std::string out = krtest::capture([&] { fxoaxf("pv", s, t, 0, us, ut, os, ot, 1, cm, err); });
  EXPECT_EQ(err, "") << out;
  EXPECT_TRUE(os && ot);
  EXPECT_LT(cm.cmst(1), 0);  // processed

  restart_run();
  // With an empty store there is no statement to name the files, and the call must end in an error
  // even though a Command file is in use.
  fill_cmf(cm, {});
  out = krtest::capture([&] { fxoaxf("pv", s, t, 0, us, ut, os, ot, 1, cm, err); });
  EXPECT_EQ(err, "E-Auxiliary file names not specified");
  EXPECT_TRUE(krtest::has(out, "%% Auxiliary file names not specified")) << out;
}

}  // namespace
}  // namespace axtest

namespace axtest {
namespace {

using namespace run_files;

// Names that would not fit their 512 characters are refused, not cut.
TEST_F(AxTest, ANameTooLongForItsFieldIsRefused) {
  // The first round takes the name from the program path, 600 characters long. The second takes it
  // from the statement, where the stem of 511 characters and "aux" make 514. Both are beyond 512
  // and must give the same error.
  for (int exe : {1, 0}) {
    restart_run();
    services::krbas1.exepath = std::string(600, 'p');
    services::krbas1.exeknown = exe;
    services::krbas1.cmffn = std::string(511, 'r') + ".cmf";
    tables::krcm_t cm;
    fill_cmf(cm, {"Auxiliary files = <cmf>aux ;"});
    std::string err, s(512, ' '), t(512, ' ');
    int us = 0, ut = 0;
    bool os = false, ot = false;
    const std::string out = krtest::capture([&] { fxoaxf("fx", s, t, 0, us, ut, os, ot, 1, cm, err); });
    EXPECT_EQ(err, "E-Auxiliary file name problem") << out;
  }
}

// The statement's name is read into 256 characters, and each file is
// opened under the name with its suffix (at most 512 characters), whatever
// gives the name (the statement, or the user's answer to NAX): a longer
// name is refused with the lines that say so before anything is opened,
// never cut to another name; a name of exactly the field's length names
// the files.
TEST_F(AxTest, AStatementsNameLongerThanItsFieldIsRefused) {
  // Long names are built from directories because common file systems allow no more than 255
  // characters between two slashes. f, a slash and 55 letters make exactly 256, the longest name
  // the statement may give.
  const std::string f(200, 'f'), g(200, 'g');
  std::filesystem::create_directories(f + "/" + g);
  const std::string name256 = f + "/" + std::string(55, 'a');
  std::string err;
  write_aux_files(small_model(), name256, err);
  ASSERT_EQ(err, "");
  // "<cmf>" stands for a stem of 403 characters.
  const std::string deep = f + "/" + g + "/r.cmf";
  struct Case {
    const char* what;
    std::string cmf;
    std::string stmt;
    std::size_t most;   // 0: the files open under name256
    std::string given;  // the names the user gave ("": none)
  };
  const std::vector<Case> cases = {
      {"256", "run.cmf", "Auxiliary files = " + name256 + " ;", 0, ""},
      {"257", "run.cmf", "Auxiliary files = " + name256 + "a ;", 256, ""},
      {"513 with its suffix", deep, "Auxiliary files = <cmf>" + std::string(106, 'a') + " ;", 512, ""},
      {"given, 513 with its suffix", "run.cmf", "", 512, deep.substr(0, 403) + std::string(106, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart_run();
    services::krbas1.exeknown = 0;
    services::krbas1.cmffn = c.cmf;
    tables::krcm_t cm;
    fill_cmf(cm, c.stmt.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.stmt});
    err.clear();
    std::string s = kr::pad(c.given, 512), t = s;
    int us = 0, ut = 0;
    bool os = false, ot = false;
    // Names given by the user are passed with the flag on; otherwise s and t go in blank and the
    // statement has to supply the name.
    const int nax = c.given.empty() ? 0 : 1;
    const std::string out = krtest::capture([&] { fxoaxf("fx", s, t, nax, us, ut, os, ot, 1, cm, err); });
    if (c.most == 0) {
      EXPECT_EQ(err, "") << out;
      EXPECT_EQ(trimmed(s), name256);
      EXPECT_TRUE(os && ot);
      continue;
    }
    EXPECT_EQ(err, "E-Auxiliary file name problem") << out;
    EXPECT_TRUE(krtest::has(out, "%% The file name given for the Auxiliary files is too long.")) << out;
    EXPECT_TRUE(krtest::has(out, "(It can have at most " + std::to_string(c.most) + " characters.)")) << out;
    // Neither file may be open, since the length is to be refused before the first open.
    EXPECT_FALSE(os || ot);
  }
}

}  // namespace
}  // namespace axtest

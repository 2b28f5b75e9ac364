// READ statements from Auxiliary files: real coefficients from Header Array
// files whole, with a fixed element and through subset maps, the check of
// the labels on the file, the long names READs leave for WRITEs, and the
// terminal-data file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/labelread.h"
#include "header_array/ha_blocks7.h"
#include "header_array/ha_find.h"
#include "other_run.h"
#include "rwd_fixture.h"
#include "services/settings.h"


using namespace rwdtest;

namespace {

using krtest::has;

const std::vector<std::string> kCom = {"food", "manu", "serv"};
const std::vector<std::string> kReg = {"north", "south"};

class ReadTest : public RwdTest {
 protected:
  void whole_fixed_and_subset_reads(bool in_place);
  // Runs the model's first statement, a READ, while another program
  // rewrites its input `file` in place as `other`, its times put back (as cp
  // then touch -r would), at the file layer's first look at the file after
  // a read of it (the hold point "check"); the error text.
  std::string read_while_rewritten(const std::string& file, const std::string& other) {
    struct stat before {};
    EXPECT_EQ(stat(file.c_str(), &before), 0);
    krtest::OtherRunAt at("check", [&](int met, std::string_view) {
      if (met != 1) return;
      const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, other.data(), other.size()), ssize_t(other.size()));
      ASSERT_EQ(::close(fd), 0);
      const struct timespec times[2] = {before.st_atim, before.st_mtim};
      ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    });
    const std::string err = exec();
    EXPECT_EQ(krtest::OtherRunAt::met >= 1, true) << "the file was never looked at";
    return err;
  }
  // What a READ of an input rewritten while it was read leaves: the lines
  // naming the file, and the coefficient as it was.
  void expect_no_value(const std::string& err, const std::string& file, int csno, const std::vector<float>& was) {
    EXPECT_EQ(err, "E-Data file changed during the run") << out;
    EXPECT_TRUE(has(out, "%% Data file '" + file + "' has been changed or replaced since")) << out;
    EXPECT_TRUE(has(out, "this run first opened it: another program has written it meanwhile.")) << out;
    EXPECT_EQ(rwdtest::reals[csno], was);
  }
};

// Whole, subset and fixed-element READs, through the store or (in_place)
// straight into the program's coefficient, which leaves the store small.
void ReadTest::whole_fixed_and_subset_reads(bool in_place) {
  if (in_place) engine::fxstor.where = rwdtest::where;
  write_labelled(dir.file("INPUT.har"),
                 {{"VAL1", {10, 20, 30, 40, 50, 60}, {{"COM", kCom}, {"REG", kReg}}, "Base values", "V"},
                  {"VSUB", {-1, -2, -3, -4}, {{"SUB", {"manu", "serv"}}, {"REG", kReg}}, "Part", "V"},
                  {"VONE", {7, 8}, {{"REG", kReg}}, "One row", "V"}});
  load_model(with({stmt("rd", 1, {1, 2}, 1, "VAL1"), over_sub(stmt("rd", 1, {1, 2}, 1, "VSUB")),
                   fixed(stmt("rd", 1, {1, 2}, 1, "VONE"), {1, 0})}));
  first_pass();
  ASSERT_EQ(exec(), "") << out;
  EXPECT_EQ(rwdtest::reals[1], (std::vector<float>{10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(kr::rtrim(tables::pvinc1.rdlnm(1)), "Base values");
  ASSERT_EQ(exec(), "") << out;
  EXPECT_EQ(rwdtest::reals[1], (std::vector<float>{10, -1, -2, 40, -3, -4}));
  ASSERT_EQ(exec(), "") << out;
  EXPECT_EQ(rwdtest::reals[1], (std::vector<float>{7, -1, -2, 8, -3, -4}));
  if (in_place) {
    EXPECT_LT(tables::pvinc4.rcmem.size(), 6);
  }
}

TEST_F(ReadTest, WholeFixedAndSubsetReadsFillTheRightValues) { whole_fixed_and_subset_reads(false); }
TEST_F(ReadTest, ReadsIntoTheCoefficientInPlaceFillTheSameValues) { whole_fixed_and_subset_reads(true); }

TEST_F(ReadTest, SubsetReadOfAnArrayOfOtherSizesFails) {
  write_labelled(dir.file("INPUT.har"),
                 {{"VSUB", {1, 2, 3, 4, 5, 6}, {{"COM", kCom}, {"REG", kReg}}, "Whole", "V"}});
  load_model(with({over_sub(stmt("rd", 1, {1, 2}, 1, "VSUB"))}));
  first_pass();
  EXPECT_EQ(exec(), "E-Size mismatch") << out;
  EXPECT_EQ(rwdtest::reals[1], (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST_F(ReadTest, CheckOnReadUsesTheRunsLettersInTheFirstSubintervalOnly) {
  struct Case {
    engine::CheckOnRead letters;
    int subint;
    char verdict;  // ' ' nothing, 'W' a warning, 'E' an error
  };
  // An element of COM differs on the file: the elements letter decides.
  const engine::CheckOnRead warn{.sets = 'w', .elements = 'y'}, fatal{.sets = 'w', .elements = 'f'};
  const Case cases[] = {{warn, 1, 'W'}, {fatal, 1, 'E'}, {engine::kNoCheckOnRead, 1, ' '}, {fatal, 2, ' '}};
  for (const Case& c : cases) {
    SCOPED_TRACE((std::string{c.letters.sets, c.letters.elements} + " subinterval " + std::to_string(c.subint)));
    write_labelled(dir.file("INPUT.har"),
                   {{"VAL1", {1, 1, 1, 1, 1, 1}, {{"COM", {"food", "manu", "oil"}}, {"REG", kReg}}, "Base", "V"}});
    load_model(with({stmt("rd", 1, {1, 2}, 1, "VAL1")}));
    run.check_on_read = c.letters;
    first_pass();
    pass.subint = c.subint;
    const std::string err = exec();
    EXPECT_EQ(err.empty() ? ' ' : err[0], c.verdict) << out;
    if (c.verdict != ' ') {
      EXPECT_TRUE(has(out, "VAL1")) << out;
    }
    close_data();
    services::fio::close_all();
    axtest::restart_run();
  }
}

TEST_F(ReadTest, WriteReusesTheLongNameOfAReadOverTheSameSets) {
  write_labelled(dir.file("INPUT.har"),
                 {{"VAL1", {1, 2, 3, 4, 5, 6}, {{"COM", kCom}, {"REG", kReg}}, "Flows read from the base", "V"},
                  {"VONE", {7, 8}, {{"REG", kReg}}, "Only food", "V"},
                  {"WVAL", {1, 2, 3}, {{"COM", kCom}}, "", "W"}});
  // W is read with a blank long name; the WRITE of W then builds its own.
  AxStatement rw = stmt("rd", 2, {1}, 1, "WVAL");
  load_model(with({stmt("rd", 1, {1, 2}, 1, "VAL1"), stmt("wr", 1, {1, 2}, 2, "OUT1"),
                   fixed(stmt("rd", 1, {1, 2}, 1, "VONE"), {1, 0}), rw, stmt("wr", 2, {1}, 2, "OUTW")}));
  first_pass();
  ASSERT_EQ(exec(5), "") << out;
  close_data();
  EXPECT_EQ(kr::rtrim(read_real(file_name(2), "OUT1").lname), "Flows read from the base");
  EXPECT_EQ(kr::rtrim(read_real(file_name(2), "OUTW").lname), "W(COM)");
}

TEST_F(ReadTest, ReadWithAFixedElementDoesNotLendItsLongNameToAWholeWrite) {
  write_labelled(dir.file("INPUT.har"), {{"VONE", {7, 8}, {{"REG", kReg}}, "Only food", "V"}});
  load_model(with({fixed(stmt("rd", 1, {1, 2}, 1, "VONE"), {1, 0}), stmt("wr", 1, {1, 2}, 2, "OUT1")}));
  first_pass();
  ASSERT_EQ(exec(2), "") << out;
  close_data();
  EXPECT_EQ(kr::rtrim(read_real(file_name(2), "OUT1").lname), "Value flows");
}

TEST_F(ReadTest, TextReadWithTheSpreadsheetLayoutFailsAfterReading) {
  krtest::write_file(dir.file("TEXTIN.txt"), "3 real ;\n0.5 1.5 2.5\n");
  AxStatement r = stmt("rd", 2, {1}, 4, "    ");
  r.rwd.txoo = "sse";
  load_model(with({r}));
  EXPECT_EQ(exec(), "E-Unexpected TXOO") << out;
}

TEST_F(ReadTest, AHeaderArrayInputRewrittenWhileItIsReadGivesNoValue) {
  const std::string input = dir.file("INPUT.har"), other = dir.file("other.har");
  write_labelled(other, {{"VAL1", {11, 21, 31, 41, 51, 61}, {{"COM", kCom}, {"REG", kReg}}, "Base values", "V"}});
  write_labelled(input, {{"VAL1", {10, 20, 30, 40, 50, 60}, {{"COM", kCom}, {"REG", kReg}}, "Base values", "V"}});
  const std::string bytes = krtest::read_file(other);
  ASSERT_EQ(bytes.size(), krtest::read_file(input).size());
  load_model(with({stmt("rd", 1, {1, 2}, 1, "VAL1")}));
  first_pass();
  expect_no_value(read_while_rewritten(input, bytes), input, 1, {1, 2, 3, 4, 5, 6});
}

TEST_F(ReadTest, ATextInputRewrittenWhileItIsReadGivesNoValue) {
  const std::string input = dir.file("TEXTIN.txt");
  krtest::write_file(input, "3 real ;\n0.5 1.5 2.5\n");
  load_model(with({stmt("rd", 2, {1}, 4, "    ")}));
  expect_no_value(read_while_rewritten(input, "3 real ;\n9.5 8.5 7.5\n"), input, 2, {7, 8, 9});
}

// READ number 7 at the terminal: the values typed in the preliminary pass
// are kept at header "0007" and read from there in the first pass.
TEST_F(ReadTest, TerminalReadIsKeptOnTheTerminalDataFile) {
  std::vector<AxStatement> all;
  for (int k = 0; k < 6; ++k) all.push_back(stmt("rd", 2, {1}, 1, "NONE"));
  all.push_back(stmt("rd", 2, {1}, -1, "    "));
  load_model(with(all));
  for (int k = 1; k <= 6; ++k) tables::pvinc5.doig(k) = 'n';
  std::string err;
  int rdt = 0, ok = 0;
  services::krunit("new", rdt, err);
  krtest::capture([&] { lifecycle::opflpn(rdt, dir.file("run.rdt"), "new", "header", ok, err); });
  ASSERT_EQ(ok, 1);
  run_files::rdti.unit = rdt;
  int sti = 0;
  krtest::write_file(dir.file("answers.sti"), "0.25 0.5 0.75\n");
  services::krunit("new", sti, err);
  services::fio::OpenSpec spec;
  spec.name = dir.file("answers.sti");
  spec.status = "old";
  ASSERT_EQ(services::fio::open(sti, spec), 0);
  services::krssti('u', sti, err);
  ASSERT_EQ(err, "");
  ASSERT_EQ(exec(7), "") << out;
  EXPECT_EQ(rwdtest::reals[2], (std::vector<float>{0.25f, 0.5f, 0.75f}));
  services::fio::close(rdt);
  const Array a = read_real(dir.file("run.rdt"), "0007");
  ASSERT_EQ(a.err, "");
  EXPECT_EQ(kr::rtrim(a.lname), "Read number 0007 from terminal");
  EXPECT_EQ(a.v[2], 0.75f);

  // The first pass: nothing is asked at the terminal.
  krtest::capture([&] { lifecycle::opflpn(rdt, dir.file("run.rdt"), "old", "header", ok, err); });
  ASSERT_EQ(ok, 1);
  std::string buf(4, ' ');
  services::posfil(run.stunit, "BCBC", buf, err);
  ASSERT_EQ(err, "");
  rwdtest::reals[2] = {0, 0, 0};
  tables::fxprei.prelim = false;
  tables::fxprei.didpre = true;
  pass.fstpas = true;
  pass.pass = 1;
  ASSERT_EQ(exec(7), "") << out;
  EXPECT_EQ(rwdtest::reals[2], (std::vector<float>{0.25f, 0.5f, 0.75f}));
  EXPECT_EQ(kr::rtrim(tables::pvinc1.rdlnm(7)), "Read number 0007 from terminal");
}

// The interpreter in the preliminary pass: each coefficient read gets the
// next free block of the real store, and the values land there.
TEST_F(ReadTest, InterpreterGivesEachCoefficientTheNextBlockOfTheStore) {
  krtest::write_file(dir.file("TEXTIN.txt"), "3 real ;\n0.5 1.5 2.5\n3 real ;\n7 8 9\n");
  load_model(with({stmt("rd", 2, {1}, 4, "    "), stmt("rd", 6, {}, 4, "    ")}));
  std::string err;
  tables::allrcm('p', 2, err);
  ASSERT_EQ(err, "");
  tables::pvinc1.cswkst(2) = 0;
  tables::pvinc1.cswkst(6) = 0;
  std::string e1, e2;
  out = krtest::capture([&] {
    engine::fxscrs("pv", 1, run, pass, open, iswr, wrno, e1);
    engine::fxscrs("pv", 1, run, pass, open, iswr, wrno, e2);
  });
  EXPECT_EQ(e1, "") << out;
  EXPECT_NE(e2, "") << out;  // a scalar is not 3 values
  EXPECT_EQ(tables::pvinc1.cswkst(2), 1);
  EXPECT_EQ(tables::pvinc1.cswkst(6), 4);
  EXPECT_EQ(tables::fxtpri.tprcm, 4);
  ASSERT_GE(tables::pvinc4.rcmem.size(), 4);
  EXPECT_EQ(tables::pvinc4.rcmem(3), 2.5f);
  // The interpreter's READ leaves the generated program's coefficient alone.
  EXPECT_EQ(rwdtest::reals[2], (std::vector<float>{7, 8, 9}));
}

// The values saved in the updated-value store: the coefficient's number
// times ten for each value.
void saved(int, const kr::Vec1<int>&, int csno, std::span<float> u, std::string&) {
  for (std::size_t k = 0; k < rwdtest::reals[csno].size(); ++k) u[k] = float(10 * (k + 1));
}

// A later pass: READs with RD1ST 'y' put back what was saved; only the part
// the statement names changes.
TEST_F(ReadTest, LaterPassRestoresTheNamedPartFromTheSavedValues) {
  AxStatement r = fixed(stmt("rd", 1, {1, 2}, 1, "VAL1"), {2, 0});
  r.rwd.rd1st = 'y';
  load_model(with({r}));
  engine::fxstor.ctu = saved;
  tables::fxprei.prelim = false;
  pass.pass = 2;
  pass.report = true;
  ASSERT_EQ(exec(), "") << out;
  EXPECT_TRUE(has(out, "Reading 'V")) << out;
  EXPECT_EQ(rwdtest::reals[1], (std::vector<float>{1, 20, 3, 4, 50, 6}));
}

// Values kept on the work file: the whole coefficient is read into a
// restore array that is given its storage, takes the saved part and is
// written back.
TEST_F(ReadTest, LaterPassRestoresValuesOnTheWorkFile) {
  for (char actp : {'c', 's'}) {
    AxStatement r = actp == 'c' ? fixed(stmt("rd", 1, {1, 2}, 1, "VAL1"), {2, 0}) : stmt("rd", 1, {1, 2}, 1, "VAL1");
    r.rwd.rd1st = 'y';
    r.rwd.csow = true;
    load_model(with({r}));
    engine::fxstor.ctu = saved;
    std::string err;
    services::krunit("new", run.owunit, err);
    services::fio::OpenSpec spec;
    spec.name = dir.file("work.dat");
    spec.form = services::fio::Form::direct;
    spec.status = "replace";
    spec.recl = 4 * 100;
    ASSERT_EQ(services::fio::open(run.owunit, spec), 0);
    run.ow_rec = 100;
    const header_array::Dims7 d{3, 2, 1, 1, 1, 1, 1}, one{1, 1, 1, 1, 1, 1, 1};
    const std::vector<float> v{1, 2, 3, 4, 5, 6};
    header_array::wr7rm(run.owunit, "dir", "", 1, d, v, one, d, 100, err);
    ASSERT_EQ(err, "");
    tables::fxprei.prelim = false;
    pass.pass = 2;
    ASSERT_EQ(exec(), "") << actp << out;
    std::vector<float> back(6, 0.0f);
    engine::r7rdc(run.owunit, 1, d, back, one, d, err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(back, actp == 'c' ? (std::vector<float>{1, 20, 3, 4, 50, 6}) : (std::vector<float>{10, 20, 30, 40, 50, 60}))
        << actp;
    services::fio::close_all();
    axtest::restart_run();
    open = engine::OpenFiles{};
  }
}

}  // namespace

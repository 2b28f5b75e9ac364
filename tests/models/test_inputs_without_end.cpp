// Inputs that would take memory without end, and an allocation that fails,
// in a real run of ledora under a bound on its address space far below
// what the input would take: a Command file or Stored-input file of zero
// bytes (one line without end) is refused at its first byte, a data base of
// header records only at its second record, and an allocation that fails
// all the same ends the run through its error end. Each run ends with an
// "E-" text and exit code 1, never an abort; the earlier run's outputs that
// the run had not reached keep their bytes, the Display file it had made is
// said retained as after any error there, and no work file or temporary log
// is left. (The seconds given only guard against a run that would not end.)
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program_run.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;

class InputsWithoutEnd : public ProgramRun {
 protected:
  InputsWithoutEnd() : ProgramRun("ledora") {}

  // The outputs of a clean run, by name.
  std::map<std::string, std::string> clean_outputs() {
    const drvtest::Outcome clean = run();
    EXPECT_EQ(clean.code, 0) << clean.out;
    std::map<std::string, std::string> out;
    for (const char* f : {"run-views.har", "run-checks.har", "run-summary.txt"})
      out[f] = krtest::read_file(dir.file(f));
    return out;
  }

  // basedata.har as 64 MiB of the records given, over and over.
  void data_base_of(const std::string& records) {
    std::string block;
    while (block.size() < (std::size_t(1) << 20)) block += records;
    std::FILE* f = std::fopen(dir.file("basedata.har").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (int k = 0; k < 64; ++k) ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), f), block.size());
    ASSERT_EQ(std::fclose(f), 0);
  }

  drvtest::Outcome bounded_run(const std::vector<std::string>& args) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow memory takes more address space than any bound.
    const drvtest::Limits limits{.seconds = 60};
#else
    const drvtest::Limits limits{.address_space = 200L << 20, .seconds = 60};
#endif
    return drvtest::run(std::string(KR_MODELS_DIR) + "/ledora/ledora", args, dir.file("tmp"), "/dev/null", limits);
  }

  // What every such run must show: its lines, exit code 1, no work file or
  // temporary log left, and the earlier outputs as they were.
  void ended_with_error(const drvtest::Outcome& o, const std::vector<std::string>& lines,
                        const std::map<std::string, std::string>& before) {
    EXPECT_EQ(o.code, 1) << o.out;
    EXPECT_FALSE(krtest::has(o.out, "terminate called")) << o.out;
    for (const std::string& l : lines) EXPECT_TRUE(drvtest::has_line(o.lines, l)) << l << "\n" << o.out;
    EXPECT_TRUE(drvtest::has_line(o.lines, drvtest::kFail)) << o.out;
    EXPECT_EQ(drvtest::files_in(dir.file("tmp")), 0u) << "no temporary log or work file is left";
    for (const char* work : {"run.el2", "run.exs", "run.inx"}) EXPECT_FALSE(fs::exists(dir.file(work))) << work;
    for (const auto& [name, bytes] : before) EXPECT_TRUE(krtest::read_file(dir.file(name)) == bytes) << name;
  }
};

// 64 GiB of zero bytes, made as a hole: read whole, the line would not fit
// in the bound, and passed over it would take minutes before its first
// character is judged (the look at a text file's creation information reads
// only the head of its first line).
TEST_F(InputsWithoutEnd, ACommandOrStoredInputFileOfZeroBytesIsRefusedAtItsFirstByte) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* file;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"Command file",
       {"-cmf", "z.cmf"},
       "z.cmf",
       {"  %% Found a Control Character in the Command file", "    at character position 1 of line number 1.",
        "    [The offending character has ICHAR value 0.]", "   (E-Control character in Command file)"}},
      {"Stored-input file",
       {"-sti", "z.sti"},
       "z.sti",
       {"  %% Found a Control Character in the Stored-input file", "    at character position 1 in line 1",
        "    [The offending character has ICHAR value 0.]",
        "   (E-Control character in Stored-input file/terminal input)"}},
  };
  const std::map<std::string, std::string> before = clean_outputs();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    krtest::write_file(dir.file(c.file), "");
    fs::resize_file(dir.file(c.file), std::uintmax_t(64) << 30);
    ended_with_error(bounded_run(c.args), c.lines, before);
  }
}

// A data base of 64 MiB of the header record "ABCD": listed whole, it would
// take some 80 bytes for each 12 of the file.
TEST_F(InputsWithoutEnd, ADataBaseOfHeaderRecordsOnlyIsRefusedAtItsSecondRecord) {
  const std::map<std::string, std::string> before = clean_outputs();
  ASSERT_NO_FATAL_FAILURE(data_base_of(krtest::framed("ABCD")));
  ended_with_error(bounded_run({"-cmf", "run.cmf"}),
                   {"  %% The data on this file are not as expected: the file is damaged,",
                    " (File at fault is 'basedata.har'.)", "   (E-Record shorter than the format allows)",
                    " (%%Information. Retained (possibly incomplete) file 'run.dis'.)"},
                   before);
}

// A data base of records that the listing of a file keeps, some 48 bytes
// for every 12 of the file, header records each followed by a record of
// five bytes: 64 MiB of them do not fit in the bound, and the allocation
// that fails on the way ends the run with the allocation report.
TEST_F(InputsWithoutEnd, AnAllocationThatFailsEndsTheRunThroughItsErrorEnd) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no bound on the address space under the sanitizer";
#endif
  const std::map<std::string, std::string> before = clean_outputs();
  ASSERT_NO_FATAL_FAILURE(data_base_of(krtest::framed("HEAD") + krtest::framed("    x")));
  ended_with_error(bounded_run({"-cmf", "run.cmf"}),
                   {"  %% Unable to allocate sufficient memory. (IOSTAT value is 12.)", "   (E-Insufficient memory)",
                    " (%%Information. Retained (possibly incomplete) file 'run.dis'.)"},
                   before);
}

}  // namespace
}  // namespace modeltest

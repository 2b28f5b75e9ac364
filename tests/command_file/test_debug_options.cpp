/*
 * Runs cmdbop on small Command files and checks the switches it sets, the text it writes and the
 * error it returns. Each check goes through apply, which writes the statements to a file, reads
 * them into the shared statement store in two passes and only then calls cmdbop. The store is
 * reset first, so that one test can call apply several times. What cmdbop gives back comes in a
 * Result, and on turns its switch array into a list of numbers that is easy to compare.
 */
#include "kr_test.h"
#include "command_file/debug_options.h"
#include "command_file/reader.h"
#include "services/debugopt.h"
#include "services/fio.h"
#include "services/units.h"
#include "tables/krcm.h"

using namespace services;

namespace {

class DebugOptions : public krtest::RunTest {};

// Only what cmdbop returns and writes is kept here, not what the reader does. The switches are
// numbered from 1 to 200 and start at 0, so any that is on was set by the statement.
struct Result {
  std::string err, out;
  kr::Vec1<int> sw = kr::Vec1<int>(200, 0);
};

// Stores the statements as the Command-file reader does (from a file of one
// statement a line) and applies the debug options statement among them.
Result apply(std::vector<std::string> statements) {
  krtest::TempDir dir;
  std::string text;
  for (const std::string& st : statements) text += st + "\n";
  krtest::write_file("run.cmf", text);
  Result r;
  std::string err;
  int unit = 0;
  krunit("new", unit, err);
  fio::OpenSpec spec;
  spec.name = "run.cmf";
  spec.status = "old";
  fio::open(unit, spec);
  // The store is shared by the whole program, so statements of an earlier apply must go before the
  // next file is read.
  tables::krcm.reset();
  // A store of the smallest size is enough for the first pass. That pass leaves the sizes needed
  // in ncmst and cmst(1), the store is made again with them, and the second pass, with 0 in place
  // of 1, fills it.
  tables::kralcm('p', 1, 1, err);
  // The reader gets switches that are all off, separate from r.sw, so reading cannot disturb the
  // result.
  kr::Vec1<int> none(200, 0);
  krtest::capture([&] {
    command_file::fxrcmf(unit, tables::krcm, 1, none, err);
    tables::kralcm('d', tables::krcm.ncmst, tables::krcm.cmst(1), err);
    command_file::fxrcmf(unit, tables::krcm, 0, none, err);
  });
  fio::close(unit);
  EXPECT_EQ(err, "");
  // 200 is the highest switch number allowed and equals the size of r.sw; a higher limit would let
  // a number index past the array.
  r.out = krtest::capture([&] { command_file::cmdbop(tables::krcm, 200, r.sw, r.err); });
  return r;
}

// Numbers come out in rising order, not as listed: "200 1" reads back as 1, 200.
std::vector<int> on(const kr::Vec1<int>& sw) {
  std::vector<int> v;
  for (long i = 1; i <= sw.size(); ++i)
    if (sw(i)) v.push_back(int(i));
  return v;
}

}  // namespace

TEST_F(DebugOptions, ListedSwitchesAreSetWithTheCountEchoed) {
  Result r = apply({"auxiliary files = x ;", "debug options = 3 17 3 ;"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(on(r.sw), (std::vector<int>{3, 17}));
  // The echo counts the words listed, not the switches turned on: "3 17 3" gives 3 although two
  // switches are set.
  EXPECT_EQ(r.out, " (3 debug options set.)\n");

  r = apply({"DEBUG OPTIONS = 200 1 ;"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(on(r.sw), (std::vector<int>{1, 200}));

  r = apply({"file input = a.har ;"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
}

TEST_F(DebugOptions, BadListsAreRefused) {
  struct Case {
    const char* stmt;
    const char* err;
    const char* message;
  };
  // A number with 20 digits, beyond even the 8-byte range, must be refused as too large and not as
  // a bad integer. Zero and negative numbers get the same error as a word.
  const Case cases[] = {
      {"debug options = ;", "E-No debug options listed", "  %% No debug options listed."},
      {"debug options = 201 ;", "E-debug option too large", "  %% Debug options cannot exceed 200."},
      {"debug options = 99999999999999999999 ;", "E-debug option too large", nullptr},
      {"debug options = x ;", "E-integer debug options expected",
       "  %% Positive integer debug options expected but not found."},
      {"debug options = 0 ;", "E-integer debug options expected", nullptr},
      {"debug options = -5 ;", "E-integer debug options expected", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stmt);
    Result r = apply({c.stmt});
    EXPECT_EQ(r.err, c.err);
    EXPECT_NE(r.out.find("Semantic error in Command file statement number 1 near"), std::string::npos) << r.out;
    // With a null message just the error code, the statement number and the closing line are
    // checked.
    if (c.message) {
      EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
    EXPECT_NE(r.out.find("(ERROR RETURN FROM ROUTINE: CMDBOP)"), std::string::npos);
  }
  // Switches set before the bad word stay set.
  Result r = apply({"debug options = 4 x ;"});
  EXPECT_EQ(on(r.sw), std::vector<int>{4});
}

TEST_F(DebugOptions, OnlyOneStatementIsAllowed) {
  Result r = apply({"debug options = 5 ;", "debug options = 6 ;"});
  EXPECT_EQ(r.err, "E-Two 'DEBUG OPTIONS =' statements");
  // Switch 5 is on and 6 is not: the first statement has been applied by the time the second is
  // refused.
  EXPECT_EQ(on(r.sw), std::vector<int>{5});
  EXPECT_NE(r.out.find("  %% Only one \"debug options = ... ;\" statement is allowed in a Command file."),
            std::string::npos);
}

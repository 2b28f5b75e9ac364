/*
 * Runs the routines that settle a file's name, either given by the caller or typed at the
 * terminal, and then open it on a unit. Typed answers come from a file put in place of standard
 * input, and each call reports through the name field, the ok flag, the error text and the
 * captured screen output gathered in Result. The tests share one unit, so a file that was opened
 * has to be closed before the next opening. Whether a failure leads to another question, a quiet
 * return or an error depends on recovery mode and on who supplied the name.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../services/input_support.h"
#include "kr_test.h"
#include "lifecycle/askname.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/settings.h"
#include "services/units.h"

using krtest::capture;
using krtest::write_file;

namespace {

using krtest::has;
using krtest::count_of;

// SetUp takes the unit from the unit table once per test, after the base fixture's own set-up.
// Answers must be in place before the call that asks for them.
class AskName : public inputtest::InputTest {
 protected:
  void SetUp() override {
    inputtest::InputTest::SetUp();
    std::string err;
    services::krscmp(err);
    services::krunit("new", unit, err);
  }
  // Answers typed at the terminal.
  void answers(const std::string& text) {
    write_file("typed.txt", text);
    // emplace ends the earlier redirection before it starts the new one, so a test can call
    // answers() again and the next question reads from the top of the new text.
    stdin_.emplace("typed.txt");
  }
  struct Result {
    // -1 is neither of the outcomes 0 and 1 the tests expect, so a flag that was never set shows
    // up.
    int ok = -1;
    // The length of this string is the size of the caller's name field. Names come back padded
    // with blanks to that length, and a test that needs a narrow field replaces it.
    std::string actual = std::string(40, ' ');
    std::string err, out;
  };
  int unit = 0;
  std::optional<inputtest::StdinFrom> stdin_;
};

}  // namespace

TEST_F(AskName, SuffixAppendedToTheAnswer) {
  write_file("run.cmf", "x\n");
  write_file("run.cmf.cmf", "y\n");
  struct Case {
    const char* answer;
    const char* opened;
  };
  // The suffix is added even when the answer already ends in it: "run.cmf" opens run.cmf.cmf. Both
  // files exist, so a wrong choice would open without an error and show only in the name returned.
  for (const Case& c : {Case{"run\n", "run.cmf"}, Case{"run.cmf\n", "run.cmf.cmf"}}) {
    answers(c.answer);
    Result r;
    r.out = capture([&] { lifecycle::opapps(unit, "old", "formatted", ".cmf", r.actual, r.ok, r.err); });
    EXPECT_EQ(r.ok, 1) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(kr::rtrim(r.actual), c.opened);
    EXPECT_EQ(r.actual.size(), 40u);
    EXPECT_TRUE(has(r.out, " Input the full name (excluding suffix) of this file.")) << r.out;
    EXPECT_TRUE(has(r.out, "  (The suffix '.cmf' will be appended automatically to your input.)")) << r.out;
    services::fio::close(unit);
  }
}

TEST_F(AskName, DefaultNameAndRetry) {
  // A carriage return takes the default; when it fails and the user tries
  // again, the next prompt offers no default.
  write_file("other.sl4", "z\n");
  // The empty line takes the default and tries sim.sl4, which is absent; "y" agrees to another
  // try; "other" becomes other.sl4.
  answers("\ny\nother\n");
  Result r;
  r.out = capture([&] { lifecycle::opsfod(unit, "sim", "old", "formatted", 1, ".sl4", r.actual, r.ok, r.err); });
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.ok, 1);
  EXPECT_EQ(kr::rtrim(r.actual), "other.sl4");
  EXPECT_EQ(count_of(r.out, "Enter a CARRIAGE-RETURN to use the name"), 1) << r.out;
  EXPECT_TRUE(has(r.out, "'sim'.")) << r.out;
  EXPECT_TRUE(has(r.out, "UNABLE TO OPEN FILE 'sim.sl4'")) << r.out;
  EXPECT_TRUE(has(r.out, " Do you wish to enter a different file name?    [Y/n]")) << r.out;
  services::fio::close(unit);

  // A name typed instead of the default is used; a default tried with a
  // typed name still stays on offer.
  write_file("sim.sl4", "s\n");
  // nothere.sl4 fails, the first empty line accepts the [Y/n] question, and the second takes the
  // default, which now exists as sim.sl4. The default is therefore offered at both prompts.
  answers("nothere\n\n\n");
  r = Result{};
  r.out = capture([&] { lifecycle::opsfod(unit, "sim", "old", "formatted", 1, ".sl4", r.actual, r.ok, r.err); });
  EXPECT_EQ(r.ok, 1);
  EXPECT_EQ(kr::rtrim(r.actual), "sim.sl4");
  EXPECT_EQ(count_of(r.out, "Enter a CARRIAGE-RETURN to use the name"), 2) << r.out;
}

TEST_F(AskName, BlankNamesAndDecliningToRetry) {
  answers(" leading\nn\n");
  Result r;
  r.out = capture([&] { lifecycle::opfile(unit, "old", "formatted", r.actual, r.ok, r.err); });
  // Declining to try again is the user's choice, not a fault: ok is 0 and the error stays empty.
  EXPECT_EQ(r.ok, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(has(r.out, " Input the full name (INCLUDING suffix) of this file.")) << r.out;
  EXPECT_TRUE(has(r.out, " Filenames should not begin with a blank character.")) << r.out;
  EXPECT_TRUE(has(r.out, "  (Not attempting again to open the file.)")) << r.out;
  EXPECT_FALSE(has(r.out, "UNABLE TO OPEN")) << "no opening was attempted";
}

// A caller's check sees each name as it is to be opened (its suffix
// appended). A name it refuses ends the asking with the check's error before
// the opening, in recovery mode too, so an existing file of that name stays;
// a name it passes is opened.
TEST_F(AskName, CheckedNamesAreRefusedBeforeTheOpening) {
  write_file("keep.txt", "kept\n");
  std::vector<std::string> seen;
  // The check refuses a name by setting the error text. It records what it was shown, so the test
  // can see that "keep" arrived as "keep.txt".
  const lifecycle::NameCheck check = [&](std::string_view name, std::string& err) {
    seen.emplace_back(name);
    if (name == "keep.txt") services::seterr(err, "E-Refused");
  };
  answers("keep\n");
  Result r;
  int recl = 0, len = 0;
  r.out = capture([&] {
    lifecycle::opsfl(unit, 0, " ", "new", "formatted", 1, ".txt", 0, " ", 0, recl, r.actual, len, 0, check, r.ok,
                     r.err);
  });
  EXPECT_EQ(r.err, "E-Refused");
  EXPECT_EQ(r.ok, 0);
  EXPECT_EQ(krtest::read_file("keep.txt"), "kept\n");
  EXPECT_FALSE(services::fio::connected(unit));
  EXPECT_FALSE(has(r.out, "different file name")) << r.out;

  answers("other.txt\n");
  r = Result{};
  r.out = capture([&] { lifecycle::opfile(unit, "new", "formatted", check, r.actual, r.ok, r.err); });
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.ok, 1) << r.out;
  // One entry for each call: the check ran once per name. opfile adds no suffix, so the second
  // name is seen as typed.
  EXPECT_EQ(seen, (std::vector<std::string>{"keep.txt", "other.txt"}));
  services::fio::close(unit);
}

TEST_F(AskName, NonRecoveryAndEssentialFiles) {
  // With recovery mode off, a name that fails cannot lead to a question, so the call ends in an
  // error. No answers are set up for this test.
  services::krsrec(0);
  Result r;
  r.out = capture([&] { lifecycle::opflps(unit, "old", "formatted", "missing", ".cmf", r.actual, r.ok, r.err); });
  EXPECT_EQ(r.err, "E-Unexpected input in non-recovery mode");
  EXPECT_TRUE(has(r.out, "UNABLE TO OPEN FILE 'missing.cmf'")) << r.out;
  EXPECT_FALSE(has(r.out, "A fatal error has occurred")) << "not an internal error";

  // In recovery mode a given name that fails returns without asking.
  services::krsrec(1);
  r = Result{};
  r.out = capture([&] { lifecycle::opflps(unit, "old", "formatted", "missing", ".cmf", r.actual, r.ok, r.err); });
  EXPECT_EQ(r.ok, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(has(r.out, "different file name"));

  r = Result{};
  int recl = 0, len = 0;
  capture([&] {
    // The 1 just before r.ok makes the file essential. Recovery mode is still on, yet the failure
    // that returned quietly above is now an error.
    lifecycle::opsfl(unit, 1, "missing", "old", "formatted", 0, " ", 0, " ", 0, recl, r.actual, len, 1, r.ok, r.err);
  });
  EXPECT_EQ(r.err, "E-Unable to open an essential file");
}

TEST_F(AskName, NameLengthsAgainstTheCallersField) {
  // An answer that fills the field (its suffix appended) names the file; a
  // longer one is refused before anything is opened, in recovery mode too,
  // never cut to another name (here a file that is there).
  write_file("abcd.txt", "kept\n");
  write_file("abcdefgh", "kept\n");
  struct Asked {
    const char* answer;
    bool suffix;
    const char* opened;  // "" refused
  };
  // The field is 8 wide. "wxyz" plus ".txt" fills it exactly, while "abcde" plus ".txt" needs 9.
  // Cut to fit, the refused answers would become abcd.txt and abcdefgh, the two files made above.
  for (const Asked& a : {Asked{"wxyz\n", true, "wxyz.txt"}, Asked{"abcde\n", true, ""},
                         Asked{"stuvwxyz\n", false, "stuvwxyz"}, Asked{"abcdefghi\n", false, ""}}) {
    SCOPED_TRACE(a.answer);
    answers(a.answer);
    Result r;
    r.actual = std::string(8, ' ');
    r.out = capture([&] {
      if (a.suffix)
        lifecycle::opapps(unit, "new", "formatted", ".txt", r.actual, r.ok, r.err);
      else
        lifecycle::opfile(unit, "new", "formatted", r.actual, r.ok, r.err);
    });
    if (*a.opened) {
      EXPECT_EQ(r.ok, 1) << r.out;
      EXPECT_EQ(r.actual, a.opened);
      services::fio::close(unit);
      continue;
    }
    EXPECT_EQ(r.err, "E-File name too long");
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(has(r.out, "  %% The file name given for this file is too long.\n")) << r.out;
    // The limit shown to the user leaves room for the suffix: 8 - 4 = 4 characters with ".txt", 8
    // without.
    const std::string most = a.suffix ? "4" : "8";
    EXPECT_TRUE(has(r.out, "   (It can have at most " + most + " characters.)\n")) << r.out;
    EXPECT_FALSE(services::fio::connected(unit));
    EXPECT_EQ(krtest::read_file("abcd.txt"), "kept\n");
    EXPECT_EQ(krtest::read_file("abcdefgh"), "kept\n");
  }

  struct Case {
    const char* what;
    int given;
    const char* name;
    int append;
    int dflt;
    const char* err;
  };
  // These names come from the calling program, not from the user, so one that is too long counts
  // as a fatal error. In the 8-wide field the cases need 8 + 4 = 12, 10 and 11 + 4 = 15
  // characters.
  const Case cases[] = {
      {"given name and suffix too long", 1, "abcdefgh", 1, 0, "E-NAME plus SUFFIX too long"},
      {"given name too long", 1, "abcdefghij", 0, 0, "E-NAME too long"},
      {"default and suffix too long", 0, " ", 1, 1, "E-DEFNM plus SUFFIX too long"},
  };
  for (const Case& c : cases) {
    answers("\n");
    Result e;
    e.actual = std::string(8, ' ');
    int recl = 0, len = 0;
    e.out = capture([&] {
      lifecycle::opsfl(unit, c.given, c.name, "new", "formatted", c.append, ".txt", c.dflt, "longdefault", 0, recl,
                      e.actual, len, 0, e.ok, e.err);
    });
    EXPECT_EQ(e.err, c.err) << c.what;
    EXPECT_TRUE(has(e.out, "A fatal error has occurred")) << c.what;
  }
}

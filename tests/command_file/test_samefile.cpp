// Whether an output file would overwrite a file the run reads: the names
// given by "file <logical name> = <name> ;" statements of the store, the
// statements of other shapes passed over.
#include <filesystem>
#include <string>
#include <vector>

#include "cmf_fixture.h"
#include "command_file/access.h"
#include "command_file/samefile.h"
#include "kr_test.h"
#include "services/cmdline.h"

namespace {

using cftest::fill_store;
using command_file::clashes_with_input;

class SameFile : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
  tables::krcm_t cm;
};

TEST_F(SameFile, InputNamedByAFileStatementClashesWithTheOutput) {
  krtest::write_file("base.har", "input");
  krtest::write_file("run.har", "input");
  krtest::write_file("<cmf>.har", "input");
  krtest::write_file("my base.har", "input");
  std::filesystem::create_symlink("base.har", "link.har");
  services::krbas1.cmffn = "run.cmf";
  // A long statement of many words before the file statement.
  std::string xset = "xset BIG (";
  for (int e = 1; e <= 2000; ++e) xset += " e" + std::to_string(e) + ",";
  xset += " e2001 ) ;";
  struct Case {
    std::vector<std::string> statements;
    const char* output;
    const char* other;  // the clashing name; empty for no clash
  };
  const std::vector<Case> cases = {
      {{"file input = base.har ;"}, "./base.har", "base.har"},
      {{"file input = ./base.har ;"}, "base.har", "./base.har"},
      {{"FILE input = \"base.har\" ;"}, "base.har", "base.har"},  // quotes removed, keyword in any case
      {{"file input = \"link.har\" ;"}, "base.har", "link.har"},  // the same file through a link
      {{"file input = base.har ;"}, "other.har", ""},              // the output does not exist
      {{"file input = base.har ;"}, "run.har", ""},
      // Only the five-word shape counts.
      {{"file input = base.har more ;"}, "base.har", ""},
      {{"file input = base.har"}, "base.har", ""},
      {{"file input base.har ;"}, "base.har", ""},
      {{"file input == base.har ;"}, "base.har", ""},
      {{"file input = base.har ;;"}, "base.har", ""},
      {{"files input = base.har ;"}, "base.har", ""},
      {{"xfile input = base.har ;"}, "base.har", ""},
      // Words are separated by blanks alone, even inside quotes.
      {{"file input = \"my base.har\" ;"}, "my base.har", ""},
      // "<cmf>" stands for the Command file's name without its suffix, as
      // for the statement itself: the input is run.har.
      {{"file input = <cmf>.har ;"}, "run.har", "run.har"},
      {{"file input = <cmf>.har ;"}, "<cmf>.har", ""},
      // The first clashing statement in store order gives the name.
      {{xset, "file a = ./base.har ;", "file b = base.har ;"}, "base.har", "./base.har"},
      {{"file a = run.har ;", xset, "file b = link.har ;"}, "base.har", "link.har"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements.back().substr(0, 60) + " / " + c.output);
    fill_store(cm, c.statements);
    std::string other;
    EXPECT_EQ(clashes_with_input(c.output, cm, other), *c.other != '\0');
    EXPECT_EQ(other, c.other);
  }
}

TEST_F(SameFile, ProcessedStatementsAreLookedAtToo) {
  krtest::write_file("base.har", "input");
  fill_store(cm, {"file input = base.har ;"});
  int n = 0;
  std::string err, other;
  command_file::cmgnck("file", n, cm, err);
  ASSERT_EQ(n, 1);
  EXPECT_TRUE(clashes_with_input("./base.har", cm, other));
  EXPECT_EQ(other, "base.har");
}

}  // namespace

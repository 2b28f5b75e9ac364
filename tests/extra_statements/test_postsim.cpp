// The xpostsim statement: the block letter it sets and its refusals.
#include <string>
#include <vector>

#include "extra_statements/postsim.h"
#include "xs_fixture.h"

namespace {

using namespace extra_statements;

// Feeds whole xpostsim statements to fbsps through check_statement and looks at what comes back by
// three ways: the printed reports, eot, and the shared letter fbsdc2.block. A refusal is a printed
// syntax report and leaves err empty.
class Postsim : public xstest::XsTest {
 protected:
  xstest::Checked check(const std::string& text, int& eot, std::string& err) {
    return check_statement(text, [&] { fbsps(eot, ctx, err); });
  }
};

TEST_F(Postsim, BeginAndEndSetTheBlockLetter) {
  struct Case {
    const char* text;
    char before, after;
  };
  // Each keyword is tried from both letters, which shows that it sets the letter and does not
  // toggle it: BEGIN on 'y' stays 'y', END on 'n' stays 'n'.
  const std::vector<Case> cases = {
      {"xpostsim ( begin ) ;", 'n', 'y'}, {"xpostsim (BEGIN);", 'y', 'y'}, {"xpostsim (End) ;", 'y', 'n'},
      {"xpostsim ( end ) ;", 'n', 'n'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    fbsdc2.block = c.before;
    int eot = 0;
    std::string err;
    const auto o = check(c.text, eot, err);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(eot, 0);
    EXPECT_EQ(fbsdc2.block, c.after);
  }
}

TEST_F(Postsim, Refusals) {
  struct Case {
    const char* text;
    std::string message;
    int eot;
  };
  // "beginning" is refused because the whole word must match, not its first letters. Only the last
  // text runs out before its ';', so it alone gives eot 1; the same missing ')' with a ';' present
  // gives 0.
  const std::vector<Case> cases = {
      {"xpostsim begin ;", " Expected '('.", 0},
      {"xpostsim ( beginning ) ;", " Expected \"BEGIN\" or \"END\".", 0},
      {"xpostsim ( begin ;", " Expected ')'.", 0},
      {"xpostsim ( begin ) ,", " Expected ';'.", 0},
      {"xpostsim ( begin", " Expected ')'.", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int eot = 0;
    std::string err;
    const auto o = check(c.text, eot, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(eot, c.eot);
    xstest::expect_reports(o, 1, 0, {c.message});
  }
}

}  // namespace

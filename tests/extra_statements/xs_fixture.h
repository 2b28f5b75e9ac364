// Shared helpers of the extra-statement tests: a statement store holding the
// statements under test, a clean checker state, and the tokens of a text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "extra_statements/checker.h"
#include "extra_statements/tokens.h"
#include "kr_test.h"
#include "tables/krcm.h"

namespace xstest {

// A 4-byte integer as an unformatted record holds it.
inline std::string i4(int v) { return krtest::le32(std::uint32_t(v)); }

// What a statement checker wrote: the terminal output and the number of
// syntax and semantic error reports in it.
struct Checked {
  std::string out;
  int syntax = 0, semantic = 0;
};

// The reports of a refused statement: so many syntax and semantic errors,
// each message somewhere in the output, and the no-errors flag cleared.
void expect_reports(const Checked& c, int syntax, int semantic, const std::vector<std::string>& messages);

// A test whose checker state and tables start clean, with semantic checks
// on (as the pass sets them).
class XsTest : public krtest::RunTest {
 protected:
  void SetUp() override;
  // Fills the store with the statements and makes statement n the one in
  // hand, the reading position just before its first character.
  void use(const std::vector<std::string>& statements, int n = 1);
  // Every token up to the end of the statement (the end token included).
  std::vector<extra_statements::Token> all_tokens(std::string& err);
  // The reading state to its first character again.
  void restart();
  // A new direct-access file of records of recl characters in the current
  // directory, open on a unit taken from the unit table; returns the unit.
  int direct_file(const std::string& name, int recl);
  // Appends a set to the set table (tables::pvinc5) with its elements in
  // the element store (tables::pvinc3, which must have room): status letter,
  // not intertemporal, not Postsim.
  void add_set(const char* name, char status, const std::vector<std::string>& elems);
  // Allocates the set table for sets, subsets (six unless given) and
  // statements (ten unless given), and an empty element store of elements
  // names.
  void make_tables(int sets, int elements, int subsets = 6, int statements = 10);
  // Makes text the statement in hand, reads its keyword as the pass does,
  // then runs the checker with the statement-valid and no-errors flags set.
  Checked check_statement(const std::string& text, const std::function<void()>& checker);
  // An unformatted file of the current directory opened with the status on
  // a unit taken from the unit table; returns the unit.
  static int open_unformatted(const std::string& name, const char* status);
  // The bytes that write() puts on a new unformatted file "run.exs" in a
  // temporary directory, open on a unit taken from the unit table.
  static std::string exs_bytes(const std::function<void(int unit)>& write);

  tables::krcm_t cm;
  extra_statements::RepCtx ctx;
};

}  // namespace xstest

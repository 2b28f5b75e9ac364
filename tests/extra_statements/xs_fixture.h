// Shared helpers of the extra-statement tests: a statement store holding the
// statements under test, a clean checker state, and the tokens of a text.
#pragma once

#include <string>
#include <vector>

#include "extra_statements/checker.h"
#include "extra_statements/tokens.h"
#include "kr_test.h"
#include "tables/krcm.h"

namespace xstest {

// A test whose checker state and tables start clean, with semantic checks
// on (as the pass sets them).
class XsTest : public krtest::RunTest {
 protected:
  void SetUp() override;
  void TearDown() override;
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
  // Allocates the set table for sets, six subsets and ten statements, and an
  // empty element store of elements names.
  void make_tables(int sets, int elements);

  tables::krcm_t cm;
  extra_statements::RepCtx ctx;
};

}  // namespace xstest

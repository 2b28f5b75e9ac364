// A clean run state and clean table modules for each test of this folder.
#pragma once

#include <string>

#include "kr_test.h"
#include "tables/reset.h"

class TablesTest : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    tables::reset_tables();
  }
  void TearDown() override {
    tables::reset_tables();
    krtest::RunTest::TearDown();
  }
  static bool has(const std::string& out, const std::string& piece) { return out.find(piece) != std::string::npos; }
};

// A clean run state, clean table modules and debug switches for each test
// of this folder.
#pragma once

#include <string>

#include "kr_test.h"
#include "services/debugopt.h"
#include "tables/reset.h"

using krtest::has;

class TablesTest : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    tables::reset_tables();
    services::krdebg.reset();
  }
  void TearDown() override {
    tables::reset_tables();
    services::krdebg.reset();
    krtest::RunTest::TearDown();
  }
};

// The fixture of the tests of the upper run services: every test starts and
// ends with the start-of-run state of the core and of this folder.
#pragma once

#include <gtest/gtest.h>

#include "lifecycle/reset.h"

namespace lctest {

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { lifecycle::reset_lifecycle(); }
  void TearDown() override { lifecycle::reset_lifecycle(); }
};

}  // namespace lctest

// The fixture of the tests of the upper run services: every test starts and
// ends with the start-of-run state.
#pragma once

#include "kr_test.h"

namespace lctest {

class LifecycleTest : public krtest::RunTest {};

}  // namespace lctest

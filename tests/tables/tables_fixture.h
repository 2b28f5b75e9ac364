// A clean run state (table modules and debug switches among it) for each
// test of this folder.
#pragma once

#include <string>

#include "kr_test.h"
#include "tables/reset.h"

using krtest::has;

class TablesTest : public krtest::RunTest {};

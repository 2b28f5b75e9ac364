// A table header that uses the core below it: allowed.
#pragma once
#include "services/core.h"

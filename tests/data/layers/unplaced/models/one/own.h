// A model header on the core: allowed.
#pragma once
#include "services/core.h"

// A core header that reaches up into the tables: refused.
#pragma once
#include "tables/store.h"

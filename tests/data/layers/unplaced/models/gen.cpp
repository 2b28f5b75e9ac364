// A single-file layer above models/one: its include is allowed.
#include "models/one/own.h"

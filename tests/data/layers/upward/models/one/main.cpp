// A model includes everything below it and its own folder: allowed.
#include "models/one/own.h"
#include "tables/store.h"

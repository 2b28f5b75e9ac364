// A source in a layer's top folder that no line of layers.txt places: refused.
#include "services/core.h"

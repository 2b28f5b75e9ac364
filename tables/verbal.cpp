#include "tables/verbal.h"

namespace tables {

verbal_description_t verbal_description;

}  // namespace tables

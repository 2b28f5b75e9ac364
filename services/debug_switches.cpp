#include "services/debug_switches.h"

namespace services {

krdebug_t krdebug;

}  // namespace services

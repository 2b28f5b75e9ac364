/*
 * Holds the run's switch table and answers bounds-checked queries on it.
 */
#include "services/debugopt.h"

namespace services {

krdebg_t krdebg;

bool debug_on(int n) { return n >= 1 && n <= krdebg.debg.size() && krdebg.debg(n) != 0; }

}  // namespace services

/*
 * Allocates and frees the one global store of matrix triplets, whose three arrays may differ in
 * length. A request first passes the action check, which for "d" and "e" frees the old arrays, and
 * then goes through one or more rounds of setting the sizes and attempting the allocation. The
 * sizes in the store are written before each attempt, so after a failure they show what was last
 * tried, not what is held.
 */
#include "tables/fxmnz.h"

#include "services/alloc.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/strings.h"

namespace tables {

using namespace services;

fxmnz_t fxmnz;

using services::iserr;
using services::peret;

namespace {

void drop_store() {
  fxmnz_t& m = fxmnz;
  clear_all(m.eqrow, m.eqcol, m.eqcoef);
  m.allocated = false;
}

// One attempt at the current sizes; false when the memory is not there.
bool attempt() {
  fxmnz_t& m = fxmnz;
  // Four bytes per element in all three arrays, summed in 64 bits so that large sizes cannot
  // overflow an int.
  const std::int64_t bytes = 4 * (std::int64_t(ext(m.MMNZ)) + std::int64_t(ext(m.MMNZ1)) + std::int64_t(ext(m.MMNZ2)));
  auto make = [&] {
    m.eqrow.assign(ext(m.MMNZ), 0);
    m.eqcol.assign(ext(m.MMNZ2), 0);
    m.eqcoef.assign(ext(m.MMNZ1), 0.0f);
  };
  if (!try_group(bytes, make, drop_store)) return false;
  m.allocated = true;
  return true;
}

void set_sizes(int n1, int n2, int n3, float f) {
  fxmnz.MMNZ = int(float(n1) * f);
  fxmnz.MMNZ1 = int(float(n2) * f);
  fxmnz.MMNZ2 = int(float(n3) * f);
}

}  // namespace

void allmnz2(char action, int n1, int n2, int n3, std::string& err) {
  const std::string_view me = "ALLMNZ2";
  fxmnz_t& m = fxmnz;
  if (action == 'd' || action == 'e') {
    // Freeing needs an allocated store; otherwise the call ends here with the sizes untouched.
    if (!m.allocated) return free_failed(kStatBadState, me, err);
    drop_store();
  } else if (action != 'p') {
    return unexpected_action(me, err);
  }
  std::string n3text = services::itoc(n3);
  // The row array may not be longer than the value array. For "d" and "e" the old store is already
  // gone when this fails.
  if (n1 > n2) return internal_error("E-MMNZ/MMNZ1 problem", me, err);
  services::krtog('t', 0,
                  "(ALLMNZ2 - ACTION=\"%s\", N1=%i, N2=%i, N3=%t, MNZNOX is FALSE)", "\\x", "\\x",
                  std::string(1, action), n3text, "", n1, n2, 0.0f, 0.0f, err);
  if (iserr(err)) return peret(me);
  if (m.allocated) {  // "p" on an allocated store
    set_sizes(n1, n2, n3, 1.0f);
    return alloc_failed(kStatBadState, me, err);
  }
  const float factors[3] = {1.2f, 1.1f, 1.05f};
  // Only "e" starts at the enlarged sizes; "p" and "d" go straight to round 4, the exact sizes.
  for (int k = action == 'e' ? 1 : 4; k <= 4; ++k) {
    const float f = k <= 3 ? factors[k - 1] : 1.0f;
    set_sizes(n1, n2, n3, f);
    services::krtog('t', 0, "%t. Trying MMNZ=%i, MMNZ1=%i, MMNZ2=%t", "\\x", "\\x", "ALLMNZ2",
                    services::itoc(m.MMNZ2), "", m.MMNZ, m.MMNZ1, 0.0f, 0.0f, err);
    if (iserr(err)) return peret(me);
    if (!attempt()) {
      if (k == 4) return alloc_failed(kStatNoMemory, me, err);
      services::krtog('t', 0, "(%t - TRY %i did not work)", "\\x", "\\x", "ALLMNZ2", "", "", k, 0, 0.0f, 0.0f,
                      err);
      if (iserr(err)) return peret(me);
      continue;
    }
    if (k <= 3) {
      // Keep a margin below the size that worked for the solver's own work.
      drop_store();
      // Halfway between the factor that worked and 1: with n1 = 1000, success at 1200 (f = 1.2)
      // leads to a final MMNZ of 1100.
      set_sizes(n1, n2, n3, (f + 1.0f) * 0.5f);
      services::krtog('t', 0, "%t. Trying (to be used) MMNZ=%i, MMNZ1=%i, MMNZ2=%t", "\\x", "\\x", "ALLMNZ2",
                      services::itoc(m.MMNZ2), "", m.MMNZ, m.MMNZ1, 0.0f, 0.0f, err);
      if (iserr(err)) return peret(me);
      if (!attempt()) {
        // A separate error text keeps the outcome of this message out of err.
        std::string priv;
        services::krto("\\n ** Reallocation failed.", priv);
        return alloc_failed(kStatNoMemory, me, err);
      }
    }
    if (action != 'p') {
      services::krtog('t', 0, "(Reallocated MMNZ=%i, MMNZ1=%i, MMNZ2=%t)", "\\x", "\\x", services::itoc(m.MMNZ2),
                      "", "", m.MMNZ, m.MMNZ1, 0.0f, 0.0f, err);
      if (iserr(err)) return peret(me);
    }
    return;
  }
}

void allmnz(char action, int n1, int n2, std::string& err) {
  allmnz2(action, n1, n2, n2, err);
  if (iserr(err)) peret("ALLMNZ");
}

}  // namespace tables

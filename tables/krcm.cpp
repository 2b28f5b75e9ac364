// Allocation of the Command-file text store.
#include "tables/krcm.h"

#include "services/alloc.h"

namespace tables {

using namespace services;

// Holds the global Command-file store and allocates or frees its arrays together, so the two
// statement indexes stay equal in length.
krcm_t krcm;

void kralcm(char action, int nlines, int nchars, std::string& err) {
  krcm_t& m = krcm;
  auto drop = [&] {
    clear_all(m.cmst, m.cmen, m.cmch);
    m.allocated = false;
  };
  // Any step other than allocate, a refused action included, ends here with MMCM and MMCMCH
  // unchanged.
  if (take_action(action, "pd", nlines, m.allocated, m.cmst.size(), drop, "KRALCM", err) != Step::allocate)
    return;
  m.MMCM = nlines;
  m.MMCMCH = nchars;
  allocate_step(
      m.allocated, bytes_of<int>(nlines) * 2 + std::int64_t(ext(nchars)),
      [&] {
        m.cmst.assign(ext(nlines), 0);
        m.cmen.assign(ext(nlines), 0);
        m.cmch.assign(ext(nchars), ' ');
      },
      drop, "KRALCM", err);
}

}  // namespace tables

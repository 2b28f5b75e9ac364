/*
 * Estimates how much memory can be allocated by trial: the size is doubled or halved until a
 * success and a failure bracket the limit, then the bracket is bisected. Sizes are counted in
 * reals and turned into megabytes only at the end.
 */
#include "tables/krhmem.h"

#include <memory>
#include <new>

#include "services/alloc.h"
#include "services/constants.h"
#include "services/edit.h"
#include "services/errors.h"
#include "services/message.h"

namespace tables {

using namespace services;

namespace {

// One trial of t reals in four arrays of t / 4 each, freed at once.
bool trial(long long t, int chprl) {
  const long long each = t / 4;
  // A size over the program's own memory limit counts as a failure without being tried.
  if (4 * each * chprl > memory_limit()) return false;
  std::unique_ptr<float[]> a[4];
  for (auto& p : a) {
    p.reset(new (std::nothrow) float[std::size_t(each)]);
    if (p == nullptr) return false;
  }
  return true;
}

}  // namespace

void krhmem(std::string_view label, float& mb, std::string& err) {
  std::string priv;
  int chprl = 4;
  services::krbnf1("chprl", chprl, priv);
  priv.clear();
  long long t = 1048576 / chprl, maxsucc = 0, minfail = 0;
  for (;;) {
    if (trial(t, chprl)) {
      maxsucc = t;
      if (minfail != 0) break;
      if (t == 2147483647LL) {
        minfail = 2147483647LL;
        break;
      }
      // Doubling stops at 2^30; the next trial is the largest 4-byte integer, which ends the
      // search if it succeeds.
      t = t < 1073741824LL ? 2 * t : 2147483647LL;
    } else {
      minfail = t;
      if (maxsucc != 0 || t == 0) break;
      t /= 2;
    }
  }
  if (maxsucc > minfail) return internal_error("E-MAXSUCC,MINFAIL problem", "KRHMEM", err);
  // The bracket is narrowed to 10 Mb: 2621440 reals when chprl is 4.
  const long long tol = 10485760 / chprl;
  while (maxsucc != minfail && minfail - maxsucc > tol) {
    t = (minfail + maxsucc) / 2;
    if (trial(t, chprl)) maxsucc = t; else minfail = t;
  }
  mb = float(double(chprl) * double(maxsucc) / 1048576.0);
  services::krto2("\\n (Are approx %t Mb of allocatable memory available", "\\n %t.)",
                  services::edit::fw(mb, 9, 1), label, 0, 0, priv);
}

}  // namespace tables

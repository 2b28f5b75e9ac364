// Allocation of the Command-file text store and of the work arrays.
#include "tables/krcm.h"

#include "tables/alloc.h"

namespace tables {

krcm_t krcm;
kriwk_t kriwk;
krrwk_t krrwk;
krcwk_t krcwk;

void kralcm(char action, int nlines, int nchars, std::string& err) {
  krcm_t& m = krcm;
  auto drop = [&] {
    clear_all(m.cmst, m.cmen, m.cmch);
    m.allocated = false;
  };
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

namespace {

// A work array: allocated without looking at its state (an allocated array
// cannot be allocated again), freed without testing (a freed array cannot be
// freed again).
template <class T>
void work_alloc(kr::Vec1<T>& v, bool& allocated, int& size, int n, const T& fill, std::string_view name,
                std::string& err) {
  size = n;
  alloc_one(v, allocated, n, fill, name, err);
}

template <class T>
void work_free(kr::Vec1<T>& v, bool& allocated, std::string_view name, std::string& err) {
  if (!allocated) return free_failed(kStatBadState, name, err);
  v.clear();
  allocated = false;
}

}  // namespace

void kraiw(int n, std::string& err) { work_alloc(kriwk.iwork, kriwk.allocated, kriwk.size, n, 0, "KRAIW ", err); }
void krdiw(std::string& err) { work_free(kriwk.iwork, kriwk.allocated, "KRDIW ", err); }
void krarw(int n, std::string& err) {
  work_alloc(krrwk.rwork, krrwk.allocated, krrwk.size, n, 0.0f, "KRARW ", err);
}
void krdrw(std::string& err) { work_free(krrwk.rwork, krrwk.allocated, "KRDRW ", err); }
void kracw(int n, std::string& err) {
  work_alloc(krcwk.cwork, krcwk.allocated, krcwk.size, n, std::string(1024, ' '), "KRACW ", err);
}
void krdcw(std::string& err) { work_free(krcwk.cwork, krcwk.allocated, "KRDCW ", err); }

}  // namespace tables

#include "header_array/work_arrays.h"

#include "services/alloc.h"

namespace header_array {

using namespace services;

kriwk_t kriwk;
krrwk_t krrwk;
krcwk_t krcwk;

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

}  // namespace header_array

#include "tables/fxincp.h"

#include <algorithm>
#include <span>
#include <string>

#include "services/alloc.h"
#include "services/errors.h"
#include "services/kr_types.h"
#include "tables/stores.h"

namespace tables {

using namespace services;

namespace {

using AllocProc = void (*)(char, int, std::string&);

// The store is moved aside (its memory kept) and made again at the new size
// with the old values at its start by `remake(old, err)`. When that fails
// the old store is put back as it was, so a failed growth loses nothing.
template <class T, class Remake>
void grow(kr::Vec1<T>& store, bool& allocated, int& capacity, int current, int newsize, Remake remake,
          std::string& err) {
  kr::Vec1<T> old;
  old.raw().swap(store.raw());
  const bool was_allocated = allocated;
  remake(std::span<const T>(old.raw()).first(std::min(old.raw().size(), std::size_t(std::max(current, 0)))), err);
  if (services::iserr(err)) {
    store.raw().swap(old.raw());
    allocated = was_allocated;
    capacity = current;
    return services::peret("FXINCP");
  }
  capacity = newsize;
}

// A store made again through its own allocate procedure, the old values
// then copied into the start of it.
template <class T>
void grow_by(kr::Vec1<T>& store, bool& allocated, int& capacity, int current, int newsize, AllocProc proc,
             std::string& err) {
  auto remake = [&](std::span<const T> old, std::string& e) {
    proc('d', newsize, e);
    if (!services::iserr(e)) std::copy_n(old.begin(), std::min(old.size(), store.raw().size()), store.raw().begin());
  };
  grow(store, allocated, capacity, current, newsize, remake, err);
}

}  // namespace

void fxincp(int wanted, int current, std::string_view name, std::string& err) {
  if (wanted <= current) return;
  const int newsize = std::max(wanted, int((3LL * current) / 2));

  struct Entry {
    const char* name;
    int* capacity;
    const char* mismatch;
  };
  const Entry table[] = {
      {"MMEL", &pvinc3.MMEL, "E-curval/MMEL problem"},
      {"DRCMEM", &pvinc4.DRCMEM, "E-curval/DRCMEM problem"},
      {"DICMEM", &pvinc4.DICMEM, "E-curval/DICMEM problem"},
      {"DRCMEMPS", &psimmod2.DRCMEMPS, "E-curval/DRCMEMPS problem"},
      {"DICMEMPS", &psimmod2.DICMEMPS, "E-curval/DICMEMPS problem"},
      {"DSSMP", &pvinc6.DSSMP, "E-curval/DSSMP problem"},
  };
  int k = -1;
  for (int i = 0; i < 6; ++i)
    if (kr::same_text(name, table[i].name)) {
      k = i;
      break;
    }
  if (k < 0) return internal_error("E-Unexpected DNAME '" + std::string(kr::rtrim(name)) + "'", "FXINCP", err);
  if (current != *table[k].capacity) return internal_error(table[k].mismatch, "FXINCP", err);
  switch (k) {
    // The element store is filled once, the old names and then blanks,
    // looking for a stop as it goes.
    case 0:
      return grow(pvinc3.stel, pvinc3.allocated, pvinc3.MMEL, current, newsize,
                  [&](std::span<const std::string> old, std::string& e) { grow_elements(newsize, old, e); }, err);
    case 1: return grow_by(pvinc4.rcmem, pvinc4.rcm_allocated, pvinc4.DRCMEM, current, newsize, allrcm, err);
    case 2: return grow_by(pvinc4.icmem, pvinc4.icm_allocated, pvinc4.DICMEM, current, newsize, allicm, err);
    case 3:
      return grow_by(psimmod2.rcmemps, psimmod2.rcm_allocated, psimmod2.DRCMEMPS, current, newsize, allrcmps, err);
    case 4:
      return grow_by(psimmod2.icmemps, psimmod2.icm_allocated, psimmod2.DICMEMPS, current, newsize, allicmps, err);
    default: return grow_by(pvinc6.ssmp, pvinc6.allocated, pvinc6.DSSMP, current, newsize, allssm, err);
  }
}

}  // namespace tables

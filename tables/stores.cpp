// Allocation of the element-name, value, subset-map, statement-value and
// complementarity stores.
#include "tables/stores.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <span>

#include "services/alloc.h"
#include "services/stop_signals.h"

namespace tables {

using namespace services;

fxincf_t fxincf;
psimmod1_t psimmod1;
pvinc3_t pvinc3;
pvinc4_t pvinc4;
psimmod2_t psimmod2;
pvinc7_t pvinc7;
pvinc8_t pvinc8;
pvinc6_t pvinc6;
fxsmvl_t fxsmvl;
smvlst0_t smvlst0;
pvcomp_t pvcomp;

namespace {

// A store of one array in the action form: records `recorded` = n (or the
// value the procedure records), allocates n elements and presets them.
template <class T>
void one_store(char action, std::string_view letters, int n, int record, kr::Vec1<T>& v, bool& allocated,
               int& recorded, const T& preset, std::string_view name, std::string& err) {
  auto drop = [&] {
    v.clear();
    allocated = false;
  };
  if (take_action(action, letters, n, allocated, v.size(), drop, name, err) != Step::allocate) return;
  recorded = record;
  alloc_one(v, allocated, record, preset, name, err);
}

float real_preset() { return fxincf.init != 0 ? fxincf.value : 0.0f; }

// The initial value cut toward zero, held within the integer range.
int int_preset() {
  if (fxincf.init == 0) return 0;
  const double v = std::trunc(double(fxincf.value));
  if (v >= double(INT_MAX)) return INT_MAX;
  if (v <= double(INT_MIN)) return INT_MIN;
  return int(v);
}

// The element store of n names (at least one): the names kept, then
// blanks. A store of millions of names takes long to fill, so the filling
// looks for a stop asked for from outside; a stop leaves the store freed,
// as a failed allocation does.
void make_elements(char action, int n, std::span<const std::string> kept, std::string& err) {
  const std::size_t size = ext(std::max(n, 1));
  std::vector<std::string>& v = pvinc3.stel.raw();
  auto drop = [&] {
    pvinc3.stel.clear();
    pvinc3.allocated = false;
  };
  if (take_action(action, "pd", std::int64_t(size), pvinc3.allocated, pvinc3.stel.size(), drop, "ALLEL ", err) !=
      Step::allocate)
    return;
  pvinc3.MMEL = int(size);
  const std::string blank(12, ' ');
  if (!allocate_step(pvinc3.allocated, std::int64_t(size) * element_bytes(blank), [&] { place_array(v, size); },
                     drop, "ALLEL ", err))
    return;
  for (std::size_t k = 0; k < size; ++k) {
    if (stop_due(std::int64_t(k), "ALLEL ", err)) return drop();
    v.push_back(k < kept.size() ? kept[k] : blank);
  }
}

}  // namespace

void allel(char action, int n, std::string& err) { make_elements(action, n, {}, err); }

void grow_elements(int n, std::span<const std::string> kept, std::string& err) { make_elements('d', n, kept, err); }

void allrcm(char action, int n, std::string& err) {
  one_store(action, "pd?", n, n, pvinc4.rcmem, pvinc4.rcm_allocated, pvinc4.DRCMEM, real_preset(), "ALLRCM",
            err);
}

void allicm(char action, int n, std::string& err) {
  one_store(action, "pd?", n, n, pvinc4.icmem, pvinc4.icm_allocated, pvinc4.DICMEM, int_preset(), "ALLICM",
            err);
}

void allrcmps(char action, int n, std::string& err) {
  one_store(action, "pd?", n, n, psimmod2.rcmemps, psimmod2.rcm_allocated, psimmod2.DRCMEMPS, real_preset(),
            "ALLRCMPS", err);
}

void allicmps(char action, int n, std::string& err) {
  one_store(action, "pd?", n, n, psimmod2.icmemps, psimmod2.icm_allocated, psimmod2.DICMEMPS, int_preset(),
            "ALLICMPS", err);
}

void allucm(char action, int n, std::string& err) {
  one_store(action, "pd?", n, n, pvinc7.ucmem, pvinc7.allocated, pvinc7.DUCMEM, 0.0f, "ALLUCM", err);
}

void allcow(char action, int n, std::string& err) {
  one_store(action, "pd", n, n, pvinc8.rcow, pvinc8.allocated, pvinc8.DRCOW, 0.0f, "ALLCOW", err);
}

void allssm(char action, int n, std::string& err) {
  one_store(action, "pd", n, n, pvinc6.ssmp, pvinc6.allocated, pvinc6.DSSMP, 0, "ALLSSM", err);
}

// The statement-value store grows on "d" and keeps its recorded values; the
// old store stays in place until the new one holds them.
void allsmv(char action, int n, std::string& err) {
  fxsmvl_t& m = fxsmvl;
  if (action == 'p') {
    m.size = n;
    alloc_one(m.stmval, m.allocated, n, 0.0f, "ALLSMV", err);
    return;
  }
  if (action != 'd' || m.size >= n) return;
  if (!m.allocated) return free_failed(kStatBadState, "ALLSMV", err);
  const std::size_t keep = std::min(ext(m.used), std::size_t(m.stmval.size()));
  kr::Vec1<float> grown;
  const int old_size = m.size;
  m.size = n;
  if (!alloc_group(
          bytes_of<float>(n), [&] { grown.assign(ext(n), 0.0f); }, [&] { grown.clear(); }, "ALLSMV", err)) {
    m.size = old_size;
    return;
  }
  std::copy_n(m.stmval.raw().begin(), std::min(keep, grown.raw().size()), grown.raw().begin());
  m.stmval.raw().swap(grown.raw());
}

void all_smvlst(int n, std::string& err) {
  smvlst0_t& m = smvlst0;
  alloc_one(m.smvlst, m.allocated, n, -1, "ALL_SMVLST", err);
}

void fxalcp(char action, int n, std::string& err) {
  pvcomp_t& m = pvcomp;
  auto drop = [&] {
    clear_all(m.cpint, m.cpreal, m.cpchar, m.cpeactol, m.cpbactol);
    m.allocated = false;
  };
  if (take_action(action, "pd", n, m.allocated, m.cpchar.size(), drop, "FXALCP", err) != Step::allocate) return;
  m.MMCP = n;
  const long x = long(ext(n));
  allocate_step(
      m.allocated, bytes_of<int>(n) * 11 + bytes_of<float>(n) * 4 + text_bytes(n, 63),
      [&] {
        m.cpint = kr::Arr<int>({11, x, 1, 1, 1, 1, 1}, 0);
        m.cpreal = kr::Arr<float>({2, x, 1, 1, 1, 1, 1}, 0.0f);
        blank_texts(m.cpchar, n, 63);
        m.cpeactol.assign(ext(n), 0.0f);
        m.cpbactol.assign(ext(n), 0.0f);
      },
      drop, "FXALCP", err);
}

}  // namespace tables

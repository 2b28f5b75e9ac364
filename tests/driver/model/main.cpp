// A small model program on the run driver, for the tests of the main
// program: its Auxiliary files are written beside it by the tests (the
// creation time below is theirs). Its one statement sequencer follows the
// statements of the tests' small model: the sets REG, COM (read) and MAR,
// the subset MAR of COM, the coefficients V1(COM,REG), V2(REG) and TOT; V1
// is read, V2 and TOT are formulas, V2 and V1 are written, TOT displayed and
// range-checked (TOT >= 0).
//
// With KR_DRVTEST_NO_MEMORY set, the formula takes every byte the process
// may still have and then fails to allocate: the end of the run finds no
// memory at all.
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/main_program.h"
#include "engine/sequencer.h"
#include "engine/storage.h"
#include "services/errors.h"
#include "services/message.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"

namespace {

constexpr int kCoefficients = 3;
std::array<std::vector<float>, kCoefficients + 1> coef;
const std::array<std::vector<int>, kCoefficients + 1> kSets = {{{}, {2, 1}, {1}, {}}};

bool known(int csno, std::string& err) {
  if (csno >= 1 && csno <= kCoefficients) return true;
  services::seterr(err, "E-Unexpected CSNO");
  return false;
}

std::size_t size_of(int csno, const kr::Vec1<int>& ssz) {
  std::size_t n = 1;
  for (int s : kSets[std::size_t(csno)]) n *= std::size_t(std::max(ssz(s), 0));
  return n;
}

void ctri(int, const kr::Vec1<int>& ssz, int csno, std::span<float> rcmem, std::span<int>, std::string& err) {
  if (!known(csno, err)) return;
  const auto& c = coef[std::size_t(csno)];
  for (std::size_t k = 0; k < c.size() && k < rcmem.size() && k < size_of(csno, ssz); ++k) rcmem[k] = c[k];
}

void ritc(int, const kr::Vec1<int>& ssz, int csno, std::span<float> rcmem, std::span<int>, std::string& err) {
  if (!known(csno, err)) return;
  auto& c = coef[std::size_t(csno)];
  for (std::size_t k = 0; k < c.size() && k < rcmem.size() && k < size_of(csno, ssz); ++k) c[k] = rcmem[k];
}

void ctu(int, const kr::Vec1<int>&, int, std::span<float>, std::string&) {}

// Every block the heap still has, taken from a megabyte down to its
// smallest blocks, each holding the one taken before it; and again after
// each request that fails, which may give memory back (the program's room
// for the exceptions of failed allocations), until none does.
void take_heap() noexcept {
  void* chain = nullptr;
  for (int round = 0; round < 16; ++round) {
    for (std::size_t n = std::size_t(1) << 20; n >= sizeof(void*); n = n > 1024 ? n / 2 : n - sizeof(void*)) {
      while (void* p = std::malloc(n)) {
        *static_cast<void**>(p) = chain;
        chain = p;
      }
    }
    try {
      void* volatile asked = ::operator new(1);
      ::operator delete(asked);
    } catch (const std::bad_alloc&) {
    }
  }
}

// The failed allocation of the formula: once the run has caught it, what
// the unwinding gave back is taken again as the exception goes.
struct NoMemoryLeft : std::bad_alloc {
  ~NoMemoryLeft() override { take_heap(); }
};

// The address space bounded where it stands (the pages of /proc/self/statm)
// and the heap taken; then the formula's request fails.
[[noreturn]] void take_all_memory() {
  long pages = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  rlimit r{};
  r.rlim_cur = r.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
  if (pages > 0) setrlimit(RLIMIT_AS, &r);
  take_heap();
  throw NoMemoryLeft();
}

// V2(r) = sum over c of V1(c,r); TOT = sum over r of V2(r).
void formula(const engine::FormulaArgs&, std::string&) {
  if (std::getenv("KR_DRVTEST_NO_MEMORY") != nullptr) take_all_memory();
  const auto& ssz = tables::pvinc5.ssz;
  const std::size_t nreg = std::size_t(ssz(1)), ncom = std::size_t(ssz(2));
  float tot = 0.0f;
  for (std::size_t r = 0; r < nreg; ++r) {
    float sum = 0.0f;
    for (std::size_t c = 0; c < ncom; ++c) sum += coef[1][r * ncom + c];
    coef[2][r] = sum;
    tot += sum;
  }
  coef[3][0] = tot;
}

constexpr engine::Step kM00001[] = {
    engine::set_step(),                  // REG
    engine::set_step(),                  // COM
    engine::alloc_step(1), engine::alloc_step(2), engine::alloc_step(3),
    engine::set_step(),                  // MAR
    engine::subset_step(1, 3),           // MAR is a subset of COM
    engine::rwd_step(),                  // read V1
    engine::formula_step(11, formula, "V2"),
    engine::rwd_step(),                  // write V2
    engine::rwd_step(),                  // display TOT
    engine::rwd_step(),                  // write V1
    engine::range_step(3),               // TOT >= 0
};
engine::SeqOwn own;

// The allocation of V1 refused as the allocator refuses one (std::bad_alloc
// thrown up through the run) when DRVTEST_REFUSED_ALLOC is set, for the tests
// of a run whose own step finds no memory: "pending" with an error of the
// step's own pending then, "reported" after an allocation report whose
// Error text went (a failure passed over), anything else by itself.
void refuse_when_asked(std::string& err) {
  const char* how = std::getenv("DRVTEST_REFUSED_ALLOC");
  if (how == nullptr) return;
  const std::string_view h = how;
  if (h == "pending") services::seterr(err, "E-Failure of the step");
  if (h == "reported") {
    std::string passed;
    services::kraerr(12, passed);
  }
  throw std::bad_alloc();
}

// Each call is announced, so that the tests can count the calls per pass.
void m00001(const engine::Executors& ex, std::string& err) {
  services::krto1(" [drvtest sequencer: %s]", tables::fxprei.prelim ? "preliminary pass" : "main pass", 0, err);
  if (!services::iserr(err)) engine::run_sequencer("M00001", kM00001, ex, own, err);
}

}  // namespace

int main() {
  driver::ProgramEntry entry;
  entry.root = "drvtest";
  entry.identification = "<drvtest 14-DEC-2026 (a FENRO-generated program)>";
  entry.created = "at 10:11:12 on 14-DEC-2026";
  entry.sequencers = {m00001};
  entry.storage = [](engine::Executors ex) {
    ex.alloc = [](int csno, std::string& err) {
      if (!known(csno, err)) return;
      if (csno == 1) refuse_when_asked(err);
      coef[std::size_t(csno)].assign(std::max<std::size_t>(size_of(csno, tables::pvinc5.ssz), 1), 0.0f);
    };
    return ex;
  };
  entry.values = [](int csno) { return std::span<const float>(coef[std::size_t(csno)]); };
  entry.reset = [] {
    engine::fxstor.ctri = ctri;
    engine::fxstor.ritc = ritc;
    engine::fxstor.ctu = ctu;
  };
  driver::fxprog(entry);
}

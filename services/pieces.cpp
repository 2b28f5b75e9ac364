#include "services/pieces.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "services/alloc.h"
#include "services/fio_parallel.h"

namespace services {

namespace {

constexpr int kMostHelpers = 3;
// Work is cut into this many pieces for each thread that may take part. Each
// thread has a run of neighbouring pieces of its own, which it does from the
// front; one that has ended its own takes pieces from the back of the
// others'. A thread that starts late or runs slower (a helper woken from
// sleep, pages the system makes more slowly for it) so leaves part of its
// share to the others, while each thread mostly works on neighbouring
// memory, as with one piece a thread.
constexpr int kPiecesPerThread = 4;

// How long a helper that has ended its work, or the caller waiting for the
// helpers, watches for what comes next before it sleeps. Waking a sleeping
// thread costs tens of microseconds here (the kernel must start the core),
// while the work that is shared often comes in quick succession.
constexpr std::chrono::microseconds kWatch{200};

// What the helpers of one call of run_pieces share with its caller.
struct Job {
  void (*piece)(void*, int) = nullptr;
  void* ctx = nullptr;
  int pieces = 0;
  std::fenv_t env{};
  int runs = 1;               // the caller's run of pieces and one for each helper given the job
  // Run r: its next piece << 32 | its end. The caller's begins after piece 0,
  // which the caller does first.
  std::atomic<std::uint64_t> run[kMostHelpers + 1] = {};
  std::atomic<int> left{0};   // helpers given the job and not yet done with it
  std::atomic<int> flags{0};  // floating-point flags the helpers raised
  std::mutex failing;         // guards the two below
  int failed_piece = -1;      // the lowest piece that threw, and its exception
  std::exception_ptr failed;
};

// The helpers and the job they are given. The job is announced by one word:
// its generation and the number of helpers it is given to. Helper h of those
// takes a seat for the generation (seat[h] = 2 * generation) unless the
// caller has closed the seat first (2 * generation + 1), which it does once
// no piece is left to take; a helper that took its seat may read the job
// until it says it is done, and the caller waits for that, so the job (on
// the caller's stack) lives as long as any helper uses it. The helpers are
// never stopped: once they have watched a while they wait without using the
// processor until the process ends, and the pool is never destroyed.
struct Pool {
  std::mutex lock;
  std::condition_variable wake, done;
  std::atomic<std::uint64_t> word{0};  // generation << 8 | helpers given the job; set under the lock
  std::atomic<Job*> job{nullptr};
  std::atomic<std::uint64_t> seat[kMostHelpers] = {};
  int sleeping = 0;              // helpers waiting on wake, under the lock
  bool caller_sleeps = false;    // the caller waits on done, under the lock
  int started = 0;               // helpers running
  int wanted = -1;               // helpers to use; -1 until the first large work
  long least = kShareElements;
};

// Set while the thread does a piece: work shared from inside a piece is done
// there whole, since the helpers may all be busy with the pieces around it.
thread_local bool in_piece = false;

// Runs piece k of a job, marked as inside a piece; an exception is kept as
// the job's when no lower piece has thrown.
void do_piece(Job& j, int k) {
  in_piece = true;
  struct Unmark {
    ~Unmark() { in_piece = false; }
  } unmark;
  try {
    j.piece(j.ctx, k);
  } catch (...) {
    std::lock_guard<std::mutex> hold(j.failing);
    if (j.failed_piece < 0 || k < j.failed_piece) {
      j.failed_piece = k;
      j.failed = std::current_exception();
    }
  }
}

// Takes the next piece from the front (the run's own thread) or the back
// (any other) of run r; -1 when none is left there.
int take(std::atomic<std::uint64_t>& run, bool front) {
  std::uint64_t v = run.load(std::memory_order_relaxed);
  for (;;) {
    const std::uint32_t next = std::uint32_t(v >> 32), end = std::uint32_t(v);
    if (next >= end) return -1;
    const std::uint64_t to = front ? (std::uint64_t(next + 1) << 32 | end) : (std::uint64_t(next) << 32 | (end - 1));
    if (run.compare_exchange_weak(v, to, std::memory_order_relaxed)) return int(front ? next : end - 1);
  }
}

// Does the pieces of run `own` from the front, then those left in the other
// runs from their backs, until none is left.
void take_pieces(Job& j, int own) {
  for (int k = take(j.run[own], true); k >= 0; k = take(j.run[own], true)) do_piece(j, k);
  for (int i = 1; i < j.runs; ++i) {
    std::atomic<std::uint64_t>& other = j.run[(own + i) % j.runs];
    for (int k = take(other, false); k >= 0; k = take(other, false)) do_piece(j, k);
  }
}

Pool& pool() {
  static Pool* p = new Pool;
  return *p;
}

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Watches for up to kWatch until done() holds; whether it does. Now and
// then the core is offered to any other thread waiting for it, so that a
// watching thread never holds back one that has work (on a machine with
// fewer free cores than it seemed when the helpers were started).
template <typename Done>
bool watch(Done done) {
  const auto until = std::chrono::steady_clock::now() + kWatch;
  for (unsigned i = 1;; ++i) {
    if (done()) return true;
    if (i % 64 == 0) {
      if (std::chrono::steady_clock::now() >= until) return done();
      std::this_thread::yield();
    }
    relax();
  }
}

// Helper `number` (0 up), started when the pool's generation was `seen`:
// the jobs given after that, even before the helper first runs, are its to
// look at.
void helper(Pool& p, int number, std::uint64_t seen) {
  std::atomic<std::uint64_t>& seat = p.seat[number];
  for (;;) {
    std::uint64_t w = 0;
    auto moved = [&] {
      w = p.word.load(std::memory_order_acquire);
      return (w >> 8) != seen;
    };
    if (!watch(moved)) {
      std::unique_lock<std::mutex> hold(p.lock);
      ++p.sleeping;
      p.wake.wait(hold, moved);
      --p.sleeping;
    }
    seen = w >> 8;
    if (number >= int(w & 0xff)) continue;
    std::uint64_t s = seat.load(std::memory_order_relaxed);
    if (s >= 2 * seen || !seat.compare_exchange_strong(s, 2 * seen, std::memory_order_acq_rel)) continue;
    Job& j = *p.job.load(std::memory_order_acquire);
    std::fesetenv(&j.env);
    std::feclearexcept(FE_ALL_EXCEPT);
    take_pieces(j, number + 1);
    j.flags.fetch_or(std::fetestexcept(FE_ALL_EXCEPT), std::memory_order_relaxed);
    if (j.left.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      // The last helper: the job may be gone once this is seen.
      std::lock_guard<std::mutex> hold(p.lock);
      if (p.caller_sleeps) p.done.notify_one();
    }
  }
}

// Starts helpers (with every signal blocked, so that signals go to the
// program's own thread) until n run or one cannot be started. Called with
// the pool locked.
void start_helpers(Pool& p, int n) {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    for (; p.started < n; ++p.started) std::thread(helper, std::ref(p), p.started, p.word.load() >> 8).detach();
  } catch (const std::system_error&) {
    // Fewer helpers: the caller does their pieces.
  } catch (const std::bad_alloc&) {
    // The same.
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

int share_pieces(long elements) {
  Pool& p = pool();
  if (elements < p.least || in_piece) return 1;
  std::lock_guard<std::mutex> hold(p.lock);
  if (p.wanted < 0) p.wanted = int(std::min<std::size_t>(kMostHelpers, services::fio::spare_cores()));
  if (p.started < p.wanted) start_helpers(p, p.wanted);
  const int helpers = std::min(p.started, p.wanted);
  return helpers > 0 ? kPiecesPerThread * (1 + helpers) : 1;
}

void run_pieces(int pieces, void (*piece)(void*, int), void* ctx) {
  Pool& p = pool();
  Job j;
  j.piece = piece;
  j.ctx = ctx;
  j.pieces = std::max(pieces, 1);
  std::fegetenv(&j.env);
  int given = 0;
  std::uint64_t generation = 0;
  bool wake = false;
  if (j.pieces > 1) {
    // The job's counts are the helpers' to change once it is given.
    std::lock_guard<std::mutex> hold(p.lock);
    given = std::min(p.wanted < 0 ? p.started : std::min(p.started, p.wanted), j.pieces - 1);
    j.runs = 1 + given;
    for (int r = 0; r < j.runs; ++r) {
      const std::uint64_t from = std::uint64_t(j.pieces) * std::uint64_t(r) / std::uint64_t(j.runs);
      const std::uint64_t to = std::uint64_t(j.pieces) * std::uint64_t(r + 1) / std::uint64_t(j.runs);
      j.run[r].store((r == 0 ? 1 : from) << 32 | to, std::memory_order_relaxed);
    }
    if (given > 0) {
      j.left.store(given, std::memory_order_relaxed);
      p.job.store(&j, std::memory_order_relaxed);
      generation = (p.word.load(std::memory_order_relaxed) >> 8) + 1;
      p.word.store((generation << 8) | std::uint64_t(given), std::memory_order_release);
      wake = p.sleeping > 0;
    }
  }
  if (wake) p.wake.notify_all();
  do_piece(j, 0);
  take_pieces(j, 0);
  if (given > 0) {
    // No piece is left: the seats no helper has taken yet are closed, and
    // the helpers that took theirs are waited for.
    int closed = 0;
    for (int h = 0; h < given; ++h) {
      std::uint64_t s = p.seat[h].load(std::memory_order_relaxed);
      if (s < 2 * generation && p.seat[h].compare_exchange_strong(s, 2 * generation + 1, std::memory_order_acq_rel))
        ++closed;
    }
    auto ended = [&] { return j.left.load(std::memory_order_acquire) == 0; };
    if (closed > 0) j.left.fetch_sub(closed, std::memory_order_acq_rel);
    if (!watch(ended)) {
      std::unique_lock<std::mutex> hold(p.lock);
      p.caller_sleeps = true;
      p.done.wait(hold, ended);
      p.caller_sleeps = false;
    }
  }
  const int flags = j.flags.load(std::memory_order_relaxed);
  if (flags != 0) std::feraiseexcept(flags & FE_ALL_EXCEPT);
  if (j.failed) {
    give_exception_room();
    std::rethrow_exception(j.failed);
  }
}

void share_setup(int helpers, long least_elements) {
  Pool& p = pool();
  std::lock_guard<std::mutex> hold(p.lock);
  p.wanted = std::max(0, std::min(helpers, kMostHelpers));
  p.least = least_elements;
  if (p.started < p.wanted) start_helpers(p, p.wanted);
}

void share_defaults() {
  Pool& p = pool();
  std::lock_guard<std::mutex> hold(p.lock);
  p.wanted = -1;
  p.least = kShareElements;
}

}  // namespace services

#include "services/pieces.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cfenv>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "services/fio_parallel.h"

namespace services {

namespace {

constexpr int kMostHelpers = 3;

// What the helpers of one call of run_pieces share with its caller.
struct Job {
  void (*piece)(void*, int) = nullptr;
  void* ctx = nullptr;
  int pieces = 0;
  std::fenv_t env{};
  int left = 0;    // helper pieces not yet ended
  int flags = 0;   // floating-point flags the helpers raised
  std::exception_ptr failed[kMostHelpers + 1];
};

// The helpers and the job they are given. A helper waits for a new job
// (generation), does the piece of its number if the job has one, and says
// so; the caller gives no other job before every helper piece of this one
// has ended, so a helper never misses a piece of its own. The helpers are
// never stopped: they wait without using the processor until the process
// ends, and the pool they wait on is never destroyed.
struct Pool {
  std::mutex lock;
  std::condition_variable wake, done;
  std::uint64_t generation = 0;
  Job* job = nullptr;
  int started = 0;          // helpers running
  int wanted = -1;          // helpers to use; -1 until the first large work
  long least = kShareElements;
};

// Set while the thread does a piece: work shared from inside a piece is done
// there whole, since the helpers may all be busy with the pieces around it.
thread_local bool in_piece = false;

// Runs piece k of a job, marked as inside a piece.
void do_piece(void (*piece)(void*, int), void* ctx, int k) {
  in_piece = true;
  struct Unmark {
    ~Unmark() { in_piece = false; }
  } unmark;
  piece(ctx, k);
}

Pool& pool() {
  static Pool* p = new Pool;
  return *p;
}

// A helper started when the pool's generation was `seen`: the jobs given
// after that, even before the helper first runs, are its to look at.
void helper(Pool& p, int number, std::uint64_t seen) {
  std::unique_lock<std::mutex> hold(p.lock);
  for (;;) {
    p.wake.wait(hold, [&] { return p.generation != seen; });
    seen = p.generation;
    Job* j = p.job;
    if (j == nullptr || number + 1 >= j->pieces) continue;
    hold.unlock();
    std::fesetenv(&j->env);
    std::feclearexcept(FE_ALL_EXCEPT);
    try {
      do_piece(j->piece, j->ctx, number + 1);
    } catch (...) {
      j->failed[number + 1] = std::current_exception();
    }
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    hold.lock();
    j->flags |= raised;
    if (--j->left == 0) p.done.notify_one();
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
    for (; p.started < n; ++p.started) std::thread(helper, std::ref(p), p.started, p.generation).detach();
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
  return 1 + std::min(p.started, p.wanted);
}

void run_pieces(int pieces, void (*piece)(void*, int), void* ctx) {
  Pool& p = pool();
  Job j;
  j.piece = piece;
  j.ctx = ctx;
  std::fegetenv(&j.env);
  {
    // Pieces beyond the helpers running are the caller's. The job's counts
    // are the helpers' to change once it is given: nothing of them is read
    // here outside the lock.
    std::lock_guard<std::mutex> hold(p.lock);
    j.pieces = std::max(1, std::min({pieces, kMostHelpers + 1, p.started + 1}));
    j.left = j.pieces - 1;
    if (j.left > 0) {
      p.job = &j;
      ++p.generation;
    }
  }
  if (j.pieces > 1) p.wake.notify_all();
  try {
    do_piece(piece, ctx, 0);
  } catch (...) {
    j.failed[0] = std::current_exception();
  }
  for (int k = j.pieces; k < pieces; ++k) {
    try {
      do_piece(piece, ctx, k);
    } catch (...) {
      if (!j.failed[0]) j.failed[0] = std::current_exception();
    }
  }
  if (j.pieces > 1) {
    std::unique_lock<std::mutex> hold(p.lock);
    p.done.wait(hold, [&] { return j.left == 0; });
    p.job = nullptr;
  }
  if (j.flags != 0) std::feraiseexcept(j.flags & FE_ALL_EXCEPT);
  for (const std::exception_ptr& e : j.failed)
    if (e) std::rethrow_exception(e);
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

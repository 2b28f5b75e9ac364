// A formula's work shared among helper threads: the pieces cover every
// position once, the zero-divide counts and the arithmetic error of the
// pieces reach the formula's own, the floating-point flags a helper raises
// reach the check after the loops, and a piece's exception comes back to the
// caller once every piece has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cfenv>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/share.h"
#include "engine_fixture.h"
#include "services/arith.h"

using enginetest::EngineTest;

namespace {

// Every formula's work shared in as many pieces as the helpers allow, for
// the length of a test.
struct SharedAlways {
  explicit SharedAlways(int helpers = 3) { engine::share_setup(helpers, 0); }
  ~SharedAlways() { engine::share_defaults(); }
};

class ShareTest : public EngineTest {};

// Waits until `set` holds, ten seconds at most (a test that waits longer
// has failed).
void wait_for(const std::atomic<bool>& set) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!set && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  EXPECT_TRUE(set);
}

TEST_F(ShareTest, PiecesCoverEveryPositionOnceInOrderedRuns) {
  struct Case {
    int helpers;
    long n;
  };
  const Case cases[] = {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 7}, {3, 1000}, {1, 5}, {0, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("helpers " + std::to_string(c.helpers) + ", n " + std::to_string(c.n));
    SharedAlways shared(c.helpers);
    std::vector<std::atomic<int>> seen(std::size_t(c.n));
    std::atomic<int> pieces{0};
    engine::FormulaArgs args;
    engine::FormulaWork w(engine::Guard::none, args);
    engine::share(w, c.n, 1, [&](long first, long last, engine::FormulaWork&) {
      EXPECT_LE(0, first);
      EXPECT_LE(first, last);
      EXPECT_LE(last, c.n);
      for (long i = first; i < last; ++i) ++seen[std::size_t(i)];
      ++pieces;
    });
    for (long i = 0; i < c.n; ++i) EXPECT_EQ(seen[std::size_t(i)], 1) << i;
    // Four pieces for each thread that may take part, at most one a position.
    EXPECT_EQ(pieces, c.n < 2 || c.helpers == 0 ? 1 : std::min<long>(c.n, 4 * (1 + c.helpers)));
  }
}

TEST_F(ShareTest, WorkSharedFromInsideAPieceStaysWithThatPiece) {
  SharedAlways helpers;
  engine::FormulaArgs args;
  engine::FormulaWork w(engine::Guard::none, args);
  std::vector<std::atomic<int>> seen(40);
  engine::share(w, 4, 1, [&](long first, long last, engine::FormulaWork& p) {
    const std::thread::id mine = std::this_thread::get_id();
    for (long i = first; i < last; ++i)
      engine::share(p, 10, 1, [&](long a, long b, engine::FormulaWork&) {
        EXPECT_EQ(std::this_thread::get_id(), mine);
        for (long k = a; k < b; ++k) ++seen[std::size_t(i * 10 + k)];
      });
  });
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1) << i;
}

TEST_F(ShareTest, SmallWorkStaysWithTheCaller) {
  engine::share_defaults();
  const std::thread::id caller = std::this_thread::get_id();
  engine::FormulaArgs args;
  engine::FormulaWork w(engine::Guard::none, args);
  int pieces = 0;
  engine::share(w, 1000, engine::kShareElements - 1, [&](long first, long last, engine::FormulaWork& p) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    EXPECT_EQ(&p, &w);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1000);
    ++pieces;
  });
  EXPECT_EQ(pieces, 1);
}

// The quotients, counts and report of a guarded division over values with
// both kinds of zero divisor spread over every piece: the same shared as in
// one piece.
TEST_F(ShareTest, ZeroDivideCountsAndErrorOfThePiecesAreTheFormulas) {
  std::vector<float> x(1001), y(1001);
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = i % 7 == 0 ? 0.0f : float(i);
    y[i] = i % 5 == 0 ? 0.0f : float(i % 13) + 1.0f;
  }
  for (engine::Guard g : {engine::Guard::full, engine::Guard::strict}) {
    auto divide = [&](std::vector<float>& t, std::string& err) {
      const engine::FormulaId id{"S00071", "rTPD", g};
      return krtest::capture([&] {
        engine::formula(id, engine::FormulaArgs{'y', 1}, err, [&](engine::FormulaWork& w) {
          engine::share(w, long(x.size()), 3 * long(x.size()), [&](long first, long last, engine::FormulaWork& p) {
            p.div_each(
                last - first, [&](long k) { return x[std::size_t(first + k)]; },
                [&](long k) { return y[std::size_t(first + k)]; },
                [&](long k, double q) { t[std::size_t(first + k)] = float(q); });
          });
        });
      });
    };
    std::vector<float> alone(x.size()), shared(x.size());
    std::string err_alone, err_shared;
    engine::share_setup(0, 0);
    const std::string out_alone = divide(alone, err_alone);
    std::string out_shared;
    {
      SharedAlways helpers;
      out_shared = divide(shared, err_shared);
    }
    EXPECT_EQ(err_shared, err_alone);
    EXPECT_EQ(out_shared, out_alone);
    EXPECT_FALSE(out_alone.empty());  // a count report or the error
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_EQ(std::bit_cast<std::uint32_t>(shared[i]), std::bit_cast<std::uint32_t>(alone[i])) << i;
  }
  engine::share_defaults();
}

TEST_F(ShareTest, FlagsRaisedByAHelperReachTheCheckAfterTheLoops) {
  SharedAlways helpers;
  services::krsapf(1);
  std::vector<float> t(4, 0.0f);
  volatile float big = std::numeric_limits<float>::max();
  std::atomic<bool> last_done{false};
  std::string err;
  const std::string out = krtest::capture([&] {
    engine::formula({"S00079", "SURPLUS"}, engine::FormulaArgs{}, err, [&](engine::FormulaWork& w) {
      engine::share(w, 4, 1, [&](long first, long last, engine::FormulaWork&) {
        // Only the last piece overflows, a helper's: the caller's own piece
        // (the first) ends only after it.
        if (first == 0) wait_for(last_done);
        for (long i = first; i < last; ++i) t[std::size_t(i)] = i == 3 ? float(double(big) * 4.0) : 1.0f;
        if (first == 3) last_done = true;
      });
    });
  });
  EXPECT_EQ(err, "E-Arithmetic problem -  arithmetic overflow");
  EXPECT_TRUE(krtest::has(out, "SURPLUS")) << out;
  EXPECT_EQ(std::fetestexcept(FE_OVERFLOW), 0);  // the check took them
}

TEST_F(ShareTest, AHelpersExceptionComesBackAfterEveryPieceEnds) {
  SharedAlways helpers;
  engine::FormulaArgs args;
  engine::FormulaWork w(engine::Guard::none, args);
  std::atomic<int> ended{0};
  std::atomic<bool> thrown{false};
  EXPECT_THROW(engine::share(w, 4, 1,
                             [&](long first, long, engine::FormulaWork&) {
                               // The caller's own piece (the first) waits for
                               // the fourth, which is then a helper's.
                               if (first == 0) wait_for(thrown);
                               if (first == 3) {
                                 thrown = true;
                                 throw std::runtime_error("piece 4");
                               }
                               std::this_thread::sleep_for(std::chrono::milliseconds(20));
                               ++ended;
                             }),
               std::runtime_error);
  EXPECT_EQ(ended, 3);
  // The helpers are free for the next work.
  std::atomic<int> again{0};
  engine::share(w, 4, 1, [&](long first, long last, engine::FormulaWork&) { again += int(last - first); });
  EXPECT_EQ(again, 4);
}

// The pieces are not bound to threads: while every helper is held in the
// first piece it takes, the caller takes all the others, and the job ends.
TEST_F(ShareTest, PiecesAreTakenByWhicheverThreadIsFree) {
  SharedAlways helpers;
  const int pieces = engine::share_pieces(engine::kShareElements);
  ASSERT_EQ(pieces, 16);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> ended{0}, held{0};
  std::vector<std::atomic<int>> done(static_cast<std::size_t>(pieces));
  struct Ctx {
    std::thread::id caller;
    int pieces;
    std::atomic<int>& ended;
    std::atomic<int>& held;
    std::vector<std::atomic<int>>& done;
  } ctx{caller, pieces, ended, held, done};
  engine::run_pieces(
      pieces,
      [](void* p, int k) {
        Ctx& c = *static_cast<Ctx*>(p);
        thread_local bool first = true;
        if (std::this_thread::get_id() != c.caller && first) {
          first = false;
          ++c.held;
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while (c.ended + c.held < c.pieces && std::chrono::steady_clock::now() < until) std::this_thread::yield();
          EXPECT_EQ(c.ended + c.held, c.pieces) << "piece " << k << " held";
          --c.held;
        }
        ++c.done[static_cast<std::size_t>(k)];
        ++c.ended;
      },
      &ctx);
  EXPECT_EQ(ended, pieces);
  for (int k = 0; k < pieces; ++k) EXPECT_EQ(done[static_cast<std::size_t>(k)], 1) << k;
}

}  // namespace

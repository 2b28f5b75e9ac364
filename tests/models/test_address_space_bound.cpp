// Both programs run as real processes under a bound on their address space
// (RLIMIT_AS), on their examples and on a generated data base of 80 regions:
// a run the bound leaves too little memory ends with the allocation report
// and exit code 1, never as a failed read of the file it was reading, and a
// run the bound leaves enough memory for ends as a run without the bound
// does, with the same outputs. A bound of some tens of MiB is enough for
// either program on such a data base only while the heap's top pad does not
// take address space beside the arrays.
//
// Swept in fine steps over the bounds at which the programs start to run,
// every run that starts ends with exit code 0 or 1, never by a signal, and a
// run that fails says each line of its failure once, its heap never found
// corrupt (a block freed twice) by the C library.
//
// The runs are bound to one core: a helper thread's stack takes address
// space too, and the number of helpers follows the load of the machine, so
// that on many cores where a run ends under a bound would vary between runs.
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "answers.h"
#include "clock_mask.h"
#include "models/datagen/write_files.h"
#include "models/decomp/decomp_desc.h"
#include "models/ledora/ledora_desc.h"
#include "program_run.h"
#include "run_checks.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;

constexpr long kMiB = 1L << 20;
constexpr long kKiB = 1L << 10;
constexpr long kPage = 4 * kKiB;

// The processor seconds the runs of a sweep may take, both programs
// together: some two and a half times what they take in an optimised build
// (the making and reading of their folders take about as much again). A
// build whose runs are slower (a debug build with coverage, each of whose
// runs merges its counts into the build's profile files, some ten times
// slower) sweeps bounds a multiple of the step apart, so that the sweep ends
// within the time a test has.
constexpr double kSweepSeconds = 60;

// Whether the output holds a line of the program's own, not only what the
// C++ runtime or the C library writes as it aborts the process.
bool own_line(const std::vector<std::string>& lines) {
  static const char* const runtime[] = {"terminate called", "what():", "Fatal glibc error", "free():", "malloc"};
  for (const std::string& l : lines) {
    const std::size_t at = l.find_first_not_of(' ');
    if (at == std::string::npos) continue;
    const std::string_view t = std::string_view(l).substr(at);
    if (std::none_of(std::begin(runtime), std::end(runtime), [&](const char* r) { return t.starts_with(r); }))
      return true;
  }
  return false;
}

// Whether the C library found the heap corrupt and said so as it aborted
// the process (a block freed twice, a pointer it never handed out): never
// the system's refusal of memory, always a fault of the program.
bool heap_fault(const std::string& err) {
  static const char* const faults[] = {"double free", "corrupted", "invalid pointer", "free(): ", "malloc(): "};
  return std::any_of(std::begin(faults), std::end(faults), [&](const char* f) { return krtest::has(err, f); });
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// A road of a sweep: the arguments, and the length the path of the run's
// folder is made up to (0: as it comes), a Stored-input file a.sti in it
// answering the options screen with the example's Command file. With a log
// named on the command line the Command file's own log statement, which
// that log refuses, is left out.
struct Road {
  std::vector<std::string> args;
  std::size_t path_length = 0;
};

class AddressSpaceBound : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
  cpu_set_t cores{};

  void SetUp() override {
    krtest::RunTest::SetUp();
    ASSERT_EQ(sched_getaffinity(0, sizeof cores, &cores), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &cores)) {
        CPU_SET(c, &one);
        break;
      }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  }
  void TearDown() override {
    sched_setaffinity(0, sizeof cores, &cores);
    krtest::RunTest::TearDown();
  }

  // A fresh folder `name` holding the program's example, or with a
  // generated data base of 80 regions in place of the example's.
  std::string folder(const std::string& program, const std::string& name, bool generated) {
    const std::string at = dir.file(name);
    fs::create_directories(at + "/tmp");
    for (const auto& e : fs::directory_iterator(std::string(KR_EXAMPLES_DIR) + "/" + program))
      if (!generated || e.path().filename() == "run.cmf") fs::copy_file(e.path(), at + "/" + e.path().filename().string());
    if (generated) {
      models::datagen::Sizes z;
      z.regions = 80;
      z.traded = 20;
      std::string err;
      krtest::capture([&] {
        models::datagen::write_data_files(program == "ledora" ? models::ledora_desc() : models::decomp_desc(), at, z,
                                          1, err);
      });
      EXPECT_EQ(err, "");
      services::fio::close_all();
    }
    return at;
  }

  // The program run in the folder with the arguments (by default its
  // Command file), its address space bounded when `bound` is not 0 (the
  // seconds only guard against a run that would not end); with watch, its
  // start followed up to the program's own first step (Outcome::start).
  drvtest::Outcome run(const std::string& program, const std::string& at, long bound,
                       const std::vector<std::string>& args = {"-cmf", "run.cmf"}, bool watch = false) {
    return drvtest::run(std::string(KR_MODELS_DIR) + "/" + program + "/" + program, args, at + "/tmp", "/dev/null",
                        {.address_space = bound, .seconds = 60, .watch_start = watch}, at);
  }

  // A run that found no memory at a data base's opening: exit code 1 and
  // the allocation report, each line of the failure said once, never a
  // warning about the file's creation information nor the file as one that
  // could not be opened.
  static void opening_without_memory(const drvtest::Outcome& o) {
    EXPECT_EQ(o.code, 1) << o.out;
    EXPECT_TRUE(drvtest::has_line(o.lines, drvtest::kFail)) << o.out;
    EXPECT_FALSE(krtest::has(o.out, "Problem in reading the Creation Information")) << o.out;
    EXPECT_FALSE(krtest::has(o.out, "E-File not opened")) << o.out;
    const auto once = [&](const std::string& line) { return std::count(o.lines.begin(), o.lines.end(), line) == 1; };
    EXPECT_TRUE(once("  %% Unable to allocate sufficient memory. (IOSTAT value is 12.)")) << o.out;
    EXPECT_TRUE(once(" Cannot allocate memory")) << o.out;
    EXPECT_TRUE(once("   (E-Insufficient memory)")) << o.out;
    for (const std::string& l : o.lines) {
      if (krtest::has(l, "(E-") || krtest::has(l, "(IOSTAT value is ") || krtest::has(l, "ROUTINE: ")) {
        EXPECT_TRUE(once(l)) << l << "\n" << o.out;
      }
    }
  }

  // The files of the folder (its log and Display file aside, which hold the
  // run's times), their clock texts masked.
  static std::map<std::string, std::string> outputs(const std::string& at) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(at)) {
      const std::string name = e.path().filename().string();
      if (e.is_regular_file() && !name.ends_with(".log") && !name.ends_with(".dis"))
        out[name] = masked(krtest::read_file(e.path().string()));
    }
    return out;
  }

  // A run of the program's example under the bound in a folder of its own,
  // gone again after it.
  drvtest::Outcome run_once(const std::string& program, long bound) {
    const std::string name = program + "-once", at = dir.file(name);
    fs::remove_all(at);
    const drvtest::Outcome o = run(program, folder(program, name, false), bound);
    fs::remove_all(at);
    return o;
  }

  // The least bound, to a page, under which the program writes a line of its
  // own on its example in the environment of the test: what the start of the
  // process needs, which moves with the build (some 5.4 MiB in an optimised
  // build, more than three times that in a debug build with coverage), so
  // that the bounds that matter are found from it rather than fixed. Halved
  // down to a page from the first of 64 MiB, 128 MiB ... 1 GiB that the
  // program starts under; 0 when none is.
  long least_start(const std::string& program) {
    const auto starts = [&](long bound) { return own_line(run_once(program, bound).lines); };
    long low = 0, high = 64 * kMiB;
    while (!starts(high)) {
      if (high >= 1024 * kMiB) return 0;
      low = high;
      high *= 2;
    }
    while (high - low > kPage) {
      const long mid = (low + high) / 2 / kPage * kPage;
      (starts(mid) ? high : low) = mid;
    }
    return high;
  }

  // Sweeps the bounds from `below` under the least bound the program starts
  // under (least_start) to `above` over it, in steps of `step` (a multiple
  // of them where the runs are too slow for kSweepSeconds, by the median of
  // the processor times of five runs spread over the bounds, which the load
  // of the machine leaves as they are: in a build with coverage a run at the
  // least bounds, whose end writes its profile files without the memory
  // for a buffer, takes some forty times as long as the others), for both
  // programs on each road: every run that starts, however early the system
  // refuses it memory, ends with exit code 0 or 1, and one that fails ends as
  // a lack of memory, each line of its failure said once, no temporary file
  // of it left behind unnamed, in its temporary folder or its own (there the
  // run's work files); reaches_whole: the last bounds let the example run
  // whole. start_may_abort: a run ended by SIGABRT before the program's own
  // first step (the start of the process finding no memory, for the C++
  // runtime's exceptions or a static object) is no run of it, unless the C
  // library found its heap corrupt: a block freed twice is the program's
  // fault, however early. Whether it got there is seen from what the process
  // did (Outcome::start), not from its output: an abort once the program
  // runs may come before its first line too (where the real program writes
  // the allocation report and nothing before it, as when the making of its
  // own description finds no memory), and loses what the C library held of
  // its output. Where the system lets no test follow its child, a line of
  // its own is what tells.
  void sweep(long below, long above, long step, bool reaches_whole, bool start_may_abort = false,
             const std::vector<Road>& roads = {{{"-cmf", "run.cmf"}}}) {
    for (const char* program : {"ledora", "decomp"}) {
      const long least = least_start(program);
      ASSERT_GT(least, 0) << program << " started under no bound up to 1 GiB";
      const long from = least - below, to = least + above;
      const double runs = double(roads.size()) * double((to - from) / step + 1);
      std::vector<double> took;
      for (long k = 0; k <= 4; ++k)
        took.push_back(run_once(program, from + (to - from) * k / 4 / kPage * kPage).cpu_seconds);
      std::nth_element(took.begin(), took.begin() + 2, took.end());
      const double each = took[2];
      const long apart = step * std::max(1L, long(std::ceil(each * runs / (kSweepSeconds / 2))));
      if (apart > step)
        std::fprintf(stderr, "%s: runs of %.0f ms, the bounds swept %ld KiB apart to end within %.0f s\n", program,
                     each * 1000, apart / kKiB, kSweepSeconds / 2);
      SCOPED_TRACE(std::string(program) + " starts under " + std::to_string(least / kKiB) + " KiB, bounds " +
                   std::to_string(apart / kKiB) + " KiB apart");
      for (const Road& road : roads) {
        int failed = 0, whole = 0, unfollowed = 0;
        std::string how = program;
        for (const std::string& a : road.args) how += " " + a;
        const bool log_given = std::find(road.args.begin(), road.args.end(), "-log") != road.args.end();
        for (long bound = from; bound <= to; bound += apart) {
          const std::string what = how + ", bound " + std::to_string(bound / kKiB) + " KiB";
          SCOPED_TRACE(what);
          // Where a run's memory runs out depends on more than the bound: on
          // the length of its folder's path and of its environment, which
          // differ from machine to machine. Both are varied from one bound to
          // the next (the path only where the road does not fix its length),
          // so that the sweep meets the end of memory at more of the places
          // that a run on another machine may meet it.
          const std::size_t turn = std::size_t((bound - from) / apart % 8);
          setenv("KR_SWEEP_LAYOUT", std::string(turn * 40, 'x').c_str(), 1);
          std::string name = program + std::string("-") + road.args[0].substr(1) + std::to_string(bound / kKiB);
          if (road.path_length == 0) name.append(turn * 3, 'd');
          if (dir.file(name).size() < road.path_length) name.append(road.path_length - dir.file(name).size(), 'd');
          const std::string at = folder(program, name, false);
          krtest::write_file(at + "/a.sti", "cmf\nrun.cmf\n\n");
          if (log_given) {
            std::string cmf = krtest::read_file(at + "/run.cmf");
            cmf.erase(cmf.find("log file = yes;\n"), 16);
            krtest::write_file(at + "/run.cmf", cmf);
          }
          const drvtest::Outcome o = run(program, at, bound, road.args, start_may_abort);
          // A temporary file of the run that stays (a temporary log holding
          // lines the terminal did not have) is named on the terminal; one in
          // the run's folder never stays.
          std::vector<std::string> left;
          for (const std::string& where : {at, at + "/tmp"})
            for (const auto& e : fs::directory_iterator(where))
              if (e.path().filename().string().starts_with("krxx"))
                left.push_back((where == at ? "" : "tmp/") + e.path().filename().string());
          // The log the run keeps: the one asked for, or its temporary log.
          const bool log_kept =
              fs::exists(at + "/run.log") || fs::exists(at + "/x.log") ||
              std::any_of(left.begin(), left.end(), [](const std::string& f) { return f.ends_with(".log"); });
          fs::remove_all(at);
          for (const std::string& f : left) {
            if (f.starts_with("tmp/")) {
              EXPECT_TRUE(drvtest::has_flat(o.out, f.substr(4))) << f << " left unnamed\n" << o.out << o.err;
            } else {
              ADD_FAILURE() << f << " left in the run's folder\n" << o.out << o.err;
            }
          }
          EXPECT_FALSE(heap_fault(o.err)) << o.err << joined(drvtest::tail(o.lines, 40));
          // A bound too small for the system to load the program ends it
          // before its first line (a fault in the start of the C library, or
          // its "Cannot allocate TLS block"): no run of it.
          if (o.out.empty() && (o.signal == SIGSEGV || o.code == 127)) continue;
          if (start_may_abort && o.start == drvtest::Outcome::Start::unknown) ++unfollowed;
          const bool before_own_step = o.start == drvtest::Outcome::Start::ended_before ||
                                       (o.start == drvtest::Outcome::Start::unknown && !own_line(o.lines));
          if (start_may_abort && o.signal == SIGABRT && before_own_step && !heap_fault(o.err)) continue;
          const std::string last = joined(drvtest::tail(o.lines, 40));
          EXPECT_FALSE(krtest::has(o.out, "terminate called")) << last;
          if (o.code != 0 && o.code != 1) {
            ADD_FAILURE() << "exit code " << o.code << ", signal " << o.signal << "\n" << last << o.err;
            continue;
          }
          if (o.code == 0) {
            ++whole;
            continue;
          }
          ++failed;
          // A run that has asked for a log (its Command file read, whose log
          // statement names one, or a log on the command line) keeps every
          // line it wrote, however early its end found no memory.
          if (krtest::has(o.out, "(Finished reading the command file.)") || krtest::has(o.out, "(Opening log file")) {
            EXPECT_TRUE(log_kept) << "no log kept\n" << last;
          }
          EXPECT_TRUE(drvtest::has_line(o.lines, "   (E-Insufficient memory)")) << last;
          EXPECT_TRUE(drvtest::has_line(o.lines, drvtest::kFail)) << last;
          const std::vector<std::string> twice = said_twice(o.lines);
          EXPECT_TRUE(twice.empty()) << "said twice: " << joined(twice) << last;
        }
        unsetenv("KR_SWEEP_LAYOUT");
        if (unfollowed > 0)
          std::fprintf(stderr, "%s: the start of %d runs not followed, told apart by their lines alone\n", how.c_str(),
                       unfollowed);
        EXPECT_GT(failed, 0) << how << " failed under no bound of the sweep";
        if (reaches_whole) {
          EXPECT_GT(whole, 0) << how << " ran whole under no bound of the sweep";
        }
      }
    }
  }
};

TEST_F(AddressSpaceBound, ARunEndsAsWithoutTheBoundOrWithTheAllocationReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no bound on the address space under the sanitizer";
#endif
  struct Case {
    bool generated;
    long bound;
    bool enough;
  };
  // The examples need some 11 MiB, the data base of 80 regions some 44 MiB.
  const Case cases[] = {
      {false, 32 * kMiB, true}, {false, 64 * kMiB, true}, {true, 24 * kMiB, false}, {true, 80 * kMiB, true}};
  for (const char* program : {"ledora", "decomp"}) {
    int k = 0;
    for (const Case& c : cases) {
      const std::string what = std::string(program) + (c.generated ? ", 80 regions" : ", example") + ", bound " +
                               std::to_string(c.bound / kMiB) + " MiB";
      SCOPED_TRACE(what);
      const std::string free = folder(program, program + std::string("-free") + std::to_string(k), c.generated);
      const std::string bounded = folder(program, program + std::string("-bounded") + std::to_string(k), c.generated);
      ++k;
      const drvtest::Outcome clean = run(program, free, 0);
      ASSERT_EQ(clean.code, 0) << clean.out;
      const drvtest::Outcome o = run(program, bounded, c.bound);
      EXPECT_FALSE(krtest::has(o.out, "E-Read error")) << o.out;
      EXPECT_FALSE(krtest::has(o.out, "terminate called")) << o.out;
      if (c.enough) {
        EXPECT_EQ(o.code, 0) << o.out;
        EXPECT_TRUE(drvtest::has_line(o.lines, drvtest::kOk)) << o.out;
        const auto want = outputs(free), got = outputs(bounded);
        EXPECT_EQ(got.size(), want.size());
        for (const auto& [name, bytes] : want) EXPECT_TRUE(got.contains(name) && got.at(name) == bytes) << name;
      } else {
        EXPECT_EQ(o.code, 1) << o.out;
        EXPECT_TRUE(drvtest::has_line(o.lines, "  %% Unable to allocate sufficient memory. (IOSTAT value is 12.)"))
            << o.out;
        EXPECT_TRUE(drvtest::has_line(o.lines, "   (E-Insufficient memory)")) << o.out;
        EXPECT_TRUE(drvtest::has_line(o.lines, drvtest::kFail)) << o.out;
      }
    }
  }
}

// A data base whose records take more memory to list than a bound of
// 24 MiB leaves a run: the example's basedata.har with 100000 small arrays
// more (copies of the first array of sets.har under headers of their own),
// which a run without the bound reads as the example. The listing at its
// opening, made to find its creation information, finds no memory: the run
// ends with the allocation report and exit code 1, each line of the
// failure said once, never with a warning about the creation information
// and the file as one that could not be opened. Both programs, the data
// base named on the Command file and in answers on a Stored-input file.
TEST_F(AddressSpaceBound, ADataBaseTooLargeToListAtItsOpeningEndsWithTheAllocationReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no bound on the address space under the sanitizer";
#endif
  constexpr int kArrays = 100000;
  const auto add_arrays = [](const std::string& at, const std::vector<std::string>& answers) {
    const std::vector<std::string> first = axtest::records_of(at + "/sets.har");
    ASSERT_GE(first.size(), 3u);
    const std::string body = krtest::framed(first[1]) + krtest::framed(first[2]);
    const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string more;
    for (int k = 0; k < kArrays; ++k)
      more += krtest::framed({digits[1 + k / 46656], digits[k / 1296 % 36], digits[k / 36 % 36], digits[k % 36]}) +
              body;
    krtest::write_file(at + "/basedata.har", krtest::read_file(at + "/basedata.har") + more);
    krtest::write_file(at + "/a.sti", "\n" + joined(answers));
  };
  for (const char* program : {"ledora", "decomp"}) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-cmf", "run.cmf"}, {"-sti", "a.sti"}}) {
      SCOPED_TRACE(std::string(program) + " " + args[0]);
      const std::string name = program + std::string("-many") + args[0];
      const std::string free = folder(program, name + "-free", false);
      const std::string bounded = folder(program, name + "-bounded", false);
      const std::vector<std::string>& answers = std::string(program) == "ledora" ? kLedoraAnswers : kDecompAnswers;
      add_arrays(free, answers);
      add_arrays(bounded, answers);
      const std::string prog = std::string(KR_MODELS_DIR) + "/" + program + "/" + program;
      const drvtest::Outcome clean = drvtest::run(prog, args, free + "/tmp", "/dev/null", {.seconds = 60}, free);
      ASSERT_EQ(clean.code, 0) << clean.out;
      const drvtest::Outcome o =
          drvtest::run(prog, args, bounded + "/tmp", "/dev/null", {.address_space = 24 * kMiB, .seconds = 60}, bounded);
      opening_without_memory(o);
    }
  }
}

// Creation information whose descriptor or strings record claims 1 GiB, at
// the end of the example's basedata.har (a sparse file): under a bound of
// 500 MiB the read of that record at the data base's opening finds no
// memory, and the run ends with the allocation report, each line of it
// once, never with a warning about the creation information and the file
// as one that could not be opened. Both programs, the data base named on the
// Command file and in answers on a Stored-input file.
TEST_F(AddressSpaceBound, CreationInformationTooLargeToReadEndsWithTheAllocationReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no bound on the address space under the sanitizer";
#endif
  using krtest::le32;
  constexpr std::uint32_t kClaimed = 1U << 30;
  // The array of two strings of 70 characters: its descriptor and its one
  // strings record (records left, total, in this record, the strings).
  const std::string descriptor = "    1CFULL" + kr::pad("CREATION INFORMATION", 70) + le32(2) + le32(2) + le32(70);
  const std::string strings = "    " + le32(1) + le32(2) + le32(2) + kr::pad("made by", 70) + kr::pad("release", 70);
  // basedata.har with the array after its own ones, the record `huge` (1 or
  // 2) framed as of kClaimed bytes, the rest of them a hole.
  const auto spoil = [&](const std::string& at, int huge, const std::vector<std::string>& answers) {
    const std::string file = at + "/basedata.har";
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(0, std::ios::end);
    f << krtest::framed("XXCR");
    for (int k = 1; k <= 2; ++k) {
      const std::string& rec = k == 1 ? descriptor : strings;
      if (k != huge) {
        f << krtest::framed(rec);
        continue;
      }
      f << le32(kClaimed) << rec;
      f.seekp(std::streamoff(kClaimed - rec.size()), std::ios::cur);
      f << le32(kClaimed);
    }
    ASSERT_TRUE(f.good()) << file;
    krtest::write_file(at + "/a.sti", "\n" + joined(answers));
  };
  for (const char* program : {"ledora", "decomp"}) {
    for (const int huge : {1, 2}) {
      for (const std::vector<std::string>& args : {std::vector<std::string>{"-cmf", "run.cmf"}, {"-sti", "a.sti"}}) {
        SCOPED_TRACE(std::string(program) + (huge == 1 ? ", descriptor" : ", strings") + " of 1 GiB, " + args[0]);
        const std::string name = program + std::string("-creation") + std::to_string(huge) + args[0];
        const std::string at = folder(program, name, false);
        ASSERT_NO_FATAL_FAILURE(spoil(at, huge, std::string(program) == "ledora" ? kLedoraAnswers : kDecompAnswers));
        const drvtest::Outcome o = drvtest::run(std::string(KR_MODELS_DIR) + "/" + program + "/" + program, args,
                                                at + "/tmp", "/dev/null",
                                                {.address_space = 500 * kMiB, .seconds = 60}, at);
        fs::remove_all(at);
        opening_without_memory(o);
      }
    }
  }
}

// An Auxiliary Statement file (named with "nax" on the options screen) whose
// first record of a kind, the one after the kind's own record, claims
// 512 MiB, the file extended sparse to hold them: under a bound of 200 MiB
// the reader of that record finds no memory for it. The run ends with the
// allocation report and its "E-Insufficient memory", never as a failed read,
// each line of its failure said once, the reader's traceback among them.
TEST_F(AddressSpaceBound, AStatementRecordTooLargeForTheBoundEndsWithTheAllocationReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no bound on the address space under the sanitizer";
#endif
  constexpr long kClaim = 512 * kMiB;
  struct Case {
    const char* kind;    // the kind record before the record made large
    const char* reader;  // the routine that reads it
  };
  const Case cases[] = {{"ss", "FXNISS"}, {"st", "FXRSTI"}};
  for (const char* program : {"ledora", "decomp"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program) + ", the first record after a kind record \"" + c.kind + "\"");
      const std::string at = folder(program, program + std::string("-large-") + c.kind, false);
      const std::string prog = std::string(KR_MODELS_DIR) + "/" + program + "/" + program;
      fs::copy_file(prog + ".axt", at + "/x.axt");
      std::string bytes = krtest::read_file(prog + ".axs");
      std::size_t offset = 0;
      bool found = false;
      const std::vector<std::string> records = axtest::records_of(prog + ".axs");
      for (std::size_t k = 0; k + 1 < records.size() && !found; ++k) {
        found = records[k].size() == 10 && records[k].compare(0, 6, "    " + std::string(c.kind)) == 0;
        offset += records[k].size() + 8;
      }
      ASSERT_TRUE(found);
      for (int b = 0; b < 4; ++b) bytes[offset + std::size_t(b)] = char((kClaim >> (8 * b)) & 0xff);
      krtest::write_file(at + "/x.axs", bytes);
      fs::resize_file(at + "/x.axs", kClaim + kMiB);
      const std::vector<std::string>& answers = std::string(program) == "ledora" ? kLedoraAnswers : kDecompAnswers;
      krtest::write_file(at + "/a.sti", "nax\nx\n\n" + joined(answers));
      const drvtest::Outcome o = drvtest::run(prog, {"-sti", "a.sti"}, at + "/tmp", "/dev/null",
                                              {.address_space = 200 * kMiB, .seconds = 60}, at);
      fs::remove(at + "/x.axs");
      EXPECT_EQ(o.code, 1) << o.out;
      EXPECT_TRUE(drvtest::has_line(o.lines, drvtest::kFail)) << o.out;
      EXPECT_TRUE(drvtest::has_line(o.lines, "  %% Unable to allocate sufficient memory. (IOSTAT value is 12.)"))
          << o.out;
      EXPECT_TRUE(drvtest::has_line(o.lines, "   (E-Insufficient memory)")) << o.out;
      EXPECT_FALSE(krtest::has(o.out, "READ ERROR")) << o.out;
      EXPECT_TRUE(drvtest::has_line(o.lines, std::string("   (ERROR RETURN FROM ROUTINE: ") + c.reader + ")")) << o.out;
      EXPECT_EQ(said_twice(o.lines), std::vector<std::string>{}) << o.out;
    }
  }
}

// At the least bounds a program can start under (from 1 MiB below the
// least, least_start, to 5 MiB above it, by MiB), the system refuses the
// run's openings for lack of memory as well as its reads: every run that
// starts ends with the allocation report and exit code 1, never as a file
// that could not be opened. A bound too small for the program to be loaded
// at all ends it before it writes a line, which is no run of it.
TEST_F(AddressSpaceBound, AnOpeningWithoutMemoryEndsWithTheAllocationReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no bound on the address space under the sanitizer";
#endif
  for (const char* program : {"ledora", "decomp"}) {
    const long least = least_start(program);
    ASSERT_GT(least, 0) << program << " started under no bound up to 1 GiB";
    int started = 0;
    for (long mib = -1; mib <= 5; ++mib) {
      const long bound = least + mib * kMiB;
      SCOPED_TRACE(std::string(program) + ", bound " + std::to_string(bound / kKiB) + " KiB");
      const std::string at = folder(program, program + std::string("-least") + std::to_string(mib + 1), false);
      const drvtest::Outcome o = run(program, at, bound);
      if (o.code != 0 && o.code != 1 && o.out.empty()) continue;
      ++started;
      EXPECT_FALSE(krtest::has(o.out, "UNABLE TO OPEN")) << o.out;
      EXPECT_FALSE(krtest::has(o.out, "E-Read error")) << o.out;
      if (o.code == 0) continue;
      EXPECT_EQ(o.code, 1) << o.out;
      EXPECT_TRUE(drvtest::has_line(o.lines, "   (E-Insufficient memory)")) << o.out;
    }
    EXPECT_GT(started, 0) << program << " started under no bound of the sweep";
  }
}

// From below the least bound a program starts under (some 5.4 MiB in an
// optimised build) to above the one its example runs whole under (some
// 5.3 MiB more), in steps of 32 KiB: however early the system refuses a run
// memory (the program's own description in main, the extra statements'
// work files, the label groups of an array written), it ends as a lack of
// memory, each line once.
TEST_F(AddressSpaceBound, ARunThatStartsEndsWithEachLineOfItsFailureOnce) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no bound on the address space under the sanitizer";
#endif
  sweep(384 * kKiB, 6656 * kKiB, 32 * kKiB, true);
}

// The same, page by page over the bounds where a run first meets the end of its
// memory (from 256 KiB below the least bound the program starts under to
// 2.75 MiB above it), with the heap grown by the allocator only as far as each
// request needs (no padding at its top): at some of these bounds the report of
// the failed allocation, and the end of the run after it, find no memory
// either. The run then ends with what needs none, says the allocation report
// and its error text at most once, and removes its temporary log or names it,
// and its work files. (Such a run once said both twice and left its temporary
// log unnamed, and on a Stored-input file its terminal-data work file in its
// folder.) Under this allocator the lowest bounds end the process as it starts,
// before the program's own first step: those are left out here, but not an
// abort once the program runs, before its first line or after (the making of
// its description in main finding no memory, the exception then finding no
// room), nor a block freed twice as the start of the run fails to allocate
// (once the reset of the run's state, or the rows of the options screen, under
// a log named on the command line, in a folder whose path is 69 characters
// long). The Command file named on the command line, or on the options screen
// answered from a Stored-input file, with and without that log.
TEST_F(AddressSpaceBound, ARunWhoseEndFindsNoMemoryEitherSaysEachLineOnce) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no bound on the address space under the sanitizer";
#endif
  const char* const before = std::getenv("GLIBC_TUNABLES");
  const std::string kept = before ? before : "";
  setenv("GLIBC_TUNABLES", "glibc.malloc.top_pad=0", 1);
  sweep(256 * kKiB, 2816 * kKiB, 4 * kKiB, false, true,
        {{{"-cmf", "run.cmf"}}, {{"-sti", "a.sti"}}, {{"-sti", "a.sti", "-log", "x.log"}, 69}});
  if (before) {
    setenv("GLIBC_TUNABLES", kept.c_str(), 1);
  } else {
    unsetenv("GLIBC_TUNABLES");
  }
}

}  // namespace
}  // namespace modeltest

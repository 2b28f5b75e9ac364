// The four routines each program supplies to the library: none changes any
// of its arguments, the error text included, whatever the extents; the
// program's entry gives the run driver its ssvfts, and the reset of a run
// leaves the program's kreqn1 as the equation-name routine the sparse
// solver reaches.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "driver/main_program.h"
#include "driver/reset.h"
#include "kr_test.h"
#include "models/decomp/entry.h"
#include "models/decomp/stubs.h"
#include "models/ledora/entry.h"
#include "models/ledora/stubs.h"
#include "sparse/shared.h"

namespace {

struct Program {
  const char* name;
  driver::ProgramEntry (*entry)();
  void (*ssdauc)(std::string&);
  void (*ssctu)(int, const kr::Vec1<int>&, int, std::span<float>, std::string&);
  void (*kreqn1)(int, std::string&, int&, std::string&);
  void (*ssvfts)(char, int, const kr::Vec1<char>&, int, std::span<float>, std::string&);
};

const Program kPrograms[] = {
    {"ledora", models::ledora::program_entry, models::ledora::ssdauc, models::ledora::ssctu,
     models::ledora::kreqn1, models::ledora::ssvfts},
    {"decomp", models::decomp::program_entry, models::decomp::ssdauc, models::decomp::ssctu,
     models::decomp::kreqn1, models::decomp::ssvfts},
};

class ProgramStubs : public krtest::RunTest {};

TEST_F(ProgramStubs, NoneChangesItsArguments) {
  for (const Program& p : kPrograms) {
    for (const char* start : {"", "E-kept", "W-kept"}) {
      // Extents below, at and above the arrays' sizes.
      for (int extent : {-1, 0, 2, 9}) {
        SCOPED_TRACE(std::string(p.name) + " '" + start + "' extent " + std::to_string(extent));
        std::string err = start;
        std::vector<float> mem = {1.0f, 2.0f};
        const kr::Vec1<int> ssz(2, 3);
        kr::Vec1<char> stat(2, 'c');
        std::string name = "row name";
        int length = 3;
        const std::string out = krtest::capture([&] {
          p.ssdauc(err);
          p.ssctu(extent, ssz, 5, mem, err);
          p.kreqn1(7, name, length, err);
          p.ssvfts('F', extent, stat, extent, mem, err);
        });
        EXPECT_EQ(err, start);
        EXPECT_EQ(out, "");
        EXPECT_EQ(mem, (std::vector<float>{1.0f, 2.0f}));
        EXPECT_EQ(ssz.raw(), std::vector<int>(2, 3));
        EXPECT_EQ(stat.raw(), std::vector<char>(2, 'c'));
        EXPECT_EQ(name, "row name");
        EXPECT_EQ(length, 3);
      }
    }
  }
}

// The entry hands the driver the program's own routines, and each reset of
// a run registers the program's kreqn1 again after the sparse solver's reset
// forgot it; sparse::kreqn1 reaches whatever is registered.
TEST_F(ProgramStubs, EntryAndResetGiveTheLibraryTheProgramsRoutines) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const driver::ProgramEntry entry = p.entry();
    using Ssvfts = void (*)(char, int, const kr::Vec1<char>&, int, std::span<float>, std::string&);
    using Ssdauc = void (*)(std::string&);
    ASSERT_NE(entry.ssvfts.target<Ssvfts>(), nullptr);
    EXPECT_EQ(*entry.ssvfts.target<Ssvfts>(), p.ssvfts);
    ASSERT_NE(entry.ssdauc.target<Ssdauc>(), nullptr);
    EXPECT_EQ(*entry.ssdauc.target<Ssdauc>(), p.ssdauc);

    driver::reset_run(nullptr);
    EXPECT_EQ(sparse::fxeqnm.kreqn1, nullptr);
    driver::reset_run(&entry);
    EXPECT_EQ(sparse::fxeqnm.kreqn1, p.kreqn1);
    std::string name = "kept", err;
    int length = 4;
    sparse::kreqn1(2, name, length, err);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(length, 4);
    EXPECT_EQ(err, "");
  }
  // The call goes to the registered routine.
  sparse::fxeqnm.kreqn1 = [](int eq, std::string& text, int& length, std::string&) {
    text = "number " + std::to_string(eq);
    length = int(text.size());
  };
  std::string name, err;
  int length = 0;
  sparse::kreqn1(12, name, length, err);
  EXPECT_EQ(name, "number 12");
  EXPECT_EQ(length, 9);
  driver::reset_run(nullptr);
  EXPECT_EQ(sparse::fxeqnm.kreqn1, nullptr);
}

}  // namespace

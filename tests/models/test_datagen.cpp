// The example data bases: reproducible from their seed, read back by the
// project's Header Array reader with their labels, and balanced the way the
// balance checks of the views program test them.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "ha_read.h"
#include "kr_test.h"
#include "models/datagen/write_files.h"
#include "models/decomp/decomp_desc.h"
#include "models/ledora/ledora_desc.h"
#include "run_process.h"
#include "services/fio.h"
#include "services/kr_types.h"

namespace modeltest {
namespace {

using models::datagen::Sizes;

class DataGen : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
  std::string err;

  Arr get(const std::string& file, const std::string& header) {
    Arr a = read_real(file, header, err);
    EXPECT_EQ(err, "") << header;
    return a;
  }
  std::vector<std::string> names(const std::string& file, const std::string& header) {
    std::vector<std::string> v = read_names(file, header, err);
    EXPECT_EQ(err, "");
    return v;
  }
  void make(const models::ModelDesc& d, const std::string& sub, const Sizes& z, std::uint64_t seed) {
    std::filesystem::create_directories(dir.file(sub));
    krtest::capture([&] { models::datagen::write_data_files(d, dir.file(sub), z, seed, err); });
    ASSERT_EQ(err, "");
  }
};

const Sizes kSizes[] = {{3, 5, 1, 1, 3}, {4, 6, 2, 2, 4}, {1, 1, 1, 1, 1}};

TEST_F(DataGen, TheSameSeedGivesTheSameBytes) {
  for (const models::ModelDesc* d : {&models::ledora_desc(), &models::decomp_desc()}) {
    SCOPED_TRACE(d->name);
    make(*d, "a", kSizes[0], 7);
    make(*d, "b", kSizes[0], 7);
    make(*d, "c", kSizes[0], 8);
    for (const char* f : {"sets.har", "basedata.har", "updated.har", "decomposition.har"}) {
      const bool made = std::filesystem::exists(dir.file(std::string("a/") + f));
      EXPECT_EQ(made, std::string(f) == "sets.har" || std::string(f) == "basedata.har" ||
                          std::string(d->name) == "decomp")
          << f;
      if (!made) continue;
      const std::string a = krtest::read_file(dir.file(std::string("a/") + f));
      EXPECT_EQ(a, krtest::read_file(dir.file(std::string("b/") + f))) << f;
      if (std::string(f) != "sets.har") {
        EXPECT_NE(a, krtest::read_file(dir.file(std::string("c/") + f))) << f;
      }
    }
  }
}

TEST_F(DataGen, ArraysReadBackWithTheirLabels) {
  make(models::ledora_desc(), "l", kSizes[0], 1);
  const std::string sets = dir.file("l/sets.har"), base = dir.file("l/basedata.har");
  EXPECT_EQ(names(sets, "H1"), (std::vector<std::string>{"reg1", "reg2", "reg3"}));
  EXPECT_EQ(names(sets, "H2"), (std::vector<std::string>{"comm1", "comm2", "comm3", "comm4", "trans"}));
  EXPECT_EQ(names(sets, "MARG"), (std::vector<std::string>{"trans"}));
  EXPECT_EQ(names(sets, "H9"), (std::vector<std::string>{"cgds"}));
  EXPECT_EQ(names(sets, "H6"), (std::vector<std::string>{"labour", "land", "capital"}));
  const Arr a = get(base, "EVFA");
  EXPECT_EQ(a.n, (header_array::Dims7{3, 6, 3, 1, 1, 1, 1}));
  EXPECT_EQ(kr::rtrim(a.long_name), "Firms' endowment purchases at agents' prices");
  EXPECT_EQ(kr::rtrim(a.li.coef_name), "EVFA");
  EXPECT_EQ(a.li.acdim, 3);
  EXPECT_EQ(kr::rtrim(a.li.set_names[0]), "ENDW_COMM");
  EXPECT_EQ(kr::rtrim(a.li.set_names[1]), "PROD_COMM");
  EXPECT_EQ(kr::rtrim(a.li.set_names[2]), "REG");
  // PROD_COMM: the traded commodities, then the capital good.
  EXPECT_EQ(kr::rtrim(a.li.list[std::size_t(a.li.first_elt[1] - 1 + 5)]), "cgds");
  EXPECT_EQ(kr::rtrim(a.li.list[std::size_t(a.li.first_elt[2] - 1)]), "reg1");

  make(models::decomp_desc(), "d", kSizes[0], 1);
  const Arr t = get(dir.file("d/decomposition.har"), "TINJ");  // over the union of inputs and extra kinds
  EXPECT_EQ(kr::rtrim(t.li.set_names[0]), "TECHINPUT");
  EXPECT_EQ(t.n[0], 3 + 5 + 2);
  EXPECT_EQ(kr::rtrim(t.li.list[std::size_t(t.li.first_elt[0] - 1 + 9)]), "allinputs");
  EXPECT_EQ(kr::rtrim(get(dir.file("d/basedata.har"), "EVOA").li.coef_name), "BEVOA");
}

// The balance checks of the views program, computed here from the files:
// imports sold equal imports bought, margins on each route equal the
// margin services used there, world margin use equals supply, and each
// region's income equals its spending and saving.
TEST_F(DataGen, DataBasesAreBalanced) {
  for (const Sizes& z : kSizes) {
    SCOPED_TRACE(z.regions * 10000 + z.traded * 1000 + z.margins * 100 + z.cgds * 10 + z.endowments);
    {
      const std::string file = "l/basedata.har";
      make(models::ledora_desc(), "l", z, 3);
      const std::string f = dir.file(file);
      const int R = z.regions, T = z.traded, M = z.margins, K = z.cgds, E = z.endowments, P = T + K, m0 = T - M;
      std::map<std::string, Arr> a;
      for (const char* h : {"EVOA", "EVFA", "VIFA", "VDFA", "VIPA", "VDPA", "VIGA", "VDGA", "VDEP", "VXMD", "VST",
                            "VFM", "VIFM", "VDFM", "VIPM", "VDPM", "VIGM", "VDGM", "VIMS", "VXWD", "VIWS", "VTWR"})
        a[h] = get(f, h);
      std::map<std::string, Arr> s;
      for (const char* h : {"SAVE", "VKB"})
        s[h] = get(f, h);
      double world = 0, supply = 0;
      int zeros = 0, negative_saving = 0;
      for (int r = 0; r < R; ++r) {
        for (int c = 0; c < T; ++c) {
          double sold = 0, bought = a["VIPM"](c, r) + a["VIGM"](c, r);
          for (int q = 0; q < R; ++q) sold += a["VIMS"](c, q, r);
          for (int j = 0; j < P; ++j) bought += a["VIFM"](c, j, r);
          EXPECT_EQ(sold, bought) << "imports " << c << " " << r;
          for (int d = 0; d < R; ++d) {
            double used = 0;
            for (int m = 0; m < M; ++m) used += a["VTWR"](m, c, r, d);
            EXPECT_EQ(a["VIWS"](c, r, d) - a["VXWD"](c, r, d), used) << "route " << c << " " << r << " " << d;
            world += used;
            zeros += a["VXMD"](c, r, d) == 0;
          }
        }
        for (int m = 0; m < M; ++m) supply += a["VST"](m, r);
        if (s.empty()) continue;
        // Income, net taxes and spending of region r.
        double income = -a["VDEP"](r), taxes = 0, spend = 0;
        for (int i = 0; i < E; ++i) {
          double vom = 0;
          for (int j = 0; j < P; ++j) {
            vom += a["VFM"](i, j, r);
            taxes += a["EVFA"](i, j, r) - a["VFM"](i, j, r);
          }
          income += a["EVOA"](i, r);
          taxes += vom - a["EVOA"](i, r);
        }
        for (int j = 0; j < P; ++j) {
          double voa = 0;
          for (int i = 0; i < E; ++i) voa += a["EVFA"](i, j, r);
          for (int c = 0; c < T; ++c) {
            voa += a["VIFA"](c, j, r) + a["VDFA"](c, j, r);
            taxes += a["VIFA"](c, j, r) - a["VIFM"](c, j, r) + a["VDFA"](c, j, r) - a["VDFM"](c, j, r);
          }
          double vom = voa;  // capital goods
          if (j < T) {
            vom = a["VDPM"](j, r) + a["VDGM"](j, r);
            for (int k = 0; k < P; ++k) vom += a["VDFM"](j, k, r);
            for (int d = 0; d < R; ++d) vom += a["VXMD"](j, r, d);
            if (j >= m0) vom += a["VST"](j - m0, r);
          }
          taxes += vom - voa;
        }
        for (int c = 0; c < T; ++c) {
          taxes += a["VIPA"](c, r) - a["VIPM"](c, r) + a["VDPA"](c, r) - a["VDPM"](c, r) + a["VIGA"](c, r) -
                   a["VIGM"](c, r) + a["VDGA"](c, r) - a["VDGM"](c, r);
          for (int q = 0; q < R; ++q)
            taxes += a["VXWD"](c, r, q) - a["VXMD"](c, r, q) + a["VIMS"](c, q, r) - a["VIWS"](c, q, r);
          spend += a["VIPA"](c, r) + a["VDPA"](c, r) + a["VIGA"](c, r) + a["VDGA"](c, r);
        }
        EXPECT_EQ(income + taxes - spend - s["SAVE"](r), 0.0) << "surplus of region " << r;
        negative_saving += s["SAVE"](r) < 0;
        EXPECT_GE(s["VKB"](r), 0);
      }
      EXPECT_EQ(world, supply);
      EXPECT_GT(zeros, 0);  // no region trades with itself
      if (!s.empty()) {
        EXPECT_GE(negative_saving, 1);
      }
    }
  }
}

TEST_F(DataGen, TheWelfareTotalIsTheSumOfItsParts) {
  make(models::decomp_desc(), "d", kSizes[1], 5);
  const std::string f = dir.file("d/decomposition.har");
  const Arr ev = get(f, "WEV");
  for (int r = 0; r < 4; ++r) {
    double sum = 0;
    for (const char* h : {"WALC", "WEND", "WTEC", "WPOP", "WPRF", "WTOT", "WISV"}) sum += get(f, h)(r);
    EXPECT_NEAR(ev(r), sum, 1e-3) << r;
  }
  // Export taxes count for the exporting region.
  const Arr x = get(f, "AXTX"), xf = get(f, "AXTF");
  for (int r = 0; r < 4; ++r) {
    double sum = 0;
    for (int c = 0; c < 6; ++c)
      for (int d = 0; d < 4; ++d) sum += xf(c, r, d);
    EXPECT_NEAR(x(r), sum, 1e-3) << r;
  }
  // Every total is the sum of its details.
  struct Case {
    const char* total;
    std::vector<const char*> parts;
  };
  const Case cases[] = {
      {"AFIM", {"AFIJ"}},
      {"AFDM", {"AFDC"}},
      {"AFAC", {"AFEJ"}},
      {"AMTX", {"AMTF"}},
      {"WALC", {"AOTC", "AFEC", "AFIC", "AFDJ", "APIC", "APDC", "AGIC", "AGDC", "AXTF", "AMTF"}},
      {"WTEC", {"TOUJ", "TINJ", "TMRJ", "TIMJ"}},
  };
  auto all = [&](const char* h) {
    const Arr a = get(f, h);
    double sum = 0;
    for (double v : a.v) sum += v;
    return sum;
  };
  for (const auto& c : cases) {
    double parts = 0;
    for (const char* p : c.parts) parts += all(p);
    EXPECT_NEAR(all(c.total), parts, 1e-2) << c.total;
  }
}

TEST_F(DataGen, SizesItCannotUseAreRefused) {
  struct Case {
    Sizes z;
    const char* err;
  };
  const Case cases[] = {
      {{0, 5, 1, 1, 3}, "E-Each size must lie between 1 and 250"},
      {{3, 5, 0, 1, 3}, "E-Each size must lie between 1 and 250"},
      {{3, 5, 1, 1, 251}, "E-Each size must lie between 1 and 250"},
      {{3, 2, 3, 1, 3}, "E-More margin commodities than traded commodities"},
  };
  for (const auto& c : cases) {
    krtest::capture([&] { models::datagen::write_data_files(models::ledora_desc(), dir.path(), c.z, 1, err); });
    EXPECT_EQ(err, c.err);
    EXPECT_FALSE(std::filesystem::exists(dir.file("sets.har")));
  }
}

// The generator's arguments are held to the data base's own limit, and a
// directory that is not there (the generator makes none), or a name that is
// no directory, is named as such, before anything is written.
TEST_F(DataGen, ArgumentsAreCheckedAgainstTheLimitAndTheDirectory) {
  const std::string gen = std::string(KR_MODELS_DIR) + "/kr_datagen";
  const std::string missing = dir.file("missing");
  struct Case {
    std::string args, message;
  };
  const Case cases[] = {
      {"regions=251", "E-Size too large in regions=251 (at most 250)"},
      {"traded=1001", "E-Size too large in traded=1001 (at most 250)"},
  };
  for (const auto& c : cases) {
    const int st = std::system((gen + " ledora " + dir.path() + " " + c.args + " 2> " + dir.file("err.txt")).c_str());
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 1) << c.args;
    EXPECT_EQ(krtest::lines(krtest::read_file(dir.file("err.txt")))[0], c.message);
    EXPECT_FALSE(std::filesystem::exists(dir.file("sets.har")));
  }
  krtest::write_file(dir.file("plain"), "x");
  const Case folders[] = {
      {missing, "E-Directory '" + missing + "' does not exist"},
      {missing + "/below", "E-Directory '" + missing + "/below' does not exist"},
      {dir.file("plain"), "E-'" + dir.file("plain") + "' is not a directory"},
  };
  for (const auto& c : folders) {
    const int st = std::system((gen + " decomp " + c.args + " 2> " + dir.file("err.txt")).c_str());
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 1) << c.args;
    EXPECT_EQ(krtest::read_file(dir.file("err.txt")), c.message + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(krtest::read_file(dir.file("plain")), "x");
}

}  // namespace
}  // namespace modeltest

namespace modeltest {
namespace {

// The example data shipped in examples/ are the generator's files of seed 1
// at its default sizes.
TEST_F(DataGen, TheShippedExamplesAreTheGeneratorsFiles) {
  const std::string examples = std::string(KR_TEST_DATA) + "/../../examples/";
  for (const models::ModelDesc* d : {&models::ledora_desc(), &models::decomp_desc()}) {
    SCOPED_TRACE(d->name);
    make(*d, d->name, Sizes{}, 1);
    for (const auto& f : std::filesystem::directory_iterator(dir.file(d->name))) {
      const std::string name = f.path().filename().string();
      EXPECT_EQ(krtest::read_file(f.path().string()), krtest::read_file(examples + d->name + "/" + name)) << name;
    }
  }
}


// Every file of a directory (names and bytes).
std::map<std::string, std::string> files_of(const std::string& dir) {
  std::map<std::string, std::string> m;
  for (const auto& f : std::filesystem::directory_iterator(dir))
    m[f.path().filename().string()] = krtest::read_file(f.path().string());
  return m;
}

// The generator stopped from outside while it writes, as a real process held
// at its hold point before an array ("write <file> n") and sent the signal
// there: it says that it stopped ("E-" line, exit code 1) and leaves each
// data file as it was, whole, or absent where there was none, and no
// temporary file: whichever file it was writing, and whichever it had
// written before.
TEST_F(DataGen, AStopWhileWritingLeavesEveryFileAsItWas) {
  const std::string gen = std::string(KR_MODELS_DIR) + "/kr_datagen";
  struct Case {
    const char* program;
    const char* hold;
    int sig;
    const char* name;
    bool earlier;  // the directory holds the files of seed 1
  };
  const Case cases[] = {
      {"ledora", "write sets.har 1", SIGTERM, "SIGTERM", true},         // the first array of the first file
      {"ledora", "write basedata.har 5", SIGINT, "SIGINT", true},       // within the second file
      {"decomp", "write decomposition.har 20", SIGHUP, "SIGHUP", true},  // within the last file
      {"decomp", "write updated.har 3", SIGTERM, "SIGTERM", false},      // no file there before
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hold);
    const std::string sub = "run" + std::to_string(++n);
    std::filesystem::create_directories(dir.file(sub));
    if (c.earlier) {
      ASSERT_NO_FATAL_FAILURE(make(std::string(c.program) == "ledora" ? models::ledora_desc() : models::decomp_desc(),
                                   sub, Sizes{}, 1));
      services::fio::close_all();
    }
    const auto before = files_of(dir.file(sub));
    drvtest::PipedRun g;
    g.hold = c.hold;
    ASSERT_TRUE(g.start("/bin/sh",
                        {"-c", "exec " + gen + " " + c.program + " " + dir.file(sub) + " seed=2 2> " +
                                   dir.file(sub + ".err")},
                        dir.path()));
    ASSERT_TRUE(g.wait_held()) << g.seen;
    ASSERT_EQ(kill(g.pid, c.sig), 0);
    g.resume();
    const int st = g.finish();
    ASSERT_TRUE(WIFEXITED(st)) << g.seen;
    EXPECT_EQ(WEXITSTATUS(st), 1) << g.seen;
    EXPECT_EQ(krtest::read_file(dir.file(sub + ".err")), std::string("E-Interrupted by signal ") + c.name + "\n");
    EXPECT_TRUE(krtest::has(g.seen, std::string("%% This run has been interrupted by signal ") + c.name + "."))
        << g.seen;
    EXPECT_EQ(files_of(dir.file(sub)), before);
  }
}

// Files replaced: each file keeps its permissions, and a name that is a link
// stays one, leading to the file it led to, which now holds the new data.
TEST_F(DataGen, AFileReplacedKeepsItsPermissionsAndItsLinks) {
  make(models::ledora_desc(), "store", kSizes[0], 1);
  make(models::ledora_desc(), "l", kSizes[0], 1);
  make(models::ledora_desc(), "new", kSizes[0], 2);
  services::fio::close_all();
  const std::string sets = dir.file("l/sets.har"), base = dir.file("l/basedata.har");
  ASSERT_EQ(chmod(sets.c_str(), 0640), 0);
  std::filesystem::remove(base);
  std::filesystem::create_symlink("../store/basedata.har", base);

  make(models::ledora_desc(), "l", kSizes[0], 2);
  struct stat st {};
  ASSERT_EQ(stat(sets.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(krtest::read_file(sets), krtest::read_file(dir.file("new/sets.har")));
  EXPECT_TRUE(std::filesystem::is_symlink(base));
  EXPECT_EQ(std::filesystem::read_symlink(base), "../store/basedata.har");
  EXPECT_EQ(krtest::read_file(dir.file("store/basedata.har")), krtest::read_file(dir.file("new/basedata.har")));
  EXPECT_EQ(files_of(dir.file("l")).size(), 2u);
}

}  // namespace
}  // namespace modeltest

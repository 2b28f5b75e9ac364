// scripts/demo run as a user runs it, in a copy of the project's scripts/
// and examples/, on the programs of this build (KR_DEMO_BUILD: nothing
// installed or built). A demo writes a folder of build/demo/ again only
// while it holds nothing but the demo's own files, each unchanged; a folder
// with a file edited (the same size, so that only its checksum tells), a
// file added or a demo file removed is left with every byte it holds, the
// demo names it and what it kept, and runs in the next free folder, which it
// names. Each step below runs the demo once, after the changes of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kr_test.h"
#include "run_process.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;

// The program of a demo folder: build/demo/ledora-2 is ledora's.
std::string program_of(const std::string& rel) {
  const std::string name = fs::path(rel).filename().string();
  return name.substr(0, name.find('-'));
}

// Every regular file of a folder and its bytes.
std::map<std::string, std::string> files_of(const std::string& folder) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) m[e.path().filename().string()] = krtest::read_file(e.path().string());
  return m;
}

class Demo : public ::testing::Test {
 protected:
  krtest::TempDir root;

  void SetUp() override {
    fs::create_directories(root.file("scripts"));
    fs::create_directories(root.file("tmp"));
    fs::copy_file(std::string(KR_SOURCE_DIR) + "/scripts/demo", root.file("scripts/demo"));
    fs::copy(KR_EXAMPLES_DIR, root.file("examples"), fs::copy_options::recursive);
  }
  // The demo, its standard output and exit code.
  drvtest::Outcome demo() {
    return drvtest::run("/usr/bin/env",
                        {"KR_DEMO_BUILD=" + std::string(KR_MODELS_DIR) + "/..", "bash", root.file("scripts/demo")},
                        root.file("tmp"));
  }
  // The folders of build/demo.
  std::size_t folders() const { return drvtest::files_in(root.file("build/demo")); }
  // Expects the demo's own files in the folder where the program ran: the
  // example's files as shipped, the Display file, and the list of the
  // demo's files naming every file there.
  void expect_written(const std::string& rel) {
    const std::string prog = program_of(rel);
    const auto here = files_of(root.file(rel));
    for (const auto& [name, bytes] : files_of(root.file("examples/" + prog)))
      EXPECT_TRUE(here.count(name) && here.at(name) == bytes) << rel << "/" << name;
    EXPECT_TRUE(here.count("run.dis")) << rel;
    ASSERT_TRUE(here.count(".demo-files")) << rel;
    std::vector<std::string> listed;
    for (const std::string& l : krtest::lines(here.at(".demo-files")))  // "checksum  name"
      listed.push_back(l.substr(l.find_first_not_of(' ', l.find(' '))));
    std::vector<std::string> names;
    for (const auto& [name, bytes] : here)
      if (name != ".demo-files") names.push_back(name);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, names) << rel;
  }
};

TEST_F(Demo, AFolderIsWrittenAgainOnlyWhileItHoldsTheDemosOwnFilesUnchanged) {
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<std::pair<std::string, std::string>> kept;  // a folder left as it is, and what the demo says of it
    std::vector<std::string> ran_in;                        // the folders the programs ran in
    std::size_t folders;                                    // in build/demo afterwards
  };
  const auto edit_cmf = [&] {
    // The same size: only the checksum tells the change.
    const std::string cmf = root.file("build/demo/ledora/run.cmf");
    std::string text = krtest::read_file(cmf);
    text.replace(text.find("ledora"), 6, "LEDORA");
    krtest::write_file(cmf, text);
  };
  const std::vector<Step> steps = {
      {"a fresh folder", nullptr, {}, {"build/demo/ledora", "build/demo/decomp"}, 2},
      {"a second demo over unchanged folders", nullptr, {}, {"build/demo/ledora", "build/demo/decomp"}, 2},
      {"an edited run.cmf, a file added",
       [&] {
         edit_cmf();
         krtest::write_file(root.file("build/demo/decomp/a.sti"), "\ni.dis\n");
       },
       {{"build/demo/ledora", "run.cmf changed"}, {"build/demo/decomp", "a.sti added"}},
       {"build/demo/ledora-2", "build/demo/decomp-2"},
       4},
      {"a demo file removed from the second folder",
       [&] { fs::remove(root.file("build/demo/ledora-2/run.dis")); },
       {{"build/demo/ledora", "run.cmf changed"},
        {"build/demo/ledora-2", "run.dis removed"},
        {"build/demo/decomp", "a.sti added"}},
       {"build/demo/ledora-3", "build/demo/decomp-2"},
       5},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.change) s.change();
    std::map<std::string, std::map<std::string, std::string>> before;
    for (const auto& [rel, why] : s.kept) before[rel] = files_of(root.file(rel));
    const drvtest::Outcome r = demo();
    EXPECT_EQ(r.code, 0) << r.out;
    for (const auto& [rel, why] : s.kept) {
      EXPECT_TRUE(drvtest::has_line(r.lines, rel + " is not as the demo left it (" + why + "): left as it is"))
          << rel << "\n" << r.out;
      EXPECT_TRUE(files_of(root.file(rel)) == before[rel]) << rel << " changed\n" << r.out;
    }
    EXPECT_EQ(krtest::count_of(r.out, "left as it is"), int(s.kept.size())) << r.out;
    for (const std::string& rel : s.ran_in) {
      const std::string prog = program_of(rel);
      EXPECT_TRUE(drvtest::has_line(r.lines, "=== " + prog + " -cmf run.cmf   (in " + rel + ")")) << r.out;
      EXPECT_TRUE(drvtest::has_line(r.lines, prog + ": (The program has completed without error.)")) << r.out;
      expect_written(rel);
    }
    EXPECT_EQ(folders(), s.folders);
  }
}

}  // namespace
}  // namespace modeltest

// The Command-file examples of README.md, run as written, so that the README
// cannot drift from the programs. An example is a fenced block whose first
// line is "! for ledora:", "! for decomp:" or "! for ledora and decomp:"; it
// is added at the end of the example's run.cmf and the program is run on a
// copy of examples/<program>/. An accepted example must end the run with exit
// code 0 and give every new file its xfile statements name. An example
// marked "refused" ("! for ledora, refused:") must stop the run with exit
// code 1 before any output file is begun, printing the lines of the fenced
// block that follows it in the README, in that order.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "kr_test.h"
#include "run_process.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;

struct Example {
  int line = 0;  // where the block begins in README.md
  std::vector<std::string> programs;
  bool refused = false;
  std::string text;                   // the block, as it is added to run.cmf
  std::vector<std::string> expected;  // refused: the lines it must print
};

std::string trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The fenced blocks of a Markdown text: first line number and lines.
std::vector<std::pair<int, std::vector<std::string>>> fenced_blocks(const std::string& md) {
  std::vector<std::pair<int, std::vector<std::string>>> blocks;
  const std::vector<std::string> lines = krtest::lines(md);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("```", 0) != 0) continue;
    std::vector<std::string> body;
    std::size_t j = i + 1;
    while (j < lines.size() && lines[j].rfind("```", 0) != 0) body.push_back(lines[j++]);
    blocks.emplace_back(int(i + 2), body);
    i = j;
  }
  return blocks;
}

std::vector<Example> readme_examples(const std::string& md) {
  static const std::regex mark("^! for (ledora|decomp|ledora and decomp)(, refused)?:.*");
  std::vector<Example> out;
  const auto blocks = fenced_blocks(md);
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const auto& [line, body] = blocks[b];
    std::smatch m;
    if (body.empty() || !std::regex_match(body[0], m, mark)) continue;
    Example e;
    e.line = line;
    if (m[1] == "decomp")
      e.programs = {"decomp"};
    else if (m[1] == "ledora")
      e.programs = {"ledora"};
    else
      e.programs = {"ledora", "decomp"};
    e.refused = m[2].matched;
    for (const auto& l : body) e.text += l + "\n";
    if (e.refused && b + 1 < blocks.size())
      for (const auto& l : blocks[++b].second)
        if (!trimmed(l).empty()) e.expected.push_back(trimmed(l));
    out.push_back(e);
  }
  return out;
}

// The actual names of the new files that the xfile statements of a text give.
std::vector<std::string> new_files(const std::string& text) {
  static const std::regex xfile("xfile \\(new[^)]*\\) \\w+ \"([^\"]+)\"");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), xfile); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  return names;
}

void run_example(const Example& e, const std::string& program) {
  SCOPED_TRACE("README.md line " + std::to_string(e.line) + ", " + program);
  krtest::TempDir dir;
  fs::create_directory(dir.file("tmp"));
  std::set<std::string> before{"run.log", "tmp"};
  for (const auto& f : fs::directory_iterator(std::string(KR_EXAMPLES_DIR) + "/" + program)) {
    fs::copy_file(f.path(), dir.file(f.path().filename().string()));
    before.insert(f.path().filename().string());
  }
  krtest::write_file(dir.file("run.cmf"), krtest::read_file(dir.file("run.cmf")) + e.text);
  const drvtest::Outcome r =
      drvtest::run(std::string(KR_MODELS_DIR) + "/" + program + "/" + program, {"-cmf", "run.cmf"}, dir.file("tmp"));
  if (!e.refused) {
    EXPECT_EQ(r.code, 0) << r.out;
    for (const auto& f : new_files(e.text)) EXPECT_TRUE(fs::exists(dir.file(f))) << f;
    return;
  }
  EXPECT_EQ(r.code, 1) << r.out;
  std::size_t at = 0;
  for (const auto& want : e.expected) {
    std::size_t k = at;
    while (k < r.lines.size() && trimmed(r.lines[k]) != want) ++k;
    EXPECT_LT(k, r.lines.size()) << "not printed (in this order): " << want << "\n" << r.out;
    if (k < r.lines.size()) at = k + 1;
  }
  // Checked before any work: no output file was begun.
  for (const auto& f : fs::directory_iterator(dir.path()))
    EXPECT_TRUE(before.count(f.path().filename().string())) << "written: " << f.path().filename();
}

// The Stored-input examples of README.md: a line "printf '...' > a.sti"
// followed by the line that runs a program with "-sti a.sti", both
// indented as code. Each runs on a copy of the program's example as
// written, ends with exit code 0 and makes every file its answers name that
// the example does not hold (its outputs).
TEST(ReadmeExamples, StoredInputExamplesRunAsWritten) {
  static const std::regex printf_line("^    printf '(.*)' > a\\.sti$");
  static const std::regex run_line("^    \\.\\./\\.\\./models/(ledora|decomp)/(ledora|decomp) -sti a\\.sti$");
  const std::vector<std::string> lines = krtest::lines(krtest::read_file(std::string(KR_SOURCE_DIR) + "/README.md"));
  std::set<std::string> programs;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    std::smatch p, r;
    if (!std::regex_match(lines[i], p, printf_line) || !std::regex_match(lines[i + 1], r, run_line)) continue;
    const std::string program = r[1];
    ASSERT_EQ(program, std::string(r[2]));
    SCOPED_TRACE("README.md line " + std::to_string(i + 1) + ", " + program);
    programs.insert(program);
    std::string answers = std::regex_replace(std::string(p[1]), std::regex("\\\\n"), "\n");
    krtest::TempDir dir;
    fs::create_directory(dir.file("tmp"));
    for (const auto& f : fs::directory_iterator(std::string(KR_EXAMPLES_DIR) + "/" + program))
      fs::copy_file(f.path(), dir.file(f.path().filename().string()));
    krtest::write_file(dir.file("a.sti"), answers);
    const drvtest::Outcome o =
        drvtest::run(std::string(KR_MODELS_DIR) + "/" + program + "/" + program, {"-sti", "a.sti"}, dir.file("tmp"));
    EXPECT_EQ(o.code, 0) << o.out;
    for (const std::string& a : krtest::lines(answers)) {
      if (!trimmed(a).empty()) {
        EXPECT_TRUE(fs::exists(dir.file(trimmed(a)))) << a;
      }
    }
  }
  EXPECT_EQ(programs, (std::set<std::string>{"ledora", "decomp"}));
}

TEST(ReadmeExamples, CommandFileExamplesRunAsWritten) {
  const std::vector<Example> examples = readme_examples(krtest::read_file(std::string(KR_SOURCE_DIR) + "/README.md"));
  // The marks are found: each program has examples, and a refused one shows
  // its lines.
  int ledora = 0, decomp = 0, refused = 0;
  for (const auto& e : examples) {
    for (const auto& p : e.programs) (p == "ledora" ? ledora : decomp)++;
    if (e.refused) {
      ++refused;
      EXPECT_FALSE(e.expected.empty()) << "README.md line " << e.line << ": no lines follow a refused example";
    }
  }
  EXPECT_GT(ledora, 0);
  EXPECT_GT(decomp, 0);
  EXPECT_GT(refused, 0);
  for (const auto& e : examples)
    for (const auto& p : e.programs) run_example(e, p);
}

}  // namespace
}  // namespace modeltest

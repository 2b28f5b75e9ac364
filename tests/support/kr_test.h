// Helpers shared by the test programs: a clean run state for each test,
// capture of terminal output, and temporary directories.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace krtest {

// Returns the run state of every module the test program links to the start
// of a run (every file closed): the library's one reset (driver::reset_run),
// or the core's own in the run-services program, which links the core alone.
void reset_run_state();

// Runs f and returns what it wrote to standard output.
std::string capture(const std::function<void()>& f);

// The lines of a text (split at "\n", the last empty piece dropped).
std::vector<std::string> lines(const std::string& text);

// A fresh temporary directory, removed by the destructor; the test runs in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::string old_cwd_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// Takes a unit from the unit table and opens the named formatted file on it
// with the status ("new", "old", "replace"...); unit is the unit taken.
void open_on_new_unit(int& unit, const std::string& name, const char* status, bool read_only = false);

// A 4-byte little-endian number, and a record framed by its length before
// and after it, as unformatted files hold their records.
inline std::string le32(std::uint32_t v) {
  return std::string{char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
}
inline std::string framed(const std::string& data) {
  return le32(std::uint32_t(data.size())) + data + le32(std::uint32_t(data.size()));
}

// True when part stands somewhere in text.
inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// How many times part stands in text (overlapping places counted).
inline int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

// A fixture whose tests start with a clean run state.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_run_state(); }
  void TearDown() override { reset_run_state(); }
};

// The exit code of checks() run in a process of its own, started afresh
// (the test binary run again for the calling test alone), so that what the
// checks set (allocator settings, bounds on the process) stays there; -1
// when that process did not end by itself. For use inside a test.
int fresh_process_exit(int (*checks)());
// What checks() gives when what they need (a file, a unit, a bound on the
// process) could not be had.
inline constexpr int kChecksNotSetUp = 0x80;
// Expects checks() to give 0 in a process of its own (fresh_process_exit):
// one that did not end by itself, or could not set up, fails the test as
// that; any other value as `found`, which says what its bits are.
void expect_fresh_checks_pass(int (*checks)(), const char* found);

// Writes an unformatted file of one record of len bytes whose body is a hole
// (no room taken on the disk); false when it could not be written.
bool write_hollow_record(const std::string& path, std::uint32_t len);

// Bounds the address space of this process (RLIMIT_AS) to `more` bytes
// beyond what it has now; false when what it has could not be told or the
// bound could not be set. For a process of its own (fresh_process_exit).
bool bound_address_space(long more);

}  // namespace krtest

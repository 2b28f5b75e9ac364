/*
 * Gives the test programs their common tools: captured terminal text, scratch folders, whole-file
 * reads and writes, and checks run in a process of their own. The process helpers form a chain:
 * expect_fresh_checks_pass takes its code from fresh_process_exit, and checks passed to it can
 * call bound_address_space without limiting the tests that follow. TempDir changes the current
 * directory of the whole process, so relative names in a test resolve inside it until the
 * destructor goes back.
 */
#include "kr_test.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "services/fio.h"
#include "services/units.h"

namespace krtest {

std::string capture(const std::function<void()>& f) {
  // Text still buffered from before f has to leave first, or it would be flushed into the capture
  // and counted as f's output.
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  // "a\n\nb" gives "a", "" and "b", while "a\n" gives "a" alone.
  if (!cur.empty()) out.push_back(cur);
  return out;
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "krtestXXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer ending in a null.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  char* d = mkdtemp(buf.data());
  path_ = d ? d : ".";
  old_cwd_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::current_path(old_cwd_, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

void open_on_new_unit(int& unit, const std::string& name, const char* status, bool read_only) {
  std::string err;
  services::krunit("new", unit, err);
  services::fio::OpenSpec spec;
  spec.name = name;
  spec.status = status;
  spec.read_only = read_only;
  ASSERT_EQ(services::fio::open(unit, spec), 0) << name;
}

int fresh_process_exit(int (*checks)()) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int code = -1;
  // The predicate accepts any status and only stores it, leaving the verdict to the caller.
  EXPECT_EXIT(std::_Exit(checks()),
              [&](int status) {
                code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return true;
              },
              "");
  GTEST_FLAG_SET(death_test_style, style);
  return code;
}

void expect_fresh_checks_pass(int (*checks)(), const char* found) {
  const int code = fresh_process_exit(checks);
  ASSERT_NE(code, -1) << "the checks did not end by themselves";
  ASSERT_NE(code, kChecksNotSetUp) << "what the checks need (a file, a unit, the bound) could not be had";
  EXPECT_EQ(code, 0) << found;
}

bool write_hollow_record(const std::string& path, std::uint32_t len) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const std::string mark = le32(len);
  if (f == nullptr) return false;
  // With len 8 the marks stand at bytes 0 and 12, making a file of 16 bytes.
  const bool written = std::fwrite(mark.data(), 1, 4, f) == 4 && std::fseek(f, long(len) + 4, SEEK_SET) == 0 &&
                       std::fwrite(mark.data(), 1, 4, f) == 4;
  // fclose comes first so that the file is closed even after a failed write.
  return std::fclose(f) == 0 && written;
}

bool bound_address_space(long more) {
  // The bytes of the address space now, from /proc/self/status.
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return false;
  char line[256];
  long kb = 0;
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::sscanf(line, "VmSize: %ld kB", &kb) == 1) break;
  std::fclose(f);
  const rlimit bound{rlim_t(kb * 1024 + more), rlim_t(kb * 1024 + more)};
  return kb > 0 && setrlimit(RLIMIT_AS, &bound) == 0;
}

}  // namespace krtest

#include "common.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "command_file/reader.h"
#include "driver/reset.h"
#include "services/debugopt.h"
#include "services/fio.h"
#include "services/run_end.h"
#include "services/settings.h"
#include "services/units.h"
#include "tables/krcm.h"
#include "services/errors.h"

namespace krfuzz {

namespace {

std::string workdir;

[[noreturn]] void end_by_throw(std::string err) { throw RunEnded{std::move(err)}; }

void remove_workdir() {
  if (workdir.empty()) return;
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(workdir, ec);
}

}  // namespace

void init() {
  if (!workdir.empty()) return;
  std::string tmpl = (std::filesystem::temp_directory_path() / "krfuzzXXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) std::abort();
  workdir = buf.data();
  std::filesystem::current_path(workdir);
  setenv("TEMP", workdir.c_str(), 1);
  setenv("TMPDIR", workdir.c_str(), 1);
  std::atexit(remove_workdir);
  // A file the input declares huge (a sparse array copied in full, say) is
  // written only up to a bound: a longer write fails as a full disk would,
  // and the run reports it, instead of filling the disk and passing the
  // time limit of an input.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit fsize{};
  if (getrlimit(RLIMIT_FSIZE, &fsize) == 0) {
    const rlim_t bound = rlim_t(64) << 20;
    if (fsize.rlim_max == RLIM_INFINITY || fsize.rlim_max > bound) fsize.rlim_cur = bound;
    setrlimit(RLIMIT_FSIZE, &fsize);
  }
  int null_in = open("/dev/null", O_RDONLY);
  if (null_in >= 0) dup2(null_in, 0);
  const char* verbose = std::getenv("KR_FUZZ_VERBOSE");
  if (verbose == nullptr || verbose[0] != '1') {
    int null_out = open("/dev/null", O_WRONLY);
    if (null_out >= 0) dup2(null_out, 1);
  }
}

void reset_all(const driver::ProgramEntry* program) {
  driver::reset_run(program);
  // The compiler code start-up records, which the opener of old files reads.
  std::string err;
  services::krscmp(err);
  // A fixed origin of the run's clock (day of the year, year), which
  // temporary names use: start-up reads it from today's date.
  services::krruni.word(services::kRuniStartDay) = 100;
  services::krruni.word(services::kRuniStartYear) = 2026;
  services::set_run_end(&end_by_throw);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(workdir, ec)) std::filesystem::remove_all(e.path(), ec);
}

void write_input(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void run_one(const std::function<void()>& body, const driver::ProgramEntry* program) {
  init();
  reset_all(program);
  try {
    body();
  } catch (const RunEnded&) {
  }
  std::fflush(stdout);
  reset_all(program);
}

int new_unit() {
  int unit = 0;
  std::string err;
  services::krunit("new", unit, err);
  return err.empty() ? unit : 0;
}

bool read_command_file(const std::string& name) {
  int unit = new_unit();
  services::fio::OpenSpec spec;
  spec.name = name;
  spec.status = "old";
  spec.read_only = true;
  if (unit == 0 || services::fio::open(unit, spec) != 0) return false;
  kr::Vec1<int> debg(services::kDebugSwitches, 0);
  tables::krcm_t& cm = tables::krcm;
  cm.reset();
  std::string err;
  tables::kralcm('p', 1, 1, err);
  if (services::iserr(err)) return false;
  command_file::fxrcmf(unit, cm, 1, debg, err);
  if (services::iserr(err)) return false;
  tables::kralcm('d', cm.ncmst, cm.cmst(1), err);
  if (services::iserr(err)) return false;
  command_file::fxrcmf(unit, cm, 0, debg, err);
  services::fio::close(unit);
  return !services::iserr(err);
}

}  // namespace krfuzz

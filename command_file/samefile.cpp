#include "command_file/samefile.h"

#include <sys/stat.h>

#include <vector>

#include "command_file/access.h"
#include "services/cmdline.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"

namespace command_file {

using namespace services;

namespace {

bool identity(std::string_view name, dev_t& dev, ino_t& ino) {
  struct stat st {};
  const std::string n(kr::rtrim(name));
  if (n.empty() || ::stat(n.c_str(), &st) != 0) return false;
  dev = st.st_dev;
  ino = st.st_ino;
  return true;
}

// The name given in a "file <logical name> = <name> ;" statement, without
// its quotes; empty for any other statement. Six words at most are read: a
// sixth one already rules the statement out.
std::string input_file_name(const tables::krcm_t& cm, int n) {
  const std::vector<std::string_view> words = leading_words(cm_statement_view(cm, n), 6);
  if (words.size() != 5 || !kr::same_text_nocase(words[0], "file") || words[2] != "=" || words[4] != ";") return "";
  std::string_view name = words[3];
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  return std::string(name);
}

// Whether the file of the name is the one of this device and inode.
bool is_file(std::string_view name, dev_t dev, ino_t ino) {
  dev_t d{};
  ino_t i{};
  return identity(name, d, i) && d == dev && i == ino;
}

}  // namespace

bool same_file(std::string_view name, std::string_view other) {
  dev_t d{};
  ino_t i{};
  return identity(name, d, i) && is_file(other, d, i);
}

bool open_in_run(std::string_view name, std::string& other) {
  dev_t d{};
  ino_t i{};
  if (!identity(name, d, i)) return false;
  for (int unit = 51; unit <= 290; ++unit) {
    std::string open;
    if (!fio::connected(unit) || !fio::name_of(unit, open)) continue;
    if (is_file(open, d, i)) {
      other = std::string(kr::rtrim(open));
      return true;
    }
  }
  // The Command file is closed once it has been read, but stays the run's.
  const std::string cmf(kr::rtrim(krbas1.cmffn));
  if (!cmf.empty() && is_file(cmf, d, i)) {
    other = cmf;
    return true;
  }
  return false;
}

bool clashes_with_input(std::string_view name, const tables::krcm_t& cm, std::string& other) {
  dev_t d{};
  ino_t i{};
  if (!identity(name, d, i)) return false;
  if (open_in_run(name, other)) return true;
  for (int n = 1; n <= cm.ncmst; ++n) {
    const std::string input = input_file_name(cm, n);
    if (!input.empty() && is_file(input, d, i)) {
      other = input;
      return true;
    }
  }
  return false;
}

namespace {

void refuse(std::string_view kind, std::string_view name, const std::string& other, std::string_view routine,
            std::string& err) {
  const std::string k(kind);
  krtog('t', 0, "\\n \\%\\% The name of the %t file '%t'", "\\n  is the same file as '%t', which the run reads.",
        "\\n You must change one of these names and rerun this.", k, kr::rtrim(name), other, 0, 0, 0.0f, 0.0f, err);
  if (iserr(err)) return peret(routine);
  seterr(err, "E-" + k + " file is same as for another file");
  peretm(routine, err);
}

}  // namespace

void refuse_clash(std::string_view kind, std::string_view name, const tables::krcm_t& cm, std::string_view routine,
                  std::string& err) {
  std::string other;
  if (clashes_with_input(name, cm, other)) refuse(kind, name, other, routine, err);
}

void refuse_open_clash(std::string_view kind, std::string_view name, std::string_view routine, std::string& err) {
  std::string other;
  if (open_in_run(name, other)) refuse(kind, name, other, routine, err);
}

}  // namespace command_file

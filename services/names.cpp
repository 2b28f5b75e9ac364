#include "services/names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "services/conversions.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/strings.h"

namespace services {

namespace {

// Codewords and their suffixes, searched in this order.
constexpr std::pair<std::string_view, std::string_view> kSuffixes[] = {
    {"sln", ".sl4"}, {"eq", ".eq4"},  {"env", ".en4"}, {"lu", ".lu4"},  {"rhs", ".rh4"},
    {"lhs", ".lh4"}, {"sbt", ".sbt"}, {"stp", ".st4"}, {"smd", ".d4t"}, {"corvex_print", ".pi5"},
    {"for", ".for"}, {"cdc", ".fbc"}, {"cds", ".fb7"}, {"csw", ".fb8"}, {"cmw", ".fbm"},
    {"axs", ".axs"}, {"axt", ".axt"}, {"pvs", ".pvs"}, {"pvt", ".pvt"}, {"exs", ".exs"},
    {"log", ".log"}, {"fen", ".fen"}, {"inf", ".inf"}, {"rec", ".fbr"}, {"inr", ".fb0"},
    {"fbl", ".fbt"}, {"elt", ".fbe"}, {"cve", ".fb5"}, {"cnw", ".fb3"}, {"bcv", ".bcv"},
    {"cwk", ".cwk"}, {"swk", ".swk"}, {"pwk", ".pwk"}, {"ewk", ".ewk"}, {"uwk", ".uwk"},
    {"dwk", ".dwk"}, {"iwk", ".iwk"}, {"xac", ".xac"}, {"ud3", ".ud3"}, {"ud4", ".ud4"},
    {"ud5", ".ud5"}, {"ud6", ".ud6"}, {"ud7", ".ud7"}, {"ud8", ".ud8"}, {"ud9", ".ud9"},
    {"inx", ".inx"},
};

// Start of the last path component: one past the last "/".
std::size_t base_start(std::string_view name) {
  std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace

void krsuf(std::string_view codeword, std::string& suffix, int& suffix_length, std::string& err) {
  suffix_length = 4;
  const std::string_view word = kr::rtrim(codeword);
  for (const auto& [code, suf] : kSuffixes) {
    if (code == word) {
      suffix = std::string(suf);
      return;
    }
  }
  seterr(err, "E-Unknown codeword");
  peretm("KRSUF", err);
}

int nlfnam(std::string_view name, std::string&) { return fbsll(name); }

void kromsf(std::string& name, std::string_view suffix, std::string& err) {
  if (name.size() > 1024) {
    return internal_error("E-STR2 too short", "KROMSF", err);
  }
  kromq(name, err);
  if (iserr(err)) return peret("KROMSF");
  const std::size_t s = std::size_t(fbsll(suffix));
  const std::size_t n = std::size_t(fbsll(name));
  const std::size_t base = base_start(std::string_view(name).substr(0, n));
  if (s >= n - base) return;
  if (!kr::same_text_nocase(std::string_view(name).substr(n - s, s), suffix.substr(0, s))) return;
  name = kr::pad(std::string_view(name).substr(0, n - s), name.size());
}

void krcfe(std::string_view name, std::string_view ending, std::string& newname, std::string& err) {
  const std::size_t width = newname.empty() ? 512 : newname.size();
  const std::string_view sig = kr::rtrim(name);
  const std::size_t dot = sig.rfind('.');
  std::string result;
  if (dot != std::string_view::npos && dot >= base_start(sig))
    result = std::string(sig.substr(0, dot));
  else
    result = std::string(sig);
  result += ending;
  if (result.size() > width) {
    newname = result.substr(0, width);
    return internal_error("E-NEWFN not long enough", "KRCFE", err);
  }
  newname = kr::pad(result, width);
}

std::string temp_name(int i, std::string_view suffix) {
  const std::string digits = itoc(i);
  return std::string("krxxx").substr(0, 5 - digits.size()) + digits + std::string(suffix);
}

FreeName take_free_name(int most, bool look_first, const std::function<std::string(int)>& name_of,
                        const std::function<int(const std::string&)>& take) {
  FreeName got{EEXIST, {}};
  for (int i = 1; i <= most; ++i) {
    got.name = name_of(i);
    if (look_first && fio::exists(got.name)) continue;
    got.status = take(got.name);
    if (got.status != EEXIST) return got;
  }
  return got;
}

FreeName open_free_name(int unit, const fio::OpenSpec& spec, int most, bool look_first,
                        const std::function<std::string(int)>& name_of) {
  fio::OpenSpec named = spec;
  return take_free_name(most, look_first, name_of, [&](const std::string& candidate) {
    named.name = candidate;
    return fio::open(unit, named);
  });
}

void krtmn2(std::string_view suffix, std::string_view avoid, std::string& name, std::string& err) {
  const std::string suf(kr::rtrim(suffix));
  const FreeName got = take_free_name(99, false, [&](int i) { return temp_name(i, suf); },
                                      [&](const std::string& candidate) {
                                        // A name to avoid counts as taken.
                                        if (kr::same_text_nocase(candidate, avoid)) return EEXIST;
                                        // Exclusive creation refuses an existing file and any link of
                                        // that name; the file made is removed again.
                                        const int fd =
                                            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                                        if (fd < 0) return errno != 0 ? errno : EIO;
                                        ::close(fd);
                                        ::unlink(candidate.c_str());
                                        return 0;
                                      });
  if (got.status == 0) {
    name = got.name;
    return;
  }
  // A folder that refuses the name (one that cannot be written, say) ends
  // the search: the user is told which file and why.
  if (got.status != EEXIST) {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    std::string priv;
    krto1("\\n \\%\\% Unable to create the temporary file \\b'%t'", got.name, 0, priv);
    if (!iserr(priv)) krto1("  in the current directory \\b'%t'.", ec ? std::string(".") : here.string(), 0, priv);
    if (!iserr(priv)) report_io_status(got.status, priv);
  }
  seterr(err, "E-Cannot find new temporary file name");
  peretm("KRTMN2", err);
}

void krtmpn(std::string_view suffix, std::string& name, std::string& err) {
  krtmn2(suffix, " ", name, err);
  if (iserr(err)) return peret("KRTMPN");
}

std::string temp_directory() {
  for (const char* var : {"TEMP", "TMPDIR"}) {
    const char* v = std::getenv(var);
    if (!v) continue;
    std::string dir(kr::rtrim(v));
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (!dir.empty()) return dir;
  }
  return ".";
}

namespace {

struct Identity {
  dev_t dev{};
  ino_t ino{};
};

std::optional<Identity> identity(const std::string& name) {
  struct stat st {};
  if (name.empty() || ::stat(name.c_str(), &st) != 0) return std::nullopt;
  return Identity{st.st_dev, st.st_ino};
}

// The most links followed from one name, as the system bounds them: past
// that it refuses the name, and the place is the last one reached.
constexpr int kMostLinks = 40;

// The place a name leads to, for a name whose file need not exist yet: its
// folders as the system resolves them (".", ".." and links of folders taken
// in order, each ".." from the folder a link leads to), then its last part:
// a link whose file does not exist leads where it points (its text taken
// from the link's folder when relative), as a file made under its name
// would be made there. Where a folder cannot be reached the system resolves
// no further, and neither does this: the rest stays as written, one place
// only with the same rest.
std::string path_of(const std::string& n, int links = 0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p = fs::absolute(n, ec);
  if (ec) return n;
  const std::vector<fs::path> parts(p.begin(), p.end());
  if (parts.empty()) return n;
  for (std::size_t resolved = parts.size() - 1; resolved > 0; --resolved) {
    fs::path folder;
    for (std::size_t i = 0; i < resolved; ++i) folder /= parts[i];
    fs::path place = fs::canonical(folder, ec);
    if (ec) continue;
    for (std::size_t i = resolved; i < parts.size(); ++i) place /= parts[i];
    if (resolved == parts.size() - 1 && links < kMostLinks && fs::is_symlink(fs::symlink_status(place, ec))) {
      const fs::path to = fs::read_symlink(place, ec);
      if (!ec && !to.empty()) return path_of((place.parent_path() / to).string(), links + 1);
    }
    return place.string();
  }
  return p.string();
}

}  // namespace

bool one_file(std::string_view a, std::string_view b) {
  const std::string x(kr::rtrim(a)), y(kr::rtrim(b));
  if (x.empty() || y.empty()) return false;
  const auto ix = identity(x), iy = identity(y);
  if (ix && iy) return ix->dev == iy->dev && ix->ino == iy->ino;
  return path_of(x) == path_of(y);
}

void refuse_long_name(std::string_view what, std::size_t most, std::string_view routine, std::string& err,
                      std::string_view text) {
  krtog('t', 0, "\\n \\%\\% The file name given for %t is too long.", "\\n  (It can have at most %i characters.)",
        "\\x", what, "", "", int(most), 0, 0.0f, 0.0f, err);
  if (iserr(err)) return peret(routine);
  seterr(err, text);
  peretm(routine, err);
}

}  // namespace services

#include "models/datagen/write_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>

#include "header_array/ha_put7.h"
#include "header_array/ha_write2d.h"
#include "lifecycle/openfile.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/names.h"
#include "services/stop_signals.h"

namespace models::datagen {

namespace {

using header_array::Dims7;
namespace fio = services::fio;

constexpr int kUnit = 81;

// The element names of every set of the description, in set order.
std::vector<std::vector<std::string>> all_elements(const ModelDesc& d, const Sizes& z, std::string& err) {
  std::vector<std::vector<std::string>> el;
  for (const auto& s : d.sets) {
    std::vector<std::string> v;
    switch (s.how) {
      case SetHow::read:
        v = set_elements(z, s.name);
        if (v.empty()) services::seterr(err, std::string("E-No elements for set ") + s.name);
        break;
      case SetHow::fixed:
        v = s.elements;
        break;
      case SetHow::complement:
      case SetHow::union_of: {
        const auto& a = el[std::size_t(s.set1 - 1)];
        const auto& b = el[std::size_t(s.set2 - 1)];
        auto in_b = [&](const std::string& x) { return std::find(b.begin(), b.end(), x) != b.end(); };
        if (s.how == SetHow::complement) {
          for (const auto& x : a)
            if (!in_b(x)) v.push_back(x);
        } else {
          v = a;
          for (const auto& x : b)
            if (std::find(a.begin(), a.end(), x) == a.end()) v.push_back(x);
        }
        break;
      }
    }
    el.push_back(v);
  }
  return el;
}

// The arrays of the decomposition file: percentage changes from the two
// data bases where a flow measures them, contributions drawn from the seed,
// and the totals that the parts must add up to (by sector, commodity and
// region; allocative, technical and welfare totals).
std::map<std::string, Array> decomposition(const ModelDesc& d, const std::vector<std::vector<std::string>>& el,
                                           const DataBase& base, const DataBase& upd, std::uint64_t seed) {
  static const std::map<std::string, std::string> change_of = {
      {"QO", "VOM"},  {"QFM", "VIFM"}, {"QFD", "VDFM"}, {"QPM", "VIPM"}, {"QPD", "VDPM"},
      {"QGM", "VIGM"}, {"QGD", "VDGM"}, {"QXS", "VXMD"}, {"QFE", "VFM"}};
  std::mt19937_64 rng(seed ^ 0x5bd1e995ULL);
  std::map<std::string, Array> out;
  for (const auto& s : d.statements) {
    if (s.kind != Kind::read || data_file_name(d.files[std::size_t(s.file - 1)].name) != "decomposition.har") continue;
    const CoefDesc& c = d.coefficients[std::size_t(s.obj - 1)];
    std::vector<std::string> names;
    std::vector<int> dims;
    for (int k : c.sets) {
      names.push_back(d.sets[std::size_t(k - 1)].name);
      dims.push_back(int(el[std::size_t(k - 1)].size()));
    }
    Array a(names, dims);
    const auto ch = change_of.find(s.header);
    if (ch != change_of.end() && base.arrays.at(ch->second).v.size() == a.v.size()) {
      const auto& b = base.arrays.at(ch->second).v;
      const auto& u = upd.arrays.at(ch->second).v;
      for (std::size_t i = 0; i < a.v.size(); ++i)
        a.v[i] = b[i] != 0 ? std::round(10000.0 * (u[i] / b[i] - 1.0)) / 100.0 : 0.0;
    } else {
      for (auto& x : a.v) x = double(long(rng() % 1001) - 500) / 100.0;
    }
    out[s.header] = a;
  }
  // Totals over their parts, element by element (all by region).
  auto total = [&](const char* sum, std::initializer_list<const char*> parts) {
    if (!out.count(sum)) return;
    Array& t = out[sum];
    std::fill(t.v.begin(), t.v.end(), 0.0);
    for (const char* p : parts)
      if (out.count(p) && out[p].v.size() == t.v.size())
        for (std::size_t i = 0; i < t.v.size(); ++i) t.v[i] += out[p].v[i];
  };
  // A detailed array summed over the dimensions not kept: keep lists, for
  // each dimension of the sum, the dimension of the part it runs over.
  auto collapse = [&](const char* sum, const char* part, std::vector<int> keep) {
    if (!out.count(sum) || !out.count(part)) return;
    Array& t = out[sum];
    const Array& a = out[part];
    if (keep.size() != t.dims.size()) return;
    for (std::size_t k = 0; k < keep.size(); ++k)
      if (a.dims[std::size_t(keep[k])] != t.dims[k]) return;
    std::fill(t.v.begin(), t.v.end(), 0.0);
    std::vector<int> idx(a.dims.size(), 0);
    for (std::size_t n = 0; n < a.v.size(); ++n) {
      std::size_t pos = 0, stride = 1;
      for (std::size_t k = 0; k < keep.size(); ++k) {
        pos += std::size_t(idx[std::size_t(keep[k])]) * stride;
        stride *= std::size_t(t.dims[k]);
      }
      t.v[pos] += a.v[n];
      for (std::size_t k = 0; k < idx.size() && ++idx[k] == a.dims[k]; ++k) idx[k] = 0;
    }
  };
  // Allocative effects: by sector, then by commodity, then by region.
  collapse("AFIC", "AFIJ", {0, 2});
  collapse("AFDC", "AFDJ", {0, 2});
  collapse("AFEC", "AFEJ", {0, 2});
  for (const auto& [sum, part] : std::vector<std::pair<const char*, const char*>>{
           {"AFIM", "AFIC"}, {"AFDM", "AFDC"}, {"APIM", "APIC"}, {"APDM", "APDC"}, {"AGIM", "AGIC"},
           {"AGDM", "AGDC"}, {"AFAC", "AFEC"}, {"AOUT", "AOTC"}, {"WEND", "WENE"}, {"TOUT", "TOUJ"}})
    collapse(sum, part, {1});
  collapse("AXTX", "AXTF", {1});  // by exporting region
  collapse("AMTX", "AMTF", {2});  // by importing region
  collapse("TINP", "TINJ", {2});
  collapse("TMRG", "TMRJ", {3});
  collapse("TIMP", "TIMJ", {2});
  total("WALC", {"AOUT", "AFAC", "AFIM", "AFDM", "APIM", "APDM", "AGIM", "AGDM", "AXTX", "AMTX"});
  total("TTOT", {"TOUT", "TINP", "TMRG", "TIMP"});
  total("WTEC", {"TTOT"});
  total("WEV", {"WALC", "WEND", "WTEC", "WPOP", "WPRF", "WTOT", "WISV"});
  return out;
}

// The locks of the files about to be written, each held on a unit of its
// own (from kFirstLockUnit on), given up when it goes.
constexpr int kFirstLockUnit = 82;
struct HeldFiles {
  std::vector<int> units;
  HeldFiles() = default;
  HeldFiles(const HeldFiles&) = delete;
  HeldFiles& operator=(const HeldFiles&) = delete;
  ~HeldFiles() {
    for (const int u : units) fio::close(u);
  }
};

// Takes the exclusive lock of every existing file of paths, as a run takes
// the lock of a file it replaces: a file another run holds (an input it
// reads, held shared, or an output it writes) is refused with the programs'
// explanation of a new file whose existing version is in use, and then no
// file is written. A file that is not there, or cannot be opened to be
// locked, is left to find_target and the writing. The locks are held on the
// files replaced until the new ones are in their places.
bool hold_files(const std::vector<std::string>& paths, HeldFiles& held, std::string& err) {
  for (std::size_t k = 0; k < paths.size(); ++k) {
    fio::OpenSpec spec;
    spec.name = paths[k];
    spec.form = fio::Form::unformatted;
    spec.status = "old";
    spec.read_only = true;
    spec.lock = fio::Lock::exclusive;
    const int unit = kFirstLockUnit + int(k);
    const int rc = fio::open(unit, spec);
    if (rc == 0) held.units.push_back(unit);
    if (rc != fio::kLockedElsewhere) continue;
    lifecycle::explain_new(paths[k], 0, lifecycle::OpenFailure::cannot_delete, err);
    if (!services::iserr(err)) services::seterr(err, "E-Unable to open new file " + paths[k]);
    return false;
  }
  return true;
}

// A data file the generator makes: written under a temporary name beside
// the file it replaces (where that file's links lead), and put in its place
// whole only once every data file has been written, so that a generator
// stopped or failed on its way leaves each file as it was.
struct NewFile {
  std::string given;   // the name the generator was asked for
  std::string target;  // the file that gets the new bytes
  std::string temp;    // the name it is written under until it is put in place ("": none)
  // An existing file that is not a regular file (a device, a pipe) is
  // written where it is: it can be neither replaced nor deleted.
  bool in_place = false;
  mode_t mode = 0;  // the permissions of the file replaced, kept
  bool existed = false;
};

// The files made: those not put in place when this goes (a failure, a stop)
// are deleted.
struct NewFiles {
  std::vector<NewFile> files;
  NewFiles() = default;
  NewFiles(const NewFiles&) = delete;
  NewFiles& operator=(const NewFiles&) = delete;
  ~NewFiles() {
    for (const NewFile& f : files)
      if (!f.in_place && !f.temp.empty()) fio::remove_file(f.temp);
  }
};

// Where the new bytes of the file of path go. A file that exists but may
// not be written is refused as the opening for writing would refuse it,
// before any file is written.
bool find_target(const std::string& path, NewFile& f, std::string& err) {
  f.given = f.target = path;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return true;
  f.existed = true;
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(path, ec);
  if (!ec) f.target = real.string();
  f.in_place = !S_ISREG(st.st_mode);
  f.mode = st.st_mode & 07777;
  if (f.in_place || ::access(f.target.c_str(), W_OK) == 0) return true;
  const int refused = errno;
  lifecycle::explain_new(path, refused, lifecycle::OpenFailure::cannot_write, err);
  if (!services::iserr(err)) services::seterr(err, "E-Unable to open new file " + path);
  return false;
}

// Opens the file to be written on kUnit: a new file under the first free
// temporary name in the folder of the target (created exclusively, never
// over another file), or the target itself when it is written in place.
bool open_file(NewFile& f, std::string& err) {
  fio::OpenSpec spec;
  spec.form = fio::Form::unformatted;
  int rc = 0;
  if (f.in_place) {
    spec.name = f.target;
    spec.status = "replace";
    rc = fio::open(kUnit, spec);
    if (rc == 0) return true;
  } else {
    const std::filesystem::path target(f.target);
    const std::string folder = target.parent_path().string();
    spec.status = "new";
    const std::string suffix = "-" + target.filename().string();
    const services::FreeName got = services::open_free_name(kUnit, spec, 99, false, [&](int i) {
      return (folder.empty() ? "" : folder + "/") + services::temp_name(i, suffix);
    });
    if (got.status == 0) {
      f.temp = got.name;
      return true;
    }
    spec.name = got.name;
    rc = got.status;
  }
  // Why the system would not make it (a folder that cannot be written, say).
  services::report_not_created(spec.name, rc);
  services::seterr(err, "E-Unable to open new file " + spec.name);
  return false;
}

// Puts each file written in the place of the one it replaces, with that
// one's permissions: one rename each, so that the name leads to the whole
// earlier file until it leads to the whole new one.
bool put_in_place(NewFiles& made, std::string& err) {
  for (NewFile& f : made.files) {
    if (f.in_place) continue;
    if ((f.existed && ::chmod(f.temp.c_str(), f.mode) != 0) || std::rename(f.temp.c_str(), f.target.c_str()) != 0) {
      const int e = errno;
      services::seterr(err, "E-Unable to put '" + f.temp + "' in place of '" + f.given + "': " + fio::message(e));
      return false;
    }
    f.temp.clear();
  }
  return true;
}

void put_array(const std::string& header, const Array& a, const CoefDesc& c, const ModelDesc& d,
               const std::vector<std::vector<std::string>>& el, std::string& err) {
  Dims7 D{1, 1, 1, 1, 1, 1, 1}, F{1, 1, 1, 1, 1, 1, 1};
  std::vector<std::string> set_names, elements;
  std::vector<int> per, elad;
  for (std::size_t i = 0; i < c.sets.size(); ++i) {
    const int k = c.sets[i];
    D[i] = int(el[std::size_t(k - 1)].size());
    set_names.push_back(d.sets[std::size_t(k - 1)].name);
    per.push_back(D[i]);
    elad.push_back(int(elements.size()) + 1);
    for (const auto& e : el[std::size_t(k - 1)]) elements.push_back(e);
  }
  if (a.sets != set_names) {
    services::seterr(err, "E-Array at header " + header + " is not over the sets of " + c.name);
    return;
  }
  header_array::LabelsOut L;
  L.flag_dim = 1;
  L.acdim = int(c.sets.size());
  L.coef_name = c.name;
  L.flag_elements = 1;
  L.set_names = set_names;
  const std::string codes(c.sets.size(), 'k');
  L.codes = codes;
  L.per_dim = per;
  L.elad = elad;
  L.elements = elements;
  std::vector<float> v(a.v.begin(), a.v.end());
  const std::string label(std::string(c.label).substr(0, 70));
  header_array::put7re(kUnit, kr::pad(header, 4), v, D, F, D, &L, label, 8000, 0, err);
}

}  // namespace

std::string data_file_name(const std::string& logical) {
  if (logical == "SETS") return "sets.har";
  if (logical == "BASEDATA") return "basedata.har";
  if (logical == "UPDDATA") return "updated.har";
  if (logical == "DECOMP") return "decomposition.har";
  return "";
}

void write_data_files(const ModelDesc& d, const std::string& dir, const Sizes& z, std::uint64_t seed,
                      std::string& err) {
  err = check_sizes(z);
  if (services::iserr(err)) return;
  // The folder is not made: a name mistyped would otherwise be given data
  // files of its own.
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    err = std::filesystem::exists(dir, ec) ? "E-'" + dir + "' is not a directory"
                                           : "E-Directory '" + dir + "' does not exist";
    return;
  }
  const auto el = all_elements(d, z, err);
  if (services::iserr(err)) return;
  // The data bases store an array sparse where its values allow, as data
  // bases commonly do; the switch is the run's, so it is put back after.
  struct SparseWrites {
    int was = header_array::ha_sparse_switches.whs;
    SparseWrites() { header_array::ha_sparse_switches.whs = 1; }
    ~SparseWrites() { header_array::ha_sparse_switches.whs = was; }
  } sparse;
  const DataBase base = make_database(z, seed, false), upd = make_database(z, seed, true);
  const auto dec = decomposition(d, el, base, upd, seed);
  // A stop asked for while the data were made: no file has been touched.
  services::stop_check("", err);
  if (services::iserr(err)) return;
  // The data files, in the order they are written.
  struct DataFile {
    int file;
    std::string name;
  };
  std::vector<DataFile> files;
  std::vector<std::string> paths;
  for (int f = 1; f <= int(d.files.size()); ++f) {
    const FileDesc& fd = d.files[std::size_t(f - 1)];
    const std::string name = data_file_name(fd.name);
    if (std::string(fd.type) != "old" || name.empty()) continue;
    files.push_back({f, name});
    paths.push_back(dir + "/" + name);
  }
  // Held from before the first is written until the last is in its place.
  HeldFiles held;
  if (!hold_files(paths, held, err)) return;
  NewFiles made;
  made.files.resize(paths.size());
  for (std::size_t k = 0; k < paths.size(); ++k)
    if (!find_target(paths[k], made.files[k], err)) return;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const int f = files[i].file;
    const std::string& name = files[i].name;
    if (!open_file(made.files[i], err)) return;
    std::set<std::string> done;
    for (int k = 1; k <= int(d.sets.size()) && !services::iserr(err); ++k) {
      const SetDesc& s = d.sets[std::size_t(k - 1)];
      if (s.how != SetHow::read || s.file != f || !done.insert(s.header).second) continue;
      const auto& v = el[std::size_t(k - 1)];
      fio::hold("write", name);
      header_array::putcv(kUnit, kr::pad(s.header, 4), v, 12, 1, int(v.size()), 12, s.label, err);
    }
    for (const auto& s : d.statements) {
      if (services::iserr(err)) break;
      if (s.kind != Kind::read || s.file != f || !done.insert(s.header).second) continue;
      const DataBase& db = name == "updated.har" ? upd : base;
      const Array* a = nullptr;
      if (name == "decomposition.har") {
        a = &dec.at(s.header);
      } else if (auto it = db.arrays.find(s.header); it != db.arrays.end()) {
        a = &it->second;
      } else {
        services::seterr(err, "E-No data for header " + std::string(s.header));
        break;
      }
      fio::hold("write", name);
      put_array(s.header, *a, d.coefficients[std::size_t(s.obj - 1)], d, el, err);
    }
    const int rc = fio::close(kUnit);
    if (services::iserr(err)) return;
    if (rc != 0) return services::close_failed(kUnit, rc, err);
  }
  // A stop asked for after the last write: the files stay as they were.
  services::stop_check("", err);
  if (services::iserr(err)) return;
  put_in_place(made, err);
}

}  // namespace models::datagen

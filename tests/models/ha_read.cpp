/*
 * Reads Header Array files back for the model tests. The readers share one unit number, so each
 * closes it before returning; they pass buffers of a fixed size to the header_array routines and,
 * for lists and arrays, cut them afterwards to the size reported. set_elements builds on
 * read_names to work out the elements of a program's sets, in set order.
 */
#include "ha_read.h"

#include <algorithm>

#include "header_array/ha_find.h"
#include "header_array/ha_get.h"
#include "kr_test.h"
#include "models/datagen/write_files.h"
#include "services/fio.h"
#include "services/kr_types.h"

namespace modeltest {

namespace {

namespace fio = services::fio;
constexpr int kUnit = 62;

// Writes err only on failure; a successful open leaves the caller's text as it was.
bool open(const std::string& file, std::string& err) {
  fio::OpenSpec s;
  s.name = file;
  s.form = fio::Form::unformatted;
  s.status = "old";
  if (fio::open(kUnit, s) == 0) return true;
  err = "E-cannot open " + file;
  return false;
}

}  // namespace

Arr read_real(const std::string& file, const std::string& header, std::string& err) {
  Arr a;
  if (!open(file, err)) return a;
  std::vector<float> v(200000);
  a.li.list.assign(400, std::string(12, ' '));
  krtest::capture([&] {
    header_array::grvade(kUnit, kr::pad(header, 4), v, "RWORK", 1, a.n, 7, a.long_name, a.li, 0, err);
  });
  fio::close(kUnit);
  // The extents multiply to the element count: 2, 3 and five 1s keep the first 6 values. a.n
  // starts as zeros, so if the read leaves it untouched the result is empty. The min keeps the
  // copy inside the buffer.
  std::size_t size = 1;
  for (int d : a.n) size *= std::size_t(d);
  a.v.assign(v.begin(), v.begin() + std::ptrdiff_t(std::min(size, v.size())));
  return a;
}

std::vector<std::string> read_names(const std::string& file, const std::string& header, std::string& err) {
  if (!open(file, err)) return {};
  std::vector<std::string> v(100, std::string(12, ' '));
  int n = 0, len = 0;
  std::string ln;
  krtest::capture([&] { header_array::getcvn(kUnit, kr::pad(header, 4), v, 12, 1, n, len, ln, err); });
  fio::close(kUnit);
  // A negative count would turn into a huge size, hence the max.
  v.resize(std::size_t(std::max(n, 0)));
  for (auto& s : v) s = std::string(kr::rtrim(s));
  return v;
}

std::vector<std::string> headers(const std::string& file, std::string& err) {
  if (!open(file, err)) return {};
  std::vector<std::string> v(2000, std::string(4, ' '));
  int n = 0;
  krtest::capture([&] { header_array::lsthd2(kUnit, 0, int(v.size()), "headers", v, n, err); });
  fio::close(kUnit);
  v.resize(std::size_t(std::max(n, 0)));
  for (auto& s : v) s = std::string(kr::rtrim(s));
  return v;
}

std::string storage_of(const std::string& file, const std::string& header, std::string& err) {
  if (!open(file, err)) return "";
  std::string type, storage, long_name;
  std::vector<int> dims(7);
  int found = 0, ndim = 0;
  krtest::capture([&] {
    header_array::ps4bfs(kUnit, kr::pad(header, 4), found, err);
    // rdr2ha is not given the header's name, so it depends on the lookup just before it and runs
    // only when that succeeded.
    if (found == 1) header_array::rdr2ha(kUnit, type, storage, 7, ndim, dims, long_name, err);
  });
  fio::close(kUnit);
  // A text already in err is kept; this one is used only when there is none.
  if (found != 1 && err.empty()) err = "E-no header " + header + " on " + file;
  return storage;
}

std::vector<std::vector<std::string>> set_elements(const models::ModelDesc& d, const std::string& dir) {
  std::vector<std::vector<std::string>> el;
  auto in = [](const std::vector<std::string>& l, const std::string& x) {
    return std::find(l.begin(), l.end(), x) != l.end();
  };
  for (const auto& s : d.sets) {
    std::vector<std::string> v;
    const std::vector<std::string> none;
    // set1 and set2 count from 1, with 0 for no operand. el holds just the sets built so far, so
    // an operand must come earlier in d.sets.
    const auto& a = s.set1 > 0 ? el[std::size_t(s.set1 - 1)] : none;
    const auto& b = s.set2 > 0 ? el[std::size_t(s.set2 - 1)] : none;
    switch (s.how) {
      case models::SetHow::read: {
        std::string err;
        const std::string file = models::datagen::data_file_name(d.files[std::size_t(s.file - 1)].name);
        v = read_names(dir + "/" + file, s.header, err);
        // A set that cannot be read becomes empty but still takes its place, so the numbers of
        // later sets stay right.
        if (!err.empty()) v.clear();
        break;
      }
      case models::SetHow::fixed:
        v = s.elements;
        break;
      // Both derived kinds keep the order of their operands: {p, q, r} without {q} gives {p, r},
      // and {p, q} joined with {q, r} gives {p, q, r}.
      case models::SetHow::complement:
        for (const auto& x : a)
          if (!in(b, x)) v.push_back(x);
        break;
      case models::SetHow::union_of:
        v = a;
        for (const auto& x : b)
          if (!in(a, x)) v.push_back(x);
        break;
    }
    // Must come last: a and b may refer into el, and growing it can invalidate them.
    el.push_back(v);
  }
  return el;
}

}  // namespace modeltest

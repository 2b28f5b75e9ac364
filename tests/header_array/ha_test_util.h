// Helpers of the Header Array tests: raw record images built and parsed
// here, independently of the file layer, so that byte layouts are pinned.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "header_array/ha_put7.h"
#include "kr_test.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include <functional>

namespace hatest {

using Bytes = std::vector<unsigned char>;

// A record's contents built field by field (little-endian).
struct Rec {
  Bytes b;
  Rec& i(std::int32_t v) {
    auto u = std::uint32_t(v);
    for (int k = 0; k < 4; ++k) b.push_back((u >> (8 * k)) & 0xff);
    return *this;
  }
  Rec& f(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    return i(std::int32_t(u));
  }
  Rec& t(std::string_view s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Rec& t(std::string_view s, std::size_t w) {
    std::string p(s.substr(0, w));
    p.resize(w, ' ');
    return t(std::string_view(p));
  }
};

// The bytes of a file made of the given records (length before and after).
inline std::string frame(const std::vector<Rec>& recs) {
  std::string out;
  for (const Rec& r : recs) out += krtest::framed(std::string(r.b.begin(), r.b.end()));
  return out;
}

// The records of a file's bytes; a damaged frame ends the list.
inline std::vector<Bytes> records(const std::string& bytes) {
  std::vector<Bytes> out;
  std::size_t p = 0;
  auto get = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= std::uint32_t(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
    return v;
  };
  while (p + 8 <= bytes.size()) {
    std::uint32_t n = get(p);
    if (p + 8 + n > bytes.size() || get(p + 4 + n) != n) break;
    out.emplace_back(bytes.begin() + long(p + 4), bytes.begin() + long(p + 4 + n));
    p += 8 + n;
  }
  return out;
}

// Reading fields of a raw record.
inline std::int32_t i32_at(const Bytes& b, std::size_t off) {
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= std::uint32_t(b[off + k]) << (8 * k);
  return std::int32_t(v);
}
inline std::string text_at(const Bytes& b, std::size_t off, std::size_t n) {
  return std::string(b.begin() + long(off), b.begin() + long(off + n));
}

constexpr int kUnit = 61;

// Opens a Header Array file on kUnit: "replace" for writing, "old" for reading.
inline void open_file(const std::string& name, const char* status, int unit) {
  services::fio::OpenSpec s;
  s.name = name;
  s.form = services::fio::Form::unformatted;
  s.status = status;
  ASSERT_EQ(services::fio::open(unit, s), 0) << name;
}
inline void open_new(const std::string& name, int unit = kUnit) { open_file(name, "replace", unit); }
inline void open_old(const std::string& name, int unit = kUnit) { open_file(name, "old", unit); }
inline void close(int unit = kUnit) { services::fio::close(unit); }

// Writes raw records as a file and opens it for reading on kUnit.
inline void open_image(const std::string& name, const std::vector<Rec>& recs, int unit = kUnit) {
  krtest::write_file(name, frame(recs));
  open_old(name, unit);
}

inline std::string blanks(std::size_t n) { return std::string(n, ' '); }

// Damaged copies of a good file image, for readers that return their number
// of failures: every cut of the bytes must fail at least once; every byte set
// to each of the values must only be survived.
inline void each_truncation(const std::string& good, const std::function<int(const std::string&)>& read_all) {
  for (std::size_t len = 0; len < good.size(); ++len) {
    SCOPED_TRACE(len);
    EXPECT_GE(read_all(good.substr(0, len)), 1);
  }
}
inline void each_altered_byte(const std::string& good, std::initializer_list<unsigned char> values,
                              const std::function<int(const std::string&)>& read_all) {
  for (std::size_t pos = 0; pos < good.size(); ++pos) {
    for (unsigned char v : values) {
      std::string bad = good;
      if (static_cast<unsigned char>(bad[pos]) == v) continue;
      bad[pos] = char(v);
      SCOPED_TRACE(testing::Message() << pos << " " << int(v));
      read_all(bad);
    }
  }
}

// The fixture of the array tests: a clean run state with the sparse-storage
// switches at their start, in a fresh temporary directory.
class ArrayTest : public krtest::RunTest {
 protected:
  krtest::TempDir dir;
  std::string err;
  const header_array::Dims7 one = {1, 1, 1, 1, 1, 1, 1};
};

// Labels of coefficient "COEF" over the sets (one per dimension, with the
// dimension and element flags on); the spans must outlive the result.
inline header_array::LabelsOut coef_labels(const std::vector<std::string>& sets, std::string_view codes,
                                           const std::vector<int>& per, const std::vector<int>& elad,
                                           const std::vector<std::string>& elements) {
  header_array::LabelsOut L;
  L.flag_dim = 1;
  L.acdim = int(sets.size());
  L.coef_name = "COEF";
  L.flag_elements = 1;
  L.set_names = sets;
  L.codes = codes;
  L.per_dim = per;
  L.elad = elad;
  L.elements = elements;
  return L;
}

// Labels of a 2 x 3 array: REG (elements known), COM (known).
struct Labels2x3 {
  std::vector<std::string> sets = {"REG", "COM"};
  std::vector<int> per = {11, 22};
  std::vector<int> elad = {1, 3};
  std::vector<std::string> elements = {"north", "south", "food", "mfg", "svc"};
  header_array::LabelsOut out() const { return coef_labels(sets, "kk", per, elad, elements); }
};

}  // namespace hatest

// Small shared types of the library: 1-based vectors, column-major arrays of
// up to seven dimensions, and fixed-width text helpers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace kr {

#if defined(KR_CHECK_BOUNDS)
// Reports an index outside its bounds and stops the program (checking builds).
[[noreturn]] inline void bounds_fail(long i, long lo, long hi) {
  std::fprintf(stderr, "index %ld outside %ld..%ld\n", i, lo, hi);
  std::abort();
}
#define KR_BOUNDS_CHECK(i, lo, hi) \
  do { if ((i) < (lo) || (i) > (hi)) ::kr::bounds_fail((i), (lo), (hi)); } while (0)
#else
#define KR_BOUNDS_CHECK(i, lo, hi) do {} while (0)
#endif

// A vector indexed from 1, as the tables of the design are.
template <class T>
class Vec1 {
 public:
  // Element access by 1-based index (checked in checking builds) and the usual
  // vector calls on the elements; raw() is the underlying 0-based vector.
  Vec1() = default;
  explicit Vec1(std::size_t n, const T& v = T()) : v_(n, v) {}
  T& operator()(long i) { KR_BOUNDS_CHECK(i, 1L, long(v_.size())); return v_[std::size_t(i - 1)]; }
  const T& operator()(long i) const { KR_BOUNDS_CHECK(i, 1L, long(v_.size())); return v_[std::size_t(i - 1)]; }
  T& operator[](long i) { return (*this)(i); }
  const T& operator[](long i) const { return (*this)(i); }
  long size() const { return long(v_.size()); }
  bool empty() const { return v_.empty(); }
  void assign(std::size_t n, const T& v = T()) { v_.assign(n, v); }
  void resize(std::size_t n, const T& v = T()) { v_.resize(n, v); }
  void clear() { v_.clear(); v_.shrink_to_fit(); }
  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
  std::vector<T>& raw() { return v_; }
  const std::vector<T>& raw() const { return v_; }
  auto begin() { return v_.begin(); }
  auto end() { return v_.end(); }
  auto begin() const { return v_.begin(); }
  auto end() const { return v_.end(); }

 private:
  std::vector<T> v_;
};

// A column-major array of up to seven dimensions, indexed from 1 in each; the
// first index runs fastest. Unused trailing dimensions have extent 1.
template <class T>
class Arr {
 public:
  // Built from the extents of its dimensions and a fill value (reshape gives
  // new extents and refills); element access by 1-based indices, checked in
  // checking builds; raw() is the underlying storage in column-major order.
  Arr() { ext_.fill(1); }
  explicit Arr(std::array<long, 7> ext, const T& v = T()) { reshape(ext, v); }
  Arr(long n1, long n2, const T& v = T()) { reshape({n1, n2, 1, 1, 1, 1, 1}, v); }
  void reshape(std::array<long, 7> ext, const T& v = T()) {
    ext_ = ext;
    std::size_t n = 1;
    for (long e : ext_) n *= std::size_t(e < 0 ? 0 : e);
    v_.assign(n, v);
  }
  long extent(int d) const { return ext_[std::size_t(d - 1)]; }
  long size() const { return long(v_.size()); }
  T& operator()(long i1, long i2 = 1, long i3 = 1, long i4 = 1, long i5 = 1, long i6 = 1, long i7 = 1) {
    return v_[offset(i1, i2, i3, i4, i5, i6, i7)];
  }
  const T& operator()(long i1, long i2 = 1, long i3 = 1, long i4 = 1, long i5 = 1, long i6 = 1,
                      long i7 = 1) const {
    return v_[offset(i1, i2, i3, i4, i5, i6, i7)];
  }
  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
  std::vector<T>& raw() { return v_; }
  const std::vector<T>& raw() const { return v_; }

 private:
  std::size_t offset(long i1, long i2, long i3, long i4, long i5, long i6, long i7) const {
    const long idx[7] = {i1, i2, i3, i4, i5, i6, i7};
    std::size_t off = 0, stride = 1;
    for (int d = 0; d < 7; ++d) {
      KR_BOUNDS_CHECK(idx[d], 1L, ext_[std::size_t(d)]);
      off += std::size_t(idx[d] - 1) * stride;
      stride *= std::size_t(ext_[std::size_t(d)]);
    }
    return off;
  }
  std::array<long, 7> ext_{};
  std::vector<T> v_;
};

// Fixed-width texts: a field of exactly `width` characters, blank-padded or cut.
inline std::string pad(std::string_view s, std::size_t width) {
  std::string r(s.substr(0, width));
  r.resize(width, ' ');
  return r;
}

// The text without its trailing blanks (an all-blank text gives "").
inline std::string_view rtrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

// The text up to its last non-blank character, at least one character when
// the text is not empty (an all-blank text gives one blank).
inline std::string_view trimmed1(std::string_view s) {
  std::string_view t = rtrim(s);
  if (t.empty() && !s.empty()) return s.substr(0, 1);
  return t;
}

// Texts compared as fixed fields: trailing blanks do not count.
inline bool same_text(std::string_view a, std::string_view b) { return rtrim(a) == rtrim(b); }

// ASCII case mapping of one character; other bytes are unchanged.
inline char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// The text in upper or lower case (ASCII letters only).
inline std::string to_upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = upper(c);
  return r;
}
inline std::string to_lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = lower(c);
  return r;
}

// Case-blind equality of two texts after trailing blanks are cut.
inline bool same_text_nocase(std::string_view a, std::string_view b) {
  a = rtrim(a);
  b = rtrim(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

}  // namespace kr

// Reading array values from text data files and the terminal.
#include "text_output/tx_read.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "services/answers.h"
#include "header_array/ha_common.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/input.h"
#include "services/message.h"

namespace text_output {

using namespace services;
namespace fio = services::fio;

namespace {

// One word "v" or "r*v" as a repeat count and a float.
bool real_item(std::string_view w, long long& repeat, float& value) {
  repeat = 1;
  const std::size_t star = w.find('*');
  std::string num(w);
  if (star != std::string_view::npos) {
    const std::string r(w.substr(0, star));
    if (r.empty() || r.find_first_not_of("0123456789") != std::string::npos || r.size() > 9) return false;
    repeat = std::stoll(r);
    if (repeat < 1) return false;
    num = std::string(w.substr(star + 1));
  }
  if (num.empty()) return false;
  // Exponents may be written with D as well as E.
  for (char& c : num)
    if (c == 'd' || c == 'D') c = 'E';
  char* end = nullptr;
  errno = 0;
  const double d = std::strtod(num.c_str(), &end);
  if (end != num.c_str() + num.size() || !std::isfinite(d) || std::fabs(d) > 3.4028235e38) return false;
  value = float(d);
  return true;
}

}  // namespace

void r7rvtx(int unit, std::string_view dftopt, int rank, const Dims7& n, std::span<float> v, int start, char sepch,
            int& ok, std::string& err) {
  ok = 0;
  if (dftopt != "row" && dftopt != "col" && dftopt != "sso") return services::internal_error("E-Unexpected DFTOPT", "R7RVTX", err);
  if (rank < 0 || rank > 7) return services::internal_error("E-Unexpected rank", "R7RVTX", err);
  const std::int64_t total = header_array::size_product(n);
  if (total < 0 || start < 1 || total + start - 1 > std::int64_t(v.size()))
    return services::internal_error("E-Vector too small", "R7RVTX", err);
  const std::int64_t n1 = n[0], n2 = n[1];
  const bool by_row = dftopt != "col" && rank >= 2;
  // The k-th value read (0-based) goes to position target(k) of v (0-based).
  auto target = [&](std::int64_t k) -> std::int64_t {
    if (!by_row || n1 * n2 == 0) return start - 1 + k;
    const std::int64_t m = k / (n1 * n2), r = k % (n1 * n2);
    const std::int64_t i = r / n2, j = r % n2;
    return start - 1 + m * n1 * n2 + j * n1 + i;
  };
  std::int64_t count = 0;
  std::string line;
  while (count < total) {
    int rc = 0;
    if (unit == 0) {
      line.assign(512, ' ');
      int done = 0;
      krinc2(0, line, done, err);
      if (iserr(err)) return peret("R7RVTX");
      if (done == 0) return;
    } else {
      rc = fio::read_line(unit, line);
      if (rc == 0) {
        int len = 0;
        krisex(line, len, err);
        if (iserr(err)) return peret("R7RVTX");
        line.resize(std::size_t(len));
      }
    }
    if (rc != 0) {
      krto1(rc == -1 ? "\\n  End of file reached unexpectedly while reading %s" : "\\n  There was an error reading %s",
            "data from a text file.", 0, err);
      if (iserr(err)) peret("R7RVTX");
      return;
    }
    for (char& c : line)
      if (c == '\t' || c == ',' || c == sepch) c = ' ';
    std::size_t s = 0;
    while (count < total && (s = line.find_first_not_of(' ', s)) != std::string::npos) {
      const std::size_t e = std::min(line.find(' ', s), line.size());
      const std::string word = line.substr(s, e - s);
      long long repeat = 1;
      float value = 0.0f;
      if (!real_item(word, repeat, value) || repeat > total - count) {
        krto1("\\n  Unable to read a real number from '%s'.", word.substr(0, 60), 0, err);
        if (!iserr(err)) krto1("Line: %t \\n", kr::rtrim(line), 0, err);
        if (iserr(err)) peret("R7RVTX");
        return;
      }
      for (long long r = 0; r < repeat; ++r) v[std::size_t(target(count++))] = value;
      s = e;
    }
  }
  ok = 1;
}

void r2iatx(int unit, int ld1, int ld2, kr::Vec1<int>& m, int row1, int col1, int rows, int cols,
            std::string_view dftopt, int& ok, std::string& err) {
  ok = 0;
  if (dftopt != "row" && dftopt != "col" && dftopt != "sso") return services::internal_error("E-Unexpected DFTOPT", "R2IATX", err);
  if (row1 < 1 || col1 < 1 || rows < 0 || cols < 0 || std::int64_t(row1) + rows - 1 > ld1 ||
      std::int64_t(col1) + cols - 1 > ld2 || std::int64_t(ld1) * ld2 > m.size())
    return services::internal_error("E-Block outside the matrix", "R2IATX", err);
  const std::string_view style = unit == 0 ? "kr" : "ft";
  const bool by_row = dftopt != "col";
  const int outer = by_row ? rows : cols;
  for (int k = 0; k < outer; ++k) {
    int first = 0, n = 0, stride = 0;
    if (by_row) {
      first = (col1 - 1) * ld1 + row1 + k;
      n = cols;
      stride = ld1;
    } else {
      first = (col1 + k - 1) * ld1 + row1;
      n = rows;
      stride = 1;
    }
    if (unit == 0) {
      krto2(by_row ? "\\n Input row %i (%i values):" : "\\n Input column %i (%i values):", "\\x", "", "", k + 1, n, err);
      if (iserr(err)) return peret("R2IATX");
    }
    int done = 0;
    krini2(unit, style, int(m.size()), m, first, n, stride, done, err);
    if (iserr(err)) return peret("R2IATX");
    if (done == 0) return;
  }
  ok = 1;
}

}  // namespace text_output

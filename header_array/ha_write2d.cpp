/*
 * Writes integer and real matrices and vectors of strings to a Header Array file, each as a header
 * record, a descriptor record and then data records. The put functions fetch the record length,
 * check every argument before the first write, call write_head, send the data through an xw or
 * xmpwcb writer, and finish with an optional echo line. The data writers can also be called alone,
 * so they repeat the checks. Matrices are taken column by column with 1-based indices. Errors
 * travel in err, and each level adds its own traceback name as the failure passes upward.
 */
#include "header_array/ha_write2d.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "header_array/ha_common.h"
#include "header_array/ha_find.h"
#include "header_array/ha_records.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/strings.h"

namespace header_array {

using namespace services;

namespace {

// A failed argument check: the internal-error notice and the traceback.
void check_failed(std::string_view name, std::string& err) {
  // The notice goes out before the traceback line. Failed writes call peretm directly instead,
  // since they are not errors of the caller's arguments.
  krpger(0);
  peretm(name, err);
}

// Overloaded so that write_matrix picks the encoding from its element type T, not from the "2I" or
// "2R" type string.
void put_value(fio::RecWriter& w, int v) { w.i32(v); }
void put_value(fio::RecWriter& w, float v) { w.f32(v); }

// The plan of the matrix-block records of a rows x cols matrix.
struct MatrixPlan {
  std::int64_t v = 0;      // values per record
  // Held in 64 bits so that plan_matrix can compare a count above INT_MAX before write_matrix
  // narrows it to int.
  std::int64_t nrec = 0;   // records
};

// Checks the record length and the record count; false with err set.
bool plan_matrix(int rows, int cols, int max_rec, std::string_view vcode, MatrixPlan& plan, std::string& err) {
  // A max_rec of 1009 leaves 1000 values per record. The check that v is at least 1 must come
  // before the divisions below.
  plan.v = std::int64_t(max_rec) - 9;
  chk_le(1, plan.v, vcode, err);
  if (iserr(err)) return false;
  // An empty matrix still takes one record. Otherwise, with v 1000: 300 rows and 10 columns put 3
  // whole columns in a record, so (10 - 1) / 3 + 1 = 4 records; 2500 rows and 2 columns need 3
  // records per column, so 6. Rows and cols must already be known to be non-negative, which is why
  // callers run check_vector or check_block first.
  if (rows == 0 || cols == 0) plan.nrec = 1;
  else if (rows <= plan.v) plan.nrec = (cols - 1) / (plan.v / rows) + 1;
  else plan.nrec = std::int64_t(cols) * ((rows - 1) / plan.v + 1);
  if (plan.nrec > INT_MAX) {
    std::string priv;
    // The notice shows the low 32 bits of the count. Its own error text goes to priv, so it cannot
    // disturb err.
    krto1("KREC=%i", "", int(std::uint32_t(plan.nrec)), priv);
    seterr(err, "E-Too many records for one array");
    return false;
  }
  return true;
}

// Writes the matrix blocks; get(i, j) gives element (i, j), 1-based.
template <class T, class Get>
bool write_matrix(int unit, int rows, int cols, const MatrixPlan& plan, Get get, std::string& err) {
  // Counts down as records are written: the first record carries the full number and the last one
  // carries 1.
  int nrec = int(plan.nrec);
  auto record = [&](int r1, int r2, int c1, int c2) {
    fio::RecWriter w;
    w.text(kBlanks4);
    for (int x : {nrec, rows, cols, r1, r2, c1, c2}) w.i32(x);
    // The row index runs fastest, so values go out column by column. The ranges r1..r2 and c1..c2
    // in the head tell which block the values belong to.
    for (int j = c1; j <= c2; ++j)
      for (int i = r1; i <= r2; ++i) put_value(w, T(get(i, j)));
    --nrec;
    return write_rec(unit, w.b, err);
  };
  // For 0 rows and 5 columns the ranges are 1..0 and 1..5, so the loops write no values and the
  // record is a head alone.
  if (rows == 0 || cols == 0) return record(1, rows, 1, cols);
  if (rows <= plan.v) {
    // Whole columns per record, at least 1 because rows <= v. With k 3 and 10 columns the records
    // cover 1-3, 4-6, 7-9 and 10.
    int k = int(plan.v / rows);
    for (int c = 1; c <= cols; c += k)
      if (!record(1, rows, c, int(std::min<std::int64_t>(cols, std::int64_t(c) + k - 1)))) return false;
    // Cross-checks plan_matrix against the loop: the countdown must end at 0, so a change to the
    // splitting here needs the matching change in the nrec formula.
    tsteqi(nrec, 0, "E 4 210", err);
  } else {
    // A column longer than one record is split, and no record spans two columns. With v 1000 and
    // 2500 rows, each column gives 1-1000, 1001-2000 and 2001-2500. The row counter is 64-bit so
    // that the last step past rows cannot overflow.
    for (int c = 1; c <= cols; ++c)
      for (std::int64_t r = 1; r <= rows; r += plan.v)
        if (!record(int(r), int(std::min<std::int64_t>(rows, r + plan.v - 1)), c, c)) return false;
    tsteqi(nrec, 0, "E 4 310", err);
  }
  return !iserr(err);
}

// Argument checks of the vector members.
bool check_vector(std::int64_t size, int start, int rows, int cols, std::string& err) {
  tstlei(0, rows, "E 1 120", err);
  if (!iserr(err)) tstlei(0, cols, "E 1 130", err);
  // A matrix without elements reads nothing from the vector, so start is then left unchecked.
  if (!iserr(err) && rows >= 1 && cols >= 1) {
    tstlei(1, start, "E 1 110", err);
    // Position of the last element used: start 5 with 3 rows and 4 columns ends at 5 + 12 - 1 =
    // 16.
    if (!iserr(err)) chk_le(std::int64_t(start) + std::int64_t(rows) * cols - 1, size, "E 1 140", err);
  }
  return !iserr(err);
}

// Argument checks of the block members.
bool check_block(std::int64_t msize, int drows, int dcols, int frow, int fcol, int rows, int cols, std::string& err) {
  // Comes first because the later checks compare the block with drows and dcols only; this one
  // ties those to the real size of the span.
  if (drows < 0 || dcols < 0 || std::int64_t(drows) * dcols > msize) {
    seterr(err, "E-Matrix smaller than its declared sizes");
    return false;
  }
  tstlei(0, rows, "E 1 150", err);
  if (!iserr(err)) tstlei(0, cols, "E 1 160", err);
  // Rows and columns are checked independently: with 0 rows, frow is ignored, but fcol is still
  // checked when cols is at least 1.
  if (!iserr(err) && rows >= 1) {
    tstlei(1, frow, "E 1 110", err);
    if (!iserr(err)) tstlei(frow, drows, "E 1 130", err);
    if (!iserr(err)) chk_le(std::int64_t(frow) + rows - 1, drows, "E 1 170", err);
  }
  if (!iserr(err) && cols >= 1) {
    tstlei(1, fcol, "E 1 120", err);
    if (!iserr(err)) tstlei(fcol, dcols, "E 1 140", err);
    if (!iserr(err)) chk_le(std::int64_t(fcol) + cols - 1, dcols, "E 1 180", err);
  }
  return !iserr(err);
}

template <class T>
void xw1_2b(int unit, std::span<const T> v, int start, int rows, int cols, int max_rec, std::string_view name,
            std::string& err) {
  MatrixPlan plan;
  // The order matters: plan_matrix divides by rows and relies on the non-negative sizes that
  // check_vector has established.
  if (!check_vector(std::int64_t(v.size()), start, rows, cols, err) ||
      !plan_matrix(rows, cols, max_rec, "E 1 150", plan, err))
    return check_failed(name, err);
  // Both start and i are 1-based, hence the - 2. With start 5 and 3 rows, element (2, 2) is v[5 +
  // 3 + 2 - 2] = v[8].
  auto get = [&](int i, int j) { return v[std::size_t(std::int64_t(start) + std::int64_t(j - 1) * rows + i - 2)]; };
  if (!write_matrix<T>(unit, rows, cols, plan, get, err)) return peretm(name, err);
}

template <class T>
void xw2_2b(int unit, std::span<const T> m, int drows, int dcols, int frow, int fcol, int rows, int cols, int max_rec,
            std::string_view name, std::string& err) {
  MatrixPlan plan;
  if (!check_block(std::int64_t(m.size()), drows, dcols, frow, fcol, rows, cols, err) ||
      !plan_matrix(rows, cols, max_rec, "E 1 190", plan, err))
    return check_failed(name, err);
  // Columns lie drows apart, the declared height, not the height of the block. With drows 10, frow
  // 3 and fcol 2, element (1, 1) of the block is m[1 * 10 + 2] = m[12].
  auto get = [&](int i, int j) {
    return m[std::size_t(std::int64_t(fcol + j - 2) * drows + (frow + i - 2))];
  };
  if (!write_matrix<T>(unit, rows, cols, plan, get, err)) return peretm(name, err);
}

// Checks of the string records; S receives the strings per record.
bool check_strings(std::size_t declared, int elen, int first, int n, int len, int max_rec, int& per_rec,
                   std::string& err) {
  // Unlike check_vector, this checks first even when n is 0, so an array of no strings is refused.
  tstlei(1, first, "E 1 110", err);
  if (!iserr(err)) chk_le(first, std::int64_t(declared), "E 1 120", err);
  if (!iserr(err)) tstlei(0, n, "E 1 130", err);
  if (!iserr(err)) chk_le(std::int64_t(first) + n - 1, std::int64_t(declared), "E 1 140", err);
  if (!iserr(err)) tstlei(1, len, "E 1 142", err);
  if (!iserr(err)) tstlei(len, elen, "E 1 145", err);
  if (iserr(err)) return false;
  // Sized by the declared length elen although len characters are written per string: max_rec 100
  // and elen 12 give 8 strings, whatever len is. The two checks on len above ensure elen is at
  // least 1 here.
  per_rec = (max_rec - 4) / elen;
  tstlei(1, per_rec, "E 1 150", err);
  return !iserr(err);
}

// Header, long-name check and header and descriptor records; a failure
// ends with the traceback line of the writer `name` (with the Error text
// of a write the system refused).
bool write_head(int unit, std::string_view header, std::string_view type, std::string_view long_name,
                std::span<const int> dims, std::string_view name, std::string& err) {
  std::string name70;
  // Checks the header and long name before anything is written, and fills name70, the long name
  // that goes into the descriptor.
  ckhln(header, long_name, name70, err);
  if (iserr(err)) return peret(name), false;
  // The && keeps the order and stops the descriptor from following a header record that failed. On
  // failure the traceback line is already done, so callers just return.
  if (write_header_record(unit, header, err) && write_descriptor(unit, type, "FULL", name70, dims, err)) return true;
  return peretm(name, err), false;
}

// The echo line of the plain writers, unless the header is special.
void echo(std::string_view p1, int a, int b, std::string_view header, std::string& err) {
  // Special headers are left out before the echo setting is even looked up. A failed lookup leaves
  // err set for the caller to test.
  if (special_header(header)) return;
  std::string w = echo_word(err);
  if (iserr(err)) return;
  if (w != "on" && w != "local") return;
  // p1 opens a parenthesis and holds the two %i that a and b fill; the second part names the
  // header and closes it.
  krto2(p1, " written. Header '%s')", header, "", a, b, err);
}

template <class T>
void put_vector(int unit, std::string_view header, std::string_view type, std::span<const T> v, int start, int rows,
                int cols, std::string_view long_name, std::string_view key, std::string_view name,
                std::string& err) {
  int mr = mmrl(key, err);
  if (iserr(err)) return peret(name);
  MatrixPlan plan;
  // Done before write_head, although xw1_2b checks again, so that bad arguments do not leave a
  // header and descriptor without data in the file.
  if (!check_vector(std::int64_t(v.size()), start, rows, cols, err) ||
      !plan_matrix(rows, cols, mr, "E 1 150", plan, err))
    return check_failed(name, err);
  const int dims[2] = {rows, cols};
  if (!write_head(unit, header, type, long_name, dims, name, err)) return;
  // The data writer has already put its own name in the traceback, so peret adds this level's name
  // without repeating the message.
  xw1_2b<T>(unit, v, start, rows, cols, mr, type == "2I" ? "XW1I2B" : "XW1R2B", err);
  if (iserr(err)) return peret(name);
  echo(type == "2I" ? "  (Integer matrix with %i rows and %i columns" : "  (Real matrix with %i rows and %i columns",
       rows, cols, header, err);
  if (iserr(err)) return peret(name);
}

template <class T>
void put_block(int unit, std::string_view header, std::string_view type, std::span<const T> m, int drows, int dcols,
               int frow, int fcol, int rows, int cols, std::string_view long_name, std::string_view key,
               std::string_view name, std::string& err) {
  int mr = mmrl(key, err);
  if (iserr(err)) return peret(name);
  MatrixPlan plan;
  if (!check_block(std::int64_t(m.size()), drows, dcols, frow, fcol, rows, cols, err) ||
      !plan_matrix(rows, cols, mr, "E 1 190", plan, err))
    return check_failed(name, err);
  // The descriptor gets the size of the block written, not the declared drows and dcols.
  const int dims[2] = {rows, cols};
  if (!write_head(unit, header, type, long_name, dims, name, err)) return;
  xw2_2b<T>(unit, m, drows, dcols, frow, fcol, rows, cols, mr, type == "2I" ? "XW2I2B" : "XW2R2B", err);
  if (iserr(err)) return peret(name);
  echo(type == "2I" ? "  (Integer matrix with %i rows and %i columns" : "  (Real matrix with %i rows and %i columns",
       rows, cols, header, err);
  if (iserr(err)) return peret(name);
}

}  // namespace

// Lets a caller run the checks of xmpwcb without writing. A failure sets err, but gives no notice
// or traceback.
bool xmpwcb_fits(std::size_t declared, int elen, int first, int n, int len, int max_rec, std::string& err) {
  int per_rec = 0;
  return check_strings(declared, elen, first, n, len, max_rec, per_rec, err);
}

void xmpwcb(int unit, std::span<const std::string> arr, int elen, int first, int n, int len, int max_rec,
            std::string_view lead, std::string& err) {
  int per_rec = 0;
  if (!check_strings(arr.size(), elen, first, n, len, max_rec, per_rec, err)) return check_failed("XMPWCB", err);
  // pos counts from the start of arr, as write_groups begins at first. Just len characters of each
  // string are written, even if elen is larger.
  auto put = [&](fio::RecWriter& w, std::int64_t pos, int here) {
    for (int k = 0; k < here; ++k) w.text(arr[std::size_t(pos - 1 + k)], std::size_t(len));
  };
  if (!write_groups(unit, lead, first, n, per_rec, put, err)) return peretm("XMPWCB", err);
}

void xw1i2b(int unit, std::span<const int> v, int start, int rows, int cols, int max_rec, std::string& err) {
  xw1_2b<int>(unit, v, start, rows, cols, max_rec, "XW1I2B", err);
}
void xw1r2b(int unit, std::span<const float> v, int start, int rows, int cols, int max_rec, std::string& err) {
  xw1_2b<float>(unit, v, start, rows, cols, max_rec, "XW1R2B", err);
}
void xw2i2b(int unit, std::span<const int> m, int drows, int dcols, int frow, int fcol, int rows, int cols,
            int max_rec, std::string& err) {
  xw2_2b<int>(unit, m, drows, dcols, frow, fcol, rows, cols, max_rec, "XW2I2B", err);
}
void xw2r2b(int unit, std::span<const float> m, int drows, int dcols, int frow, int fcol, int rows, int cols,
            int max_rec, std::string& err) {
  xw2_2b<float>(unit, m, drows, dcols, frow, fcol, rows, cols, max_rec, "XW2R2B", err);
}

void putcv(int unit, std::string_view header, std::span<const std::string> arr, int elen, int first, int n, int len,
           std::string_view long_name, std::string& err) {
  int mr = mmrl("mmrlch", err);
  if (iserr(err)) return peret("PUTCV ");
  // Tested ahead of check_strings, so a bad len is reported under these two codes and not under E
  // 1 142 or E 1 145.
  tstlei(1, len, "E 1 110", err);
  if (!iserr(err)) tstlei(len, elen, "E 1 120", err);
  if (iserr(err)) return check_failed("PUTCV ", err);
  int per_rec = 0;
  if (!check_strings(arr.size(), elen, first, n, len, mr, per_rec, err)) return check_failed("PUTCV ", err);
  // Number of strings and written length; elen is a matter of the caller's storage and does not
  // reach the descriptor.
  const int dims[2] = {n, len};
  if (!write_head(unit, header, "1C", long_name, dims, "PUTCV ", err)) return;
  xmpwcb(unit, arr, elen, first, n, len, mr, kBlanks4, err);
  if (iserr(err)) return peret("PUTCV ");
  echo("  (%i character strings, each of length %i", n, len, header, err);
  if (iserr(err)) return peret("PUTCV ");
}

// The element type, the type string and the record-length key must be kept in step, since nothing
// in put_vector compares them.
void putiv(int unit, std::string_view header, std::span<const int> v, int start, int rows, int cols,
           std::string_view long_name, std::string& err) {
  put_vector<int>(unit, header, "2I", v, start, rows, cols, long_name, "mmrli", "PUTIV ", err);
}
void putrv(int unit, std::string_view header, std::span<const float> v, int start, int rows, int cols,
           std::string_view long_name, std::string& err) {
  put_vector<float>(unit, header, "2R", v, start, rows, cols, long_name, "mmrlr", "PUTRV ", err);
}
void putis(int unit, std::string_view header, std::span<const int> m, int drows, int dcols, int frow, int fcol,
           int rows, int cols, std::string_view long_name, std::string& err) {
  put_block<int>(unit, header, "2I", m, drows, dcols, frow, fcol, rows, cols, long_name, "mmrli", "PUTIS ", err);
}
void putrs(int unit, std::string_view header, std::span<const float> m, int drows, int dcols, int frow, int fcol,
           int rows, int cols, std::string_view long_name, std::string& err) {
  put_block<float>(unit, header, "2R", m, drows, dcols, frow, fcol, rows, cols, long_name, "mmrlr", "PUTRS ", err);
}
// Writes the block whose top left corner is (1, 1). The declared sizes are still needed, because
// drows is the distance between columns.
void putim(int unit, std::string_view header, std::span<const int> m, int drows, int dcols, int rows, int cols,
           std::string_view long_name, std::string& err) {
  putis(unit, header, m, drows, dcols, 1, 1, rows, cols, long_name, err);
  if (iserr(err)) return peret("PUTIM ");
}
void putrm(int unit, std::string_view header, std::span<const float> m, int drows, int dcols, int rows, int cols,
           std::string_view long_name, std::string& err) {
  putrs(unit, header, m, drows, dcols, 1, 1, rows, cols, long_name, err);
  if (iserr(err)) return peret("PUTRM ");
}

void putcsha(std::string_view text, int unit, std::string_view header, std::string_view long_name, int width,
             std::string& err) {
  constexpr int kMaxStrings = 10, kMaxLen = 1024;
  tstlei(1, width, "E 1 110", err);
  if (iserr(err)) return check_failed("PUTCSHA", err);
  int lt = text.empty() ? 0 : fbsll(text);
  // Rounds up: 25 characters at width 10 give 24 / 10 + 1 = 3 strings.
  int n = (lt - 1) / width + 1;
  if (n > kMaxStrings) return internal_error("E-LocalMaxNumStrings is too small", "PUTCSHA", err);
  if (width > kMaxLen && lt > kMaxLen) return internal_error("E-LocalMaxLen is too small", "PUTCSHA", err);
  // Filled with blanks up front, so a piece that receives no text is still a valid string of the
  // declared length.
  std::vector<std::string> pieces(kMaxStrings, std::string(kMaxLen, ' '));
  for (int k = 1; k <= n; ++k) {
    int a = (k - 1) * width;
    // The last piece may be short: for 25 characters at width 10, piece 3 takes offsets 20 to 24
    // and is then padded. With no text, b is 0 and the piece stays blank.
    int b = std::min(lt, k * width);
    if (b > a) pieces[std::size_t(k - 1)] = kr::pad(text.substr(std::size_t(a), std::size_t(b - a)), kMaxLen);
  }
  // The storage length is kMaxLen and the written length is width, so the padding beyond width
  // stays out of the file.
  putcv(unit, header, pieces, kMaxLen, 1, n, width, long_name, err);
  if (iserr(err)) return peret("PUTCSHA");
}

}  // namespace header_array

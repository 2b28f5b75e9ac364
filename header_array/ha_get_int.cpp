// Reading integer matrices and character strings at a header.
#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "header_array/ha_common.h"
#include "header_array/ha_find.h"
#include "header_array/ha_get.h"
#include "header_array/ha_read2d.h"
#include "services/errors.h"
#include "services/message.h"

namespace header_array {

using namespace services;

namespace {

// The %s at the end of kParam takes kParamText, so the two are passed to krto1 together and close
// each message about an array that is too small.
constexpr const char* kParam = "   (You may be able to do this by increasing one or more\\n%s";
constexpr const char* kParamText = "    parameter values, as declared in the main program.)";

// Narrows a 64-bit value to int for a message only. The comparisons are made in 64 bits, so a
// needed size of 3000000000 is still refused and merely shown as 2147483647.
int clamp(std::int64_t v) { return int(std::min<std::int64_t>(std::max<std::int64_t>(v, INT_MIN), INT_MAX)); }

// Header, search, descriptor, type and storage.
// want "2I" or "1C". False with err set (the traceback of `name` written).
bool find_descriptor(int unit, std::string_view header, std::string_view want, std::array<int, 7>& d,
                     std::string& long_name, std::string_view name, std::string& err) {
  if (!find_at_header(unit, header, 0, name, err)) return false;
  std::string type, storage;
  int ndim = 0;
  // rdr2ha takes up where find_at_header left the unit and fills d: rows and columns for "2I",
  // number and length of the strings for "1C". After it the unit stands where the callers' data
  // readers begin.
  rdr2ha(unit, type, storage, 7, ndim, d, long_name, err);
  if (iserr(err)) return peret(name), false;
  if (type != want) {
    const bool real = type == "2R" || type == "RL" || type == "RE";
    std::string msg;
    if (want == "2I") {
      msg = real ? "\\n Expected integer data, found real data"
                 : type == "1C" ? "\\n Expected integer data, found character data"
                                : "\\n Unexpected data type and storage method";
    } else {
      msg = real ? "\\n Expected character data, found real data"
                 : type == "2I" ? "\\n Expected character data, found integer data"
                                : "\\n Unexpected data type and storage method";
    }
    // Each message call runs only while err is clear, so a failure to write is passed on as
    // itself, and the type error is set only once the whole text is out. The messages below use
    // the same chain.
    krto(msg, err);
    if (!iserr(err)) krto1("  at header '%s'.", header, 0, err);
    if (iserr(err)) return peret(name), false;
    plain_err(name, "E-Unexpected data type and storage method", err);
    return false;
  }
  if (storage != "FULL") {
    plain_err(name, "E-UNEXPECTED STORAGE METHOD", err);
    return false;
  }
  return true;
}

// Closes a successful read with one line. p1 opens a bracket and takes a and b in its %i places,
// and the text after it ends the bracket. Special headers stay silent whatever the echo word is.
void echo_read(std::string_view p1, int a, int b, std::string_view header, std::string_view name, std::string& err) {
  if (special_header(header)) return;
  std::string w = echo_word(err);
  if (iserr(err)) return peret(name);
  if (w != "on" && w != "local") return;
  krto2(p1, " read. Header '%s')", header, "", a, b, err);
  if (iserr(err)) return peret(name);
}

}  // namespace

// The sizes come from the descriptor, not from the caller, so the room from start is tested before
// a value is stored. The data records then give rows and cols a second time, and both must agree
// with the descriptor.
void getivn(int unit, std::string_view header, std::span<int> v, int start, int& rows, int& cols,
            std::string& long_name, std::string& err) {
  std::array<int, 7> d{};
  if (!find_descriptor(unit, header, "2I", d, long_name, "GETIVN", err)) return;
  tstlei(0, d[0], "E 3 340", err);
  if (!iserr(err)) tstlei(0, d[1], "E 3 350", err);
  if (iserr(err)) return peretm("GETIVN", err);
  // Last place used, counted from 1: a 3 x 4 matrix from start 5 ends at 12 + 5 - 1 = 16. The
  // product is formed in 64 bits because two int sizes can overflow an int.
  const std::int64_t last = std::int64_t(d[0]) * d[1] + start - 1;
  if (last > std::int64_t(v.size())) {
    krto1("\\n  ** Unable to read matrix with header '%s'.", header, 0, err);
    if (!iserr(err)) krto1("\\n Insufficient memory has been allocated to read this\\n%s", "  integer matrix, because", 0, err);
    if (!iserr(err)) krto2("    (i) the matrix on the file has %i rows", "\\n        and %i columns, but", "", "", d[0], d[1], err);
    if (!iserr(err))
      krto2("   (ii) you are attempting to read into an integer vector in ", "\\n        memory of total size %i,", "", "",
            clamp(std::int64_t(v.size())), 0, err);
    if (!iserr(err)) krto1("        starting in position %i.", "", start, err);
    if (!iserr(err)) krto(" This can only be remedied by increasing the size of the", err);
    if (!iserr(err)) krto1("  vector in (ii) to at least %i.", "", clamp(last), err);
    if (!iserr(err)) krto1(kParam, kParamText, 0, err);
    if (iserr(err)) return peret("GETIVN");
    return plain_err("GETIVN", "E-INSUFFICIENT MEMORY TO READ DATA", err);
  }
  xr2i1b(unit, v, start, rows, cols, kBlanks4, err);
  if (iserr(err)) return peret("GETIVN");
  // The test stops at the first mismatch, which file_eq has already reported, so nothing is added
  // to err here.
  if (!file_eq(unit, rows, d[0], "E 3 510", "GETIVN", err) || !file_eq(unit, cols, d[1], "E 3 520", "GETIVN", err))
    return;
  echo_read("  (Integer matrix with %i rows and %i columns", rows, cols, header, "GETIVN", err);
}

// The caller states the shape, so the descriptor must match erows and ecols exactly before the
// room from frow and fcol is looked at.
void getisc(int unit, std::string_view header, std::span<int> m, int drows, int dcols, int frow, int fcol, int erows,
            int ecols, std::string& long_name, std::string& err) {
  tstlei(0, erows, "E 1 110", err);
  if (!iserr(err)) tstlei(0, ecols, "E 1 120", err);
  if (iserr(err)) return peretm("GETISC", err);
  std::array<int, 7> d{};
  if (!find_descriptor(unit, header, "2I", d, long_name, "GETISC", err)) return;
  if (d[0] != erows || d[1] != ecols) {
    krto1("\\n  ** Unable to read matrix with header '%s'.", header, 0, err);
    if (!iserr(err)) krto2("  The integer matrix on the file has ", "\\n    %i rows and %i columns.", "", "", d[0], d[1], err);
    if (!iserr(err))
      krto2("  This does not match the specified size of", "\\n    %i rows and %i columns.", "", "", erows, ecols, err);
    if (iserr(err)) return peret("GETISC");
    return plain_err("GETISC", "E-SIZES DO NOT MATCH", err);
  }
  // Last row and column touched: 4 rows from row 3 end at 3 + 4 - 1 = 6, refused when drows is 5.
  // Rows and columns are tested separately, as a block can have few enough elements and still run
  // past an edge.
  const std::int64_t lr = std::int64_t(frow) + d[0] - 1, lc = std::int64_t(fcol) + d[1] - 1;
  if (lr > drows || lc > dcols) {
    krto1("\\n  ** Unable to read matrix with header '%s'.", header, 0, err);
    if (!iserr(err)) krto1("\\n Insufficient memory has been allocated to read this\\n%s", "  integer matrix, because", 0, err);
    if (!iserr(err)) krto2("    (i) the matrix on the file has %i rows", "\\n        and %i columns, but", "", "", d[0], d[1], err);
    if (!iserr(err))
      krto2("   (ii) you are attempting to read into an integer matrix in ", "\\n        memory with %i rows and %i %s",
            "columns altogether,", "", drows, dcols, err);
    if (!iserr(err)) krto2("        starting in row %i and column %i.", "\\x", "", "", frow, fcol, err);
    if (!iserr(err)) krto(" This can only be remedied by increasing the size of the", err);
    if (!iserr(err)) krto2("  matrix in (ii) to at least %i rows and %i columns.", "\\x", "", "", clamp(lr), clamp(lc), err);
    if (!iserr(err)) krto1(kParam, kParamText, 0, err);
    if (iserr(err)) return peret("GETISC");
    return plain_err("GETISC", "E-INSUFFICIENT MEMORY TO READ DATA", err);
  }
  int rows = 0, cols = 0;
  xr2i2b(unit, m, drows, dcols, frow, fcol, rows, cols, kBlanks4, err);
  if (iserr(err)) return peret("GETISC");
  if (!file_eq(unit, rows, d[0], "E 3 510", "GETISC", err) || !file_eq(unit, cols, d[1], "E 3 520", "GETISC", err))
    return;
  echo_read("  (Integer matrix with %i rows and %i columns", rows, cols, header, "GETISC", err);
}

// With frow and fcol both 1, the room test in getisc becomes erows <= drows and ecols <= dcols. On
// an error this name is added to the traceback after that of getisc.
void getimc(int unit, std::string_view header, std::span<int> m, int drows, int dcols, int erows, int ecols,
            std::string& long_name, std::string& err) {
  getisc(unit, header, m, drows, dcols, 1, 1, erows, ecols, long_name, err);
  if (iserr(err)) return peret("GETIMC");
}

// The tests run in this order: arguments, length against elen, descriptor against nexp and lexp,
// count against the bytes left on the file, and last the room in v. Only then are strings read
// into v.
void getcvc(int unit, std::string_view header, std::span<std::string> v, int elen, int start, int nexp, int lexp,
            std::string& long_name, std::string& err) {
  tstlei(0, nexp, "E 1 110", err);
  if (!iserr(err)) tstlei(1, lexp, "E 1 120", err);
  if (iserr(err)) return peretm("GETCVC", err);
  // elen is the length the caller gives an element of v, since a std::string carries no fixed
  // length. With nexp 0 nothing is stored, so the lengths are not compared.
  if (nexp > 0 && lexp > elen) {
    krto1("\\n  ** Unable to read character data with header '%s'.", header, 0, err);
    if (!iserr(err)) krto2("  The length of the strings to be read is specified as %i%s", "\\x", " but", "", lexp, 0, err);
    if (!iserr(err)) krto("   you are attempting to read them into memory as ", err);
    if (!iserr(err)) krto1("    substrings of an array of strings of length %i.", "", elen, err);
    if (iserr(err)) return peret("GETCVC");
    return plain_err("GETCVC", "E-LENGTH ERROR IN SUBROUTINE GETCVC", err);
  }
  std::array<int, 7> d{};
  if (!find_descriptor(unit, header, "1C", d, long_name, "GETCVC", err)) return;
  // d[0] is the number of strings and may be 0; d[1] is their length and must be at least 1, as it
  // is a divisor further down.
  tstlei(0, d[0], "E 3 340", err);
  if (!iserr(err)) tstlei(1, d[1], "E 3 350", err);
  if (iserr(err)) return peretm("GETCVC", err);
  if (d[0] != nexp) {
    krto1("\\n  ** Unable to read character data with header '%s'.", header, 0, err);
    if (!iserr(err)) krto("\\n  ** Unexpected number of strings.", err);
    if (!iserr(err))
      krto2("  Array on file contains %i strings but", "\\n   number of strings specified is %i.", "", "", d[0], nexp, err);
    if (iserr(err)) return peret("GETCVC");
    return plain_err("GETCVC", "E-UNEXPECTED NUMBER OF STRINGS", err);
  }
  if (d[1] != lexp) {
    krto1("\\n  ** Unable to read character data with header '%s'.", header, 0, err);
    if (!iserr(err))
      krto2("  The strings on the file have length %i but", "\\n   the length of the strings was specified as %i.", "", "",
            d[1], lexp, err);
    if (iserr(err)) return peret("GETCVC");
    return plain_err("GETCVC", "E-UNEXPECTED LENGTH OF STRINGS", err);
  }
  // A count that the rest of the file cannot hold at the strings' length
  // is damaged, and no room is asked for it: the strings the file does hold
  // are read into room of their own, bounded by the file, and their number
  // is reported against the count.
  const std::int64_t left = bytes_after(unit, err);
  if (left < 0) return peretm("GETCVC", err);
  // 1000 strings of length 12 ask for 12000 bytes; if 600 are left, the test holds and room is
  // made for 600 / 12 = 50 strings. max keeps one element when not even one string fits.
  if (std::int64_t(d[0]) * d[1] > left) {
    std::vector<std::string> there(std::size_t(std::max<std::int64_t>(left / d[1], 1)));
    int n = 0;
    xmrcbd(unit, there, " DIMARR in call to subroutine GETCVC", d[1], 1, d[1], n, kBlanks4, err);
    if (iserr(err)) return peret("GETCVC");
    if (!file_eq(unit, n, d[0], "E 3 510", "GETCVC", err)) return;
    // Reached when the number read agrees with the count after all. The strings went into there
    // and not into v, so the call must still end in an error.
    return content_fault(unit, header, "E-UNEXPECTED NUMBER OF STRINGS", "GETCVC", err);
  }
  // Last element used, counted from 1: 10 strings from start 4 end at 13.
  const std::int64_t last = std::int64_t(d[0]) + start - 1;
  if (last > std::int64_t(v.size())) {
    krto1("\\n  ** Unable to read character data with header '%s'.", header, 0, err);
    if (!iserr(err))
      krto1("\\n Insufficient memory has been allocated to read these\\n%s", "  character strings, because", 0, err);
    if (!iserr(err))
      krto2("    (i) there are %i strings on the file but\\n%s", "\\x",
            "   (ii) you are attempting to read them into a character", "", d[0], 0, err);
    if (!iserr(err))
      krto2("        vector of total size %i,", "\\n        starting in position %i.", "", "", clamp(std::int64_t(v.size())),
            start, err);
    if (!iserr(err)) krto("\\n This can only be remedied by increasing the size of the", err);
    if (!iserr(err)) krto1("  vector in (ii) to at least %i.", "", clamp(last), err);
    if (!iserr(err)) krto1(kParam, kParamText, 0, err);
    if (iserr(err)) return peret("GETCVC");
    return plain_err("GETCVC", "E-INSUFFICIENT MEMORY TO READ DATA", err);
  }
  int n = 0;
  xmrcbd(unit, v, " DIMARR in call to subroutine GETCVC", elen, start, d[1], n, kBlanks4, err);
  if (iserr(err)) return peret("GETCVC");
  if (!file_eq(unit, n, d[0], "E 3 510", "GETCVC", err)) return;
  echo_read("  (%i character strings, each of length %i", n, lexp, header, "GETCVC", err);
}

// Looks the header up twice: fndarr gives the number and length of the strings, then getcvc finds
// the header again and reads with them as the expected values. type is not tested here because
// getcvc goes on only with "1C".
void getcvn(int unit, std::string_view header, std::span<std::string> v, int elen, int start, int& n, int& len,
            std::string& long_name, std::string& err) {
  std::string type;
  int found = 0;
  fndarr(unit, header, type, n, len, long_name, found, err);
  if (iserr(err)) return peret("GETCVN");
  if (found == 0) {
    krto1("\\n There is no header '%s' on the file.", header, 0, err);
    if (iserr(err)) return peret("GETCVN");
    return plain_err("GETCVN", "E-HEADER NOT FOUND", err);
  }
  getcvc(unit, header, v, elen, start, n, len, long_name, err);
  if (iserr(err)) return peret("GETCVN");
}

}  // namespace header_array

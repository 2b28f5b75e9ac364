/*
 * Writes and reads the small arrays in which a file describes its own layout and origin, by way of
 * the general array routines. A read goes through the header, the descriptor and then the data, in
 * file order, and checks the descriptor's type before it takes the data. Reading therefore moves
 * the position of the unit.
 */
#include "header_array/ha_special.h"

#include <array>
#include <vector>

#include "header_array/ha_common.h"
#include "header_array/ha_find.h"
#include "header_array/ha_read2d.h"
#include "header_array/ha_write2d.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/settings.h"

namespace header_array {

using namespace services;

void krflnb(std::string_view action, int unit, int& nblanks, std::string& err) {
  if (action == "wr") {
    const int v[1] = {nblanks};
    putiv(unit, "XXNB", v, 1, 1, 1, "How many blanks before each non-header record on this file", err);
    if (iserr(err)) return peret("KRFLNB");
    return;
  }
  if (action != "rd") return internal_error("E-Unexpected ACTION:" + std::string(action), "KRFLNB", err);
  int found = 0;
  psfils(unit, "XXNB", found, err);
  if (iserr(err)) return peret("KRFLNB");
  if (found == 0) {
    nblanks = 4;
    return;
  }
  std::string type, storage, name;
  int ndim = 0;
  std::array<int, 7> d{};
  rdr2ha(unit, type, storage, 7, ndim, d, name, err);
  if (iserr(err)) return peret("KRFLNB");
  if (type != "2I") return plain_err("KRFLNB", "E-Unexpected data type and storage method", err);
  int v[1] = {0};
  int rows = 0, cols = 0;
  // The data record of this header is read with four blanks whatever number it holds, as that
  // number is not known until now.
  xr2i1b(unit, v, 1, rows, cols, kBlanks4, err);
  if (iserr(err)) return peret("KRFLNB");
  nblanks = v[0];
}

void krflwt(std::string_view action, int unit, std::string& style, std::string& err) {
  if (action == "wr") {
    const std::string s[1] = {style};
    putcv(unit, "XXWT", s, 2, 1, 1, 2, "How this file is written - ha or 4b", err);
    if (iserr(err)) return peret("KRFLWT");
    return;
  }
  if (action != "rd") return internal_error("E-Unexpected ACTION:" + std::string(action), "KRFLWT", err);
  fio::rewind(unit);
  style = "4b";
  std::vector<unsigned char> rec;
  // Only records that start with non-blank characters advance the count, so the records between
  // headers are passed over freely. The end of the file, or six headers without a find, leaves
  // style at 4b.
  for (int headers = 0; headers < 6;) {
    int st = read_rec(unit, rec);
    if (st == -1) break;
    if (st != 0) {
      report_read_std(unit, st, err);
      return peretm("KRFLWT", err);
    }
    std::string_view four(reinterpret_cast<const char*>(rec.data()), 4);
    if (all_blank(four)) continue;
    ++headers;
    if (four != "XXWT") continue;
    std::string type, storage, name;
    int ndim = 0;
    std::array<int, 7> d{};
    // The header record has just been consumed, so the descriptor comes next. Its d[0] is the
    // number of strings and d[1] their length, which must be 1 and 2 to suit the single
    // two-character string below.
    rdr2ha(unit, type, storage, 7, ndim, d, name, err);
    if (iserr(err)) return peret("KRFLWT");
    if (type != "1C") return plain_err("KRFLWT", "E-Unexpected data type and storage method", err);
    if (d[0] != 1) return plain_err("KRFLWT", "E-UNEXPECTED NUMBER OF STRINGS", err);
    if (d[1] != 2) return plain_err("KRFLWT", "E-UNEXPECTED LENGTH OF STRINGS", err);
    std::string s[1] = {"  "};
    int n = 0;
    xmrcbd(unit, s, " STYLE in call to subroutine KRFLWT", 2, 1, 2, n, kBlanks4, err);
    if (iserr(err)) return peret("KRFLWT");
    style = s[0];
    break;
  }
  // The text from the file can be any two characters, so it is checked before the caller uses it;
  // the default passes.
  if (style != "ha" && style != "4b") return internal_error("E-Unexpected WriteType:" + style, "KRFLWT", err);
}

void krwpri(int unit, std::string& err) {
  int index = 1;
  krpvi(index);
  const int v[2] = {index, kReleaseInteger};
  // The integers go out as two rows of one column, program index first.
  putiv(unit, "XXPR", v, 1, 2, 1, "Program and KORIMAT Release version integers", err);
  if (iserr(err)) return peret("KRWPRI");
}

}  // namespace header_array

/*
 * Writes sets and arrays out of the model's tables, either as Header Array data, as text, or as
 * GAMS-style SET, SCALAR and PARAMETER blocks. A set is a row of the set table whose start
 * position and size pick a run of names in one shared element store, so the range checks come
 * before any name is read. Single sets are dispatched on a format letter, a bulk writer covers the
 * known sets of one phase, and the array writer can put out the sets it depends on first. Failures
 * travel in `err`, which is tested after the writing steps so that output stops at the first
 * error.
 */
#include "engine/setout.h"

#include <cstdint>

#include "header_array/ha_sparse.h"
#include "header_array/ha_write2d.h"
#include "services/conversions.h"
#include "services/edit.h"
#include "services/errors.h"
#include "services/message.h"
#include "text_output/tx_write.h"

namespace engine {

using services::internal_error;
using services::iserr;
using services::peret;
using services::peretm;

namespace {

// A set number inside the set table whose elements lie inside the element
// store. An index that is out of range is an internal error of the caller.
bool set_in_table(int is, const tables::pvinc5_t& st, std::string_view name, std::string& err) {
  if (is < 1 || is > st.NUMST || is > st.ssz.size() || is > st.stelst.size()) {
    internal_error("E-Unexpected set number", name, err);
    return false;
  }
  return true;
}

// The set's elements are known and lie inside the element store.
bool elements_known(int is, const tables::pvinc5_t& st, const kr::Vec1<std::string>& stel, std::string_view name,
                    std::string& err) {
  // The index check must come first, since the state, start and size are all read at `is`.
  if (!set_in_table(is, st, name, err)) return false;
  const char state = st.stelst(is);
  if (state != 'k') {
    internal_error(std::string("E-Unexpected STELST ") + state, name, err);
    return false;
  }
  const std::int64_t first = st.elad(is), n = st.ssz(is);
  // An empty set passes whatever its start position. Otherwise the last name counts too: start 5
  // with size 3 needs a store of at least 7 names.
  if (n < 0 || (n > 0 && (first < 1 || first + n - 1 > stel.size()))) {
    internal_error("E-Unexpected ELAD", name, err);
    return false;
  }
  return true;
}

// A view, not a copy: it is valid only while `stel` is neither resized nor destroyed.
std::span<const std::string> store_of(const kr::Vec1<std::string>& stel) {
  return std::span<const std::string>(stel.data(), std::size_t(stel.size()));
}

// The element names of set `is` at a header of a Header Array file.
void put_elements(int unit, int is, const tables::pvinc5_t& st, const kr::Vec1<std::string>& stel,
                  std::string_view header, std::string_view long_name, std::string& err) {
  // Hands over the whole store with a 1-based start and a count, and checks neither, so callers
  // run elements_known first.
  header_array::putcv(unit, header, store_of(stel), 12, st.elad(is), st.ssz(is), 12, long_name, err);
}

void line(int unit, std::string_view tmpl, std::string_view text, std::string& err) {
  services::krtog('f', unit, tmpl, "\\x", "\\x", text, "", "", 0, 0, 0.0f, 0.0f, err);
}

// A number in four digits with leading zeros; false after the report of a
// number that needs more.
bool four_digits(int n, std::string& out, std::string& err) {
  // Four places hold 0 to 9999. Digits are filled from the right, so 42 becomes "0042".
  if (n < 0 || n > 9999) {
    services::kriwer(1, err);
    return false;
  }
  out = std::string(4, '0');
  for (int k = 3; k >= 0; --k, n /= 10) out[std::size_t(k)] = char('0' + n % 10);
  return true;
}

// Whether the candidate equals, ignoring case, the element header of any set
// other than `excluded`.
bool header_clash(const std::string& candidate, int excluded, const tables::pvinc5_t& st) {
  // Every set in the table is compared, including those that will not be written. Passing 0 as
  // `excluded` leaves none out, because numbering starts at 1.
  for (int j = 1; j <= st.NUMST; ++j) {
    if (j == excluded) continue;
    if (kr::same_text_nocase(kr::pad(candidate, 4), kr::pad(st.stelhd(j), 4))) return true;
  }
  return false;
}

// The 20-character exponent field of a value with 12 digits after the point.
std::string value_field(float v) { return services::edit::ew(double(v), 20, 12); }

}  // namespace

void fxwse(char flform, int unit, int is, const tables::pvinc5_t& st, const kr::Vec1<std::string>& stel,
           std::string_view header, std::string_view long_name, std::string& err) {
  constexpr std::string_view kName = "FXWSE ";
  if (!elements_known(is, st, stel, kName, err)) return;
  switch (flform) {
    case 'h':
      put_elements(unit, is, st, stel, header, long_name, err);
      break;
    case 't':
      text_output::txwcar(unit, store_of(stel), st.elad(is), st.ssz(is), 12, 0, header, long_name, err);
      break;
    case 'g':
      // This form has no use for `header` and `long_name`. A failure is passed to peret in fxwseg
      // and again below, under each routine's name.
      fxwseg(unit, is, st, stel, err);
      break;
    default:
      return internal_error("E-Unexpected FLFORM", kName, err);
  }
  if (iserr(err)) peret(kName);
}

void fxwase(char flform, int unit, bool fstpas, bool postsim_pass3, const tables::pvinc5_t& st,
            const kr::Vec1<std::string>& stel, std::string& err) {
  constexpr std::string_view kName = "FXWASE";
  if (!fstpas && !postsim_pass3) return internal_error("E-Expect FSTPAS or PostsimPass3 to be true here", kName, err);
  services::krto("\\n (Writing all sets with known elements.)", err);
  if (iserr(err)) return peret(kName);
  if (flform != 'h') return internal_error("E-Unexpected FLFORM", kName, err);
  for (int is = 1; is <= st.NUMST; ++is) {
    if (!set_in_table(is, st, kName, err)) return;
    if (st.stelst(is) != 'k') continue;
    // The first pass takes the sets marked 'n', and the other permitted pass those marked 'y'. If
    // both flags are true, `fstpas` decides.
    if (st.stpostsim(is) != (fstpas ? 'n' : 'y')) continue;
    int n = is;
    std::string candidate;
    int excluded = 0;
    // A set's own header is the first choice, and the set is excluded from the search so that it
    // does not clash with itself. A blank header falls back to the set number.
    if (!kr::rtrim(st.stelhd(is)).empty()) {
      candidate = kr::pad(st.stelhd(is), 4);
      excluded = is;
    } else if (!four_digits(n, candidate, err)) {
      return peretm(kName, err);
    }
    // Stepping by NUMST keeps numbers of different sets apart. With 30 sets, set 7 tries 0037,
    // then 0067, until one is free or four digits no longer suffice. Two sets sharing a header
    // both lose it and get numbers. Once a number is tried, the set's own header counts as taken
    // too.
    while (header_clash(candidate, excluded, st)) {
      n += st.NUMST;
      excluded = 0;
      if (!four_digits(n, candidate, err)) return peretm(kName, err);
    }
    // Padding the label to 80 first makes the cut at 53 well defined. A name of up to 12
    // characters gives 4 + 12 + 1 + 53 = 70 characters.
    const std::string long_name = "Set " + kr::pad(st.stnm(is), 12) + " " + kr::pad(st.stlb(is), 80).substr(0, 53);
    services::krto1(" (Set '%t')", st.stnm(is), 0, err);
    if (iserr(err)) return peret(kName);
    if (!elements_known(is, st, stel, kName, err)) return;
    put_elements(unit, is, st, stel, candidate, long_name, err);
    if (iserr(err)) return peret(kName);
  }
}

void fxwseg(int unit, int is, const tables::pvinc5_t& st, const kr::Vec1<std::string>& stel, std::string& err) {
  constexpr std::string_view kName = "FXWSEG";
  if (!elements_known(is, st, stel, kName, err)) return;
  const std::string head = "SET " + std::string(kr::rtrim(st.stnm(is))) + " /";
  line(unit, "\\n%t\\n", head, err);
  // Stops at the first failed write. An empty set gives just the head and the closing line.
  for (int k = 0; k < st.ssz(is) && !iserr(err); ++k) line(unit, "%t", stel(st.elad(is) + k), err);
  if (!iserr(err)) line(unit, "\\n%t", "/;", err);
  if (iserr(err)) peret(kName);
}

void fxwrig(int unit, const GamsArray& a, std::string_view name, const std::array<int, 7>& setno,
            const tables::pvinc5_t& st, const kr::Vec1<std::string>& stel, bool report, bool write_sets,
            kr::Vec1<char>& setdn, bool domain, std::string_view text, std::string& err) {
  constexpr std::string_view kName = "FXWRIG";
  if (a.dattp != 'r' && a.dattp != 'i') return internal_error("E-Unexpected DATTP", kName, err);
  if (a.ndim < 0 || a.ndim > 7) return internal_error("E-Unexpected NDIM", kName, err);
  const int nd = a.ndim;
  auto set_ok = [&](int s) { return s >= 1 && s <= st.NUMST && s <= st.ssz.size() && s <= st.stelst.size(); };

  // Sets go out before the array's head line, so no set block lands inside the array's block.
  // `setdn` belongs to the caller: 'n' turns to 'w' only after a successful write, so a set used
  // in two dimensions, or by a later array given the same marks, is written once.
  if (write_sets) {
    if (setdn.size() != st.MMNST) return internal_error("E-MMNST2 problem", kName, err);
    for (int s = 0; s < nd; ++s) {
      const int is = setno[std::size_t(s)];
      if (!set_ok(is)) return internal_error("E-SETNO problem", kName, err);
      if (setdn(is) == 'n') {
        fxwseg(unit, is, st, stel, err);
        if (iserr(err)) return peret(kName);
        setdn(is) = 'w';
      } else if (setdn(is) != 'w') {
        return internal_error("E-SETDN problem", kName, err);
      }
    }
  }

  // Head line; each argument set must be known, with its elements in the store.
  std::string head = std::string(nd == 0 ? "SCALAR" : "PARAMETER") + " " +
                     std::string(kr::rtrim(kr::pad(name, 12).substr(0, 10)));
  // Unused dimensions count as 1, so the seven-dimension loops also serve smaller arrays, and a
  // scalar has exactly one entry.
  header_array::Dims7 count{1, 1, 1, 1, 1, 1, 1};
  // Checked here as well because the set-writing step may be off or may skip sets already marked.
  for (int s = 0; s < nd; ++s) {
    const int is = setno[std::size_t(s)];
    if (!set_ok(is)) return internal_error("E-SETNO problem", kName, err);
    if (st.stelst(is) != 'k')
      return internal_error("E-The elements of one of the sets have not been specified", kName, err);
    const std::int64_t first = st.elad(is), n = st.ssz(is);
    if (n < 0 || (n > 0 && (first < 1 || first + n - 1 > stel.size())))
      return internal_error("E-Unexpected ELAD", kName, err);
    count[std::size_t(s)] = int(n);
  }
  if (domain && nd > 0) {
    head += "(";
    for (int s = 0; s < nd; ++s) {
      if (s > 0) head += ",";
      head += std::string(kr::rtrim(st.stnm(setno[std::size_t(s)])));
    }
    head += ")";
  }
  head += " " + std::string(kr::rtrim(text)) + " /";

  // The values must hold every entry the sets give.
  const header_array::Dims7& dim = a.dattp == 'r' ? a.rdim : a.idim;
  const std::size_t held = a.dattp == 'r' ? a.reals.size() : a.ints.size();
  // The array may be larger than its sets but not smaller. Together with the storage check below,
  // this keeps each computed index within the values held.
  for (std::size_t s = 0; s < 7; ++s)
    if (count[s] > dim[s]) return internal_error("E-Array smaller than its sets", kName, err);
  if (header_array::size_product(dim) > std::int64_t(held))
    return internal_error("E-Array smaller than its dimensions", kName, err);
  // Taken from the array's dimensions, not the set sizes; where the array is larger, stepping by
  // set sizes would read the wrong entries.
  const std::array<std::int64_t, 7> stride = header_array::strides(dim);

  line(unit, "\\n%t\\n", head, err);
  if (iserr(err)) return peret(kName);

  std::int64_t total = header_array::size_product(count);
  std::int64_t written = 0;
  header_array::Dims7 e{};  // element positions from 0, the first varying fastest
  for (std::int64_t k = 0; k < total; ++k) {
    std::int64_t at = 0;
    for (std::size_t s = 0; s < 7; ++s) at += std::int64_t(e[s]) * stride[s];
    const float v = a.dattp == 'r' ? a.reals[std::size_t(at)] : float(a.ints[std::size_t(at)]);
    // Zeros are left out, but if all are zero the last entry is still written, so the block has a
    // body: four zeros give one line, for the fourth. A set of size 0 makes `total` 0 and gives no
    // data lines.
    if (v != 0.0f || (written == 0 && k == total - 1)) {
      std::string data;
      if (nd == 0) {
        data = " ";
      } else {
        for (int s = 0; s < nd; ++s) {
          if (s > 0) data += ".";
          const int is = setno[std::size_t(s)];
          // Names are quoted and joined by points, as in "a"."b", with `e` counting from 0 on top
          // of the set's 1-based start.
          data += "\"" + std::string(kr::rtrim(stel(st.elad(is) + e[std::size_t(s)]))) + "\"";
        }
        data += "  ";
      }
      data += value_field(v);
      line(unit, "%t", data, err);
      if (iserr(err)) return peret(kName);
      ++written;
    }
    // Advances like an odometer: with sizes 2 and 3 the positions run (0,0), (1,0), (0,1), and so
    // on. A position that reaches its size returns to 0 and carries into the next.
    for (std::size_t s = 0; s < 7; ++s) {
      if (++e[s] < count[s]) break;
      e[s] = 0;
    }
  }

  line(unit, "\\n%t", "/;", err);
  if (iserr(err)) return peret(kName);
  if (report) {
    header_array::rprwhs("w", "r", nd, count, 0, "    ", 78, err);
    if (iserr(err)) return peret(kName);
  }
}

}  // namespace engine

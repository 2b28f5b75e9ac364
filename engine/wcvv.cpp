/*
 * Writes one coefficient or variable to a Header Array file, a text file, the terminal or a
 * display, as a destination word selects. The entry point checks the request against the program's
 * tables, gathers sets and extents into an Object, finds the values in the shared stores and hands
 * both to the integer or the real writer. For caller "fx" a coefficient is first copied to the
 * start of the working stores, overwriting what lay there; variables, and coefficients for "pv",
 * are used where they lie. Text heads and displays go out through the callbacks in PageWriters.
 * Failures travel in err, which is tested before the next step.
 */
#include "engine/wcvv.h"

#include <climits>
#include <cstdint>
#include <vector>

#include "engine/storage.h"
#include "header_array/ha_put7.h"
#include "text_output/tx_int_arrays.h"
#include "text_output/tx_real_arrays.h"
#include "header_array/ha_write2d.h"
#include "services/constants.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/strings.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/pvinc5_sim.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace engine {

using services::iserr;
using services::peret;
using services::internal_error;

namespace {

constexpr const char* kName = "FXWCVV";

// The object as the writers see it.
struct Object {
  // True for a coefficient, false for a variable; it decides which tables number indexes.
  bool coef = true;
  int number = 0;
  std::string name;  // 12 (coefficient) or 15 (variable) characters
  int nind = 0;
  // Set numbers of the arguments, 0-based here although the tables count from 1; slots past nind
  // stay 0.
  std::array<int, 7> sets{};
  // Unused dimensions stay 1, so a scalar is 1 x 1 and a vector of 8 is 8 x 1 without special
  // handling.
  header_array::Dims7 ext{1, 1, 1, 1, 1, 1, 1};
  // Product of the extents, kept in 64 bits so that a product too large for int can still be seen
  // and rejected. It stays 1 for a scalar and becomes 0 when some set is empty.
  std::int64_t size = 1;
};

// The refusal: the object cannot be written.
void refuse(const Object& o, std::string& err) {
  if (o.coef)
    services::krto2(" Unable to write coefficient \"%t\". CSNO=%i in FXWCVV", "\\x", kr::rtrim(o.name), "", o.number, 0,
                    err);
  else
    services::krto2(" Unable to write variable \"%t\". CSVCNO=%i in FXWCVV", "\\x", kr::rtrim(o.name), "", o.number, 0,
                    err);
  // A failure while writing the message takes precedence; otherwise the internal error is raised
  // here, so callers can simply return after a refusal.
  if (iserr(err)) return peret(kName);
  internal_error("E-Unable to write in FXWCVV", kName, err);
}

// The argument sets and extents from the coefficient or variable table.
bool describe(Object& o, std::string& err) {
  const tables::pvinc1_t& t = tables::pvinc1;
  const tables::pvinc5_t& s = tables::pvinc5;
  const int nind = o.coef ? t.csnind(o.number) : t.vcnind(o.number);
  const int first = o.coef ? t.csstnp(o.number) : t.vcstnp(o.number);
  // One flat list holds the argument sets of all objects of a kind. With first = 5 and nind = 2,
  // the sets are entries 5 and 6.
  const kr::Vec1<int>& stn = o.coef ? t.csstn : t.vcstn;
  if (nind < 0 || nind > 7) {
    internal_error("E-Unexpected number of arguments", kName, err);
    return false;
  }
  o.nind = nind;
  for (int i = 1; i <= nind; ++i) {
    const long p = long(first) + i - 1;
    // A position outside the list gives 0, which the range test below rejects, so a bad pointer
    // and a bad set number end in the same error.
    const int st = (p >= 1 && p <= stn.size()) ? stn(p) : 0;
    if (st < 1 || st > s.NUMST || st > s.ssz.size()) {
      internal_error("E-Set number out of range", kName, err);
      return false;
    }
    o.sets[std::size_t(i - 1)] = st;
    // A negative size counts as empty. Extents 4 and 5 give size 20; 4 and 0 give size 0, and then
    // no value is read from the stores.
    o.ext[std::size_t(i - 1)] = s.ssz(st) < 0 ? 0 : s.ssz(st);
    o.size *= o.ext[std::size_t(i - 1)];
  }
  // The writers convert size to int, so a larger object must stop here.
  if (o.size > INT_MAX) {
    services::seterr(err, "E-Array size exceeds the largest integer");
    services::peretm(kName, err);
    return false;
  }
  return true;
}

// Chooses the long name in order: blanks when the given text starts with "%none%", then any given
// text that is not blank, then the coefficient's own name or the variable's name with its label.
std::string long_name_of(const Object& o, std::string_view given) {
  if (given.substr(0, 6) == "%none%") return std::string(70, ' ');
  if (!kr::rtrim(given).empty()) return kr::pad(given, 70);
  if (o.coef) return kr::pad(o.name, 70);
  return variable_long_name(o.name, tables::pvinc1.vclb(o.number));
}

// The labels of a Header Array write: set names and element names of the
// sets whose elements are known.
struct LabelData {
  std::array<std::string, 7> set_names;
  std::string codes;
  std::array<int, 7> per_dim{};
  std::array<int, 7> elad{};
};

// The spans in the result point into d, so d must outlive the result. It must also be fresh,
// because codes is appended to, not reset.
header_array::LabelsOut labels_of(const Object& o, LabelData& d) {
  const tables::pvinc5_t& s = tables::pvinc5;
  header_array::LabelsOut L;
  L.flag_dim = 1;
  L.acdim = o.nind;
  L.coef_name = kr::pad(o.name, 12);
  bool any = false;
  for (int i = 0; i < o.nind; ++i) {
    const int st = o.sets[std::size_t(i)];
    d.set_names[std::size_t(i)] = kr::pad(s.stnm(st), 12);
    // Element names count as known only if the status is 'k' and the set has a positive address in
    // the element store. Three arguments with only the second unknown give the codes "kuk".
    const bool known = st <= s.stelst.size() && s.stelst(st) == 'k' && s.elad(st) > 0;
    d.codes += known ? 'k' : 'u';
    any = any || known;
    d.per_dim[std::size_t(i)] = o.ext[std::size_t(i)];
    d.elad[std::size_t(i)] = s.elad(st);
  }
  // One known set is enough to turn element labels on; the codes tell the writer which dimensions
  // have them.
  L.flag_elements = any ? 1 : 0;
  L.set_names = std::span<const std::string>(d.set_names.data(), std::size_t(o.nind));
  L.codes = d.codes;
  L.per_dim = std::span<const int>(d.per_dim.data(), std::size_t(o.nind));
  L.elad = std::span<const int>(d.elad.data(), std::size_t(o.nind));
  L.elements = std::span<const std::string>(tables::pvinc3.stel.data(), std::size_t(tables::pvinc3.stel.size()));
  return L;
}

text_output::TextLabels text_labels_of(const Object& o) {
  const tables::pvinc5_t& s = tables::pvinc5;
  text_output::TextLabels tl;
  tl.coef = std::string(kr::rtrim(o.name));
  // Argument numbers count from 1 in aset, so argument i + 1 goes to slot i + 1 and slot 0 is left
  // alone.
  for (int i = 0; i < o.nind; ++i) tl.aset[std::size_t(i + 1)] = o.sets[std::size_t(i)];
  // These are views of the global tables, not copies, so the labels hold only while those tables
  // keep their storage.
  tl.sets.stnm = std::span<const std::string>(s.stnm.data(), std::size_t(s.stnm.size()));
  tl.sets.stelst = std::string_view(s.stelst.data(), std::size_t(s.stelst.size()));
  tl.sets.elad = std::span<const int>(s.elad.data(), std::size_t(s.elad.size()));
  tl.sets.stel = std::span<const std::string>(tables::pvinc3.stel.data(), std::size_t(tables::pvinc3.stel.size()));
  return tl;
}

// Describes a display of the whole object: extents, counts and full sizes agree, and the shown
// sets are the object's own. The caller still has to attach the values as ints or reals.
DisplayCall display_call(const Object& o, int unit, char type) {
  DisplayCall c;
  c.unit = unit;
  c.type = type;
  c.name = kr::pad(o.name, 15);
  c.nind = o.nind;
  for (std::size_t i = 0; i < 7; ++i) {
    c.extents[i] = c.counts[i] = c.full[i] = o.ext[i];
    c.sets[i] = c.shown_sets[i] = o.sets[i];
  }
  c.label = std::string(80, ' ');
  return c;
}

bool text_head(const Object& o, int unit, const PageWriters& pages, std::string& err) {
  // The writer is supplied by the caller and may be absent; that is an error, not a request to
  // leave the head lines out.
  if (!pages.text_head) {
    internal_error("E-No text comment writer", kName, err);
    return false;
  }
  TextHeadCall c;
  c.unit = unit;
  c.name = kr::pad(o.name, 15);
  c.nind = o.nind;
  for (std::size_t i = 0; i < 7; ++i) {
    c.counts[i] = o.ext[i];
    c.sets[i] = o.sets[i];
  }
  c.label = std::string(80, ' ');
  pages.text_head(c, err);
  if (iserr(err)) {
    peret(kName);
    return false;
  }
  return true;
}

bool display(const DisplayCall& c, const PageWriters& pages, std::string& err) {
  if (!pages.display) {
    internal_error("E-No Display writer", kName, err);
    return false;
  }
  pages.display(c, err);
  if (iserr(err)) {
    peret(kName);
    return false;
  }
  return true;
}

// Looks up a named program constant. The result means something only if err is clear, so test err
// before using it.
int constant(std::string_view key, std::string& err) {
  int v = 0;
  services::krbnf1(key, v, err);
  return v;
}

// Handles at most two dimensions outside the display, since only the first two extents are passed
// on; fxwcvv turns away larger integer objects before calling.
void write_ints(const Object& o, std::string_view dest, int unit, std::string_view header, const std::string& lname,
                std::span<const int> vals, const PageWriters& pages, std::string& err) {
  const int n = int(o.size);
  if (dest == "dsp") {
    DisplayCall c = display_call(o, unit, 'i');
    c.ints = vals.subspan(0, std::size_t(n));
    display(c, pages, err);
    return;
  }
  const int d1 = o.ext[0], d2 = o.ext[1];
  if (dest == "har") {
    // The matrix is both stored and written at d1 x d2, so a vector goes out as a single column.
    header_array::putim(unit, header, vals.subspan(0, std::size_t(n)), d1, d2, d1, d2, lname, err);
    if (iserr(err)) peret(kName);
    return;
  }
  const int width = constant("mxrecl", err);
  if (iserr(err)) return peret(kName);
  // The text writer takes a 1-based vector, so vals[0] moves to m(1). An empty object still gets
  // one element of storage.
  kr::Vec1<int> m(static_cast<std::size_t>(n > 0 ? n : 1), 0);
  for (int k = 0; k < n; ++k) m(k + 1) = vals[std::size_t(k)];
  const text_output::TextLabels tl = text_labels_of(o);
  int done = 0;
  text_output::rwi2tx("w", dest == "ter" ? 0 : unit, "row", o.nind, m, ',', width, d1, d2, 1, 1, d1, d2, &tl, 0, done,
                       err);
  if (iserr(err)) return peret(kName);
  // The writer can report failure through done alone, with err still clear, so an error is raised
  // here for the caller to see.
  if (done == 0) {
    services::seterr(err, "E-Stop because of RWR7TX error");
    services::peretm(kName, err);
  }
}

void write_reals(const Object& o, std::string_view dest, int unit, std::string_view header, const std::string& lname,
                 std::span<float> vals, bool head_lines, const PageWriters& pages, std::string& err) {
  const std::size_t n = std::size_t(o.size);
  if (dest == "dsp") {
    DisplayCall c = display_call(o, unit, 'r');
    c.reals = vals.subspan(0, n);
    display(c, pages, err);
    return;
  }
  const header_array::Dims7 ones{1, 1, 1, 1, 1, 1, 1};
  if (dest == "har") {
    const int mr = constant("mmrlr", err);
    if (iserr(err)) return peret(kName);
    // Declared here so that the storage behind the labels lasts until put7re returns.
    LabelData d;
    const header_array::LabelsOut L = labels_of(o, d);
    header_array::put7re(unit, header, vals.subspan(0, n), o.ext, ones, o.ext, &L, lname, mr, 0, err);
    if (iserr(err)) peret(kName);
    return;
  }
  // Unit 0 stands for the terminal, for the head lines as well as for the values.
  const int tunit = dest == "ter" ? 0 : unit;
  if (head_lines && !text_head(o, tunit, pages, err)) return;
  const int recl = constant("mxrecl", err);
  if (iserr(err)) return peret(kName);
  const text_output::TextLabels tl = text_labels_of(o);
  header_array::Dims7 N = o.ext;
  int done = 0;
  // The writer gets a modifiable span, so it works on a copy and the shared stores stay as they
  // were. An empty object is given one zero element to point at.
  std::vector<float> work(vals.begin(), vals.begin() + std::ptrdiff_t(n));
  if (work.empty()) work.push_back(0.0f);
  text_output::rwr7tx("w", tunit, "v", 1, o.nind, ones, {}, ones, int(work.size()), "DWA", std::span<float>(work), 1,
                       N, "row", ',', recl, &tl, 0, done, err);
  if (iserr(err)) return peret(kName);
  if (done == 0) {
    services::seterr(err, "E-Stop because of RWR7TX error");
    services::peretm(kName, err);
  }
}

}  // namespace

// Builds "name #label#" in 70 characters. Name "p_X" with label "Price" gives "p_X #Price", 10
// characters long, so the closing mark goes at index 10. When the text reaches 69 characters or
// more, the mark takes index 69, replacing whatever is there.
std::string variable_long_name(std::string_view name15, std::string_view label80) {
  std::string t = std::string(kr::rtrim(name15)) + " #" + std::string(kr::rtrim(label80));
  t = kr::pad(t, 70);
  const std::size_t last = kr::rtrim(t).size();
  t[last >= 69 ? 69 : last] = '#';
  return t;
}

void fxwcvv(std::string_view caller, std::string_view kind, int number, std::string_view dest, int unit,
            std::string_view header, std::string_view long_name, bool head_lines, bool ints_as_reals,
            const PageWriters& pages, std::string& err) {
  const tables::pvinc1_t& t = tables::pvinc1;
  Object o;
  o.number = number;
  bool refused = false;
  if (kind == "cs") {
    if (number < 1 || number > t.NUMCS) return internal_error("E - csno out of range", kName, err);
    o.name = t.csnam(number);
  } else if (kind == "vc") {
    if (number < 1 || number > t.NUMVC) return internal_error("E - vcno out of range", kName, err);
    o.coef = false;
    o.name = t.vcnam(number);
    const char st = t.vcstat(number);
    // Only status 'b' or 'c' lets a variable through. The refusal is deferred so that the specific
    // reason is printed before the general message.
    if (st != 'b' && st != 'c') {
      services::krto2(" Variable %t number %i is not in condensed model", "\\x", kr::rtrim(o.name), "", number, 0, err);
      if (iserr(err)) return peret(kName);
      refused = true;
    } else if (!tables::fxpostsim1.pass2 && !tables::fxpostsim1.pass3) {
      services::krto("Can only write variables in Postsim pass2 or 3", err);
      if (iserr(err)) return peret(kName);
      refused = true;
    }
  } else {
    return internal_error("E - bad csvctp (cs/vc)", kName, err);
  }
  if (refused) return refuse(o, err);
  if (caller != "fx" && caller != "pv") return internal_error("E - caller should be fx or pv", kName, err);
  if (dest != "har" && dest != "ter" && dest != "txt" && dest != "dsp") {
    services::seterr(err, "E-Invalid WriteTo value:" + std::string(dest));
    return services::peretm(kName, err);
  }
  if (!describe(o, err)) return;
  // Where the values lie: position 1 of the stores for a generated program
  // (copied there first), the object's own position otherwise.
  int pos = 1;
  // Variables use their own position for both callers. For a coefficient, "pv" looks the position
  // up, while "fx" keeps 1 because ssctri places the values there further down. A position below 1
  // means that no storage was assigned.
  if (!o.coef) {
    pos = t.vcwkst(number);
    if (pos < 1) {
      services::krto(" VCWKST not set up", err);
      if (iserr(err)) return peret(kName);
      return refuse(o, err);
    }
  } else if (caller == "pv") {
    pos = t.cswkst(number);
    if (pos < 1) {
      services::krto(" CSWKST not set up", err);
      if (iserr(err)) return peret(kName);
      return refuse(o, err);
    }
  }
  const std::string lname = long_name_of(o, long_name);
  const bool int_coef = o.coef && t.cstp(number) == 'i';
  const std::size_t n = std::size_t(o.size);
  const tables::pvinc5_t& s = tables::pvinc5;

  if (int_coef) {
    // The integer writers stop at two dimensions. A display, or writing the integers as reals,
    // takes all seven.
    if (!ints_as_reals && o.nind > 2 && dest != "dsp") {
      services::krto2(" Can only write integer coefficients", " upto 2 dimensions - this coefficient has %i.", "", "",
                      o.nind, 0, err);
      if (iserr(err)) return peret(kName);
      return refuse(o, err);
    }
    if (t.csow(number) != 0) return internal_error("E-Integers should be in memory", kName, err);
    // Postsim coefficients are read from separate stores, but only for "pv"; for "fx" the values
    // come from the ordinary stores that ssctri has just filled.
    const bool ps = caller == "pv" && t.cspostsim(number) == 'y';
    if (caller == "fx") {
      // Room is requested before the spans below are formed, since a span taken earlier would not
      // follow a store that is resized. At least one element is asked for, even for an empty
      // object.
      tables::allicm('?', int(n > 0 ? n : 1), err);
      if (!iserr(err)) tables::allrcm('?', 1, err);
      if (iserr(err)) return peret(kName);
      tables::pvinc4_t& s4 = tables::pvinc4;
      ssctri(s.NUMST, s.ssz, number, std::span<float>(s4.rcmem.data(), std::size_t(s4.rcmem.size())),
             std::span<int>(s4.icmem.data(), std::size_t(s4.icmem.size())), err);
      if (iserr(err)) return peret(kName);
    }
    const kr::Vec1<int>& store = ps ? tables::psimmod2.icmemps : tables::pvinc4.icmem;
    // Checks the last element, not just the first: position 11 with 5 values needs a store of at
    // least 15. The sum is done in 64 bits so that it cannot wrap.
    if (n > 0 && std::int64_t(pos) + std::int64_t(n) - 1 > store.size())
      return internal_error("E-Unexpected CSWKST", kName, err);
    const std::span<const int> vals =
        n > 0 ? std::span<const int>(&store(pos), n) : std::span<const int>();
    if (!ints_as_reals) return write_ints(o, dest, unit, header, lname, vals, pages, err);
    // The converted values live in this local vector, which lasts until write_reals returns.
    std::vector<float> work(n > 0 ? n : 1, 0.0f);
    for (std::size_t k = 0; k < n; ++k) work[k] = float(vals[k]);
    return write_reals(o, dest, unit, header, lname, std::span<float>(work), head_lines, pages, err);
  }

  std::span<float> vals;
  if (!o.coef) {
    kr::Vec1<float>& sim = tables::simres0.simres;
    // An empty object skips this test and the span below, so no element address is formed for it.
    if (n > 0 && std::int64_t(pos) + std::int64_t(n) - 1 > sim.size())
      return internal_error("E-Unexpected VCWKST", kName, err);
    if (n > 0) vals = std::span<float>(&sim(pos), n);
  } else {
    const bool ps = caller == "pv" && t.cspostsim(number) == 'y';
    if (caller == "fx") {
      tables::allrcm('?', int(n > 0 ? n : 1), err);
      if (iserr(err)) return peret(kName);
      tables::pvinc4_t& s4 = tables::pvinc4;
      // The integer span is empty because a real coefficient needs only the real store.
      ssctri(s.NUMST, s.ssz, number, std::span<float>(s4.rcmem.data(), std::size_t(s4.rcmem.size())),
             std::span<int>(), err);
      if (iserr(err)) return peret(kName);
    }
    kr::Vec1<float>& store = ps ? tables::psimmod2.rcmemps : tables::pvinc4.rcmem;
    if (n > 0 && std::int64_t(pos) + std::int64_t(n) - 1 > store.size())
      return internal_error("E-Unexpected CSWKST", kName, err);
    if (n > 0) vals = std::span<float>(&store(pos), n);
  }
  // Gives an object without values a zero-length span over real storage instead of a null pointer.
  std::vector<float> empty(1, 0.0f);
  if (n == 0) vals = std::span<float>(empty.data(), 0);
  write_reals(o, dest, unit, header, lname, vals, head_lines, pages, err);
}

}  // namespace engine

// WRITE and DISPLAY statements: the long names of Header Array arrays, the
// progress messages, and the values of coefficients, variables, mappings and
// sets on Header Array files, text files, GAMS text files, the terminal and
// the Display file.
#include <algorithm>
#include <vector>

#include "engine/rwdwork.h"
#include "engine/wcvv.h"
#include "header_array/ha_put7.h"
#include "header_array/ha_write2d.h"
#include "header_array/work_arrays.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/message.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"
#include "text_output/tx_int_arrays.h"
#include "text_output/tx_real_arrays.h"

namespace engine::rwd {

using services::iserr;

namespace {

// Lower bounds for a subset write: subset_copy_real and subset_copy_int have by then packed the
// chosen values into the work store, so they start at element 1 in every dimension.
const header_array::Dims7 kOnes{1, 1, 1, 1, 1, 1, 1};

// The default long name of a coefficient or variable: the long name that an
// earlier READ of the same object over the same arguments found on a Header
// Array file, else one built from the name, arguments and label.
std::string from_earlier_read(const Work& w) {
  const Statement& s = w.s;
  const tables::pvinc1_t& c = tables::pvinc1;
  const tables::pvinc5_t& t = tables::pvinc5;
  std::array<int, 7> key{};
  // The key takes the form of a READ's argument record: the set number for a free argument, the
  // negated element number for a fixed one, and 0 beyond nind. An object over set 4 whose second
  // argument is fixed at element 3 gives 4, -3, 0, 0, 0, 0, 0.
  for (int i = 0; i < s.nind; ++i) {
    const std::size_t k = std::size_t(i);
    key[k] = w.a.fixed[k] >= 1 ? -w.a.fixed[k] : s.ssarg[k];
  }
  // k numbers the READ statements, because the rd tables are indexed by READ and not by statement.
  // It must go up at each "rd" before a test can skip that READ, or later names would be taken
  // from the wrong entry. The search ends at stno - 1, so a READ after this statement gives no
  // name.
  int k = 0;
  const int last = std::min<long>(s.stno - 1, t.igtp.size());
  for (int st = 1; st <= last; ++st) {
    if (t.igtp(st) != "rd") continue;
    ++k;
    if (k > c.NUMRD || k > c.rdfln.size() || k > c.rdlnm.size()) break;
    const int fl = c.rdfln(k);
    if (fl <= 0 || fl > t.flfm.size() || c.rdinit(k) != 'y' || t.flfm(fl) != 'h' || c.rdcsn(k) != s.csno) continue;
    bool same = true;
    for (int j = 1; j <= 7 && same; ++j) same = c.rdarg(k, j) == key[std::size_t(j - 1)];
    // The earliest matching READ with a nonblank name wins; a match whose name is blank lets the
    // search go on.
    if (same && !kr::rtrim(c.rdlnm(k)).empty()) return kr::pad(c.rdlnm(k), 70);
  }
  return "";
}

bool built_long_name(const Work& w, std::string& out, std::string& err) {
  const Statement& s = w.s;
  const tables::pvinc1_t& c = tables::pvinc1;
  const tables::pvinc5_t& t = tables::pvinc5;
  const std::string label(kr::rtrim(w.variable ? c.vclb(s.csno) : c.cslb(s.csno)));
  // With actp 's' the label stands alone as the long name. Otherwise, or without a label, the name
  // and its argument list come first and the label, if there is one, follows.
  if (s.actp == 's' && !label.empty()) {
    out = kr::pad(label, 70);
    return true;
  }
  std::string text(kr::rtrim(s.objname));
  if (s.nind > 0) {
    std::string args(200, ' ');
    int n = 0;
    services::krses2(s.nind, ':', s.ssarg, w.a.fixed, t.NUMST, t.stnm, t.stelst, t.elad, int(tables::pvinc3.stel.size()),
                     tables::pvinc3.stel, args, n, err);
    if (!passed(err)) return false;
    text += args.substr(0, std::size_t(n));
  }
  if (!label.empty()) text += " " + label;
  out = kr::pad(text, 70);
  return true;
}

}  // namespace

// Settles s.longname in order of precedence: in update mode the name found by READ number readno,
// else the coefficient's label; then a name the statement gave, which is left as it is; then a
// default. The default for a coefficient or variable is first sought in from_earlier_read and
// built only when that comes back empty.
bool write_long_name(Work& w, std::string& err) {
  Statement& s = w.s;
  const tables::pvinc1_t& c = tables::pvinc1;
  const tables::pvinc5_t& t = tables::pvinc5;
  if (s.updmod) {
    s.longname = kr::pad(c.rdlnm(s.readno), 70);
    if (kr::rtrim(s.longname).empty() && s.csno > 0) s.longname = kr::pad(c.cslb(s.csno), 70);
    return true;
  }
  if (!s.default_longname) return true;
  if (s.csno > 0) {
    if (s.mapping) {
      s.longname = kr::pad(text_output::mapping_long_name(s.mpname, t.stnm(s.mpdom), t.ssz(s.mpdom), t.stnm(s.mpcod),
                                                          t.ssz(s.mpcod)),
                           70);
      return true;
    }
    // from_earlier_read writes one key entry per argument into an array of seven, so a larger
    // count must be stopped here.
    if (s.nind > 7) return internal("E - MMIND problem", err);
    std::string found = from_earlier_read(w);
    if (found.empty() && !built_long_name(w, found, err)) return false;
    s.longname = found;
    return true;
  }
  if (s.cstp == 's') {
    std::string name(kr::rtrim(w.sname));
    // "Set " takes 4 characters, so a name of 66 fills the 70 of the long name exactly.
    if (name.size() > 66) name.resize(66);
    s.longname = kr::pad("Set " + name + " " + std::string(kr::rtrim(t.stlb(-s.csno))), 70);
  }
  return true;
}

namespace {

// The set labels of a Header Array write: the statement's sets, each
// element of a fixed argument alone.
header_array::LabelsOut labels_of(const Work& w, SetLabels& d) {
  const tables::pvinc5_t& t = tables::pvinc5;
  const Statement& s = w.s;
  header_array::LabelsOut L;
  L.flag_dim = 1;
  L.acdim = s.nind;
  L.coef_name = kr::pad(w.dname, 12);
  bool any = false;
  for (int i = 0; i < s.nind; ++i) {
    const std::size_t k = std::size_t(i);
    const int st = s.ssarg[k];
    d.names[k] = kr::pad(t.stnm(st), 12);
    const bool fixed = w.a.fixed[k] >= 1;
    // A fixed argument is coded 'e' whatever the status of its set. Otherwise 'k' is kept for sets
    // whose stelst is 'k', and the rest become 'u'; a single code other than 'u' turns on
    // flag_elements below.
    const char code = fixed ? 'e' : (t.stelst(st) == 'k' ? 'k' : 'u');
    d.codes += code;
    any = any || code != 'u';
    d.per_dim[k] = w.a.count[k];
    // For a fixed argument the address is that of the one element: a set starting at 41 with
    // element 3 fixed gives 43.
    d.elad[k] = fixed ? t.elad(st) + w.a.fixed[k] - 1 : t.elad(st);
  }
  L.flag_elements = any ? 1 : 0;
  // These spans look into d and into the element store, so d must outlive the returned labels;
  // that is why the caller owns it.
  L.set_names = std::span<const std::string>(d.names.data(), std::size_t(s.nind));
  L.codes = d.codes;
  L.per_dim = std::span<const int>(d.per_dim.data(), std::size_t(s.nind));
  L.elad = std::span<const int>(d.elad.data(), std::size_t(s.nind));
  L.elements = std::span<const std::string>(tables::pvinc3.stel.data(), std::size_t(tables::pvinc3.stel.size()));
  return L;
}

// A file number outside the table, such as the -1 that do_write tests for, gives 0 instead of an
// index error.
int file_rls(const Work& w) {
  const tables::pvinc5_t& t = tables::pvinc5;
  const int fl = w.s.flno;
  return fl >= 1 && fl <= t.flrls.size() ? t.flrls(fl) : 0;
}

// Turns a writer's done flag into this code's result: nonzero means it finished, while 0 with no
// error text of its own gets the text passed in.
bool stopped(int done, std::string_view text, std::string& err) {
  if (done != 0) return true;
  return plain(text, err);
}

// The real values of the statement: the stores, or the values saved in the
// updated-value store for an update-mode WRITE.
std::span<float> real_values(const Work& w) {
  // The view runs from ucpos to the end of the store: position 41 of 100 gives 60 values. A
  // position outside the store gives an empty view, which the size test in write_reals then
  // catches.
  if (!w.from_ucmem) return w.rloc;
  kr::Vec1<float>& u = tables::pvinc7.ucmem;
  if (w.ucpos < 1 || w.ucpos > u.size()) return {};
  return {&u(w.ucpos), std::size_t(u.size() - w.ucpos + 1)};
}

bool write_reals(Work& w, std::string& err) {
  const Statement& s = w.s;
  const Args& a = w.a;
  const std::span<float> vals = real_values(w);
  // The writers below index vals by the full extents a.ext, not just by the counts written, so the
  // whole block must be present before one of them is called.
  if (std::int64_t(vals.size()) < product(a.ext)) return internal("E-Unexpected UCWKST", err);
  const bool sub = s.actp == 'S';
  if (sub && !subset_copy_real('f', w, rwork(), vals, err)) return false;
  if (w.ds) return display_page(w, sub ? rwork() : vals, {}, err);
  if (w.ha) {
    SetLabels d;
    const header_array::LabelsOut L = labels_of(w, d);
    // A subset write passes the packed work store with the counts as its extents; a plain write
    // passes the stores with their own extents and lower bounds. Mixing the two would take values
    // from the wrong places.
    if (sub)
      header_array::put7re(w.unit, s.head, rwork(), at_least_one(a.count), kOnes, a.count, &L, s.longname,
                           w.run.ha_rec, w.pass.report ? 1 : 0, err);
    else
      header_array::put7re(w.unit, s.head, vals, a.ext, a.lower, a.count, &L, s.longname, w.run.ha_rec,
                           w.pass.report ? 1 : 0, err);
    return passed(err);
  }
  if (s.form == 'g' && !sub) return write_gams(w, vals, {}, err);
  text_output::TextLabels tl = text_labels(w);
  // Element labels are shown on unit 0 in any case, and on other units when the run asks for them.
  tl.element_labels = w.unit == 0 || w.run.text_labels;
  header_array::Dims7 n = a.count;
  const std::span<float> rw = rwork();
  int done = 0;
  if (sub)
    text_output::rwr7tx("w", w.unit, "v", 1, s.nind, kOnes, {}, kOnes, int(rw.size()), "DWA", rw, 1, n, s.txoo,
                         s.txsep, file_rls(w), &tl, w.pass.report ? 1 : 0, done, err);
  else
    text_output::rwr7tx("w", w.unit, "a", 1, s.nind, a.ext, vals, a.lower, int(rw.size()), "DWA", rw, 1, n, s.txoo,
                         s.txsep, file_rls(w), &tl, w.pass.report ? 1 : 0, done, err);
  if (!passed(err)) return false;
  return stopped(done, "E-Stop because of RWR7TX error", err);
}

// The names of the codomain elements that a mapping's values point at.
bool mapping_names(const Work& w, std::span<const int> vals, int first, int n, std::vector<std::string>& out,
                   std::string& err) {
  const tables::pvinc5_t& t = tables::pvinc5;
  const Statement& s = w.s;
  const int size = t.ssz(s.mpcod) < 0 ? 0 : t.ssz(s.mpcod);
  const kr::Vec1<std::string>& stel = tables::pvinc3.stel;
  out.assign(std::size_t(n > 1 ? n : 1), std::string(12, ' '));
  for (int i = 0; i < n; ++i) {
    const int v = vals[std::size_t(first - 1 + i)];
    // The value is used as an index into the codomain's names, so it is tested first. A codomain
    // with a negative size counts as empty, and then every value is out of range.
    if (v < 1 || v > size) {
      services::krto2("\\n \\%\\% Mapping '%t' has the value %i,", " outside the range 1 to %i of its codomain.",
                      kr::rtrim(s.mpname), "", v, size, err);
      if (!passed(err)) return false;
      return plain("E-Mapping value out of range", err);
    }
    // With the codomain at 41, the value 3 names the element at 43. The sum is done in 64 bits so
    // that it can't wrap before the range test.
    const std::int64_t at = std::int64_t(t.elad(s.mpcod)) + v - 1;
    if (at < 1 || at > stel.size()) return internal("E-Unexpected ELAD", err);
    out[std::size_t(i)] = kr::pad(stel(long(at)), 12);
  }
  return true;
}

// Sends integer values to the writer that suits them. The order of the tests matters: three or
// more dimensions and plain mappings to text leave before subset values are copied, and the
// writers further down take two dimensions at most.
bool write_ints(Work& w, std::string& err) {
  const Statement& s = w.s;
  const Args& a = w.a;
  const bool sub = s.actp == 'S';
  // putis and rwi2tx take two dimensions, so a larger integer array goes through fxwcvv as real
  // numbers. The GAMS form is left out because write_gams takes it below.
  if (w.wr && s.nind > 2 && s.form != 'g') {
    if (s.actp != 's') return internal("E-Only simple write of int coeff of dim 3 plus allowed", err);
    services::krto1(" !  [Writing values of this integer coefficient as %t.]", "real numbers", 0, err);
    if (!passed(err)) return false;
    const char* dest = w.ha ? "har" : (w.unit == 0 ? "ter" : "txt");
    fxwcvv(w.caller, "cs", s.csno, dest, w.unit, s.head, s.longname, false, true, PageWriters{}, err);
    return passed(err);
  }
  if (w.wr && s.mapping && !w.ha && s.actp == 's') {
    const tables::pvinc5_t& t = tables::pvinc5;
    text_output::wrmptx(s.mpform, w.unit, s.mpname, w.iloc, 0, s.mpdom, s.mpcod,
                        std::span<const int>(t.ssz.data(), std::size_t(t.ssz.size())),
                        std::span<const std::string>(t.stnm.data(), std::size_t(t.stnm.size())),
                        std::span<const int>(t.elad.data(), std::size_t(t.elad.size())),
                        std::span<const std::string>(tables::pvinc3.stel.data(), std::size_t(tables::pvinc3.stel.size())),
                        err);
    return passed(err);
  }
  if (sub && !subset_copy_int('f', w, iwork(), w.iloc, err)) return false;
  // The values the writers take: the part named in IWORK (subset maps) or
  // the block of the location at the lower bounds.
  const std::span<int> vals = sub ? iwork() : w.iloc;
  const header_array::Dims7 d = sub ? at_least_one(a.count) : a.ext;
  const header_array::Dims7 f = sub ? kOnes : a.lower;
  if (w.ds) return display_page(w, {}, vals, err);
  const bool names = s.mapping && s.mpform == 'c';
  std::vector<std::string> cwa;
  if (names) {
    // Packed subset values start at 1; otherwise reading starts at the lower bound of the single
    // argument.
    const int first = sub ? 1 : a.lower[0];
    if (!mapping_names(w, vals, first, a.count[0], cwa, err)) return false;
  }
  if (w.ha) {
    if (names)
      header_array::putcv(w.unit, s.head, cwa, 12, 1, a.count[0], 12, s.longname, err);
    else
      header_array::putis(w.unit, s.head, vals, d[0], d[1], f[0], f[1], a.count[0], a.count[1], s.longname, err);
    return passed(err);
  }
  if (s.form == 'g' && !sub) return write_gams(w, {}, vals, err);
  // A text write of mapping names with actp 's' has already gone through wrmptx, so this branch
  // serves the subset form: a line with the count, then one name a line until an error stops it.
  if (names) {
    services::krtog('u', w.unit, "%i strings length 12 ;", "\\x", "\\x", "", "", "", a.count[0], 0, 0.0f, 0.0f, err);
    for (int i = 0; i < a.count[0] && !iserr(err); ++i)
      services::krtog('f', w.unit, "%t", "\\x", "\\x", cwa[std::size_t(i)], "", "", 0, 0, 0.0f, 0.0f, err);
    return passed(err);
  }
  // rwi2tx takes a one-based vector, so the block is copied. All of d[0] by d[1] is needed, not
  // just the counts, since f and d locate the values inside it.
  const std::int64_t n = std::int64_t(d[0]) * d[1];
  kr::Vec1<int> m(std::size_t(n), 0);
  std::copy_n(vals.begin(), std::size_t(n), m.data());
  text_output::TextLabels tl = text_labels(w);
  tl.element_labels = w.unit == 0 || w.run.text_labels;
  int done = 0;
  text_output::rwi2tx("w", w.unit, s.txoo, s.nind, m, s.txsep, file_rls(w), d[0], d[1], f[0], f[1], a.count[0],
                       a.count[1], &tl, w.pass.report ? 1 : 0, done, err);
  if (!passed(err)) return false;
  return stopped(done, "E-Stop because of RWI2TX error", err);
}

}  // namespace

// Carries out one WRITE or DISPLAY: the progress message, then the heading for plain text, then
// the writer chosen by cstp. The heading must precede the values because both go to the same unit.
bool do_write(Work& w, std::string& err) {
  Statement& s = w.s;
  if (w.pass.report) {
    if (w.ds)
      services::krto1("Displaying '%t'", s.objname, 0, err);
    else if (!s.updmod && s.csno > 0)
      services::krto1("Writing '%t'", s.objname, 0, err);
    else if (!s.updmod && s.cstp == 's')
      services::krto1("Writing elements of set '%t'", s.objname, 0, err);
    if (!passed(err)) return false;
  }
  // Header Array and GAMS output get no heading here. A positive csno is a coefficient or
  // variable, a negative one is minus a set number, and 0 gets no heading.
  if (w.wr && !w.ha && s.form != 'g') {
    if (s.csno > 0) {
      if (!text_head(w, err)) return false;
    } else if (s.csno < 0) {
      services::krtog('u', w.unit, "\\n! Elements of the set '%t'", "\\n! -------------------------\\n", "\\x",
                      kr::rtrim(w.sname), "", "", 0, 0, 0.0f, 0.0f, err);
      if (!passed(err)) return false;
    }
  }
  // Output to the terminal takes the run's layout in place of the statement's own; an update-mode
  // WRITE keeps its own.
  if (w.wr && s.flno == -1 && !s.updmod) s.txoo = w.run.ter_layout;
  switch (s.cstp) {
    case 'r':
      return write_reals(w, err);
    case 'i':
      return write_ints(w, err);
    case 's':
      if (!w.wr || s.csno >= 0) return internal("E-Unexpected when CSTP=s", err);
      return write_set(w, err);
    case 'S':
      if (!w.wr || !w.ha || s.csno >= 0) return internal("E-Problem when CSTP=S", err);
      // csno comes in negative and is cleared before write_all_sets, which writes for all sets and
      // not for the one set that csno would name.
      s.csno = 0;
      return write_all_sets(w, err);
    default:
      return internal("E-Unexpected CSTP", err);
  }
}

}  // namespace engine::rwd

/*
 * Reads real arrays and, when a check letter is on, compares the set, element and coefficient
 * names stored with the array against those the model expects. The reader fills the caller's label
 * buffer first, and fxcse then takes the file's side from that buffer alone. It reduces both sides
 * to argument lists and goes over them twice, first for fatal differences and then for warnings,
 * stopping at the first one it may report. The outcome reaches the caller through the error text.
 * The work-file reader at the end stands apart: it compares sizes, not names.
 */
#include "engine/labelread.h"

#include <cstdint>
#include <vector>

#include "header_array/ha_blocks7.h"
#include "header_array/ha_get.h"
#include "services/errors.h"
#include "services/kr_types.h"
#include "services/message.h"

namespace engine {

namespace {

using services::iserr;
using services::peret;

// One argument of either side as the check pairs them.
struct Arg {
  int number = 0;   // argument number (1-based) on its own side
  int set = 0;      // model set number (expected side)
  // Written as a position within the set, so 3 means the third element; a check that is not exact
  // drops the arguments where this is not 0.
  int element = 0;  // 0 whole set, > 0 one element
};

// The file side's view of one argument: its set name, whether it is one
// element, and where its element names begin in the element list.
struct FileArg {
  int number = 0;
  std::string set_name;
  bool single = false;
  // The file's letter for this argument: 'e' marks a single element, and 'k' or 'e' is required
  // before its element names are compared. It stays blank when the file gave fewer letters than
  // sets.
  char known = ' ';
  // Counts from 1. The value 0 lies outside the element list, so file_element answers it with a
  // blank name.
  int first = 0;
};

std::string trimmed(std::string_view s) { return std::string(kr::rtrim(s)); }

// A name of the file's element list, or blank when the position lies
// outside what was read.
std::string file_element(const header_array::LabelsIn& got, std::int64_t pos) {
  // Positions count from 1 and the vector from 0, so position 1 is list[0] and position size() is
  // the last one allowed.
  if (pos < 1 || pos > std::int64_t(got.list.size())) return std::string();
  return got.list[std::size_t(pos - 1)];
}

// The model set whose name is `name` (case-blind), or 0.
int model_set(const tables::pvinc5_t& t, std::string_view name) {
  // Bounded by the set count and by the room of the name table, whichever is smaller; the first
  // matching name wins.
  for (int s = 1; s <= t.NUMST && s <= t.stnm.size(); ++s)
    if (kr::same_text_nocase(t.stnm(s), name)) return s;
  return 0;
}

// A set number outside the table counts as size 0, so a loop over its elements does not run at
// all.
int set_size(const tables::pvinc5_t& t, int s) { return s >= 1 && s <= t.ssz.size() ? t.ssz(s) : 0; }
// True only when the set's element names can be looked up: letter 'k' and a first-element position
// above 0. The range tests come first because the table reads after them rely on s being valid.
bool set_known(const tables::pvinc5_t& t, int s) {
  return s >= 1 && s <= t.stelst.size() && s <= t.elad.size() && t.stelst(s) == 'k' && t.elad(s) > 0;
}
std::string set_name(const tables::pvinc5_t& t, int s) {
  return s >= 1 && s <= t.stnm.size() ? trimmed(t.stnm(s)) : std::string();
}
// Element k of model set s (blank when outside the element store).
std::string model_element(const ExpectedLabels& w, int s, int k) {
  // The set number is not tested here, so callers ask set_known first. With a first-element
  // position of 21, element 3 is at 21 + 3 - 1 = 23.
  const std::int64_t pos = std::int64_t(w.sets->elad(s)) + k - 1;
  if (pos < 1 || pos > w.elements->stel.size()) return std::string();
  return w.elements->stel(pos);
}

// The mismatch found: its kind and the detail lines (written only when the
// mismatch is fatal).
struct Found {
  // Goes into the closing message of both outcomes, whereas the detail texts below serve the fatal
  // one.
  std::string kind;
  std::string p1, p2, t1, t2;
  int i1 = 0, i2 = 0;
  std::string set_line;  // the "(Set is ...)" line of an element-list mismatch
};

// p1 and p2 are the two halves of one message; t1, t2 and i1, i2 fill its %t and %i places, so
// their order must follow the wording.
Found found(std::string kind, std::string p1, std::string p2, std::string t1, std::string t2, int i1, int i2) {
  Found f;
  f.kind = std::move(kind);
  f.p1 = std::move(p1);
  f.p2 = std::move(p2);
  f.t1 = std::move(t1);
  f.t2 = std::move(t2);
  f.i1 = i1;
  f.i2 = i2;
  return f;
}

// Decides whether a letter lets a difference be reported in this pass: 'f' alone in pass 1,
// anything but 'n' in pass 2. A fatal difference at a late argument is thus found before a mere
// warning at an early one.
bool governs(char setting, int pass) { return pass == 1 ? setting == 'f' : setting != 'n'; }

}  // namespace

void fxcse(const CheckOnRead& settings, std::string_view header, const ExpectedLabels& want,
           const header_array::LabelsIn& got, int& agree, std::string& err) {
  const char c1 = settings.sets, c2 = settings.elements, c3 = settings.coefficients;
  const bool exact = settings.exact == 'y';
  // The number of arguments has no letter of its own: it follows the letter for sets, and is not
  // compared unless the check is exact.
  const char c4 = exact ? c1 : 'n';
  agree = 1;
  const tables::pvinc5_t& t = *want.sets;

  // The two argument lists; a check that is not exact keeps only the whole
  // sets of more than one element on either side.
  std::vector<Arg> ex;
  for (int i = 1; i <= want.ndim && i <= 7; ++i) {
    const Arg a{i, want.setno[std::size_t(i - 1)], want.elno[std::size_t(i - 1)]};
    // Tested before the filter below, so a bad set number is an error even for an argument that
    // would be dropped, and set_size is asked about valid sets only.
    if (a.set < 1 || a.set > t.NUMST || a.set > t.ssz.size())
      return services::internal_error("E-Unexpected set number", "FXCSE", err);
    // With sizes 5, 1 and 12 and no fixed elements, a check that is not exact keeps the first and
    // third arguments.
    if (!exact && (a.element != 0 || set_size(t, a.set) <= 1)) continue;
    ex.push_back(a);
  }
  std::vector<FileArg> fl;
  bool unexpected = false;
  std::string unexpected_name;
  if (got.flag_dim != 0 && got.flag_elements != 0) {
    // The dimension count is held to the names really present: a count of 4 with 3 names gives 3,
    // and a negative count gives 0.
    const int ac = std::min(std::max(got.acdim, 0), int(got.set_names.size()));
    for (int j = 1; j <= ac; ++j) {
      FileArg f;
      f.number = j;
      f.set_name = got.set_names[std::size_t(j - 1)];
      f.known = std::size_t(j - 1) < got.codes.size() ? got.codes[std::size_t(j - 1)] : ' ';
      f.single = f.known == 'e';
      f.first = std::size_t(j - 1) < got.first_elt.size() ? got.first_elt[std::size_t(j - 1)] : 0;
      if (!exact) {
        if (f.single) continue;
        // The filter on the expected side goes by the model's set sizes, so the file's set has to
        // be found in the model before the same rule can be applied to it.
        const int ms = model_set(t, f.set_name);
        if (ms == 0) {
          // A set the model does not have is fatal at once under 'f'; under any other letter it is
          // left out of the pairing.
          if (c1 == 'f') {
            unexpected = true;
            unexpected_name = trimmed(f.set_name);
            break;
          }
          continue;
        }
        if (set_size(t, ms) <= 1) continue;
      }
      fl.push_back(f);
    }
  }

  Found hit;
  int hit_pass = 0;
  if (unexpected) {
    services::krto1("\\n \\%\\% Unexpected set '%t' on the file.", unexpected_name, 0, err);
    if (iserr(err)) return peret("FXCSE");
    hit.kind = "Set";
    // Marks the result as fatal and keeps the passes below from running; the detail line has been
    // written already.
    hit_pass = 1;
  }
  // With flag_dim 0 neither pass runs, not even for the coefficient's name, and the labelling
  // counts as agreeing.
  for (int pass = 1; pass <= 2 && hit_pass == 0 && got.flag_dim != 0; ++pass) {
    // Setting hit_pass is what ends the search, since the loops and later steps all test it; one
    // difference at most is reported per read.
    auto report = [&](Found f) {
      hit = std::move(f);
      hit_pass = pass;
    };
    const bool sets_info = got.flag_elements != 0;
    if (sets_info && c4 != 'n' && ex.size() != fl.size() && governs(c4, pass))
      report(found("Number of arguments ", "\\n\\%\\% Number of arguments on file is %i, expected %i.", "\\x", "", "",
              int(fl.size()), int(ex.size())));
    // Per argument, paired by position over the expected list.
    if (hit_pass == 0 && sets_info && (c1 != 'n' || c2 != 'n')) {
      for (std::size_t k = 0; k < ex.size() && k < fl.size() && hit_pass == 0; ++k) {
        const Arg& e = ex[k];
        const FileArg& f = fl[k];
        const int i = int(k + 1);
        const std::string mname = set_name(t, e.set);
        const bool same_set = kr::same_text_nocase(mname, f.set_name);
        if (!same_set) {
          if (governs(c1, pass))
            report(found("Set", "\\n\\%\\% Set at argument %i on file is '%t' but", " expected '%t'.", trimmed(f.set_name),
                    mname, i, 0));
          // Element names of two different sets are not worth comparing, so the argument is left
          // even when the set difference may not be reported in this pass.
          continue;
        }
        const bool file_known = f.known == 'k' || f.known == 'e';
        if (e.element > 0 && f.single) {
          if (set_known(t, e.set) && file_known) {
            const std::string fe = file_element(got, f.first);
            const std::string me = model_element(want, e.set, e.element);
            if (!kr::same_text_nocase(fe, me) && governs(c2, pass))
              report(found("Element", "\\n\\%\\% Element at argument %i on file is '%t' but", "\\n  expected '%t'.",
                      trimmed(fe), trimmed(me), i, 0));
          }
          continue;
        }
        if (!exact) continue;
        // A whole set facing a single element is a difference of set and of element alike, so 'f'
        // in either letter makes it fatal.
        const bool set_element_rule = pass == 2 || c1 == 'f' || c2 == 'f';
        if (e.element > 0 && !f.single && set_known(t, e.set) && set_element_rule)
          report(found("Set/Element", "\\n\\%\\% Found set '%t' at argument %i on file but", "\\n  expected element '%t'.",
                  trimmed(f.set_name), trimmed(model_element(want, e.set, e.element)), i, 0));
        else if (e.element == 0 && f.single && file_known && set_element_rule)
          report(found("Set/Element", "\\n\\%\\% Found element '%t' at argument %i on file but", "\\n  expected set '%t'.",
                  trimmed(file_element(got, f.first)), mname, i, 0));
      }
    }
    // Element lists of the whole sets that agree by name.
    if (hit_pass == 0 && sets_info && c2 != 'n') {
      for (std::size_t k = 0; k < ex.size() && k < fl.size() && hit_pass == 0; ++k) {
        const Arg& e = ex[k];
        const FileArg& f = fl[k];
        if (e.element != 0 || f.known != 'k' || !set_known(t, e.set)) continue;
        // The names are tested again because a set difference that was not reportable in this pass
        // leaves the search running.
        if (!kr::same_text_nocase(t.stnm(e.set), f.set_name)) continue;
        for (int n = 1; n <= set_size(t, e.set); ++n) {
          // The file's names for the set lie in one run from f.first: with first 11, element 3 is
          // at 13. A position past the end of the list gives a blank, which differs from any model
          // name that is not blank.
          const std::string fe = file_element(got, std::int64_t(f.first) + n - 1);
          const std::string me = model_element(want, e.set, n);
          if (kr::same_text_nocase(fe, me)) continue;
          if (governs(c2, pass)) {
            Found x = found("Element", "\\n\\%\\% Element number %i in set at argument %i on file",
                            "\\n  is '%t' but expected '%t'.", trimmed(fe), trimmed(me), n, int(k + 1));
            x.set_line = set_name(t, e.set);
            report(std::move(x));
          }
          // Leaves the set at its first differing element, reportable or not.
          break;
        }
      }
    }
    // The coefficient's name.
    if (hit_pass == 0 && c3 != 'n' && !kr::same_text_nocase(got.coef_name, want.coef_name) && governs(c3, pass))
      report(found("Coefficient", "\\n\\%\\% Coefficient name on file is '%t' but", " expected '%t'.",
              trimmed(got.coef_name), trimmed(want.coef_name), 0, 0));
    // The detail lines belong to fatal differences; a warning gets only the closing message with
    // its kind and header.
    if (hit_pass == 1 && !hit.p1.empty()) {
      services::krto2(hit.p1, hit.p2, hit.t1, hit.t2, hit.i1, hit.i2, err);
      if (!iserr(err) && !hit.set_line.empty()) services::krto1("(Set is '%t'.)", hit.set_line, 0, err);
      if (iserr(err)) return peret("FXCSE");
    }
  }
  // Leaves with agree at 1 and the error text untouched, also when differences exist whose letters
  // are 'n'.
  if (hit_pass == 0) return;
  agree = 0;
  const std::string h = trimmed(header);
  if (hit_pass == 1) {
    services::krto2("(%t information mismatch reading", " from header '%t')", hit.kind, h, 0, 0, err);
    if (!iserr(err)) services::krto(" To turn off check-on-read, see KRD-3 section 4.4.", err);
    if (iserr(err)) return peret("FXCSE");
    services::seterr(err, "E:Check-on-read fatal error");
    return services::peretm("FXCSE", err);
  }
  services::krto2("(\\%\\%WARNING. %t info mismatch reading", " from header '%t')", hit.kind, h, 0, 0, err);
  if (iserr(err)) return peret("FXCSE");
  // The text is set before krwrn is called, and the function then returns normally, so the array
  // stays in use.
  services::seterr(err, "W-Check-on-read warning (see KRD-3, section 4.4)");
  int one = 1;
  services::krwrn("in", one);
}

void fxgtrv(int unit, std::string_view header, std::span<float> work, std::string_view work_name, int start,
            header_array::Dims7& counts, int nconsider, std::string& long_name, int echo,
            const CheckOnRead& settings, const ExpectedLabels& want, header_array::LabelsIn& labels,
            std::string& err) {
  // All four letters must be 'n' to take this shorter read without labels; 'y' for exact alone
  // still goes through the labelled read, where fxcse then has nothing switched on to compare.
  if (settings == kNoCheckOnRead) {
    header_array::gtrvad(unit, header, work, work_name, start, counts, nconsider, long_name, echo, err);
    if (iserr(err)) return peret("FXGTRV");
    return;
  }
  header_array::grvade(unit, header, work, work_name, start, counts, nconsider, long_name, labels, echo, err);
  if (iserr(err)) return peret("FXGTRV");
  int agree = 1;
  // The check comes after the read, so on a fatal difference the work vector has already been
  // given to the reader. agree is not passed on; the caller learns the result from err.
  fxcse(settings, header, want, labels, agree, err);
  if (iserr(err)) return peret("FXGTRV");
}

void fxgr7c(int unit, std::string_view header, std::span<float> a, const header_array::Dims7& D,
            const header_array::Dims7& F, const header_array::Dims7& E, int echo, std::string& long_name,
            const header_array::WorkFor& work_for, int wstart, const CheckOnRead& settings,
            const ExpectedLabels& want, header_array::LabelsIn& labels, std::string& err) {
  const bool check = settings != kNoCheckOnRead;
  // One reader serves both cases here; the 1 or 0 tells it whether labels are wanted, and without
  // them fxcse must not be reached.
  header_array::fgr7ce(unit, header, a, D, F, E, echo, long_name, check ? 1 : 0, labels, work_for, wstart, err);
  if (iserr(err)) return peret("FXGR7C");
  if (!check) return;
  int agree = 1;
  fxcse(settings, header, want, labels, agree, err);
  if (iserr(err)) return peret("FXGR7C");
}

void r7rdc(int unit, int rec, const header_array::Dims7& D, std::span<float> a, const header_array::Dims7& F,
           const header_array::Dims7& expected, std::string& err) {
  header_array::Dims7 found{};
  header_array::rd7rm(unit, "dir", header_array::kBlanks4, rec, D, a, F, found, err);
  if (iserr(err)) return peret("R7RDC");
  // The sizes are known only once rd7rm has returned, so after this error the contents of a should
  // not be relied on. All seven sizes must be equal; the same total in another shape is refused.
  if (found != expected) {
    services::seterr(err, "E-Sizes not as expected");
    return services::peretm("R7RDC", err);
  }
}

}  // namespace engine

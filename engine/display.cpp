/*
 * Turns one coefficient call into readable output, either labelled table pages (fxdsp) or a
 * comment block ahead of text data (fxhwct). fxdsp builds the argument and size texts, arranges
 * them into opening, top and foot blocks, then hands everything to wr7dmt, or to empty_page when a
 * count is zero. The caller's DisplaySettings carries page and line from one display to the next,
 * so displays that continue one another must share it. page_writers wraps both routines as
 * callbacks bound to the global set and element tables.
 */
#include "engine/display.h"

#include <algorithm>
#include <vector>

#include "header_array/ha_sizes.h"
#include "services/constants.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/strings.h"
#include "tables/stores.h"
#include "text_output/tx_display.h"
#include "text_output/tx_place.h"

namespace engine {

using services::internal_error;
using services::iserr;
using services::peret;
using services::peretm;

namespace {

constexpr std::size_t kLine = 200;  // length of a heading line

std::string line200(std::string_view text) { return kr::pad(text.substr(0, std::min(text.size(), kLine)), kLine); }

// The result points into st and stel, so both must outlive it.
text_output::DisplayNames names_of(const DisplayCall& c, const tables::pvinc5_t& st,
                                   const kr::Vec1<std::string>& stel) {
  text_output::DisplayNames nm;
  nm.wanted = 1;
  nm.cname = c.name;
  nm.aset = c.shown_sets;
  nm.aelem = c.fixed;
  nm.stnm = &st.stnm;
  nm.stelst = &st.stelst;
  nm.elad = &st.elad;
  nm.stel = &stel;
  return nm;
}

// The argument text of nind arguments: the given sets with the given fixed
// elements; empty without arguments.
std::string argument_text(int nind, const std::array<int, 7>& sets, const std::array<int, 7>& fixed,
                          const text_output::DisplayNames& nm, std::string& err) {
  if (nind <= 0) return "";
  std::string t(128, ' ');
  int len = 0;
  text_output::krsesz(nind, sets, fixed, nm, t, len, err);
  return t.substr(0, std::size_t(std::max(len, 0)));
}

// The sizes joined by "x" ("1" without arguments).
std::string size_text(int nind, const std::array<int, 7>& sizes, std::string& err) {
  std::string t;
  int len = 0;
  header_array::krcxsz(std::max(nind, 0), sizes, t, len, err);
  return t.substr(0, std::size_t(std::max(len, 0)));
}

// Whether the display shows the whole coefficient.
bool shows_whole(const DisplayCall& c) {
  // With no arguments the loop does not run, so a single number counts as whole. Showing 3 of 5
  // elements in one dimension, or fixing one element, makes the display a part.
  for (std::size_t i = 0; i < std::size_t(std::clamp(c.nind, 0, 7)); ++i) {
    if (c.lower[i] != 1 || c.counts[i] != c.full[i] || c.fixed[i] != 0 || c.shown_sets[i] != c.sets[i]) return false;
  }
  return true;
}

// The three heading blocks of a display.
struct Headings {
  std::vector<std::string> opening, top, foot;
};

// Writes heading lines with "%1" standing for the page number.
void write_lines(int unit, const std::vector<std::string>& lines, int page, int width, std::string& err) {
  if (lines.empty()) return;
  std::string num(12, ' ');
  int len = 0;
  services::krpitc(page, num, len, err);
  if (iserr(err)) return;
  const std::string refs[1] = {num.substr(0, std::size_t(std::max(len, 0)))};
  const int reflen[1] = {len};
  text_output::wrparl(unit, lines, 1, int(lines.size()), refs, 1, reflen, width, err);
}

void message(int unit, std::string_view tmpl, std::string_view text, std::string& err) {
  services::krtog('u', unit, tmpl, "\\x", "\\x", text, "", "", 0, 0, 0.0f, 0.0f, err);
}

// The page of an array with an empty set: headings and the no-data note.
void empty_page(const DisplayCall& c, const Headings& h, DisplaySettings& s, std::string& err) {
  if (s.new_page) {
    int ff = 12;
    services::krbnf1("ff", ff, err);
    if (iserr(err)) return;
    message(c.unit, "%s", std::string(1, char(ff)), err);
    if (iserr(err)) return;
    // The array gets a page of its own here, so the count restarts instead of continuing from the
    // last display.
    s.page = 1;
    s.line = 0;
    write_lines(c.unit, h.top, s.page, s.width, err);
    if (iserr(err)) return;
    s.line += int(h.top.size());
  } else {
    services::krtog('u', c.unit, "\\n\\n\\n ", "\\x", "\\x", "", "", "", 0, 0, 0.0f, 0.0f, err);
    if (iserr(err)) return;
    write_lines(c.unit, h.opening, s.page, s.width, err);
    if (iserr(err)) return;
    // The 3 covers the line breaks sent just ahead of the heading.
    s.line += int(h.opening.size()) + 3;
  }
  message(c.unit, "\\n\\n  (There is no data to show since one of the %s.)\\n\\n", "sets is empty", err);
  if (iserr(err)) return;
  s.line += 5;
  if (!s.new_page) return;
  if (c.unit != 0) {
    // Fills the page so that the foot lands near its end: with length 58 and 9 lines used there
    // are 58 - 9 - 3 = 46 passes. Unit 0 gets no filling, and s.line is not advanced for it.
    for (int k = 0; k < s.length - s.line - 3 && !iserr(err); ++k) message(c.unit, "\\x", "", err);
    if (iserr(err)) return;
  }
  write_lines(c.unit, h.foot, s.page, s.width, err);
}

}  // namespace

void fxdsp(std::string_view caller, const DisplayCall& c, DisplaySettings& s, const tables::pvinc5_t& st,
           const kr::Vec1<std::string>& stel, std::string& err) {
  constexpr std::string_view kName = "FXDSP ";
  // These limits also keep the dashed rule, which has width - 4 characters, between 66 and 196,
  // inside one heading line.
  if (s.width < 70 || s.width > 200 || s.length < 20)
    return internal_error("E-DSPWID or DSPLPG not as expected", kName, err);
  // Clamped in the caller's own settings, so the new value stays for later displays.
  s.decimals = std::clamp(s.decimals, 0, 10);
  if (c.nind < 0 || c.nind > 7) return internal_error("E-Unexpected NIND", kName, err);

  // Title, size and label lines.
  const text_output::DisplayNames nm = names_of(c, st, stel);
  const std::string name(kr::rtrim(c.name));
  // No elements are fixed here, so the text names the full argument sets even when only a part is
  // shown.
  const std::string whole_args = argument_text(c.nind, c.sets, {}, nm, err);
  if (iserr(err)) return peret(kName);
  const std::string sizes = size_text(c.nind, c.counts, err);
  if (iserr(err)) return peret(kName);
  const std::string page_of = s.new_page ? "Page %1 of " : "";
  std::string title, size_line;
  if (shows_whole(c)) {
    const std::string head = page_of + "Display of (all of) '";
    // The name is cut so that the closing text still fits in 200 characters: without the page
    // prefix the head has 21, which leaves 200 - 21 - 2 = 177 for name and arguments.
    title = head + (name + whole_args).substr(0, kLine - head.size() - 2) + "'.";
    size_line = " This coefficient is of size " + sizes + ".";
  } else {
    const std::string part_args = argument_text(c.nind, c.shown_sets, c.fixed, nm, err);
    if (iserr(err)) return peret(kName);
    const std::string head = page_of + "Display of the ";
    // The 8 is the length of " part of", kept free so that the cut never removes those words.
    title = head + (name + part_args).substr(0, kLine - head.size() - 8) + " part of";
    size_line = " '" + name + whole_args + "'." + " This part is of size " + sizes + ".";
  }
  std::vector<std::string> labels;
  if (!kr::rtrim(c.label).empty()) labels.push_back(line200(c.label));

  // The heading blocks.
  const std::string dashes = line200(std::string(std::size_t(s.width - 4), '-'));
  Headings h;
  if (caller != "fx" && caller != "dv") return internal_error("E-Unexpected CALLER", kName, err);
  // With a page per coefficient the full heading goes into top, which belongs to every page.
  // Otherwise it goes into opening, for the start of this display, and top holds just the page
  // line and the rule.
  if (s.new_page) {
    h.top = {line200(title), line200(size_line)};
    h.top.insert(h.top.end(), labels.begin(), labels.end());
    h.top.push_back(dashes);
    h.foot = {dashes, line200(title)};
  } else {
    h.opening = {std::string(kLine, '+'), line200(title), line200(size_line)};
    h.opening.insert(h.opening.end(), labels.begin(), labels.end());
    h.opening.push_back(std::string(kLine, ' '));
    h.top = {line200(caller == "fx" ? "Page %1 of this Display file" : "Page %1 of this DREVIK output"), dashes};
  }

  // The search covers the whole counts array, not just the first nind entries, so unused entries
  // must be nonzero or the array is taken as empty.
  if (std::find(c.counts.begin(), c.counts.end(), 0) != c.counts.end()) {
    empty_page(c, h, s, err);
    if (iserr(err)) peret(kName);
    return;
  }

  text_output::DisplayPart p;
  p.dtype = c.type;
  p.r = c.reals;
  p.iv = c.ints;
  p.rdim = c.extents;
  p.idim = c.extents;
  p.psize = c.counts;
  p.pstart = c.lower;
  p.narg = c.nind;
  p.usewk = 1;
  p.mdo1 = s.one_row ? 1 : 0;
  text_output::PrintState ps;
  // A running display resumes at the saved page and line; new-page mode starts both from zero.
  ps.page = {.length = s.length,
             .width = s.width,
             .counter = s.new_page ? 0 : s.page,
             .mode = s.new_page ? 3 : 0,
             .lines_used = s.new_page ? 0 : s.line,
             .min_rows = 9};
  ps.layout = {.kind = 1, .first_row = 1, .first_col = 1, .spare = 1};
  ps.format = {.width = 9,
               .decimals = s.decimals,
               .spare_style = 1,
               .identical_rows = s.all_rows ? 0 : 1,
               .spare_switch = 1};
  ps.titleflag = 1;
  ps.k = int(h.opening.size());
  // Room for the one or two submatrix heading lines the table writer adds.
  std::vector<std::string> titles = h.opening;
  titles.resize(titles.size() + 2, std::string(kLine, ' '));
  text_output::PrintHeadings ph;
  ph.top = h.top;
  ph.bottom = h.foot;
  ph.title = titles;
  ph.ntop = int(h.top.size());
  ph.nbottom = int(h.foot.size());
  // Counts only the real opening lines: with a label, opening has 5 lines and titles 7, and this
  // stays 5.
  ph.ntitle = int(h.opening.size());
  std::string problem;
  text_output::wr7dmt(p, ps, ph, nm, c.unit, problem);
  // Failure of the table writer is recognised by any nonblank text in problem, not by iserr, which
  // is why it gets a string of its own.
  if (!kr::rtrim(problem).empty()) {
    // The table writer has written the text of its failure.
    err = problem;
    // The text is not blank, so there is a first character to replace; the error texts set in this
    // routine begin with E too.
    err[0] = 'E';
    return peret(kName);
  }
  // The position goes back to the caller only for running pages, where the next display continues
  // from it.
  if (!s.new_page) {
    s.page = ps.page.counter;
    s.line = ps.page.lines_used;
  }
}

void fxhwct(const TextHeadCall& c, const tables::pvinc5_t& st, const kr::Vec1<std::string>& stel,
            std::string& err) {
  constexpr std::string_view kName = "FXHWCT";
  if (c.nind < 0 || c.nind > 7) return internal_error("E-Unexpected NIND", kName, err);
  std::string line = " ! Values of " + std::string(kr::rtrim(c.name));
  std::string sizes;
  bool size_fits = true;
  if (c.nind >= 1) {
    std::string t(128, ' ');
    int len = 0;
    services::krses2(c.nind, c.style, c.sets, c.fixed, int(st.stnm.size()), st.stnm, st.stelst, st.elad,
                     int(stel.size()), stel, t, len, err);
    if (iserr(err)) return peret(kName);
    line += t.substr(0, std::size_t(std::max(len, 0)));
    sizes = size_text(c.nind, c.counts, err);
    if (iserr(err)) return peret(kName);
  }
  // Cut before the rule is made, so the rule is measured on the name and arguments alone and does
  // not grow with the size text added below.
  line = line.substr(0, std::min<std::size_t>(line.size(), 128));
  const std::string rule = " !" + std::string(line.size(), '-');
  if (c.nind >= 1) {
    // 20 is the length of " - an array of size ". A 50-character line with size 10x5 comes to 74
    // and fits; a 60-character line comes to 84, so the size goes on a line of its own.
    size_fits = line.size() + 20 + sizes.size() <= 78;
    if (size_fits) line += " - an array of size " + sizes;
  } else {
    line += "  (a single number)";
  }
  services::krtog('u', c.unit, "\\n !", "\\n%t", "\\n%t\\n !", line, rule, "", 0, 0, 0.0f, 0.0f, err);
  if (iserr(err)) return peret(kName);
  if (!size_fits) {
    message(c.unit, "%t\\n !", " ! This array is of size " + sizes, err);
    if (iserr(err)) return peret(kName);
  }
  const std::string_view label = kr::rtrim(c.label);
  // Leading blanks are dropped, and a label of blanks alone writes nothing.
  const std::size_t lead = label.find_first_not_of(' ');
  if (lead != std::string_view::npos) {
    const std::string text(label.substr(lead));
    // The lead and the brackets add 5 characters, so 74 characters of text give a line of 79. A
    // longer label loses its brackets but is not cut.
    message(c.unit, "%t\\n !", text.size() <= 74 ? " ! [" + text + "]" : " ! " + text, err);
    if (iserr(err)) return peret(kName);
  }
}

// The display writer keeps its own copy of the caller code, because the viewed text may be gone
// when it runs. The settings are captured by reference so that page and line changes reach the
// caller.
PageWriters page_writers(std::string_view caller, DisplaySettings& s) {
  PageWriters w;
  const std::string code(caller);
  w.display = [code, &s](const DisplayCall& c, std::string& err) {
    fxdsp(code, c, s, tables::pvinc5, tables::pvinc3.stel, err);
  };
  w.text_head = [](const TextHeadCall& c, std::string& err) { fxhwct(c, tables::pvinc5, tables::pvinc3.stel, err); };
  return w;
}

}  // namespace engine

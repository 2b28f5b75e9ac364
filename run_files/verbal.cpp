/*
 * Fills tables::verbal_description with lines of 79 characters that describe a simulation. The
 * text comes either from the terminal (vbdsc) or from a Command-file statement (dxvdcf); both size
 * the table through allocate, leave spare lines at the end, set CURNUM to the last line used and
 * hand over to vbdsce, which appends its own lines while NUMDES allows. Errors travel in err,
 * which is tested between steps, and a routine that stops on one gives its name to peret or
 * peretm.
 */
#include "run_files/verbal.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "command_file/access.h"
#include "services/alloc.h"
#include "services/cmdline.h"
#include "services/constants.h"
#include "services/errors.h"
#include "services/input.h"
#include "services/message.h"
#include "services/settings.h"
#include "tables/verbal.h"

namespace run_files {

using namespace services;
using tables::krcm_t;

namespace {

constexpr std::size_t kLine = 79;

// The report of lines that cannot be had: its own lines, said once in a run
// as every failed allocation's report.
bool no_room_for_lines(int status, std::string& /*err*/) {
  // The messages get an error string of their own, so trouble in printing them does not reach the
  // caller's err.
  std::string priv;
  krto("\\n Unable to allocate sufficient memory.", priv);
  krto1(" (STAT is %i.)", "", status, priv);
  return true;
}

// Allocates the description's lines, blank.
bool allocate(int n, std::string_view routine, std::string& err) {
  tables::verbal_description_t& v = tables::verbal_description;
  try {
    // Full-width blank lines let dxvdcf store single characters by position without growing a
    // string.
    v.desc.assign(std::size_t(n), std::string(kLine, ' '));
  } catch (const std::bad_alloc&) {
    alloc_failed(kStatNoMemory, routine, err, no_room_for_lines);
    return false;
  }
  v.NUMDES = n;
  return true;
}

}  // namespace

// Here numdes is the table's capacity and curnum its last used line, moved on as lines are added.
// Lines that do not fit are left out without an error. Method gragg with steps 2, 4, 6 and one
// subinterval gives "[Solution method is gragg. Steps = 2,4,6.]".
void vbdsce(int numdes, int& curnum, kr::Vec1<std::string>& desc, const MethodLine& m, std::string& err) {
  if (curnum < numdes) {
    const std::string name(kr::rtrim(m.method).substr(0, std::min<std::size_t>(80, kr::rtrim(m.method).size())));
    std::string line = "[Solution method is " + name + ".";
    if (kr::same_text_nocase(name, "johansen")) {
      line += "]";
    } else {
      line += " Steps = ";
      for (int i = 1; i <= m.nsteps; ++i) line += (i > 1 ? "," : "") + std::to_string(m.steps(i));
      // Automatic accuracy takes precedence: the number of subintervals is then not mentioned.
      if (m.automatic_accuracy != 0) {
        line += ". Automatic accuracy.]";
      } else if (m.subintervals == 1) {
        line += ".]";
      } else {
        line += ". " + std::to_string(m.subintervals) + " subintervals.]";
      }
    }
    if (line.size() > 100) line.resize(100);
    curnum += 1;
    // The table holds 79 characters a line, so a longer list of steps is cut there, closing
    // bracket included.
    desc(curnum) = kr::pad(std::string_view(line).substr(0, std::min(kLine, line.size())), kLine);
  }
  int cmf = 0;
  krcmdf(cmf, err);
  if (iserr(err)) return peret("VBDSCE");
  if (cmf == 0) return;
  std::string name(kr::rtrim(krbas1.cmffn));
  if (name.size() > 512) name.resize(512);
  const int n = int(name.size());
  // The 11 is the length of "[CMF file: ", and the division leaves room for "]". A name of 67
  // characters makes 78, so one line holds it with its bracket; 68 makes 79, so g is 2 and the
  // second line is " ]".
  const int g = (n + 11) / int(kLine) + 1;
  // The name goes in whole or not at all.
  if (curnum + g > numdes) return;
  // "[CMF file: " and the name over g lines, "]" after the last character.
  std::string text = "[CMF file: " + name;
  for (int k = 0; k < g; ++k) {
    std::string piece = text.size() > std::size_t(k) * kLine ? text.substr(std::size_t(k) * kLine, kLine) : "";
    if (k == g - 1) {
      if (piece.empty()) piece = " ";
      if (piece.size() < kLine) piece += "]";
    }
    desc(curnum + 1 + k) = kr::pad(piece, kLine);
  }
  curnum += g;
}

void vbdsc(const MethodLine& m, std::string& err) {
  auto back = [] { peret("VBDSC "); };
  krto("\\n VERBAL DESCRIPTION", err);
  if (iserr(err)) return back();
  int full = 0;
  krfprt(full, err);
  if (iserr(err)) return back();
  if (full != 0) {
    krto1(" Type in the description, one line at a time, and\\n%s", "     press RETURN after each line.", 0, err);
    if (!iserr(err)) krto1("  Each line can have at most %i characters.", "", int(kLine), err);
    if (!iserr(err)) krto1(" After the last line is typed, press %s", "RETURN and then type", 0, err);
    if (!iserr(err)) krto1("%t", "**end" + std::string(15, ' ') + "(followed by RETURN)", 0, err);
    if (!iserr(err)) krto(" at the beginning of the next line.", err);
  } else {
    krto1(" (Type '%t' to end it.)", "**end", 0, err);
  }
  if (!iserr(err)) krto(" ", err);
  if (iserr(err)) return back();
  // The lines are gathered here first because the shared table is sized once, when their number is
  // known.
  std::vector<std::string> lines;
  for (;;) {
    std::string line(kLine, ' ');
    krincs(line, err);
    if (iserr(err)) return back();
    // The end mark is matched in either case and is not stored; typed at once, it leaves a
    // description of no lines, which is accepted.
    if (kr::same_text_nocase(line, "**end")) break;
    lines.push_back(kr::pad(line, kLine));
  }
  tables::verbal_description_t& v = tables::verbal_description;
  // One spare line takes the method line. That fills the table, so vbdsce adds no Command-file
  // lines to a typed description.
  if (!allocate(int(lines.size()) + 1, "VBDSC ", err)) return;
  for (std::size_t i = 0; i < lines.size(); ++i) v.desc(long(i) + 1) = lines[i];
  v.CURNUM = int(lines.size());
  vbdsce(v.NUMDES, v.CURNUM, v.desc, m, err);
  if (iserr(err)) return back();
}

void dxvdcf(krcm_t& cm, const MethodLine& m, std::string& err) {
  auto back = [] { peret("DXVDCF"); };
  auto internal = [&](std::string_view text) {
    seterr(err, text);
    krpger(0);
    peretm("DXVDCF", err);
  };
  std::string marker;
  int len = 0;
  krbnfc("npch", marker, len, err);
  if (iserr(err)) return back();
  // If no marker is configured, character code 1 separates the lines.
  const char npch = marker.empty() ? '\x01' : marker[0];
  int n = 0;
  command_file::cmgnck("verbal", n, cm, err);
  if (iserr(err)) return back();
  if (n == 0) {
    krto("\\n Verbal description missing.", err);
    if (iserr(err)) return back();
    seterr(err, "E-no verbal description");
    return peretm("DXVDCF", err);
  }
  std::string word;
  int end = 0;
  command_file::cmgnwc(word, n, 1, end, 1, cm, err);
  if (iserr(err)) return back();
  const int start = std::abs(cm.cmst(n));
  const int eqpos = start + end;  // one blank after "description"
  if (eqpos > cm.cmen(n) || cm.cmch(eqpos) != '=') return internal("E-expected =");
  // The loops below run from after "=" to before the last character, so both signs must be where
  // they are expected.
  if (cm.cmch(cm.cmen(n)) != ';') return internal("E-expected ;");
  int count = 1;
  for (int i = eqpos + 1; i < cm.cmen(n); ++i)
    if (cm.cmch(i) == npch) ++count;
  tables::verbal_description_t& v = tables::verbal_description;
  // The 3 spare lines are for the method line and two Command-file lines; a file name of 147
  // characters or more would need three and is left out.
  if (!allocate(std::max(1, count + 3), "DXVDCF", err)) return;
  int line = 1, col = 0;
  for (int i = eqpos + 1; i < cm.cmen(n); ++i) {
    const char c = cm.cmch(i);
    if (c == npch) {
      if (++line > v.NUMDES) return internal("E-CURNUM,MMDES error");
      // Text past column 79 is dropped up to the next marker, which starts a new line at column 0.
      col = 0;
    } else if (col < int(kLine)) {
      v.desc(line)[std::size_t(col++)] = c;
    }
  }
  v.CURNUM = line;
  int again = 0;
  // The same search is made again after the first statement has been used; a further hit means the
  // description was given twice, which is refused.
  command_file::cmgnck("verbal", again, cm, err);
  if (iserr(err)) return back();
  if (again != 0) {
    krto1("\\n Found at least two lots of verbal description.\\n%s", "  This is not allowed.", 0, err);
    if (iserr(err)) return back();
    seterr(err, "E-Repeated verbal description");
    return peretm("DXVDCF", err);
  }
  vbdsce(v.NUMDES, v.CURNUM, v.desc, m, err);
  if (iserr(err)) return back();
  krto("\\n VERBAL DESCRIPTION IS AS FOLLOWS:\\n", err);
  for (int i = 1; i <= v.CURNUM && !iserr(err); ++i) krto1("%t", kr::rtrim(v.desc(i)), 0, err);
  if (iserr(err)) return back();
}

}  // namespace run_files

/*
 * Runs the start-up dialogue for the basic options and draws its menu. krcbop is the centre: it
 * turns command-line keys into the same selection lines a user would type, passes each to krpbop,
 * and keeps the outcome in one BasicState. When the loop ends, krsbop puts batch and brief into
 * effect and writes the report lines. Errors travel in err: the work stops at the first one, and
 * the larger routines hand their own name to peret before returning.
 */
#include "options/basic.h"

#include <array>

#include "options/help.h"
#include "services/answers.h"
#include "services/cmdline.h"
#include "services/errors.h"
#include "services/input.h"
#include "services/kr_types.h"
#include "lifecycle/logfile.h"
#include "services/message.h"
#include "lifecycle/report.h"
#include "services/settings.h"
#include "lifecycle/startup.h"
#include "services/strings.h"

namespace options {

using namespace services;
using namespace lifecycle;

namespace {

// The basic-option codes, in the order they are tested.
constexpr std::array<std::string_view, 12> kCodes = {"bat", "bpr", "asi", "sti", "sif", "log",
                                                     "rpt", "klg", "dro", "dre", "whs", "esh"};

const std::string kSelectionLine(70, ' ');

}  // namespace

// Cuts or pads the code to three characters before an exact, case-sensitive comparison: "batch"
// becomes "bat" and gives 1, while "ba" becomes "ba " and gives 0.
int krbop(std::string_view code) {
  const std::string c = kr::pad(code.substr(0, std::min<std::size_t>(code.size(), 3)), 3);
  for (std::string_view k : kCodes)
    if (c == k) return 1;
  return 0;
}

void krdbop(std::string_view title, std::string_view part, int batch, int brief, char sti, int sif, int log,
            std::string& err) {
  if (part == "top") {
    // Both marks are three characters wide, so the columns stay aligned. STI and ASI test the same
    // letter and are never marked together.
    auto mark = [](bool on) { return std::string(on ? "-->" : "   "); };
    options_frame(19, title, "%s ( --> indicates those in effect )", err);
    if (!iserr(err))
      krto2("\\n  %s BAT Run in batch         ", " %s STI Take inputs from a Stored-input file", mark(batch != 0),
            mark(sti == 'u'), 0, 0, err);
    if (!iserr(err))
      krto2("  %s BPR Brief prompts        ", " %s SIF Store inputs on a file", mark(brief != 0), mark(sif != 0), 0,
            0, err);
    if (!iserr(err))
      krto2("  %s LOG Output to log file   ", " %s ASI Add to incomplete Stored-input file", mark(log != 0),
            mark(sti == 'a'), 0, 0, err);
    if (iserr(err)) return peret("KRDBOP");
    return;
  }
  if (part == "bot") {
    krto1("\\n Select an option   :  <opt>%s", "      Deselect an option      : -<opt>", 0, err);
    if (!iserr(err)) krto1(" Help for an option : ?<opt>%s", "      Help on all options     : ??", 0, err);
    if (!iserr(err))
      krto1(" Redisplay options  : /%s\\n", "           Finish option selection : Carriage return", 0, err);
    if (iserr(err)) return peret("KRDBOP");
    return;
  }
  seterr(err, "E-Unexpected PART");
  krpger(0);
  peretm("KRDBOP", err);
}

void options_frame(int lead, std::string_view title, std::string_view legend, std::string& err) {
  // The two runs of 49 and 11 signs join into a rule of 60.
  krto2("\\n\\n %s%s", "\\x", std::string(49, '+'), std::string(11, '+'), 0, 0, err);
  if (!iserr(err)) krto2("\\n\\n%s%s OPTIONS", "\\x", std::string(std::size_t(lead), ' '), title, 0, 0, err);
  // The legend is itself the format, and its %s takes the 13 blanks that indent it.
  if (!iserr(err)) krto1(legend, std::string(13, ' '), 0, err);
}

void krsbop(int batch, int brief, std::string& err) {
  // The qualifier is needed: without it the name would find this function, which would call itself
  // without end.
  lifecycle::krsbop(batch, brief, err);
  if (iserr(err)) return peret("KRSBOP");
  int rpt = 0, unit = 0;
  krrpt(rpt, unit, err);
  if (iserr(err)) return peret("KRSBOP");
  if (rpt != 0) {
    std::string release;
    relinf(release);
    // The text from position 18 on is used. The min keeps substr from throwing when the release
    // text is shorter, leaving nothing after the equals sign.
    const std::string line = "Release = " + release.substr(std::min<std::size_t>(18, release.size()));
    krtog('f', unit, "%t", "\\x", "\\x", kr::pad(line, 100), "", "", 0, 0, 0.0f, 0.0f, err);
    if (iserr(err)) return peret("KRSBOP");
  }
  char letter = 'n';
  int stiunit = 0;
  krsti(letter, stiunit, err);
  if (iserr(err)) return peret("KRSBOP");
  if (letter == 'u' || letter == 'a') {
    krfnrp(letter == 'u' ? "STI file" : "ASI file", stiunit, err);
    if (iserr(err)) return peret("KRSBOP");
  }
}

void krcbop(std::string_view title, int cmdline, int& nomenu, std::string& err) {
  const krbas1_t& b = krbas1;
  // Set before the loop, because nomenu decides there whether the menu opens once the command-line
  // keys are used up.
  if (!b.infn.empty() || !b.outfn.empty() || !b.othwd.empty()) nomenu = 1;
  bool menu = !(cmdline != 0 && (b.clsti || b.clcmf || b.cllog || b.cllon));
  if (!menu) {
    krto("\\n (Processing command line options.)\\n", err);
    if (iserr(err)) return peret("KRCBOP");
  }
  BasicState s;
  // Set before any selection is carried out, so krpbop already sees a batch run when it handles
  // "log" or "sti".
  if (!menu && (b.clsti || b.clcmf)) s.batch = 1;
  int phase = 0;
  bool draw = menu;
  bool finish = false;
  while (!finish) {
    if (draw) {
      krdbop("KORIMAT", "top", s.batch, s.brief, s.sti, s.sif, s.log, err);
      if (!iserr(err)) krdbop(" ", "bot", s.batch, s.brief, s.sti, s.sif, s.log, err);
      if (iserr(err)) return peret("KRCBOP");
      draw = false;
    }
    std::string line = kSelectionLine;
    // Without the menu, phase 0 supplies "log" if a log key was given and phase 1 supplies "sti"
    // if that key was given. With both keys, the first pass runs "log", the second runs "sti", and
    // then the loop ends or, when nomenu is 0, the menu opens.
    if (!menu && phase == 0) {
      phase = 1;
      if (!(b.cllog || b.cllon)) continue;
      line = kr::pad("log", 70);
    } else if (!menu && phase == 1) {
      phase = 2;
      if (!b.clsti) {
        if (nomenu != 0) break;
        menu = draw = true;
        continue;
      }
      line = kr::pad("sti", 70);
    } else {
      read_selection("Your selection >", line, err);
      if (iserr(err)) return peret("KRCBOP");
    }
    fbtrcs(line, "lower", err);
    if (iserr(err)) return peret("KRCBOP");
    // A blank line finishes the selection. The test also has to come before line[0], which needs a
    // line that is not empty.
    if (kr::rtrim(line).empty()) break;
    if (line[0] == '/') {
      draw = true;
      continue;
    }
    if (line[0] == '?') {
      std::string request = line.substr(1), code;
      krhop(request, 3, code, err);
      if (iserr(err)) return peret("KRCBOP");
      continue;
    }
    const char sign = line[0] == '-' ? '-' : '+';
    // "-log" gives sign '-' and code "log"; plain "log" gives '+' and the same code.
    const std::string code = sign == '-' ? line.substr(1, 3) : line.substr(0, 3);
    std::string state(70, ' ');
    krpbop(sign, code, s, state, title, err);
    if (iserr(err)) return peret("KRCBOP");
    krto1("%t\\n", state, 0, err);
    if (iserr(err)) return peret("KRCBOP");
    // Reached after "sti" from the command line; after "log" the phase is still 1 and the loop
    // goes round again.
    if (!menu && phase == 2) {
      if (nomenu != 0) break;
      menu = draw = true;
    }
  }
  krsbop(s.batch, s.brief, err);
  if (iserr(err)) return peret("KRCBOP");
  if (nomenu != 0 && b.cllog == 0 && b.cllon == 0) return;  // the caller's own options step goes on
  krtlg(s.tmplog, s.keeptmp, err);
  if (iserr(err)) return peret("KRCBOP");
}

void read_selection(std::string_view prompt, std::string& line, std::string& err) {
  // Clears the previous selection, so the line starts as 70 blanks whatever the caller passed in.
  line.assign(70, ' ');
  krto(prompt, err);
  if (!iserr(err)) krincs(line, err);
  if (!iserr(err)) fbtrcs(line, "lower", err);
}

void ask_log_mode(char& letter, std::string& err) {
  krtog('t', 0, " Do you want output to go both to the terminal%s", "  or just to the log file  [L]?  %s", "\\x",
        " and the log file   [B]", "([B] is the default)", "", 0, 0, 0.0f, 0.0f, err);
  if (iserr(err)) return;
  char a = ' ';
  // The blank in "bl " lets an empty answer through, and it then counts as 'b'. On an error,
  // letter keeps the caller's value.
  ansck(a, "bl ", err);
  if (iserr(err)) return;
  letter = kr::lower(a) == 'l' ? 'l' : 'b';
}

}  // namespace options

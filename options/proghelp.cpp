// The help pages of the program options, shown by "?" and a code, or all of
// them for "??", at the program-options screen.
#include <algorithm>
#include <vector>

#include "options/help.h"
#include "options/progscreen.h"
#include "services/errors.h"
#include "services/kr_types.h"
#include "services/message.h"

namespace options {

using namespace services;

namespace {

// A page and the codes it answers.
struct ProgramPage {
  // page.code is the text of the heading and need not be something a user can type, as with "N**"
  // and "IZ1 and KZ2".
  HelpPage page;
  // What a request is compared with. The entries must be in lower case, since fxhop folds the
  // typed code before it searches, and three letters long to match a code cut to three.
  std::vector<std::string_view> codes;
};

// In the order of "??". The NAX page is shown to a generated program only.
const std::vector<ProgramPage>& program_pages() {
  // Built once, on the first call. No code is listed under two pages, so the order matters for the
  // full listing but not for a single request. show_help_page prints at most 21 text lines of a
  // page, so a longer text would lose its end.
  static const std::vector<ProgramPage> pages = {
      {{"EAA",
        "Echo all activity",
        {"Echoing activity means reporting each read, formula, set,",
         "subset, display, write, backsolve and update as it is",
         "calculated, and how many nonzeros each submatrix has.",
         "",
         "In a simulation, by default only the first step is echoed.",
         "Select EAA (or put the statement  eaa = yes ;  in the Command",
         "file) to echo all steps.",
         "",
         "When no simulation is carried out, everything is echoed by",
         "default; then -EAA (or  eaa = no ;) turns echoing off.",
         "",
         "Echoing all activity can give a great deal of output; it is",
         "most useful together with a LOG file.",
         "",
         "Further details are given in chapter 2 of KRD-3."}},
       {"eaa"}},
      {{"CPU",
        "Report CPU times",
        {"CPU reports the processing time (not the elapsed time) taken",
         "by each stage of the simulation, to the screen and to the",
         "LOG file.",
         "",
         "These reports are valid only under some operating systems",
         "(such as VAX/VMS).",
         "",
         "Further details are given in chapter 2 of KRD-3.",
         ""}},
       {"cpu"}},
      {{"NAX",
        "Name AXS/T files",
        {"The translator writes the Auxiliary Statement and Auxiliary",
         "Table files of a program with the program's name and the",
         "suffixes .AXS and .AXT.",
         "",
         "If these files have another name, or are in another",
         "directory, select NAX and give their path or file name",
         "(without the suffix) when you are asked for it. Both files",
         "must have the same name.",
         "",
         "NAX matches the Command-file statement",
         "    auxiliary files = <name> ;",
         "",
         "When no path is given, the places where the program looks",
         "for the Auxiliary files are described in the manual.",
         "",
         "The names you give here are used for the rest of the run.",
         "",
         "Further details are given in chapter 3 of KRD-3."}},
       {"nax"}},
      {{"CMF",
        "Input from a KORIMAT command file",
        {"A generated program can take its inputs from a Command file:",
         "a text file of brief commands, which can mostly be given in",
         "any order. They say, for example, which method and how many",
         "steps to use, the names of the files, the closure and the",
         "shocks.",
         "",
         "After you select CMF and give the name of the Command file,",
         "the run needs no further input, except what is read from",
         "files or from the terminal as the Command file says.",
         "",
         "You can also start the program with  -cmf <file name>  on",
         "the command line.",
         "",
         "Further details are given in chapter 3 of KRD-3.",
         ""}},
       {"cmf"}},
      {{"N**",
        "Do no eq,displays,writes,assertions,updates,simulations",
        {"These options omit the action named:",
         "   NEQ  no equations,    NDS  no displays,   NWR  no writes,",
         "   NAS  no assertions,   NUD  no final updates,",
         "   NSM  no simulation.",
         "",
         "With NUD the intermediate updates are done, but the final",
         "update of the data file is not.",
         "",
         "With NEQ no equations are calculated, so no simulation can be",
         "carried out.",
         ""}},
       {"neq", "nds", "nwr", "nas", "nud", "nsm"}},
      {{"NIR",
        "Don't do solution iterative refinement",
        {"By default the solution of the linear equations is improved",
         "by iterative refinement, a correction that usually takes",
         "little time and memory.",
         "",
         "If the refinement takes too long for your model, NIR turns",
         "it off. The solution is then the one the solver finds,",
         "without the correction.",
         "",
         "Further details are given in chapter 12 of KRD-3.",
         "",
         ""}},
       {"nir"}},
      {{"NRP",
        "Don't reuse pivots",
        {"By default the pivots of the LU decomposition at the first",
         "step of a multi-step solution are saved and reused at the",
         "later steps.",
         "",
         "This is often faster, but it does not work for every model.",
         "If it causes problems, NRP turns it off, and the pivots are",
         "chosen afresh at every step.",
         "",
         "See also the zero coefficients options IZ1 and KZ2.",
         "",
         "",
         "Further details are given in chapter 12 of KRD-3.",
         ""}},
       {"nrp"}},
      {{"IZ1 and KZ2",
        "Zero coefficients options",
        {"Zero coefficients are entries of the Equations matrix that",
         "are zero for the current base data but could be nonzero for",
         "other data.",
         "",
         "By default they are not stored on the Equations file at step",
         "1 (IZ1: ignore zero coefficients in step 1) and they are",
         "stored at steps 2, 3 and so on only when KZ2 is selected.",
         "",
         "Keeping them at the first step helps the reuse of pivots at",
         "later steps, so with more than one or two steps -IZ1 (keep",
         "them) may be faster.",
         "",
         "See also option NRP.",
         "",
         "Further details are given in chapter 12 of KRD-3.",
         ""}},
       {"iz1", "kz2"}},
      {{"RQF",
        "Required figures agreement (extrap)",
        {"The Extrapolation Accuracy (XAC) file reports how many",
         "figures of accuracy each component of each endogenous",
         "variable, and of the backsolved variables, is calculated to.",
         "",
         "RQF sets the number of figures of agreement you require.",
         "This decides which results are annotated ERA and XRA on the",
         "XAC file.",
         "",
         "You are asked for the number of figures; a negative number",
         "counts as 0, which leaves the default.",
         "",
         "",
         "Further details are given in chapter 8 of KRD-3.",
         ""}},
       {"rqf"}},
      {{"SVX",
        "Select variables on XAC file (later)",
        {"By default the Extrapolation Accuracy (XAC) file reports all",
         "endogenous variables and the backsolved variables.",
         "",
         "With SVX you choose the variables reported on the XAC file.",
         "You are asked for them later in the run.",
         "",
         "This keeps the XAC file small when only a few variables are",
         "of interest.",
         "",
         "The variables not chosen are still calculated as usual;",
         "only the report on the XAC file leaves them out.",
         "",
         "You choose them as you choose other sets of variables.",
         "",
         "Further details are given in chapter 8 of KRD-3."}},
       {"svx"}},
      {{"NWE",
        "Dont't warn how well equations solved",
        {"Warnings are normally given when an equation is not solved",
         "accurately, that is when its left-hand side differs from its",
         "right-hand side by more than a small amount.",
         "",
         "NWE suppresses these warnings. We advise against it: the",
         "warnings can show that the results are not to be trusted.",
         "",
         "",
         "Further details are given in chapter 12 of KRD-3.",
         ""}},
       {"nwe"}},
      {{"SSI",
        "Several subintervals; extrap after each",
        {"Normally three multi-step solutions are calculated and the",
         "results are extrapolated after the third.",
         "",
         "SSI splits the simulation into several subintervals. For",
         "each subinterval three multi-step calculations are done and",
         "extrapolated before the next subinterval begins.",
         "",
         "You are asked for the number of subintervals, at least 2.",
         "",
         "",
         "Further details are given in chapter 8 of KRD-3.",
         ""}},
       {"ssi"}},
      {{"DTO",
        "Display, Terminal/Text write Options",
        {"DTO opens a second options screen, with the options for",
         "DISPLAY files and for writes to text files or the terminal.",
         "",
         "Carriage Return on that screen returns to the main options",
         "menu.",
         "",
         "Further details are given in chapter 2 of KRD-3."}},
       {"dto"}},
      {{"M28",
        "Use MA28 routines (rather than MA48)",
        {"PALVIN and generated programs solve the linear equations with",
         "the newer MA48 Harwell routines by default.",
         "",
         "M28 chooses the older MA28 routines instead.",
         "",
         "Further details are given in chapter 12 of KRD-3."}},
       {"m28"}},
      {{"SUI",
        "Save updated formula(initial) data",
        {"By default the updated values of coefficients whose initial",
         "values come from a FORMULA(INITIAL) are not saved.",
         "",
         "SUI writes them to an extra updated data file, whose name",
         "you are asked for.",
         "",
         "In a Command file use the statement  sui = yes ;  and give",
         "the name of the updated formula initial data file.",
         "",
         "",
         "Further details are given in chapter 8 of KRD-3.",
         "",
         ""}},
       {"sui"}},
      {{"NWT",
        "Use Newton's method",
        {"Newton's method may help to solve models whose equations are",
         "all levels equations.",
         "",
         "It should rarely be used otherwise.",
         "",
         "Further details are given in chapter 8 of KRD-3.",
         "",
         ""}},
       {"nwt"}},
  };
  return pages;
}

// Compares the heading code, which is in upper case here, unlike the entries of codes. Both the
// single request and the full listing go through this test, so a caller other than "fx" cannot
// reach the NAX page either way.
bool shown_for(const ProgramPage& p, std::string_view caller) { return p.page.code != "NAX" || caller == "fx"; }

}  // namespace

// The result tells which error err holds, not whether the options exist: true means that the
// notice was printed and err now carries the withdrawal error, false that printing the notice
// failed. The caller uses it to choose between peretm and peret.
bool nsc_nse_withdrawn(std::string& err) {
  krto2("\\n \\%\\% The options NSC and NSE are no longer available.", "\\n See section 14.4 of KRD-3.", "", "", 0, 0,
        err);
  // A failure in printing is kept as it is; going on would replace it with the withdrawal error.
  if (iserr(err)) return false;
  // Set after the notice has been printed, because an error already in err would look like a
  // failure of the printing.
  seterr(err, "E-Options NSC/NSE no longer available");
  return true;
}

// Answers a single code by trying three sources in turn: the basic options, the withdrawn codes,
// then the table here. A request for everything shows the pages of this table and then the basic
// ones. maxlen must be at least 3, or the shortened code could match no entry; with a larger
// value, extra letters after a code stop it from matching.
void fxhop(std::string_view caller, std::string& request, int maxlen, std::string& code, std::string& err) {
  // Both start at 0, which allhelp depends on: kribop sets it to 1 for "?" but does not clear it.
  int allhelp = 0, isbasic = 0;
  kribop(request, maxlen, code, isbasic, allhelp, err);
  if (iserr(err)) return peret("FXHOP ");
  // The blanks that kribop adds would spoil the exact comparisons below. The caller's code keeps
  // them and its original case.
  const std::string c = kr::to_lower(kr::rtrim(code));
  // A single request is dealt with entirely inside this block, and each path through it returns.
  if (allhelp == 0) {
    // Basic codes are not in program_pages, so without this branch they would end at the message
    // that help is not available.
    if (isbasic != 0) {
      // The 0 asks for one page; krbhop also prints its closing line, which a page from the table
      // here does not get.
      krbhop(c, 0, err);
      if (iserr(err)) peret("FXHOP ");
      return;
    }
    // These two have no page. Asking for help on them is treated as an error, not as an unknown
    // code, so the caller gets control back with err set.
    if (c == "nsc" || c == "nse") {
      // peretm goes with an error raised here by seterr, peret with one passed up from a service,
      // as elsewhere in these dialogues.
      return nsc_nse_withdrawn(err) ? peretm("FXHOP ", err) : peret("FXHOP ");
    }
    for (const ProgramPage& p : program_pages()) {
      // One page can answer several codes: "nud" is found in the list of the page headed "N**",
      // and "kz2" in that of "IZ1 and KZ2". The heading itself is not searched, so typing "n**"
      // does not match that page.
      if (!shown_for(p, caller) || std::find(p.codes.begin(), p.codes.end(), c) == p.codes.end()) continue;
      show_help_page(p.page.code, p.page.title, p.page.text, err);
      // No return is needed inside the test, because the routine ends on the next line with or
      // without an error.
      if (iserr(err)) peret("FXHOP ");
      return;
    }
    // Reached for a code in no list, and also for "nax" when the caller is not "fx", so a hidden
    // page looks the same as a missing one.
    no_help_line(c, "help is not available yet.", err);
    if (iserr(err)) peret("FXHOP ");
    return;
  }
  // From here on every page is wanted, and the code is blank and plays no part.
  for (const ProgramPage& p : program_pages()) {
    // A hidden page is passed over before the pause, so the user is not asked to continue after a
    // page that was not shown.
    if (!shown_for(p, caller)) continue;
    show_help_page(p.page.code, p.page.title, p.page.text, err);
    if (iserr(err)) return peret("FXHOP ");
    int stop = 0;
    // Asked after the last page of this table too, since the basic pages follow it.
    krbbm(stop, err);
    if (iserr(err)) return peret("FXHOP ");
    // Returns at once, so neither the basic pages nor the closing line of krbhop appear. Stopping
    // later, among the basic pages, does show that line.
    if (stop != 0) return;
  }
  // With 1 as its second argument krbhop ignores the blank code and shows its whole table, with
  // its own pauses and closing line.
  krbhop(code, 1, err);
  if (iserr(err)) peret("FXHOP ");
}

}  // namespace options

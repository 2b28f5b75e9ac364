/*
 * Opens or creates the Equations and BCV files and fills rf with their names and the model's name,
 * version and identifier. One road takes the answers from Command file statements, the other asks
 * at the terminal, and eqbcv_files picks between them. On either road existing files bring their
 * identification with them, read from the Equations file, while for new files it comes from
 * statements or questions. A flag in fxlg1 is set only once its file is open, and rf.usoebc only
 * once both existing files are. Errors travel in err, which is tested after nearly every call.
 */
#include "run_files/eqbcv.h"

#include <cstdlib>

#include "command_file/access.h"
#include "command_file/optstmts.h"
#include "command_file/progopts.h"
#include "header_array/model_ident.h"
#include "run_files/nondata.h"
#include "run_files/ondf_util.h"
#include "services/answers.h"
#include "lifecycle/askname.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/input.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/names.h"
#include "lifecycle/openfile.h"
#include "lifecycle/report.h"
#include "services/units.h"

namespace run_files {

using namespace services;
using namespace lifecycle;
using command_file::fxlg1;
using tables::krcm_t;

namespace {

void back() { ondf_back(); }
void fail(std::string_view text, std::string& err) { ondf_fail(text, err); }

// Opens name + suffix with the status; actual receives the full name.
int open_with_suffix(int unit, std::string_view status, const std::string& name, std::string_view suffix,
                     std::string& actual, std::string& err) {
  int ok = 0;
  // The opener fills a blank field of 512 characters. It is trimmed afterwards because callers cut
  // the last four characters off the name to get its base.
  actual = std::string(512, ' ');
  opflps(unit, status, "unformatted", name, suffix, actual, ok, err);
  actual = std::string(kr::rtrim(actual));
  return ok;
}

// The model identification of an existing Equations file (its MODL header).
void read_identification(int unit, RunFiles& rf, std::string& err) {
  std::string name, ident;
  int version = 1;
  header_array::rmodel(unit, 0, "", name, version, ident, err);
  if (iserr(err)) return back();
  // Name and identifier are held at fixed widths of 8 and 60, the same widths that the statements
  // and the terminal questions give.
  rf.model = kr::pad(name, 8);
  rf.version = version;
  rf.identifier = kr::pad(ident, 60);
}

// The model identification statements.
void model_identification(krcm_t& cm, RunFiles& rf, std::string& err) {
  command_file::StatementValue m = command_file::statement_value("model =", 'c', 3, 8, cm, err);
  if (iserr(err)) return back();
  rf.model = kr::pad(m.found != 0 ? m.text : "", 8);
  command_file::StatementValue v = command_file::statement_value("version =", 'i', 3, 1, cm, err);
  if (iserr(err)) return back();
  // Without a "version =" statement the version is 1; a missing "model =" leaves eight blanks.
  rf.version = v.found != 0 ? v.i : 1;
  int n = 0;
  command_file::cmgnck("identifier =", n, cm, err);
  if (iserr(err)) return back();
  std::string id;
  if (n != 0) {
    // The text after "identifier = " up to the character before the final ";".
    const std::string s = command_file::cm_statement(cm, n);
    const std::size_t eq = s.find('=');
    if (eq != std::string::npos && s.size() >= eq + 2) {
      // The text starts two places after the "=" and ends before a final ";". In "identifier =
      // abc;" the "=" is at 11 and the ";" at 16, so last becomes 15 and three characters are
      // taken from 13. For "identifier =;" last drops to 11, below 13, and id stays empty.
      std::size_t last = s.size() - 1;
      if (s[last] == ';') --last;
      if (last >= eq + 2) id = s.substr(eq + 2, last - (eq + 2) + 1);
      id = std::string(kr::rtrim(id));
    }
  }
  // Cut before the message below, so that the identifier shown is the one stored.
  if (id.size() > 60) id.resize(60);
  rf.identifier = kr::pad(id, 60);
  krtog('t', 0, " (Model is '%t'.   Version number is %i.)", "\\x", "\\x", kr::rtrim(rf.model), "", "", rf.version, 0,
        0.0f, 0.0f, err);
  if (iserr(err)) return back();
  if (!id.empty()) {
    krto1(" (Model identifier is\\b '%t'.)", id, 0, err);
    if (iserr(err)) return back();
  }
}

// The model's name, version and identifier asked at the terminal.
void ask_identification(std::string& model, int& version, std::string& identifier, std::string& err) {
  // Errors return from here without a traceback entry; both callers add their own.
  krto("\\n Type in the name of the model.", err);
  if (iserr(err)) return;
  std::string line(80, ' ');
  krincs(line, err);
  if (iserr(err)) return;
  // Only the first 8 characters typed are kept, and a shorter name is filled with blanks.
  model = kr::pad(kr::rtrim(line).substr(0, std::min<std::size_t>(8, kr::rtrim(line).size())), 8);
  krto("\\n Type in the VERSION number for the model.", err);
  if (iserr(err)) return;
  krinnt(version, err);
  if (iserr(err)) return;
  krto1(" Version is %i.", "", version, err);
  if (iserr(err)) return;
  krto("\\n Type in the MODEL IDENTIFIER for this version of the model.", err);
  if (iserr(err)) return;
  // Blanked again so that nothing of the model name is left in the field when the identifier is
  // read.
  line = std::string(80, ' ');
  krincs(line, err);
  if (iserr(err)) return;
  const std::string_view id = kr::rtrim(line);
  identifier = kr::pad(id.substr(0, std::min<std::size_t>(60, id.size())), 60);
}

// The statements for existing files are looked for first. When "use equations file" is found the
// function returns before the new-file and identification statements are read, so those have no
// effect here.
void with_command_file(NonDataPlan& plan, const std::string& root, krcm_t& cm, RunFiles& rf, std::string& err) {
  const int equnit = fxun1.w[kUnEquations], bcvunit = fxun1.w[kUnBcv];
  int found = 0;
  std::string name = statement_file_name("use equations file", 4, "the Equations file", root, ".eq4", found, cm, err);
  if (iserr(err)) return back();
  if (found != 0) {
    if (plan.can_simulate == 0) {
      krtog('t', 0, "\\n \\%\\% This program is not capable of doing simulations\\n%s,", "   so cannot use Equations file. \\n%s",
            "  You must use DORIX for simulations.", " (perhaps because there are no UPDATE statements in the model)", "",
            "", 0, 0, 0.0f, 0.0f, err);
      if (iserr(err)) return back();
      return fail("E-Cannot do sim so cannot use Eq file", err);
    }
    // A failed opening shows either in err or only as a zero result. The first is passed up as it
    // is, the second gets its error text here.
    if (open_with_suffix(equnit, "old", name, ".eq4", rf.eq, err) == 0 || iserr(err)) {
      if (iserr(err)) return back();
      return fail("E-Could not open Equations file", err);
    }
    fxlg1.w[command_file::kLgEquations] = 1;
    read_identification(equnit, rf, err);
    // A plain return, because read_identification has already called back() for this error.
    if (iserr(err)) return;
    kriefn(0, equnit, "Using existing Equations file", err);
    if (iserr(err)) return back();
    int bfound = 0;
    std::string bname = statement_file_name("use bcv file", 4, "the BCV file", root, ".bcv", bfound, cm, err);
    if (iserr(err)) return back();
    // Without a "use bcv file" statement the BCV file takes the base of the Equations file's name:
    // "run.eq4" gives "run", which is opened as "run.bcv".
    if (bfound == 0) bname = rf.eq.substr(0, rf.eq.size() - 4);
    if (open_with_suffix(bcvunit, "old", bname, ".bcv", rf.bcv, err) == 0 || iserr(err)) {
      if (iserr(err)) return back();
      return fail("E-Could not open BCV file", err);
    }
    fxlg1.w[command_file::kLgBcv] = 1;
    rf.usoebc = 1;
    kriefn(0, bcvunit, "Using existing Base Coefficient Values file", err);
    if (iserr(err)) return back();
    return;
  }
  name = statement_file_name("equations file =", 4, "the Equations file", root, ".eq4", found, cm, err);
  if (iserr(err)) return back();
  if (found != 0) {
    plan.new_equations_file = 1;
    if (open_with_suffix(equnit, "new", name, ".eq4", rf.eq, err) == 0 || iserr(err)) {
      if (iserr(err)) return back();
      return fail("E-Could not open Equations file", err);
    }
    fxlg1.w[command_file::kLgEquations] = 1;
    kriefn(0, equnit, "New Equations file is", err);
    if (!iserr(err)) krfnrp("equations file", equnit, err);
    if (iserr(err)) return back();
  } else {
    plan.new_equations_file = 0;
    // The model loses its equations mark only when no Equations file is named, no simulation is
    // requested and the newtl word is zero; otherwise plan.model_has_equations stays as the caller
    // set it.
    if (plan.simulation_requested == 0 && command_file::newtl.w[command_file::kNewtlInUse] == 0) plan.model_has_equations = 0;
  }
  if (plan.can_simulate != 0) {
    int bfound = 0;
    std::string bname = statement_file_name("BCV file =", 4, "the BCV file", root, ".bcv", bfound, cm, err);
    if (iserr(err)) return back();
    int ok = 0;
    // The BCV name comes from its statement, else from root ("run" gives "run.bcv"), else it is a
    // temporary one. The last two count as defaulted.
    if (bfound != 0) {
      rf.bcv_name_defaulted = 0;
      ok = open_with_suffix(bcvunit, "new", bname, ".bcv", rf.bcv, err);
    } else {
      rf.bcv_name_defaulted = 1;
      if (!root.empty()) {
        ok = open_with_suffix(bcvunit, "new", root, ".bcv", rf.bcv, err);
      } else {
        ok = open_temporary(bcvunit, ".bcv", fio::Form::unformatted, rf.bcv);
      }
    }
    if (iserr(err)) return back();
    if (ok == 0) return fail("E-Could not open BCV file", err);
    fxlg1.w[command_file::kLgBcv] = 1;
    // Only a name given by a statement is announced and passed to krfnrp; a defaulted one is just
    // marked in rf.
    if (rf.bcv_name_defaulted == 0) {
      kriefn(0, bcvunit, "New Base Coefficient Values file is", err);
      if (!iserr(err)) krfnrp("bcv file", bcvunit, err);
      if (iserr(err)) return back();
    }
  }
  // Reached only when no existing files are used, and also when no new Equations file was named.
  model_identification(cm, rf, err);
}

void at_terminal(NonDataPlan& plan, RunFiles& rf, std::string& err) {
  const int equnit = fxun1.w[kUnEquations], bcvunit = fxun1.w[kUnBcv];
  // The loop repeats in one case: an existing Equations file was not opened but no error was set.
  // The first question is then put again, so the user can still choose new files.
  for (;;) {
    // Preset to 'n' so that a program that cannot simulate skips the question and goes straight to
    // the new files.
    char answer = 'n';
    if (plan.can_simulate != 0) {
      krto1("\\n Do you want to use existing Equations and \\n%s", "  BCV (Base Coefficient Values) files ? [y/N]", 0,
            err);
      if (iserr(err)) return back();
      ansck(answer, " yn", err);
      if (iserr(err)) return back();
      if (answer == ' ') answer = 'n';
    }
    if (answer == 'y') {
      krto1("\\n Existing Equations file\\n%s", " -----------------------", 0, err);
      if (iserr(err)) return back();
      std::string actual(512, ' ');
      int ok = 0;
      opapps(equnit, "old", "unformatted", ".eq4", actual, ok, err);
      if (iserr(err)) return back();
      if (ok == 0) continue;
      rf.eq = std::string(kr::rtrim(actual));
      fxlg1.w[command_file::kLgEquations] = 1;
      read_identification(equnit, rf, err);
      if (iserr(err)) return;
      // At least one character must stand before the four-character suffix, or there would be no
      // base for the BCV name below.
      if (rf.eq.size() <= 4) return fail("E-EQS file name problem", err);
      krto1("\\n Existing Base Coefficient Values file\\n%s", " -------------------------------------", 0, err);
      if (iserr(err)) return back();
      actual = std::string(512, ' ');
      opsfod(bcvunit, rf.eq.substr(0, rf.eq.size() - 4), "old", "unformatted", 1, ".bcv", actual, ok, err);
      if (iserr(err)) return back();
      // Unlike the Equations file above, a BCV file that does not open ends the dialogue with an
      // error, since its name was derived and not typed.
      if (ok == 0) return fail("E-BCV file not opened", err);
      rf.bcv = std::string(kr::rtrim(actual));
      fxlg1.w[command_file::kLgBcv] = 1;
      rf.usoebc = 1;
      return;
    }
    // Here new_equations_file is an input that the caller must have set, whereas the Command file
    // road sets it itself.
    if (plan.new_equations_file != 0) {
      int len = 0;
      // This call also asks for the model identification, so it is not asked again on this branch.
      fbopeq(equnit, ".eq4", rf.eq, len, rf.model, rf.version, rf.identifier, err);
      if (iserr(err)) return back();
      fxlg1.w[command_file::kLgEquations] = 1;
      krfnrp("equations file", equnit, err);
      if (iserr(err)) return back();
      if (len - 4 < 1) {
        return ondf_internal("E-File length problem", err);
      }
      if (plan.can_simulate != 0) {
        // The suffix is replaced by length: "run.eq4" has len 7, so three characters are kept and
        // the name becomes "run.bcv".
        rf.bcv = rf.eq.substr(0, std::size_t(len - 4)) + ".bcv";
        int ok = 0;
        opflpn(bcvunit, rf.bcv, "new", "header", ok, err);
        if (iserr(err)) return back();
        if (ok == 0) return fail("E-Unable to open BCV file", err);
        fxlg1.w[command_file::kLgBcv] = 1;
        kriefn(0, bcvunit, "Base Coefficient Values file is", err);
        if (!iserr(err)) krfnrp("bcv file", bcvunit, err);
        if (iserr(err)) return back();
      }
      return;
    }
    // With no Equations file to create, its name is left empty and the identification is asked
    // directly before the BCV file is named.
    rf.eq.clear();
    ask_identification(rf.model, rf.version, rf.identifier, err);
    if (iserr(err)) return back();
    krto1("\\n New BCV file\\n%s", " ------------", 0, err);
    if (iserr(err)) return back();
    std::string actual(512, ' ');
    int ok = 0;
    opapps(bcvunit, "new", "unformatted", ".bcv", actual, ok, err);
    if (iserr(err)) return back();
    if (ok == 0) return fail("E-Unable to open BCV file", err);
    rf.bcv = std::string(kr::rtrim(actual));
    fxlg1.w[command_file::kLgBcv] = 1;
    return;
  }
}

}  // namespace

// Any nonzero cmf selects the Command file road; root and cm are not used at the terminal.
void eqbcv_files(NonDataPlan& plan, int cmf, const std::string& root, krcm_t& cm, RunFiles& rf, std::string& err) {
  if (cmf != 0) {
    with_command_file(plan, root, cm, rf, err);
  } else {
    at_terminal(plan, rf, err);
  }
}

void fbopeq(int unit, std::string_view suffix, std::string& name, int& length, std::string& model, int& version,
            std::string& identifier, std::string& err) {
  krto1("\\n  THE EQUATIONS FILE TO BE CREATED\\n%s", "  --------------------------------", 0, err);
  if (iserr(err)) return peret("FBOPEQ");
  std::string actual(512, ' ');
  int ok = 0;
  opapps(unit, "new", "unformatted", suffix, actual, ok, err);
  if (iserr(err)) return peret("FBOPEQ");
  // No second try is offered here, so the identification questions are put only once the file is
  // open.
  if (ok == 0) {
    seterr(err, "E-UNABLE TO OPEN THE NEW EQUATIONS FILE");
    return peretm("FBOPEQ", err);
  }
  name = std::string(kr::rtrim(actual));
  length = nlfnam(name, err);
  // Skipped when nlfnam sets an error; the single test below then serves both calls.
  if (!iserr(err)) ask_identification(model, version, identifier, err);
  if (iserr(err)) return peret("FBOPEQ");
}

}  // namespace run_files

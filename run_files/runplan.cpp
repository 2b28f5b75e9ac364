/*
 * Settles what a run will carry out and reports it. fxpop combines the flags and counts already
 * read with the option statements, fxclos and fxcsbt scan the Command file for closure, shock and
 * subtotal statements, and fbcdpd writes the resulting actions. The scans rely on the sign of
 * cmst: a negative entry is a statement already taken, and fxclos turns its own marks positive
 * again so that later steps still find the statements.
 */
#include "run_files/runplan.h"

#include <cstdlib>

#include "command_file/access.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/message.h"

namespace run_files {

using namespace services;

void fxpop(RunFlags& f, bool complementarities, const PlanOptions& o, PlanCounts& c, std::string& err) {
  // A class switched off does nothing; otherwise its extra statements add
  // to what it has to do.
  auto settle = [](bool off, int& todo, int now, int read) {
    todo = off ? 0 : todo + now - read;
    return !off && todo > 0;
  };
  f.displays = settle(o.nds, c.ds_todo, c.numds, c.numds0);
  // settle stands first so that wr_todo is brought up to date even when transfers alone would set
  // the flag.
  f.writes = settle(o.nwr, c.wr_todo, c.numwr, c.numwr0) || (!o.nwr && c.numtr > 0);
  f.assertions = settle(o.nas, c.as_todo, c.numas, c.numas0);
  // The order matters from here: simulation and updates need the settled equations flag, and final
  // updates need the settled updates flag.
  f.equations = f.equations && !o.neq;
  f.simulation = f.simulation && f.equations && !o.nosim;
  f.updates = f.updates && f.equations && !o.nosim;
  f.final_updates = f.updates && !o.nud;
  // A blank letter means no echo with a simulation but echo without one.
  f.echo_all = f.simulation ? o.eaa == 'y' : o.eaa != 'n';
  if (f.equations && !f.simulation) f.eq_without_sim = 1;
  if (f.simulation && complementarities && !f.final_updates) {
    krto1("\\n \\%\\% You must do final updates for models containing %t.", "Complementarity statements", 0, err);
    if (!iserr(err))
      krto1("\\n   [Remove \"nud = yes ;\" from %t.]", "your Command file if it is there", 0, err);
    if (iserr(err)) return peret("FXPOP");
    seterr(err, "E-Must do final updates when are complementarities");
    peretm("FXPOP", err);
  }
}

namespace {

// Takes the next unprocessed statement beginning with the words, and marks
// it unprocessed again; n 0 when there is none.
void find_unmarked(std::string_view words, int& n, tables::krcm_t& cm, std::string& err) {
  command_file::cmgnck(words, n, cm, err);
  // abs keeps the entry's value and drops only the mark, so a second search finds the same
  // statement.
  if (!iserr(err) && n > 0) cm.cmst(n) = std::abs(cm.cmst(n));
}

// The first word of statement n.
std::string first_word(int n, const tables::krcm_t& cm, std::string& err) {
  std::string word(128, ' ');
  int endoff = 0;
  command_file::cmgnwc(word, n, 1, endoff, 0, cm, err);
  return std::string(kr::rtrim(word));
}

}  // namespace

void fxclos(int& closure, int& shocks, int& levels, tables::krcm_t& cm, std::string& err) {
  levels = 0;
  closure = shocks = 0;
  int n = 0;
  // One statement of one kind is enough; n keeps its number past the loop.
  for (const char* kind : {"exogenous", "endogenous", "modify", "rest", "swap", "use", "take"}) {
    find_unmarked(kind, n, cm, err);
    if (iserr(err)) return peret("FXCLOS");
    if (n > 0) break;
  }
  // Without closure statements shocks are not looked for, and all three results stay 0.
  if (n == 0) return;
  closure = 1;
  for (const char* kind : {"final_level", "change", "percent_change"}) {
    find_unmarked(kind, n, cm, err);
    if (iserr(err)) return peret("FXCLOS");
    if (n > 0) {
      levels = 1;
      shocks = 1;
      return;
    }
  }
  // These shocks stay marked as taken, so each call moves on to the next one; unmarking them here
  // would find the same statement forever.
  while (levels == 0) {
    command_file::cmgnck("shock", n, cm, err);
    if (iserr(err)) return peret("FXCLOS");
    if (n == 0) break;
    const std::string s = command_file::cm_statement(cm, n);
    // Looks for "rate%" in any case; starting at p = 4 keeps p - 4 from going below zero.
    for (std::size_t p = 4; p < s.size(); ++p)
      if (s[p] == '%' && kr::same_text_nocase(std::string_view(s).substr(p - 4, 4), "rate")) levels = 1;
  }
  // Takes the marks off the shock statements again; without this the search below would miss those
  // the loop took.
  for (int k = 1; k <= cm.ncmst; ++k) {
    const std::string w = first_word(k, cm, err);
    if (iserr(err)) return peret("FXCLOS");
    if (kr::same_text_nocase(w, "shock")) cm.cmst(k) = std::abs(cm.cmst(k));
  }
  for (const char* kind : {"shock", "ashock"}) {
    find_unmarked(kind, n, cm, err);
    if (iserr(err)) return peret("FXCLOS");
    if (n > 0) {
      shocks = 1;
      return;
    }
  }
}

void fxcsbt(int cmf_in_use, bool simulation, tables::krcm_t& cm, int& nsubto, std::string& err) {
  nsubto = 0;
  if (cmf_in_use != 0 && simulation) {
    for (int k = 1; k <= cm.ncmst; ++k) {
      // Statements already taken are not counted.
      if (cm.cmst(k) < 0) continue;
      const std::string w = first_word(k, cm, err);
      if (iserr(err)) return peret("FXCSBT");
      if (w == "subtotal") ++nsubto;
    }
  }
  if (debug_on(kDebugExtraCounts)) {
    krto1(" NSUBTO=%i", "", nsubto, err);
    if (iserr(err)) return peret("FXCSBT");
  }
}

void fbcdpd(int unit, int eqfile_count, int eq_compare, int numeq, int ds_todo, int wr_todo, int as_todo, int numtr,
            bool l4, bool simulation, bool stop, std::string& err) {
  int lines = 0;
  // Counts the lines attempted, which later tells whether there was any action to report; returns
  // false on an error.
  auto line = [&](std::string_view tmpl, int n) {
    krtog('u', unit, tmpl, "\\x", "\\x", "", "", "", n, 0, 0.0f, 0.0f, err);
    ++lines;
    return !iserr(err);
  };
  if (eqfile_count > 0 && !l4) {
    seterr(err, "E-SKPSMD problem");
    krpger(0);
    return peretm("FBCDPD", err);
  }
  if (l4 && eqfile_count > 0 &&
      !line(eq_compare == numeq ? "     o can create the Equations file"
                                : "     o can create the Equations file (for the condensed system)",
            0))
    return peret("FBCDPD");
  if (ds_todo > 0 && !line("     o can produce %i DISPLAYs", ds_todo)) return peret("FBCDPD");
  if (wr_todo > 0 && !line("     o can carry out %i WRITEs", wr_todo)) return peret("FBCDPD");
  if (as_todo > 0 && !line("     o can check %i ASSERTIONs", as_todo)) return peret("FBCDPD");
  if (numtr > 0 && !line("     o can carry out %i TRANSFERs", numtr)) return peret("FBCDPD");
  if (simulation && !line("     o can carry out multi-step simulations", 0)) return peret("FBCDPD");
  // One reported action is enough for the run to go on; the stop flag matters only when there was
  // none.
  if (lines > 0) return;
  if (!line("     o can carry out no actions (as yet)", 0)) return peret("FBCDPD");
  if (!stop) return;
  krtog('u', unit, "\\n \\%\\% Stopping because are no actions to carry out.", "\\x", "\\x", "", "", "", 0, 0, 0.0f,
        0.0f, err);
  if (iserr(err)) return peret("FBCDPD");
  seterr(err, "E-No actions to carry out");
  peretm("FBCDPD", err);
}

}  // namespace run_files

// The shared state of the extra-statement checkers (their common blocks),
// the report context every checker carries, the two error reports (syntax
// and semantic) and the entry points that only a model-description file
// would need, present here as stubs that refuse to be called.
#pragma once

#include <string>
#include <string_view>

#include "services/run_state.h"
#include "tables/krcm.h"

namespace extra_statements {

// /units1/: word 3 the INF unit, word 4 the token-file unit (0: the token
// list is held in memory), word 11 the element-name file unit.
struct units1_t {
  int infun = 0;
  int tkfun = 0;
  int elfun = 0;
  void reset() { services::reset_to_start(*this); }
};
extern units1_t units1;

// /pflgl/: word 4 SEMCHK (semantic checks on), word 9 the no-errors flag of
// the pass.
struct pflgl_t {
  bool semchk = false;
  bool noerr = true;
  void reset() { services::reset_to_start(*this); }
};
extern pflgl_t pflgl;

// /fbsdl/: word 1 a reading position is saved, word 3 the statement-valid
// flag.
struct fbsdl_t {
  bool saved = false;
  bool valid = true;
  void reset() { services::reset_to_start(*this); }
};
extern fbsdl_t fbsdl;

// /fbsdi/ and /fbsdc/: the tokeniser's reading state (line number, position
// of the last character delivered, line length) and its saved copy; the
// line texts serve the line mode only.
struct fbsdi_t {
  int line = 0, pos = 0, linelen = 0;
  int sline = 0, spos = 0, slinelen = 0;
  std::string ltext, sltext;
  void reset() { services::reset_to_start(*this); }
};
extern fbsdi_t fbsdi;

// /fbsdc2/: the Postsim letter of the open block ("y" inside an xpostsim
// block) and the Postsim letter of the statement in hand.
struct fbsdc2_t {
  char block = 'n';
  char current = 'n';
  void reset() { services::reset_to_start(*this); }
};
extern fbsdc2_t fbsdc2;

// /nssbfi/: the number of subsets when the current statement began.
struct nssbfi_t {
  int nss = 0;
  void reset() { services::reset_to_start(*this); }
};
extern nssbfi_t nssbfi;

// Restores the start-of-run state of every block above.
void reset_checker_state();

// What every checker carries and hands unchanged to the reports: the stored
// Command file, the number of the statement in hand, the Command-file flag
// (always true in these programs) and whether the statement is only looked
// at (its faults then reported by no one: the tokeniser marks a token in
// error without a word).
struct RepCtx {
  const tables::krcm_t* cm = nullptr;
  int stmt = 0;
  bool cmf = true;
  bool look = false;
  // Index in the character pool of the statement's last character.
  int end_index() const { return cm->cmen(stmt); }
};

// A message of up to three template pieces to the terminal (and log) and to
// the INF unit (when one is open).
void xsmsg(std::string_view p1, std::string_view p2, std::string_view p3, std::string_view t1,
           std::string_view t2, std::string_view t3, int i1, int i2, std::string& err);
// The one-piece form: pieces two and three are "\x".
void xsmsg1(std::string_view p1, std::string_view t1, int i1, std::string& err);

// Syntax error (fbsse2) and semantic error (fbsme2) at a character position
// of the statement: the statement is shown with "?" under that character, and
// the statement-valid and no-errors flags are cleared. Neither sets the error
// text on the Command-file path.
void fbsse2(int line, int pos, const RepCtx& ctx, std::string& err);
void fbsme2(int line, int pos, const RepCtx& ctx, std::string& err);

// The internal-error notice to the terminal and, when open, the INF unit.
void xs_internal(std::string& err, std::string_view text, std::string_view name);

// Entry points that only a model-description file would use. Each reports
// that it should not be called and fails with "E-Routine should not be
// called".
void fbcdfa(std::string& err);
void fbcdsc(std::string& err);
void fbsaor(std::string& err);
void fbscvi(std::string& err);
void fbsel(std::string& err);
void fbsesc(std::string& err);
void fbsgnl(std::string& err);
void fbsgnt(std::string& err);
void fbsgsc(std::string& err);
void fbsme(std::string& err);
void fbsse(std::string& err);
void fbssnm(std::string& err);
void fbttk9(std::string& err);
void fbincp(std::string& err);
void fbtmo(std::string& err);

}  // namespace extra_statements

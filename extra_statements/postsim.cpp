/*
 * Checks the rest of a Postsim block statement in a four-step loop, where the state number is the
 * place in the statement. Each turn reads one token and either moves on or reports and ends. The
 * shared block letter changes at the second step, so an error at the later ")" or ";" leaves the
 * new letter in force.
 */
#include "extra_statements/postsim.h"

#include "extra_statements/fileclause.h"
#include "extra_statements/tokens.h"
#include "services/errors.h"

namespace extra_statements {

using services::iserr;
using services::peret;

void fbsps(int& eot, const RepCtx& ctx, std::string& err) {
  eot = 0;
  Token tok;
  for (int state = 1; state <= 4; ++state) {
    fbsnt2(tok, ctx, err);
    if (iserr(err)) return peret("FBSPS");
    bool fits = false;
    if (tok.kind == 'f') eot = 1;
    if (state == 1) {
      fits = tok.kind == 'o' && tok.text == "(";
    } else if (state == 2) {
      const bool begin = is_keyword(tok.text, tok.kind, "BEGIN", err);
      const bool end = !begin && is_keyword(tok.text, tok.kind, "END", err);
      if (iserr(err)) return peret("FBSPS");
      fits = begin || end;
      if (begin && fbsdc2.block == 'n') fbsdc2.block = 'y';
      if (end && fbsdc2.block == 'y') fbsdc2.block = 'n';
    } else if (state == 3) {
      fits = tok.kind == 'o' && tok.text == ")";
    } else {
      fits = tok.kind == 'o' && tok.text == ";";
    }
    if (fits) continue;
    // A token of kind 'e' already had an error found in it, so only the message of the place is
    // added.
    if (tok.kind != 'e') {
      fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
      if (iserr(err)) return peret("FBSPS");
    }
    static constexpr std::string_view messages[] = {"", " Expected '('.", " Expected \"BEGIN\" or \"END\".",
                                                    " Expected ')'.", " Expected '%s'."};
    xsmsg1(messages[state], ";", 0, err);
    if (iserr(err)) peret("FBSPS");
    return;
  }
}

}  // namespace extra_statements

/*
 * Checks an xsubset statement with a state machine: states 21 and 22 read the qualifier, 1 the
 * small set, 2 to 4 the words IS SUBSET OF, 5 the big set, 11 to 14 the file clause and 6 the
 * closing ";". The set numbers go into the table slot just past NUMSS as they are found, and the
 * slot becomes a relation when the final checks raise NUMSS. After an error of meaning the scan
 * goes on, so one pass can report several; a token that does not fit ends it.
 */
#include "extra_statements/subsetstmt.h"

#include <unordered_map>

#include "extra_statements/fileclause.h"
#include "extra_statements/lookups.h"
#include "extra_statements/setops.h"
#include "extra_statements/tokens.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/run_state.h"
#include "tables/pvinc5.h"

namespace extra_statements {

using services::iserr;
using services::peret;

namespace {

constexpr std::string_view kName = "FBSSS";

// An element name as the comparison sees it: 12 characters, upper case.
std::string folded(std::string_view s) { return kr::to_upper(kr::pad(s, 12)); }

// Holds references to the caller's context, error text and result, so it must not outlive the call
// of fbsss. r has to be set before set_step, which writes into that table slot.
struct SubsetCheck {
  const RepCtx& ctx;
  std::string& err;
  SubsetFound& out;
  int r = 0;  // the new relation

  void message(std::string_view p1, std::string_view p2, std::string_view t1, std::string_view t2) {
    xsmsg(p1, p2, "\\x", t1, t2, "", 0, 0, err);
  }
  // The position is reported first and the explanation after it; if the first report fails, the
  // explanation is dropped and err carries the failure.
  void semantic(std::string_view p1, std::string_view p2 = "\\x", std::string_view t1 = "",
                std::string_view t2 = "") {
    fbsme2(fbsdi.line, fbsdi.pos, ctx, err);
    if (!iserr(err)) message(p1, p2, t1, t2);
  }
  // A semantic error whose line goes to the terminal and the log only.
  void semantic_terminal(std::string_view p1, std::string_view t1, std::string_view t2) {
    fbsme2(fbsdi.line, fbsdi.pos, ctx, err);
    if (!iserr(err)) services::krto2(p1, "\\x", t1, t2, 0, 0, err);
  }

  // The set named by a name token; 0 when unknown (reported there).
  int set_step(std::string_view name, bool small) {
    // A result of 0 can mean an unknown name or an internal failure, so the caller must look at
    // err to tell them apart. After the errors of meaning below, the set number is still returned
    // and stays in the slot.
    auto& t = tables::pvinc5;
    int s = 0;
    kr::Vec1<int> none;
    fbsmst(name, ctx, NameTable{t.MMNST, t.NUMST, &t.stnm}, 0, 0, none, fbsdc2.current, s, err);
    if (iserr(err) || s <= 0) return 0;
    (small ? t.ssltsn(r) : t.ssbgsn(r)) = s;
    // With status "u" there are no elements to compare, which rules out a relation by elements but
    // not one by numbers.
    if (out.kind == 'e' && t.stelst(s) == 'u')
      semantic(" Cannot be a subset (BY_ELEMENTS) as no elements ", "of it have been specified.");
    if (out.kind == 'n' && t.sttp(s) == 'i') semantic(" Intertemporal sets are not allowed in SUBSET (BY_NUMBERS).");
    return s;
  }

  // Whether the relation S within B can hold, as far as the tables tell.
  void relation_checks(int S, int B) {
    auto& t = tables::pvinc5;
    const std::string ns = t.stnm(S), nb = t.stnm(B);
    // The elst values are compared here for two intertemporal sets only; other sets may differ,
    // for example "f" against "u".
    if (t.sttp(S) != t.sttp(B)) {
      semantic(" Sets '%t' and '%t' are of different types; one is", "\\n  intertemporal, the other is not.", ns, nb);
      if (iserr(err)) return;
    } else if (t.sttp(S) == 'i' && t.stelst(S) != t.stelst(B)) {
      semantic(" Sets '%t' and '%t' are intertemporal but their", "\\n  elements are not known in the same way.", ns,
               nb);
      if (iserr(err)) return;
    }
    // A relation by numbers needs at least one set with status "u"; when both have elements, the
    // relation has to be given by elements.
    if (out.kind == 'n' && t.stelst(S) != 'u' && t.stelst(B) != 'u') {
      semantic(" Cannot be 'BY_NUMBERS' as both sets have elements ", "specified.");
      if (iserr(err)) return;
    }
    // Names can be compared only when both sets have status "f". A pair such as "f" and "u" passes
    // without an element check.
    if (t.stelst(S) == 'f' && t.stelst(B) == 'f') return element_checks(S, B);
    if (t.stelst(S) == 'i' && t.stelst(B) == 'i') {
      // Stems are compared padded to 6 characters and in upper case, so "t" and "T" are the same
      // stem.
      if (kr::to_upper(kr::pad(t.stistm(S), 6)) != kr::to_upper(kr::pad(t.stistm(B), 6))) {
        semantic(" The sets have different intertemporal elements stems.");
        if (iserr(err)) return;
      }
      // The offsets can be compared only when both sets have the same nonnegative stiscn;
      // otherwise nothing is decided here. With equal stiscn, offset 0 for the small set and 1 for
      // the big one gives 0 < 1: the small set starts too early.
      if (t.stiscn(S) >= 0 && t.stiscn(S) == t.stiscn(B) && t.stisin(S) < t.stisin(B)) {
        semantic_terminal(" The first element of '%t' is not in '%t'.", ns, nb);
        if (iserr(err)) return;
      }
      // The mirror test for the far end: with equal stiecn, offset 4 for the big set and 5 for the
      // small one gives 4 < 5, so the small set runs past the end.
      if (t.stiecn(S) >= 0 && t.stiecn(S) == t.stiecn(B) && t.stiein(B) < t.stiein(S))
        semantic_terminal(" The last element of '%t' is not in '%t'.", ns, nb);
    }
  }

  // Every element of S must be in B; an intertemporal S must lie in B
  // without a gap.
  void element_checks(int S, int B) {
    auto& t = tables::pvinc5;
    const std::vector<std::string> small = set_elements(S, err);
    if (iserr(err)) return;
    const std::vector<std::string> big = set_elements(B, err);
    if (iserr(err)) return;
    std::unordered_map<std::string, int> offset;  // the first place of each name in B
    // emplace keeps the entry already there, so a repeated name stays at its first place.
    for (std::size_t p = 0; p < big.size(); ++p) offset.emplace(folded(big[p]), int(p));
    int previous = 0;
    for (std::size_t k = 0; k < small.size(); ++k) {
      const auto it = offset.find(folded(small[k]));
      if (it == offset.end()) {
        semantic(" Element '%t' of the first set is not in this set.", "\\x", small[k]);
        if (iserr(err)) return;
        // The loop goes on after a missing element, so that each one gets its own report.
        continue;
      }
      if (t.sttp(S) != 'i') continue;
      // Neighbours in S must be neighbours in B, in the same order. Places 3, 4, 6 pass at 4 = 3 +
      // 1 and fail at 6, where 5 was needed. The first element may lie anywhere in B, hence k > 0.
      if (k > 0 && it->second != previous + 1) {
        semantic(" This intertemporal set has a gap in its elements.");
        if (iserr(err)) return;
      }
      previous = it->second;
    }
  }

  // The ";" of a statement still valid.
  void end_checks(int S, int B) {
    auto& t = tables::pvinc5;
    // The loop stops at NUMSS, which keeps the statement's own slot at NUMSS + 1 from matching
    // itself.
    for (int i = 1; i <= t.NUMSS; ++i) {
      if (t.ssltsn(i) != S || t.ssbgsn(i) != B) continue;
      semantic(" This subset declaration has been made before.");
      if (iserr(err)) return;
    }
    // Tested again because the loop above may just have reported an error.
    if (!fbsdl.valid) return;
    int is = 0, depth = 0;
    kr::Vec1<int> path(200, 0);
    // Looks for a chain of accepted relations from S to B. With A in B and B in C already
    // declared, declaring A in C draws the information message but is still entered.
    fbsmis(S, B, fbsdc2.current == 'n' ? 1 : 0, t.NUMSS, t.ssltsn, t.ssbgsn, is, depth, 200,
           "DSSDEC declared locally in FBSSS", 0, path, err);
    if (iserr(err)) return;
    if (is == 1) {
      xsmsg("Declaration of '%t' as a SUBSET of '%t'.", "\\n%s Information only. \\n    This subset relation is a",
            " consequence of earlier subset declarations.", t.stnm(S), t.stnm(B), "%%", 0, 0, err);
      if (iserr(err)) return;
    }
    // The raised count equals r, the slot set_step has filled, so this one step makes the relation
    // visible to later statements.
    out.relno = ++t.NUMSS;
  }
};

}  // namespace

void fbsss(int& eot, SubsetFound& out, const RepCtx& ctx, std::string& err) {
  auto& t = tables::pvinc5;
  eot = 0;
  services::reset_to_start(out);
  // Room for the new slot is settled before the two columns are written at NUMSS + 1.
  services::incpar(t.NUMSS + 1, t.MMNSS, "MMNSS", err);
  if (iserr(err)) return peret(kName);
  SubsetCheck c{ctx, err, out};
  c.r = t.NUMSS + 1;
  // A rejected statement leaves its set numbers in this slot because NUMSS was not raised; zeroing
  // them keeps them out of the next check.
  t.ssltsn(c.r) = t.ssbgsn(c.r) = 0;
  // set_step and end_checks read current, so it must be set before the first token is handled.
  fbsdc2.current = fbsdc2.block;
  int state = 1;
  bool qualified = false, read_next = true;
  int S = 0, B = 0;
  FileClause fc;
  const FileTable files{t.MMNFL, t.NUMFL, &t.fllnam, &t.fltyp, &t.flfm};
  Token tok;

  // A token that does not fit: the report, then what the state expected.
  auto expecting = [&]() {
    // States 2 to 4 and 11 to 14 add no text here.
    switch (state) {
      case 1: return c.message(" Expecting name of the small set.", "\\x", "", "");
      case 5: return c.message(" Expecting name of the big set.", "\\x", "", "");
      case 6: return c.message(" Expecting '%s'.", "\\x", ";", "");
      case 21: return c.message(" Expecting a SUBSET qualifier (BY_ELEMENTS or BY_NUMBERS).", "\\x", "", "");
      case 22: return c.message(" Expecting '%s'.", "\\x", ")", "");
      default: return;
    }
  };
  auto wrong = [&]() {
    fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
    if (!iserr(err)) expecting();
    if (iserr(err)) peret(kName);
  };
  // One of the keywords of states 2 to 4 and 11 to 13; false ends the check.
  auto keyword = [&](std::string_view word) {
    // False covers both a wrong word and an internal failure, so the caller looks at err to choose
    // between a plain return and peret.
    int mismatch = 0;
    fbsxw(tok.text, tok.kind, ctx, word, mismatch, err);
    return !iserr(err) && mismatch == 0;
  };

  while (state_token(tok, read_next, eot, expecting, kName, ctx, err)) {
    const std::string_view text = tok.text;
    const bool op = tok.kind == 'o';
    switch (state) {
      case 1:
        // Once qualified is set, a second "(" falls through to the error branch, so a statement
        // has at most one qualifier.
        if (op && text == "(" && !qualified) {
          state = 21;
        } else if (tok.kind == 'n') {
          S = c.set_step(text, true);
          if (iserr(err)) return peret(kName);
          state = 2;
        } else {
          return wrong();
        }
        break;
      case 21: {
        const bool elements = is_keyword(text, tok.kind, "BY_ELEMENTS", err);
        const bool numbers = !elements && is_keyword(text, tok.kind, "BY_NUMBERS", err);
        if (iserr(err)) return peret(kName);
        if (!elements && !numbers) return wrong();
        out.kind = elements ? 'e' : 'n';
        state = 22;
        break;
      }
      case 22:
        if (!op || text != ")") return wrong();
        qualified = true;
        state = 1;
        break;
      case 2:
      case 3:
      case 4: {
        static constexpr std::string_view words[] = {"IS", "SUBSET", "OF"};
        // The state picks the word: state 3 gives words[1], "SUBSET". Adding a word means
        // renumbering the states that follow.
        if (!keyword(words[state - 2])) return iserr(err) ? peret(kName) : void();
        ++state;
        break;
      }
      case 5:
        if (tok.kind != 'n') return wrong();
        B = c.set_step(text, false);
        // The pair is compared only while the statement is valid; otherwise the scan continues
        // without the comparison.
        if (!iserr(err) && fbsdl.valid) c.relation_checks(S, B);
        if (iserr(err)) return peret(kName);
        // This choice makes the READ clause required after BY_NUMBERS and a syntax error
        // otherwise, since state 6 accepts nothing but ";".
        state = out.kind == 'n' ? 11 : 6;
        break;
      case 11:
      case 12:
      case 13: {
        static constexpr std::string_view words[] = {"READ", "ELEMENT", "NUMBERS"};
        if (!keyword(words[state - 11])) return iserr(err) ? peret(kName) : void();
        // The clause must start empty when state 14 is reached, because fbsloc is then called
        // token after token on the same fc.
        services::reset_to_start(fc);
        state = state == 13 ? 14 : state + 1;
        break;
      }
      case 14: {
        int complete = 0, mismatch = 0, used = 0;
        fbsloc('r', fc, text, tok.kind, ctx, true, complete, mismatch, used, files, err);
        if (iserr(err)) return peret(kName);
        if (mismatch == 1) return;
        // When fbsloc has not used the token, read_next stays false and state_token hands out the
        // same token again, to state 14 or, after a complete clause, to state 6.
        read_next = used == 1;
        if (complete == 1) {
          out.fileno = fc.fileno;
          out.header = fc.header;
          state = 6;
        }
        break;
      }
      case 6:
        if (!op || text != ";") return wrong();
        // For a statement with errors the final checks are skipped, and out.relno keeps its 0.
        if (fbsdl.valid) c.end_checks(S, B);
        if (iserr(err)) return peret(kName);
        return;
      default:
        return xs_internal(err, "E-Unexpected state", kName);
    }
  }
}

}  // namespace extra_statements

/*
 * Recognises and reads the quantifiers of extra statements, token by token, and keeps track of the
 * indices they bring into use. The reader activates the index name as soon as it meets it, then
 * checks the set name against the sets of the indices active so far, and at the closing token
 * appends the quantifier to the token list. Index numbers come from a table that outlasts the list
 * of active indices, so a name met again keeps its number.
 */
#include "extra_statements/quantifiers.h"

#include <algorithm>

#include "extra_statements/tokens.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/run_state.h"
#include "services/words.h"

namespace extra_statements {

using services::iserr;
using services::peret;

namespace {

bool is_word(const Token& t, std::string_view word) {
  return t.kind == 'n' && kr::to_upper(t.text) == word;
}
bool is_op(const Token& t, std::string_view op) { return t.kind == 'o' && t.text == op; }

// Grows the array to at least n entries and never shrinks it, so that positions 1 to n can be
// indexed afterwards.
template <class T>
void room(kr::Vec1<T>& v, int n) {
  if (v.size() < n) v.resize(std::size_t(n));
}

}  // namespace

// A token that does not fit, or the end of the text, is no error here: both results stay 0 and no
// message is written. With n below 3 only the first n places are tested, so n = 2 accepts "(" and
// "ALL" without the comma.
void fbsiq(int n, int& emet, int& isq, const RepCtx& ctx, std::string& err) {
  emet = 0;
  isq = 0;
  if (n < 1 || n > 3) return xs_internal(err, "E-Unexpected value of NMCHRQ", "FBSIQ");
  for (int k = 1; k <= n; ++k) {
    Token t;
    fbsnt2(t, ctx, err);
    if (iserr(err)) return peret("FBSIQ");
    if (t.kind == 'f') return;
    if (t.kind == 'e') {
      emet = 1;
      return;
    }
    const bool fits = k == 1 ? is_op(t, "(") : k == 2 ? is_word(t, "ALL") : is_op(t, ",");
    if (!fits) return;
  }
  isq = 1;
}

// A bad first character, a name that is too long and an index already active are each reported,
// but the work goes on: the name is still entered and numbered. A repeated name therefore gets a
// second active entry with the same index number.
void fbsmix(std::string_view name, const RepCtx& ctx, int& indexno, IndexTable& indices, ActiveIndices& active,
            std::string& err) {
  indexno = 0;
  int letter = 0;
  services::krislt(name.empty() ? ' ' : name[0], letter, err);
  if (letter == 0) {
    fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
    if (iserr(err)) return peret("FBSMIX");
    xsmsg1(" Index names must begin with a letter.", "", 0, err);
    if (iserr(err)) return peret("FBSMIX");
  }
  if (name.size() > 12) {
    fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
    if (iserr(err)) return peret("FBSMIX");
    xsmsg1(" Indices are limited to %i characters.", "", 12, err);
    if (iserr(err)) return peret("FBSMIX");
  }
  const std::string nm = kr::pad(name, 12);
  int found = 0, at = 0;
  room(active.names, active.capacity);
  services::gicfd(nm, active.capacity, active.names, 1, active.count, found, at, err);
  if (iserr(err)) return peret("FBSMIX");
  if (found != 0) {
    fbsme2(fbsdi.line, fbsdi.pos, ctx, err);
    if (iserr(err)) return peret("FBSMIX");
    xsmsg1(" Index is already active.", "", 0, err);
    if (iserr(err)) return peret("FBSMIX");
  }
  // Room is tested before the count grows, so a full list stops here with the count unchanged.
  services::incpar(active.count + 1, active.capacity, "MMINSK", err);
  if (iserr(err)) return peret("FBSMIX");
  ++active.count;
  room(active.number, active.capacity);
  room(active.set, active.capacity);
  active.names(active.count) = nm;
  room(indices.names, indices.capacity);
  services::gicfd(nm, indices.capacity, indices.names, 1, indices.count, found, at, err);
  if (iserr(err)) return peret("FBSMIX");
  // A known name takes its old position as its number; a new one goes at the end. With "i" and "j"
  // in the table, "j" gives 2 and a new "k" gives 3.
  if (found != 0) {
    indexno = at;
  } else {
    services::incpar(indices.count + 1, indices.capacity, "MMNIN declared locally in FXPEAC", err);
    if (iserr(err)) return peret("FBSMIX");
    ++indices.count;
    indices.names(indices.count) = nm;
    indexno = indices.count;
  }
  active.number(active.count) = indexno;
}

// The state is the place in the quantifier: "(ALL, i, COM)" passes through states 1 to 7, with "i"
// taken at 4 and "COM" at 6. An error after state 4 does not undo the activation of the index.
void fbsgq(std::string_view code, int& eoi, int& errflag, Quantifier& q, IndexTable& indices,
           ActiveIndices& active, const NameTable& sets, TokenList& tl, const RepCtx& ctx, std::string& err) {
  eoi = 0;
  errflag = 0;
  services::reset_to_start(q);
  static constexpr std::string_view expected[] = {"", "(", "ALL", ",", "index name", ",", "set name", ")"};
  for (int state = 1; state <= 7; ++state) {
    Token t;
    fbsnt2(t, ctx, err);
    if (iserr(err)) return peret("FBSGQ");
    bool fits = false;
    switch (state) {
      case 1: fits = is_op(t, "("); break;
      case 2: fits = is_word(t, "ALL"); break;
      case 3: case 5: fits = is_op(t, ","); break;
      case 4: case 6: fits = t.kind == 'n'; break;
      case 7: fits = is_op(t, ")") || is_op(t, ":"); break;
    }
    if (!fits) {
      errflag = 1;
      if (t.kind == 'f') eoi = 1;
      if (t.kind != 'e') {
        fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
        if (iserr(err)) return peret("FBSGQ");
      }
      xsmsg1(" Expecting '%s' as part of a quantifier.", expected[state], 0, err);
      if (iserr(err)) return peret("FBSGQ");
      return;
    }
    if (state == 4) {
      q.index = t.text;
      if (pflgl.semchk) {
        fbsmix(t.text, ctx, q.indexno, indices, active, err);
        if (iserr(err)) return peret("FBSGQ");
      }
    } else if (state == 6) {
      q.set = t.text;
      if (pflgl.semchk) {
        room(active.set, std::max(active.capacity, active.count));
        fbsmst(t.text, ctx, sets, active.count > 0 ? 1 : 0, active.count, active.set, fbsdc2.current, q.setno,
               err);
        if (iserr(err)) return peret("FBSGQ");
      }
    } else if (state == 7) {
      const bool colon = t.text == ":";
      if (colon && (code == "wr" || code == "ds")) {
        fbsme2(fbsdi.line, fbsdi.pos, ctx, err);
        if (iserr(err)) return peret("FBSGQ");
        xsmsg1(" Conditionals not allowed here.", "", 0, err);
        if (iserr(err)) return peret("FBSGQ");
      }
      // The three entries follow on from each other: each starts at count + 1, and the count then
      // grows by what was added. They are written only with semantic checks on and the no-errors
      // flag set, since otherwise the index and set numbers may not be usable.
      if (pflgl.semchk && pflgl.noerr) {
        int n = 0;
        fbttk(tl.unit, tl.capacity, "MMREC", tl.tk, tl.count + 1, "op", 0, "ALL", n, err);
        if (iserr(err)) return peret("FBSGQ");
        tl.count += n;
        fbttk(tl.unit, tl.capacity, "MMREC", tl.tk, tl.count + 1, "in", q.indexno, "", n, err);
        if (iserr(err)) return peret("FBSGQ");
        tl.count += n;
        fbttk(tl.unit, tl.capacity, "MMREC", tl.tk, tl.count + 1, "st", q.setno, "", n, err);
        if (iserr(err)) return peret("FBSGQ");
        tl.count += n;
      }
      if (colon) q.cond = 1;
    }
  }
}

}  // namespace extra_statements

/*
 * Checks one set statement token by token and, if it is accepted, enters the set in the set table.
 * The main loop is a state machine: a token moves it to another state, ends the statement, or is
 * offered again to the next state. SetCheck holds the references the steps share and the number of
 * the entry being built, which is filled in ahead of acceptance. Findings that do not belong in
 * the table go to the statement and result structures. Mistakes of meaning are printed and
 * scanning goes on, but nothing is entered once pflgl.noerr is off.
 */
#include "extra_statements/setstmt.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "extra_statements/lookups.h"
#include "extra_statements/quantifiers.h"
#include "extra_statements/scratch.h"
#include "extra_statements/setops.h"
#include "extra_statements/setrange.h"
#include "extra_statements/setsem.h"
#include "extra_statements/tokens.h"
#include "services/errors.h"
#include "services/run_state.h"
#include "services/strings.h"
#include "services/words.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace extra_statements {

using services::iserr;
using services::peret;

namespace {

constexpr std::string_view kName = "FBSST";

// The cast matters: isalpha is undefined for negative values, which a plain char can hold.
bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// The value of a run of digits, or -1 beyond the 4-byte integer range.
long long digits_value(std::string_view d) {
  long long v = 0;
  for (char c : d) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
    // Testing after every digit keeps v small enough that the next multiplication by 10 cannot
    // overflow 64 bits.
    if (v > INT_MAX) return -1;
  }
  return v;
}

// Holds references only, apart from capacity and k, so it must not outlive the call of fbsst whose
// arguments it refers to. start must run before the other steps, because it sets k and clears the
// outputs.
struct SetCheck {
  const RepCtx& ctx;
  std::string& err;
  SetStatement& st;
  SetFound& found;
  const CoefTable& coefs;
  const VarTable& vars;
  int capacity;
  int k = 0;

  void semantic(int pos, std::string_view p1, std::string_view p2 = "\\x", std::string_view p3 = "\\x",
                std::string_view t1 = "", std::string_view t2 = "", int i1 = 0, int i2 = 0) {
    fbsme2(fbsdi.line, pos, ctx, err);
    if (!iserr(err)) xsmsg(p1, p2, p3, t1, t2, "", i1, i2, err);
  }
  void syntax(int pos, std::string_view p1, std::string_view p2 = "\\x", std::string_view p3 = "\\x",
              std::string_view t1 = "", int i1 = 0) {
    fbsse2(fbsdi.line, pos, ctx, err);
    if (!iserr(err)) xsmsg(p1, p2, p3, t1, "", "", i1, 0, err);
  }
  bool postsim_statement() const { return fbsdc2.current != 'n'; }

  // Start of the statement: entry k and the outputs to their start values.
  void start() {
    auto& m = tables::pvinc5;
    // Entry k sits one past NUMST, so lookups limited to NUMST do not see it, and a refused
    // statement leaves a row that the next start overwrites.
    k = m.NUMST + 1;
    m.stnm(k) = std::string(12, ' ');
    m.elad(k) = 0;
    m.szub(k) = 0;
    m.stelst(k) = 'u';
    m.stlb(k) = std::string(80, ' ');
    m.sttp(k) = 'n';
    services::reset_to_start(st);
    services::reset_to_start(found);
    fbsdc2.current = fbsdc2.block;
  }

  // The type, argument and parameter checks of an integer coefficient
  // that gives a size or an intertemporal bound.
  void integer_coefficient(int c, int pos) {
    // Stops at the first rule broken, so a coefficient draws one message at most. The parameter
    // rule applies only outside a Postsim block.
    if ((*coefs.type)(c) != 'i') return semantic(pos, " This is not an integer coefficient.");
    if ((*coefs.nind)(c) != 0) return semantic(pos, " Set size coefficients must have no arguments.");
    if ((*coefs.notparam)(c) != 0 && fbsdc2.block == 'n')
      semantic(pos, " Set size coefficients must be parameters.");
  }

  // SIZE coefficient-name.
  void size_coefficient(std::string_view name, int pos) {
    int c = 0, at = 0;
    services::gicfd(name, coefs.capacity, *coefs.names, 1, coefs.count, c, at, err);
    if (iserr(err)) return;
    if (c == 0) return semantic(pos, " Unknown coefficient.");
    st.sizecoef = at;
    integer_coefficient(at, pos);
  }

  // A coefficient between the brackets of an intertemporal element: its
  // number, 0 when it cannot serve.
  int bound_coefficient(std::string_view name, int pos) {
    int f = 0, number = 0;
    char kind = ' ', flag = ' ';
    fbsmcv(name, f, kind, number, NameTable{coefs.capacity, coefs.count, coefs.names},
           NameTable{vars.capacity, vars.count, vars.names}, flag, err);
    if (iserr(err)) return 0;
    if (f == 0) {
      semantic(pos, " Unknown coefficient.");
      return 0;
    }
    if (kind == 'v') {
      semantic(pos, " Variables are not expected here.");
      return 0;
    }
    if (flag == 'y' && !postsim_statement()) {
      semantic(pos, " This coefficient \"%t\" is a Postsim one, so is", "  only allowed in Postsim statements.", "\\x",
               kr::rtrim(name));
      return number;
    }
    integer_coefficient(number, pos);
    return number;
  }

  // The first argument set of coefficient or variable n of a table.
  static int first_argset(const kr::Vec1<int>& nind, const kr::Vec1<int>& sets, int n) {
    // The argument sets of all entries lie end to end, so the arguments of the entries before n
    // are skipped: with argument counts 2, 0 and 1, entry 3 starts at position 3. Entry n must
    // have an argument, which the callers check first.
    long long start = 0;
    for (int j = 1; j < n; ++j) start += nind(j);
    return sets(int(start) + 1);
  }

  // "= set1 RANKED UP|DOWN BY name".
  void ranked(std::string_view name, int set1, bool down, int pos) {
    auto& m = tables::pvinc5;
    int f = 0, number = 0;
    char kind = ' ', flag = ' ';
    fbsmcv(name, f, kind, number, NameTable{coefs.capacity, coefs.count, coefs.names},
           NameTable{vars.capacity, vars.count, vars.names}, flag, err);
    if (iserr(err)) return;
    st.code1 = st.code2 = kCodeRanked;
    st.op1 = set1;
    // The sign tells the two tables apart: coefficient 7 is kept as 7, variable 7 as -7, and an
    // unknown name as 0.
    st.op2 = f == 0 ? 0 : kind == 'v' ? -number : number;
    st.stem = down ? "d     " : "u     ";
    found.op = 'r';
    const std::string set1name = set1 > 0 ? std::string(kr::rtrim(m.stnm(set1))) : "";
    // The tests form one chain, so a name draws one message at most. The argument count is tested
    // before first_argset is called, and an unknown set1 skips the comparison of sets.
    if (f == 0) {
      semantic(pos, " Unknown coefficient or variable.");
    } else if (kind == 'c' && flag == 'y' && !postsim_statement()) {
      semantic(pos, " This coefficient \"%t\" is a Postsim one, so is", "  only allowed in Postsim statements.", "\\x",
               kr::rtrim(name));
    } else if (kind == 'v') {
      if (!postsim_statement())
        semantic(pos, " This variable \"%t\" is", " only allowed in Postsim statements.", "\\x", kr::rtrim(name));
      else if ((*vars.nind)(number) != 1)
        semantic(pos, " Only variables with one argument are allowed here, but",
                 "\\n  this variable has %i arguments.", "\\x", "", "", (*vars.nind)(number));
      else if (set1 > 0 && first_argset(*vars.nind, *vars.argsets, number) != set1)
        semantic(pos, " The argument of this variable does not range %t \"%t\".", "\\x", "\\x", "over the set",
                 set1name);
    } else {
      if ((*coefs.type)(number) != 'r')
        semantic(pos, " This Coefficient \"%t\" is not a REAL Coefficient", " so is not allowed here.", "\\x",
                 kr::rtrim(name));
      else if ((*coefs.nind)(number) != 1)
        semantic(pos, " Only Coefficients with one argument are allowed here, but",
                 "\\n  this Coefficient has %i arguments.", "\\x", "", "", (*coefs.nind)(number));
      else if (set1 > 0 && first_argset(*coefs.nind, *coefs.argsets, number) != set1)
        semantic(pos, " The argument of this Coefficient does not range %t \"%t\".", "\\x", "\\x", "over the set",
                 set1name);
    }
    if (iserr(err) || !pflgl.noerr || set1 <= 0) return;
    st.sizeletter = '?';
    // Ranking changes the order and not the number of elements, so the size of set1 carries over.
    // The relations take set1 as both operands because there is no second set.
    m.szub(k) = m.szub(set1);
    m.stelst(k) = 'R';
    implied_relations(kCodeRanked, k, set1, set1, found.relno, err);
  }

  // The checks at the second operand and the operation itself.
  void operation(int code, int set1, int set2, int pos) {
    auto& m = tables::pvinc5;
    st.code1 = st.code2 = code;
    st.op1 = set1;
    st.op2 = set2;
    if (code != kCodeProduct && set2 > 0 && m.sttp(set2) == 'i') {
      semantic(pos, " Intertemporal sets are not allowed in SET statements",
               "\\n  of the form \"set1 = set2 -/UNION/INTERSECT set3\".");
      if (iserr(err)) return;
    }
    // The second operand is looked up as a subset of the first, so A - B needs B inside A. Both
    // must be known, or there is nothing to compare.
    if (code == kCodeComplement && set1 > 0 && set2 > 0) {
      int is = 0, depth = 0;
      kr::Vec1<int> path(200, 0);
      fbsmis(set2, set1, postsim_statement() ? 0 : 1, m.NUMSS, m.ssltsn, m.ssbgsn, is, depth, 200,
             "MSSDEC declared locally in FBSST", 0, path, err);
      if (iserr(err)) return;
      if (is == 0) {
        semantic(pos, " Set '%t' is not a subset of set '%t'.", "\\x", "\\x", kr::rtrim(m.stnm(set2)),
                 kr::rtrim(m.stnm(set1)));
        if (iserr(err)) return;
      }
    }
    // The first operand was tested for element names at the operator word, so only the second is
    // left. A complement is not refused here; it gets the relation type 'C' below instead.
    if ((code == kCodeUnion || code == kCodeDisjoint || code == kCodeIntersect) && set2 > 0 &&
        m.stelst(set2) == 'u') {
      semantic(pos, " Sets in set union/intersect statements must have %t",
               "\\n   But this set '%t' has unknown elements.", "\\x", "element names.", kr::rtrim(m.stnm(set2)));
      if (iserr(err)) return;
    }
    const bool both_known = set1 > 0 && set2 > 0 && m.stelst(set1) != 'u' && m.stelst(set2) != 'u';
    found.reltype = code == kCodeComplement && !both_known ? 'C' : 'e';
    if (!pflgl.noerr || set1 <= 0 || set2 <= 0) return;
    st.sizeletter = code == kCodeComplement ? 'C'
                    : code == kCodeIntersect ? 'I'
                    : code == kCodeProduct   ? 'p'
                                             : 'U';
    // The new elements are worked out now only when both operands have fixed elements, since
    // otherwise the names to combine are not yet at hand.
    if (m.stelst(set1) == 'f' && m.stelst(set2) == 'f') {
      known_operation(code, k, set1, set2, tables::pvinc3.TPSTEL, capacity, pos, ctx, err);
    } else {
      unknown_operation(code, k, set1, set2, pos, ctx, err);
    }
    // The elements of a product are not elements of its operands, so it implies no subset relation
    // to them.
    if (iserr(err) || !pflgl.noerr || code == kCodeProduct) return;
    implied_relations(code, k, set1, set2, found.relno, err);
  }

  // The checks at the end of a statement, then its entry: only while no
  // extra statement of the pass has had an error, this one included, so
  // that after a refused statement no later set is entered.
  void end_of_statement(int pos) {
    auto& m = tables::pvinc5;
    if (!pflgl.noerr) return;
    const char sl = st.sizeletter, el = m.stelst(k);
    // Fixed listed elements, a fixed count of intertemporal ones, and a range whose length depends
    // on coefficients are the forms accepted, besides a set marked '=' by equality.
    if (m.sttp(k) == 'i' && !((sl == 'f' && el == 'f') || (sl == 'f' && el == 'i') || (sl == 'i' && el == 'i') ||
                              el == '=')) {
      semantic(pos, " Intertemporal sets must either have their fixed elements \\n%t",
               "\\n   or must have intertemporal elements as in \\n%t.", "\\x",
               "   specified as in case (1) in section 3.1 of KRD-2,", "   case (5) in section 3.1 of KRD-2");
      if (iserr(err)) return;
    }
    // The codes are coefficient numbers only for intertemporal elements; in a set operation they
    // are operation codes, so 0 takes their place and is skipped. The break below keeps a
    // coefficient used at both ends from being reported twice.
    for (int c : {st.sizecoef, el == 'i' ? st.code1 : 0, el == 'i' ? st.code2 : 0}) {
      if (c <= 0 || (*coefs.notinmem)(c) == 0) continue;
      semantic(pos, " Coefficient '%t' cannot be used %s", "\\n  an \"extra\" set since it is not in memory.", "\\x",
               kr::rtrim((*coefs.names)(c)), "in the definition of");
      if (iserr(err)) return;
      if (el == 'i' && st.code1 == st.code2) break;
    }
    if (!pflgl.noerr) return;
    enter_set(k, tables::pvinc3.TPSTEL);
    const bool inter = el == 'i';
    // start does not set these columns, so a set that is no intertemporal range gets its -1 and 0
    // explicitly here.
    m.stiscn(k) = inter ? st.code1 : -1;
    m.stiecn(k) = inter ? st.code2 : -1;
    m.stisin(k) = inter ? st.op1 : 0;
    m.stiein(k) = inter ? st.op2 : 0;
    m.stistm(k) = inter ? kr::pad(st.stem, 6) : std::string(6, ' ');
    m.stelfn(k) = st.fileno;
    m.stelhd(k) = kr::pad(st.header, 4);
    m.stpostsim(k) = fbsdc2.current;
    // Set last, so found.setno keeps its start value for a refused statement.
    found.setno = k;
  }

  // One listed element (no range pending): the count grows and the name is
  // written after the element total.
  void store_element(std::string_view name, int& count) {
    auto& el = tables::pvinc3;
    int cap = capacity;
    // Without an element file the names go to memory, so the size of that array caps the capacity
    // as well.
    if (units1.elfun == 0 && cap > el.stel.size()) cap = int(el.stel.size());
    // With a total of 40 and 2 names stored, the next goes to position 43. The sum is done in 64
    // bits, and a position beyond the integer range is tested against a capacity of -1, so that it
    // cannot pass.
    const long long at = (long long)el.TPSTEL + count + 1;
    services::incpar(at > INT_MAX ? INT_MAX : int(at), at > INT_MAX ? -1 : cap, "MMSTEL", err);
    if (iserr(err)) return;
    const std::string rec = kr::pad(name.substr(0, 12), 12);
    if (units1.elfun != 0) {
      fbptrc(units1.elfun, int(at), rec, err);
      if (iserr(err)) return;
    } else {
      el.stel(int(at)) = rec;
    }
    ++count;
  }
};

// The expecting text of a state, blank-padded to 75 characters.
std::string expecting_text(int state, bool qualified, bool maximum, bool info, int count, char sttp, bool coef,
                           bool lead, bool integer, bool first) {
  std::string t;
  switch (state) {
    case 1: t = qualified ? "Expecting set name." : "Expecting set name or '('."; break;
    case 2:
      t = maximum ? "Expecting 'SIZE'."
          : info  ? "Expecting 'MAXIMUM', 'SIZE' or '('."
                  : "Looking for information, 'MAXIMUM', 'SIZE' or '('.";
      break;
    case 3: t = maximum ? "Expecting set maximum size." : "Expecting set size."; break;
    case 4:
      t = count == 0 ? "Expecting a set element name [or \")\" if defining empty set]."
                     : "Expecting a set element name.";
      break;
    case 5: t = "Expecting ',' or '-' or ')' as part of list of fixed set elements."; break;
    case 7:
      if (sttp == 'n')
        t = maximum ? "Expecting 'SIZE <coef>' or 'READ ELEMENTS FROM ...'."
                    : "Expecting ';' or 'READ ELEMENTS FROM ...'.";
      else
        t = maximum ? "Expecting '(', 'SIZE <coef>' or 'READ ELEMENTS FROM ...'."
                    : "Expecting '(', ';' or 'READ ELEMENTS FROM ...'.";
      break;
    case 8: t = "Expecting integer coefficient name."; break;
    case 20: t = "Expecting ';'."; break;
    case 22: t = "Expecting a SET qualifier 'INTERTEMPORAL' or 'NON_INTERTEMPORAL'."; break;
    case 23: t = "Expecting ')'."; break;
    case 31: t = "Expecting intertemporal element stem."; break;
    case 32: t = "Expecting '[' as part of intertemporal element specification."; break;
    case 33: t = coef || lead ? "Expecting integer." : "Expecting coefficient or integer."; break;
    case 34:
      t = integer ? "Expecting ']' as part of intertemporal element specification."
                  : "Expecting '+', '-' or ']' as part of intertemporal element.";
      break;
    case 35:
      t = first ? "Expecting '-' or ')' as part of intertemporal element specification."
                : "Expecting ')' as part of intertemporal element specification.";
      break;
    case 41: t = "Expecting first set name as part of set complement statement."; break;
    case 42: t = "Expecting '-',UNION,INTERSECT,'+' in set complement/union/intersect."; break;
    case 43: t = "Expecting second set name as part of set complement statement."; break;
    case 44: t = "Expecting \"UP\" or \"DOWN\" as part of Set Ranked statement."; break;
    case 46: t = "Expecting Coefficient or Variable name as part of Set Ranked statement."; break;
    // Returned unpadded, because expecting prints nothing for an empty text; states 12, 13 and 45
    // come here.
    default: return "";
  }
  return kr::pad(t, 75);
}

}  // namespace

// Runs until a state returns or state_token has no more to give. After a mistake of meaning the
// loop goes on, so one statement can show several; a set err means that a step failed, and the
// routine leaves through peret. Acceptance happens in finish alone, reached at a ';'.
void fbsst(int& eot, SetStatement& st, SetFound& found, const CoefTable& coefs, const VarTable& vars,
           const FileTable& files, int capacity, const RepCtx& ctx, std::string& err) {
  auto& m = tables::pvinc5;
  eot = 0;
  SetCheck c{ctx, err, st, found, coefs, vars, capacity};
  c.start();
  const int k = c.k;
  int state = 1;
  // read_next is turned off when a state hands its token on to the next one; qualified says that a
  // bracketed qualifier has been closed, explicit_q that it was a valid one.
  bool read_next = true, qualified = false, explicit_q = false, info = false, maximum = false;
  // coef, integer and lead record what the current bracket already holds and are cleared at each
  // '['; first is true until the '-' between two range ends.
  bool comma = false, range = false, first = true, coef = false, integer = false, lead = false;
  int count = 0, rangepos = 0, sign = 1, set1 = 0, code = 0;
  std::string previous, stem;
  Intertemporal inter;
  FileClause fc;
  Token tok;

  auto expecting = [&]() {
    const std::string t = expecting_text(state, qualified, maximum, info, count, m.sttp(k), coef, lead, integer,
                                         first);
    if (!t.empty()) xsmsg("%s", "\\x", "\\x", t, "", "", 0, 0, err);
  };
  auto wrong = [&]() {
    fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
    if (!iserr(err)) expecting();
    if (iserr(err)) peret(kName);
  };
  // False means either another word or a failed comparison, so err has to be looked at before the
  // token is called wrong.
  auto keyword = [&](std::string_view word) {
    const bool is = is_keyword(tok.text, tok.kind, word, err);
    return is && !iserr(err);
  };
  auto is_op = [&](std::string_view s) { return tok.kind == 'o' && tok.text == s; };
  auto finish = [&]() {
    c.end_of_statement(fbsdi.pos);
    if (iserr(err)) peret(kName);
  };

  while (state_token(tok, read_next, eot, expecting, kName, ctx, err)) {
    const std::string text = tok.text;
    const int pos = fbsdi.pos;
    switch (state) {
      case 1:
        if (is_op("(") && !qualified) {
          state = 22;
        } else if (tok.kind == 'n' || tok.kind == 'd') {
          if (!is_letter(text[0])) c.syntax(pos, " Set names must begin with a letter.");
          if (!iserr(err) && tok.len > 12) c.syntax(pos, " Set names are restricted to %i characters.", "\\x", "\\x", "", 12);
          if (!iserr(err)) set_name(text, k, pos, ctx, err);
          if (iserr(err)) return peret(kName);
          maximum = info = false;
          state = 2;
        } else if (tok.kind == 'o') {
          c.syntax(pos, " %t is reserved as an operator.", " It cannot be used as a SET name.",
                   "\\n (See section 4.2.1 of KRD-2.)", text);
          if (iserr(err)) peret(kName);
          return;
        } else {
          return wrong();
        }
        break;
      case 22:
        if (tok.kind != 'n') return wrong();
        if (keyword("INTERTEMPORAL")) {
          m.sttp(k) = 'i';
          explicit_q = true;
        } else if (keyword("NON_INTERTEMPORAL")) {
          m.sttp(k) = 'n';
          explicit_q = true;
        } else {
          // State 7 lets this type take '(' and READ alike, so checking can go on without a second
          // message caused by the bad qualifier.
          m.sttp(k) = 'u';
          c.semantic(pos, " Unexpected SET qualifier. Expected 'INTERTEMPORAL' or", " 'NON_INTERTEMPORAL'.");
        }
        if (iserr(err)) return peret(kName);
        state = 23;
        break;
      case 23:
        if (!is_op(")")) return wrong();
        qualified = true;
        state = 1;
        break;
      case 2:
        if (tok.kind == 'i' && !maximum) {
          if (!info) {
            m.stlb(k) = kr::pad(text, 80);
            info = true;
          } else {
            c.syntax(pos, " More than one lot of information given.", "  All but the first are ignored.");
            if (iserr(err)) return peret(kName);
          }
        } else if (keyword("SIZE")) {
          if (!maximum) st.sizeletter = 'f';
          state = 3;
        } else if (keyword("MAXIMUM")) {
          maximum = true;
        } else if (tok.kind == 'n') {
          state = 7;
          read_next = false;
        } else if (is_op("(") && !maximum) {
          bool bracket = false;
          // For an intertemporal set a '(' can open a list or a range. Two tokens are read ahead
          // and the position is restored: in (t[P] - t[Q]) the second is '[', in (t1, t2) it is
          // ','. The range goes to state 7, which is shown the same '(' again.
          if (m.sttp(k) == 'i') {
            fbssrp();
            Token a, b;
            fbsnt2(a, ctx, err);
            if (!iserr(err)) fbsnt2(b, ctx, err);
            if (!iserr(err)) fbsrrp(err);
            if (iserr(err)) return peret(kName);
            bracket = b.kind == 'o' && b.text == "[";
          }
          if (bracket) {
            state = 7;
            read_next = false;
          } else {
            st.sizeletter = 'f';
            m.stelst(k) = 'f';
            count = 0;
            range = false;
            state = 4;
          }
        } else if (is_op("=") && !maximum) {
          // fbsiq scans past the '=' to tell a condition from a set name, so the read position is
          // saved first and put back for state 41.
          fbssrp();
          int emet = 0, isq = 0;
          fbsiq(3, emet, isq, ctx, err);
          if (iserr(err)) return peret(kName);
          if (emet == 1) return;
          fbsrrp(err);
          if (iserr(err)) return peret(kName);
          if (isq == 1) {
            found.condition = 1;
            c.semantic(pos, " At present, sets defined by %s", "\\n  allowed in \"extra\" statements (that is, those on %s).",
                       "\\x", "a condition are not", "a Command file");
            if (iserr(err)) peret(kName);
            return;
          }
          state = 41;
        } else {
          return wrong();
        }
        if (iserr(err)) return peret(kName);
        break;
      case 3:
        if (tok.kind == 'd') {
          int value = 0;
          // Nine digits, at most 999999999, always fit the 4-byte integer, so digits_value cannot
          // return -1 here. A longer size is taken as 0 and the check goes on.
          if (tok.len > 9) {
            c.syntax(pos, " Set sizes are restricted to %i characters.", "\\x", "\\x", "", 9);
          } else {
            value = int(digits_value(text));
            if (value == 0) c.semantic(pos, " At present, size zero is not allowed.");
          }
          if (iserr(err)) return peret(kName);
          m.szub(k) = value;
          state = 7;
        } else if (tok.kind == 'r') {
          c.syntax(pos, " Set sizes cannot contain a decimal point.");
          if (iserr(err)) peret(kName);
          return;
        } else if (tok.kind == 'n') {
          // The letter becomes 'c', replacing any 'f' set at SIZE, and state 8 gets the same token
          // to look up as a coefficient.
          st.sizeletter = 'c';
          state = 8;
          read_next = false;
        } else {
          return wrong();
        }
        break;
      case 4: {
        // Operator words are allowed as element names; the all-letters test keeps signs such as
        // ')' out.
        const bool word = tok.kind == 'o' && std::all_of(text.begin(), text.begin() + tok.len, is_letter);
        if (tok.kind == 'n' || tok.kind == 'd' || word) {
          if (!is_letter(text[0])) c.syntax(pos, " Set element names must begin with a letter.");
          if (!iserr(err) && tok.len > 12)
            c.semantic(pos, " Set element names are restricted to %i characters.", "\\x", "\\x", "", "", 12);
          if (iserr(err)) return peret(kName);
          // The name before the '-' is already stored, so only those after it are added: for a08 -
          // a11, a08 was counted first and a09, a10 and a11 bring count to 4.
          if (range) {
            element_range(previous, text.substr(0, 12), rangepos, ctx, tables::pvinc3.TPSTEL, capacity, count, err);
          } else {
            c.store_element(text, count);
            previous = text.substr(0, 12);
          }
          if (iserr(err)) return peret(kName);
          state = 5;
        } else if (is_op(")") && count == 0) {
          // A ')' in place of a name is accepted only for an empty list; after a ',' count is
          // above 0 and the token is wrong.
          m.szub(k) = 0;
          state = 20;
        } else {
          return wrong();
        }
        break;
      }
      case 5:
        if (is_op(",")) {
          // Only a '-' just before a name makes a range, so ',' drops the flag; comma is kept for
          // the duplicate check in element_list_end.
          range = false;
          comma = true;
          state = 4;
        } else if (is_op("-")) {
          range = true;
          rangepos = pos;
          state = 4;
        } else if (is_op(")")) {
          element_list_end(k, count, tables::pvinc3.TPSTEL, comma, pos, ctx, err);
          if (iserr(err)) return peret(kName);
          state = 20;
        } else {
          return wrong();
        }
        break;
      case 7: {
        // The type decides what may follow. An intertemporal set still needs its elements, so a
        // ';' is not accepted for it and falls to the last branch.
        const char tp = m.sttp(k);
        if (tp == 'i' && keyword("READ")) {
          c.syntax(pos, " \"READ ELEMENTS\" is not allowed for intertemporal sets.", "\\n  [See section 3.1 of KRD-2.]");
          if (iserr(err)) peret(kName);
          return;
        }
        if ((tp == 'i' || tp == 'u') && is_op("(")) {
          first = true;
          state = 31;
        } else if (tp != 'i' && is_op(";") && !maximum) {
          return finish();
        } else if (tp != 'i' && keyword("READ")) {
          m.stelst(k) = 'r';
          // A size given as an integer stays binding; with no size, or with a maximum, the letter
          // becomes 'e'.
          if (st.sizeletter != 'f') st.sizeletter = 'e';
          state = 12;
        } else if (tp != 'i' && maximum && keyword("SIZE")) {
          st.sizeletter = 'c';
          state = 8;
        } else {
          if (iserr(err)) return peret(kName);
          return wrong();
        }
        if (iserr(err)) return peret(kName);
        break;
      }
      case 8:
        if (tok.kind != 'n') return wrong();
        c.size_coefficient(text, pos);
        if (iserr(err)) return peret(kName);
        state = 20;
        break;
      case 12: {
        int mismatch = 0;
        fbsxw(text, tok.kind, ctx, "ELEMENTS", mismatch, err);
        if (iserr(err)) return peret(kName);
        if (mismatch != 0) return;
        services::reset_to_start(fc);
        state = 13;
        break;
      }
      case 13: {
        int complete = 0, mismatch = 0, used = 0;
        fbsloc('r', fc, text, tok.kind, ctx, true, complete, mismatch, used, files, err);
        if (iserr(err)) return peret(kName);
        if (mismatch == 1) return;
        // fbsloc says whether it used the token. An unused one, such as a ';' after a finished
        // clause, must be offered again, or state 20 would miss it.
        read_next = used == 1;
        if (complete == 1) {
          st.fileno = fc.fileno;
          st.header = kr::pad(fc.header, 4);
          state = 20;
        }
        break;
      }
      case 20:
        if (!is_op(";")) return wrong();
        return finish();
      case 31:
        if (tok.kind != 'n') return wrong();
        if (tok.len > 6)
          c.syntax(pos, " Intertemporal element stem names are ", "restricted to %i characters.", "\\x", "", 6);
        if (!iserr(err)) {
          // Compared on six characters in capitals, so T and t agree; a stem that is too long is
          // reported but still compared by its first six.
          const std::string s6 = kr::pad(text.substr(0, 6), 6);
          if (first) {
            stem = s6;
          } else if (kr::to_upper(s6) != kr::to_upper(stem)) {
            c.semantic(pos, " Intertemporal elements stems are different.");
          }
        }
        if (iserr(err)) return peret(kName);
        state = 32;
        break;
      case 32:
        if (!is_op("[")) return wrong();
        coef = integer = lead = false;
        sign = 1;
        state = 33;
        break;
      case 33:
        if (tok.kind == 'n' && !coef && !lead) {
          // The offset starts at 0, so [P] alone is complete; in [P+3] the coefficient is kept and
          // the digits then set the offset to 3.
          const int n = c.bound_coefficient(text, pos);
          if (iserr(err)) return peret(kName);
          (first ? inter.coef1 : inter.coef2) = n;
          (first ? inter.off1 : inter.off2) = 0;
          coef = true;
          state = 34;
        } else if (tok.kind == 'd' && !integer) {
          // The digits are read without their sign, so the largest magnitude is 2147483647 and
          // applying sign cannot overflow. In [-2] the '-' sets lead and a sign of -1, giving
          // coefficient 0 and offset -2.
          long long v = digits_value(text);
          if (v < 0) {
            c.semantic(pos, " Integers in intertemporal elements must not exceed %t.", "\\x", "\\x",
                       std::to_string(INT_MAX));
            if (iserr(err)) return peret(kName);
            v = 0;
          }
          (first ? inter.off1 : inter.off2) = int(v) * sign;
          if (!coef) (first ? inter.coef1 : inter.coef2) = 0;
          integer = true;
          state = 34;
        } else if (is_op("-") && !lead) {
          lead = true;
          sign = -1;
        } else {
          return wrong();
        }
        break;
      case 34:
        if (is_op("]")) {
          state = 35;
        } else if ((is_op("+") || is_op("-")) && !integer) {
          // Reached only before an integer has been read, so one bracket holds at most one
          // coefficient and one offset.
          sign = text == "+" ? 1 : -1;
          state = 33;
        } else {
          return wrong();
        }
        break;
      case 35:
        if (is_op(")")) {
          inter.single = first;
          // Skipped after an error, since a refused coefficient or integer may have left 0 in the
          // bounds and the count would mislead.
          if (pflgl.noerr) intertemporal_count(inter, k, maximum, st.sizeletter, pos, ctx, err);
          if (iserr(err)) return peret(kName);
          // For a range the code and operand fields carry coefficient numbers and offsets: with P
          // as number 7, (t[P] - t[P+4]) gives codes 7 and 7 and offsets 0 and 4. These codes are
          // not negative, so operation_letter gives a blank for them.
          st.code1 = inter.coef1;
          st.code2 = first ? inter.coef1 : inter.coef2;
          st.op1 = inter.off1;
          st.op2 = first ? inter.off1 : inter.off2;
          st.stem = stem;
          state = 20;
        } else if (is_op("-") && first) {
          first = false;
          state = 31;
        } else {
          return wrong();
        }
        break;
      case 41: {
        if (tok.kind != 'n') return wrong();
        kr::Vec1<int> none;
        fbsmst(text, ctx, NameTable{m.MMNST, m.NUMST, &m.stnm}, 0, 0, none, fbsdc2.current, set1, err);
        if (iserr(err)) return peret(kName);
        // Zero stands for an unknown set from here on; later checks test for it and skip what
        // needs the operand.
        if (set1 < 0) set1 = 0;
        state = 42;
        break;
      }
      case 42: {
        char op = ' ';
        if (is_op(";")) {
          found.op = '=';
          st.code1 = st.code2 = kCodeEquality;
          st.op1 = st.op2 = set1;
          equality(k, set1, explicit_q, tables::pvinc3.TPSTEL, capacity, pos, st.sizeletter, found.relno, ctx, err);
          if (iserr(err)) return peret(kName);
          return finish();
        }
        // op stays blank if nothing matches. The code is kept for the operation in state 43, while
        // op only picks the checks and the next state.
        if (is_op("-")) {
          op = '-', code = kCodeComplement, found.op = 'c';
        } else if (is_op("+")) {
          op = '+', code = kCodeDisjoint, found.op = 'u';
        } else if (keyword("UNION")) {
          op = 'u', code = kCodeUnion, found.op = 'u';
        } else if (keyword("INTERSECT")) {
          op = 'i', code = kCodeIntersect, found.op = 'i';
        } else if (keyword("X")) {
          op = 'x', code = kCodeProduct, found.op = 'p';
        } else if (keyword("RANKED")) {
          op = 'r', code = kCodeRanked, found.op = 'r';
        }
        if (iserr(err)) return peret(kName);
        if (op == ' ') return wrong();
        operator_checks(op, set1, explicit_q && m.sttp(k) == 'i', pos, ctx, err);
        if (iserr(err)) return peret(kName);
        state = op == 'r' ? 44 : 43;
        break;
      }
      case 43: {
        if (tok.kind != 'n') return wrong();
        int set2 = 0;
        kr::Vec1<int> none;
        fbsmst(text, ctx, NameTable{m.MMNST, m.NUMST, &m.stnm}, 0, 0, none, fbsdc2.current, set2, err);
        if (iserr(err)) return peret(kName);
        if (set2 < 0) set2 = 0;
        c.operation(code, set1, set2, pos);
        if (iserr(err)) return peret(kName);
        state = 20;
        break;
      }
      case 44:
        if (keyword("UP")) {
          // The direction is kept in the stem field, and state 46 reads its first letter back when
          // it calls ranked.
          st.stem = "u     ";
        } else if (keyword("DOWN")) {
          st.stem = "d     ";
        } else {
          if (iserr(err)) return peret(kName);
          return wrong();
        }
        state = 45;
        break;
      case 45: {
        int mismatch = 0;
        fbsxw(text, tok.kind, ctx, "BY", mismatch, err);
        if (iserr(err)) return peret(kName);
        if (mismatch != 0) return;
        state = 46;
        break;
      }
      case 46:
        if (tok.kind != 'n') return wrong();
        c.ranked(text, set1, st.stem[0] == 'd', pos);
        if (iserr(err)) return peret(kName);
        state = 20;
        break;
      default:
        // Each state assigned above has its own case, so only a new state added without one leads
        // here.
        return xs_internal(err, "E-Unexpected state", kName);
    }
  }
}

}  // namespace extra_statements

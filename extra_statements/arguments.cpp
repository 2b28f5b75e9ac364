/*
 * Parses the bracketed argument list of a coefficient or variable in one pass from left to right.
 * Each argument is looked up as an active index or as an element, compared with the set declared
 * at that place, and then appended to the token list. Semantic faults clear shared checker flags
 * and reading goes on, while a syntax fault inside the list sets the stop mark and leaves at once.
 * Those flags decide whether tokens are still written and whether the object can count as whole.
 */
#include "extra_statements/arguments.h"

#include <algorithm>

#include "extra_statements/elements.h"
#include "extra_statements/lookups.h"
#include "extra_statements/tokens.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/run_state.h"
#include "services/words.h"
#include "tables/pvinc5.h"

namespace extra_statements {

using services::iserr;
using services::peret;

// A fault in a Command-file statement is reported without setting err, so the caller must also
// look at r.stop and the checker flags.
void fbsga(std::string_view /*code*/, int objno, char objkind, ArgList& r, const ArgTables& at,
           IndexTable& indices, ActiveIndices& active, TokenList& tl, const RepCtx& ctx, std::string& err) {
  const auto& m = tables::pvinc5;
  services::reset_to_start(r);
  if (objkind != 'c' && objkind != 'v' && objkind != ' ') return xs_internal(err, "E-Unexpected WHICH", "FBSGA");
  if (objkind == ' ' && objno != 0) return xs_internal(err, "E-Unexpected value of WHICH", "FBSGA");
  const bool sem = pflgl.semchk;
  bool whole = false;
  if (sem) {
    // Starts at 's' so that a return from the middle of a list never leaves the object marked as
    // whole; 'a' is given only at the end.
    r.wtype = 's';
    whole = true;
  }
  const int objargs = objno <= 0 ? 0 : objkind == 'c' ? (*at.csnind)(objno) : (*at.vcnind)(objno);
  // Gives 0, meaning no set to check, when the object is unknown or k runs past its declared
  // arguments. If the sets start at entry 5, argument 2 is entry 5 + 2 - 1 = 6.
  auto required = [&](int k) {
    if (objno <= 0 || k > objargs) return 0;
    return objkind == 'c' ? (*at.csstn)((*at.csstnp)(objno) + k - 1) : (*at.vcstn)((*at.vcstnp)(objno) + k - 1);
  };
  auto semantic = [&](std::string_view p1, std::string_view p2, std::string_view t1, std::string_view t2, int i1,
                      int i2) {
    fbsme2(fbsdi.line, fbsdi.pos, ctx, err);
    if (iserr(err)) return;
    xsmsg(p1, p2, "\\x", t1, t2, "", i1, i2, err);
  };
  // A token that ends the list: reported unless the tokeniser did it already.
  auto ended = [&](const Token& t, std::string_view msg) {
    if (t.kind == 'f') r.eoi = 1;
    r.stop = 1;
    if (t.kind != 'e') {
      fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
      if (iserr(err)) return peret("FBSGA");
    }
    if (!msg.empty()) {
      xsmsg1(msg, "", 0, err);
      if (iserr(err)) return peret("FBSGA");
    }
  };
  kr::Vec1<int> path(200, 0);
  Token t;
  // Looks one token ahead. The position is put back unless the tokeniser marked an error, so a
  // token other than "(" is left for the caller to read.
  fbssrp();
  fbsnt2(t, ctx, err);
  if (iserr(err)) return peret("FBSGA");
  bool list = false;
  if (t.kind == 'o' && t.text == "(") {
    fbsrrp(err);
    list = true;
  } else if (t.kind == 'e') {
    r.stop = 1;
  } else {
    fbsrrp(err);
  }
  if (iserr(err)) return peret("FBSGA");
  if (list) {
    fbsnt2(t, ctx, err);  // the "("
    if (iserr(err)) return peret("FBSGA");
    int k = 1;
    while (true) {
      // One argument.
      const int req = required(k);
      int argset = 0, argnum = 0, offset = 0, elset = 0;
      bool element = false, hasoff = false;
      fbsnt2(t, ctx, err);
      if (iserr(err)) return peret("FBSGA");
      if (t.kind != 'n' && t.kind != 'q')
        return ended(t, " Expecting a set mapping, index or element name.");
      element = t.kind == 'q';
      // The arrays in r hold seven entries but k may run on, so each access is guarded. The excess
      // is reported once, at k = 8, and later arguments are still parsed.
      if (sem && k <= kMaxArgs) {
        r.kind[std::size_t(k - 1)] = element ? 'e' : 'i';
        r.num[std::size_t(k - 1)] = 0;
      } else if (sem && k == kMaxArgs + 1) {
        semantic(" Number of arguments must not exceed %i.", "\\x", "", "", kMaxArgs, 0);
        if (iserr(err)) return peret("FBSGA");
      }
      if (!element) {
        if (sem && k <= kMaxArgs) {
          int found = 0, idx = 0;
          services::gicfd(t.text, std::max(active.capacity, active.count), active.names, 1, active.count, found,
                          idx, err);
          if (iserr(err)) return peret("FBSGA");
          if (found != 0) {
            argset = active.set(idx);
            argnum = active.number(idx);
            r.num[std::size_t(k - 1)] = argnum;
          } else {
            // argset and argnum stay 0 here, so the repeat and set checks below pass over this
            // argument.
            semantic(" Index is not active.", "\\x", "", "", 0, 0);
            if (iserr(err)) return peret("FBSGA");
          }
        }
        // Compares with index arguments only, since an element may carry the same number as an
        // index. In A(i,"x",i) the third argument matches the first and is reported once.
        if (sem && k >= 2 && argnum > 0) {
          for (int j = 1; j < k && j <= kMaxArgs; ++j)
            if (r.kind[std::size_t(j - 1)] == 'i' && r.num[std::size_t(j - 1)] == argnum) {
              semantic(" Repeated indices not allowed here.", "\\x", "", "", 0, 0);
              if (iserr(err)) return peret("FBSGA");
              break;
            }
        }
        if (k <= kMaxArgs) {
          Token peek;
          // Peeks for an offset sign and goes back, so that an error from the set check is still
          // marked at the index itself.
          fbssrp();
          fbsnt2(peek, ctx, err);
          if (iserr(err)) return peret("FBSGA");
          fbsrrp(err);
          if (iserr(err)) return peret("FBSGA");
          hasoff = peek.kind == 'o' && (peek.text == "+" || peek.text == "-");
        }
        if (sem && objno > 0 && argset > 0 && req > 0) {
          const int skip = fbsdc2.current == 'n' ? 1 : 0;
          int is = 0, depth = 0;
          // Tests whether the index's set lies within the required set; the same call with the two
          // swapped then tells whether they are equal. If the index ranges over a proper subset,
          // the first test holds and the second gives 0, so the index is accepted but the object
          // counts as a part.
          fbsmis(argset, req, skip, m.NUMSS, m.ssltsn, m.ssbgsn, is, depth, 200, "DSSDEC declared locally in FBSGA",
                 0, path, err);
          if (iserr(err)) return peret("FBSGA");
          if (is == 0) {
            semantic(" Expected index to range over (a subset of) '%t'.", "\\x", m.stnm(req), "", 0, 0);
            if (iserr(err)) return peret("FBSGA");
          } else if (fbsdl.valid) {
            fbsmis(req, argset, skip, m.NUMSS, m.ssltsn, m.ssbgsn, is, depth, 200,
                   "DSSDEC declared locally in FBSGA", 0, path, err);
            if (iserr(err)) return peret("FBSGA");
            if (is == 0) whole = false;
          }
        }
      } else if (sem) {
        whole = false;
        if (objno > 0 && req > 0) {
          fbscen(std::string_view(t.text).substr(0, std::size_t(t.len)), req, argnum, elset, fbsdc2.current, ctx,
                 err);
          if (iserr(err)) return peret("FBSGA");
          if (k <= kMaxArgs) r.num[std::size_t(k - 1)] = argnum;
        }
      }
      if (hasoff) {
        fbsnt2(t, ctx, err);
        if (iserr(err)) return peret("FBSGA");
        if (!(t.kind == 'o' && (t.text == "+" || t.text == "-")))
          return xs_internal(err, "E-Expect + or -", "FBSGA");
        const bool minus = t.text == "-";
        // Any offset is refused, yet its integer is still read so that parsing can resume at the
        // comma or bracket after it.
        semantic(" Index offsets [that is, index+integer or index-integer] %s",
                 "\\n  in a READ, WRITE, DISPLAY, nor on the %s.", "are not allowed", "LHS of a FORMULA(INITIAL)", 0,
                 0);
        if (iserr(err)) return peret("FBSGA");
        fbsnt2(t, ctx, err);
        if (iserr(err)) return peret("FBSGA");
        if (t.kind == 'f' || t.kind == 'e') return ended(t, "");
        if (t.kind == 'd') {
          int v = 0;
          services::krchti(t.text, t.len, v, err);
          if (iserr(err)) return peret("FBSGA");
          offset = minus ? -v : v;
        } else {
          semantic(" Expecting an integer as part of intertemporal index.", "\\x", "", "", 0, 0);
          if (iserr(err)) return peret("FBSGA");
        }
        if (sem && offset != 0 && argset > 0 && m.sttp(argset) == 'n') {
          semantic(" Index offsets only allowed for indices ranging over", " an intertemporal set.", "", "", 0, 0);
          if (iserr(err)) return peret("FBSGA");
        }
      }
      // After the argument.
      fbsnt2(t, ctx, err);
      if (iserr(err)) return peret("FBSGA");
      // Arguments are appended only while no error stands. The offset report above clears noerr,
      // so an index with an offset is not written.
      if (pflgl.noerr) {
        int n = 0;
        if (!element) {
          fbtio(tl.unit, tl.capacity, "MMREC", tl.tk, tl.count + 1, false, argnum, offset, n, err);
          if (iserr(err)) return peret("FBSGA");
          tl.count += n;
        } else {
          fbttk(tl.unit, tl.capacity, "MMREC", tl.tk, tl.count + 1, "el", argnum, "", n, err);
          if (iserr(err)) return peret("FBSGA");
          tl.count += n;
          fbttk(tl.unit, tl.capacity, "MMREC", tl.tk, tl.count + 1, "st", elset, "", n, err);
          if (iserr(err)) return peret("FBSGA");
          tl.count += n;
        }
      }
      if (t.kind == 'o' && t.text == ",") {
        ++k;
        continue;
      }
      if (t.kind == 'o' && t.text == ")") break;
      return ended(t, " Expecting ',' or ')' to end an argument.");
    }
    r.nargs = k;
  }
  // End checks.
  if (sem && objno > 0 && r.nargs != objargs && r.nargs != 0) {
    // A missing list is not counted as an error, as it can mean the whole object. A(i) for an A
    // declared with two arguments reports expected 2, found 1.
    semantic(" Expected %i argument(s), but found %i.", "\\x", "", "", objargs, r.nargs);
    if (iserr(err)) return peret("FBSGA");
  }
  if (sem) r.wtype = fbsdl.valid && whole ? 'a' : 's';
  // Each active ALL index must occur in the list; without a list nargs is 0 and each one is
  // reported. Beyond seven arguments r is incomplete, so the check is skipped.
  if (sem && r.nargs <= kMaxArgs) {
    for (int j = 1; j <= active.count; ++j) {
      bool used = false;
      // Only index arguments count: an element's number is no index number.
      for (int a = 1; a <= r.nargs; ++a)
        if (r.kind[std::size_t(a - 1)] == 'i' && r.num[std::size_t(a - 1)] == active.number(j)) used = true;
      if (used) continue;
      const int ix = active.number(j);
      semantic(" ALL index '%s' expected in one argument.", "\\x",
               ix >= 1 && ix <= indices.names.size() ? std::string(kr::rtrim(indices.names(ix))) : "", "", 0, 0);
      if (iserr(err)) return peret("FBSGA");
    }
  }
}

}  // namespace extra_statements

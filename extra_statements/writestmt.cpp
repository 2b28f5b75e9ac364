/*
 * Parses and checks one write or display statement from just after its keyword, leaving tokens on
 * the token list and a summary in r. Control is a loop over a state number: qualifiers,
 * quantifiers and object name, then for a WRITE the file clause, then labelling text up to the
 * semicolon. A syntax error ends the statement at once, while a semantic error is reported and
 * parsing goes on, so one statement can show several. Tokens stop being added once pflgl.noerr is
 * false. A finished WRITE enters its file and header in the write table, against which later
 * statements are checked.
 */
#include "extra_statements/writestmt.h"

#include "extra_statements/arguments.h"
#include "extra_statements/conflicts.h"
#include "extra_statements/fileclause.h"
#include "extra_statements/lookups.h"
#include "extra_statements/tokens.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/run_state.h"
#include "services/strings.h"
#include "services/words.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"

namespace extra_statements {

using services::iserr;
using services::peret;

namespace {

constexpr std::string_view kName = "FBSRWD";

bool is_op(const Token& t, std::string_view op) { return t.kind == 'o' && t.text == op; }

}  // namespace

void fbsrwd(std::string_view kind, int& eoi, const RepCtx& ctx, IndexTable& indices, ActiveIndices& active,
            TokenList& tl, int& ndisp, RwdResult& r, std::string& err) {
  const auto& c = tables::pvinc1;
  auto& t = tables::pvinc5;
  if (kind != "wr" && kind != "ds") return xs_internal(err, "E-Unexpected type", kName);
  const bool write = kind == "wr";
  // r is cleared on entry but completed only at the semicolon: number, last and postsim are set
  // there, so a statement that returns early leaves them at their starting values.
  services::reset_to_start(r);
  r.header = std::string(4, ' ');
  r.label = std::string(80, ' ');
  r.longname = std::string(70, ' ');
  eoi = 0;
  char objkind = 'c', mapping = 'i';
  bool write_var = false, disp_var = false;
  // Both current and mark start from the part of the file being read and are set anew for each
  // statement; a WRITE's PostSim qualifier raises them without touching block, so it does not
  // carry over to the next statement.
  fbsdc2.current = fbsdc2.block;
  char mark = fbsdc2.block;
  const std::string verb = kr::pad(write ? " write" : " display", 11);
  // The begin operator appended below will be this token record, which is where fbcd3t starts
  // reading.
  r.first = tl.count + 1;
  int nquant = 0, nargs = 0;
  bool qualifiers_seen = false, type_given = false, postsim_given = false, label_given = false;
  int numrec = 0;  // record number of the object's number token
  FileClause fc;
  const NameTable coefs{c.MMNCS, c.NUMCS, &c.csnam};
  const NameTable vars{c.MMNVC, c.NUMVC, &c.vcnam};
  const NameTable sets{t.MMNST, t.NUMST, &t.stnm};
  const FileTable files{t.MMNFL, t.NUMFL, &t.fllnam, &t.fltyp, &t.flfm};
  const ArgTables at{&c.csnind, &c.csstnp, &c.csstn, &c.vcnind, &c.vcstnp, &c.vcstn};

  // Appends one token while the pass has no errors (always with force).
  auto append = [&](std::string_view k, int ival, std::string_view text, bool force = false) {
    if (!force && !pflgl.noerr) return;
    int n = 0;
    fbttk1(tl.unit, tl.capacity, "MMREC", tl.tk, tl.count + 1, k, ival, text, n, err);
    if (!iserr(err)) tl.count += n;
  };
  auto op = [&](std::string_view word) { append("op", 0, word); };
  auto message = [&](std::string_view p1, std::string_view p2 = "\\x", std::string_view t1 = "",
                     std::string_view t2 = "", std::string_view t3 = "") {
    xsmsg(p1, p2, "\\x", t1, t2, t3, 0, 0, err);
  };
  auto semantic = [&](std::string_view p1, std::string_view p2 = "\\x", std::string_view t1 = "",
                      std::string_view t2 = "", std::string_view t3 = "") {
    fbsme2(fbsdi.line, fbsdi.pos, ctx, err);
    if (!iserr(err)) message(p1, p2, t1, t2, t3);
  };
  int state = 1;
  // The syntax-error report of the state, after which the statement ends.
  auto syntax = [&](bool report, bool end_of_input) {
    if (report) fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
    if (iserr(err)) return peret(kName);
    // End of input is tested first because states 41 and 42 also have messages of their own below.
    // State 2 has none there: on a mismatch in the file clause the loop returns without coming
    // here. In the other states the end of input gets the ordinary message.
    if (end_of_input && (state == 2 || state == 41 || state == 42))
      message(" End of file reached while still processing statement.");
    else if (state == 1)
      message(" Looking for a quantifier or a coefficient name.");
    else if (state == 7 && !write)
      message(" Expected information or '%s'.", "\\x", ";");
    else if (state == 7 && objkind == 'S')
      message(" Expected labelling information or '%s'.", "\\n (Neither header nor long name allowed here.)", ";");
    else if (state == 7)
      message(" Expected information, '%s' or 'LONGNAME'.", "\\x", ";");
    else if (state == 30)
      message(" Expecting a WRITE qualifier %t.", "\\x", "SET/ALLSETS/BY_ELEMENTS/POSTSIM");
    else if (state == 31)
      message(" Expecting ')' to end WRITE qualifier SET.");
    else if (state == 41)
      message(" Expecting the DISPLAY qualifier POSTSIM.");
    else if (state == 42)
      message(" Expecting '%s' to end a DISPLAY qualifier.", "\\x", ")");
    else
      return xs_internal(err, "E-Unexpected message state", kName);
    if (iserr(err)) peret(kName);
  };

  op(write ? "BWRIT" : "BDISP");
  if (iserr(err)) return peret(kName);

  Token tok;
  // Reads the next token; false when the statement ends at it (the end of
  // the input reported, or a bad character already reported).
  auto next = [&]() {
    fbsnt2(tok, ctx, err);
    if (iserr(err)) {
      peret(kName);
      return false;
    }
    if (tok.kind == 'f') {
      eoi = 1;
      syntax(true, true);
      return false;
    }
    return tok.kind != 'e';
  };
  bool held = false;  // the file clause handed back a token it did not use
  while (true) {
    // State 1 reads for itself, since it must look for a quantifier before it takes a token.
    if (state != 1 && !held && !next()) return;
    held = false;
    switch (state) {
      case 1: {
        // Quantifiers are taken until fbsiq finds no more. nquant is kept outside the loop because
        // state 1 is entered again after the qualifiers, so quantifiers on either side of them are
        // counted together; the total decides the kind of the number token and the number of EALL
        // tokens.
        while (true) {
          int emet = 0, isq = 0;
          fbssrp();
          fbsiq(3, emet, isq, ctx, err);
          if (iserr(err)) return peret(kName);
          fbsrrp(err);
          if (iserr(err)) return peret(kName);
          if (emet == 1) return syntax(false, false);
          if (isq == 0) break;
          int qeoi = 0, qerr = 0;
          Quantifier q;
          fbsgq(kind, qeoi, qerr, q, indices, active, sets, tl, ctx, err);
          if (iserr(err)) return peret(kName);
          if (qeoi == 1) eoi = 1;
          if (qeoi == 1 || qerr == 1) return;
          ++nquant;
        }
        if (!next()) return;
        // A bracket that fbsiq did not take for a quantifier opens the qualifiers, and this can
        // happen once: a second one falls through to the syntax error.
        if (!qualifiers_seen && is_op(tok, "(")) {
          qualifiers_seen = true;
          state = write ? 30 : 41;
          break;
        }
        if (tok.kind != 'n') return syntax(true, false);
        const std::string name = tok.text;
        // Stays 0 when the name is unknown or not allowed. The table lookups further down are
        // guarded by coef or by objno > 0, so parsing can go on without an object.
        int objno = 0;
        bool coef = false;
        if (objkind == 'c') {
          int found = 0, number = 0;
          char ck = ' ', flag = ' ';
          // fbsmcv looks the name up among coefficients and variables together and sets ck to tell
          // which it found. A Postsim coefficient is refused while current is 'n', and a variable
          // is accepted only in the Postsim part or with a Postsim qualifier.
          fbsmcv(name, found, ck, number, coefs, vars, flag, err);
          if (iserr(err)) return peret(kName);
          if (found == 0) {
            semantic(" Unknown coefficient.");
          } else if (ck == 'c' && flag == 'y' && fbsdc2.current == 'n') {
            semantic(" This coefficient \"%t\" is a Postsim one, so is", "  only allowed in Postsim statements.",
                     kr::rtrim(c.csnam(number)));
          } else if (ck == 'c') {
            objno = number;
            coef = true;
          } else if (fbsdc2.block == 'y' || mark == 'y') {
            objno = number;
            (write ? write_var : disp_var) = true;
          } else {
            semantic(" A variable must not occur here.");
          }
          if (iserr(err)) return peret(kName);
        } else if (objkind == 's') {
          if (!write) return xs_internal(err, "E-Expect write here", kName);
          int found = 0, set = 0;
          services::gicfd(kr::pad(name, 12), t.MMNST, t.stnm, 1, t.NUMST, found, set, err);
          if (iserr(err)) return peret(kName);
          char flag = 'n';
          if (found != 0) fbsstp(set, flag);
          if (found == 0) {
            semantic(" Unknown set.");
          } else if (t.stelst(set) == 'u') {
            objno = -set;
            semantic(" The elements of this set have not been specified.");
          } else if (flag == 'y' && fbsdc2.current == 'n') {
            semantic(" This set \"%t\" is a Postsim one, so is", "  only allowed in Postsim statements.",
                     kr::rtrim(t.stnm(set)));
          } else {
            objno = -set;
          }
          if (iserr(err)) return peret(kName);
        } else {
          return xs_internal(err, "E-Unexpected WRTYPE", kName);
        }
        if (coef) {
          if (write && mapping == 'c') {
            if (c.csmpdm(objno) <= 0 || c.csmpcd(objno) <= 0)
              semantic(" Only set mappings can be read/written BY_ELEMENTS.");
            else if (t.stelst(c.csmpcd(objno)) == 'u')
              semantic(" Elements of codomain set \"%t\" are not known.",
                       "\\n  Hence cannot read/write values of mapping BY_ELEMENTS.",
                       kr::rtrim(t.stnm(c.csmpcd(objno))));
            if (iserr(err)) return peret(kName);
          }
          if (c.cstp(objno) == 'i' && c.csnind(objno) > 2 && write && nquant > 0) {
            semantic(" Only simple writes are allowed from integer", "\\n    coefficients of dimension 3 or more.");
            if (iserr(err)) return peret(kName);
          }
        }
        // Coefficient 3 and a written variable 3 both give 3, a displayed variable 3 gives -3, and
        // set 3 in a WRITE gives -3 as well. The kind of statement separates the last two.
        r.objno = (disp_var ? -objno : objno);
        if (objno > 0 && coef) {
          const std::string cname(kr::rtrim(c.csnam(objno)));
          // 'n' refuses the statement, while 's' gives a warning and lets it stand. The memory
          // test is made for 's' too, not only for fully assigned coefficients.
          if (c.csas(objno) == 'n') {
            semantic(" Coefficient '%t' cannot be written %s in an \"extra\"",
                     "\\n  statement since no values have been assigned to it.", cname, "or displayed");
          } else {
            if (c.csas(objno) == 's') {
              xsmsg("\\n %sOnly some values have been assigned %s", "\\n '%t' which is being written or displayed in ",
                    "an \"extra\" statement.\\n", "%%WARNING.  ", "to coefficient", cname, 0, 0, err);
              if (iserr(err)) return peret(kName);
              int one = 1;
              services::krwrn("in", one);
              err = "W-Only some values assigned to coefficient in \"extra\" write/display";
            }
            if (c.csow(objno) != 0)
              semantic(" Coefficient '%t' cannot be written %s in an \"extra\"",
                       "\\n  statement since it is not in memory.", cname, "or displayed");
          }
          if (iserr(err)) return peret(kName);
        }
        // The object tokens, then its number token.
        if (write) {
          // fbcd3t takes the first of these operators as the type and the second as the mapping,
          // so they must stay in this order, after the ALL tokens and before the number token.
          op(objkind == 's' ? "st" : write_var ? "vv" : "rv");
          if (iserr(err)) return peret(kName);
          if (mapping != 'i' && mapping != 'c') return xs_internal(err, std::string("E-Unexpected WRMAPC:") + mapping, kName);
          op(mapping == 'c' ? "el" : "in");
          if (iserr(err)) return peret(kName);
        }
        const bool var = write_var || disp_var;
        numrec = tl.count + 1;
        // Under quantifiers the token's kind says whether it is a variable and the number is
        // plain; without them "ar" carries the signed number. Displayed variable 3 is "vv" 3 in
        // one case and "ar" -3 in the other.
        if (nquant > 0)
          append(var ? "vv" : "rv", objno, "");
        else
          append("ar", r.objno, "");
        if (iserr(err)) return peret(kName);
        const int nsave = tl.count - numrec + 1;
        ArgList a;
        if (objkind == 's') {
          if (nquant > 0) {
            fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
            if (!iserr(err)) message(" No quantifiers are allowed when writing a set.");
            if (iserr(err)) return peret(kName);
          }
          a.wtype = 'a';
        } else {
          // The argument tokens go on the list behind the number token, which is why that token
          // has to be there already.
          fbsga(kind, objno, objno == 0 ? ' ' : var ? 'v' : 'c', a, at, indices, active, tl, ctx, err);
          if (iserr(err)) return peret(kName);
          if (a.eoi == 1) eoi = 1;
          if (a.eoi == 1 || a.stop == 1) return;
          nargs = a.nargs;
          // An integer coefficient of three or more arguments is written
          // only whole: an argument list is refused as quantifiers are.
          if (coef && write && nquant == 0 && nargs > 0 && c.cstp(objno) == 'i' && c.csnind(objno) > 2) {
            semantic(" Only simple writes are allowed from integer", "\\n    coefficients of dimension 3 or more.");
            if (iserr(err)) return peret(kName);
          }
        }
        // With neither quantifiers nor arguments the whole object is written, whatever fbsga left
        // in wtype.
        if (nquant == 0 && nargs == 0) a.wtype = 'a';
        r.wtype = a.wtype;
        if (nquant == 0 && nargs > 0 && pflgl.noerr) {
          // The number token becomes the one with arguments, in place; a
          // variable keeps its own kind, so it is never taken for a
          // coefficient.
          int n = 0;
          fbttk1(tl.unit, tl.capacity, "MMREC", tl.tk, numrec, var ? "vv" : "rv", objno, "", n, err);
          if (iserr(err)) return peret(kName);
          // The argument tokens already stand behind this one, so a replacement of a different
          // length would overwrite the first of them or leave a stale record. If the token is one
          // record at 9, "ar" -3 there becomes "vv" 3 and record 10 is untouched.
          if (n != nsave) {
            services::krto2("NREC=%i, NSAVE=%i", "\\x", "", "", n, nsave, err);
            return xs_internal(err, "E-NREC mismatch", kName);
          }
        }
        if (fbsdl.valid && objno > 0) {
          const int n = var ? c.vcnind(objno) : c.csnind(objno);
          if (n > 7) {
            semantic(" Cannot %t coefficients with more than 7 arguments.", "\\x", verb);
            if (iserr(err)) return peret(kName);
          }
        }
        if (pflgl.noerr) {
          if (active.count != nquant) return xs_internal(err, "E-Unexpected value of TPINSK", kName);
          // One EALL goes out per ALL, because fbcd3t counts its open quantifiers down to 0 before
          // it expects the file name. Two quantifiers give two.
          for (int q = 0; q < nquant; ++q) {
            op("EALL");
            if (iserr(err)) return peret(kName);
          }
        }
        if (write) {
          state = 2;
          fc.state = 1;
        } else {
          state = 7;
        }
        break;
      }
      case 30: {
        if (tok.kind != 'n') return syntax(true, false);
        bool is_set = false, is_all = false, is_by = false, is_ps = false;
        is_set = is_keyword(tok.text, 'n', "SET", err);
        if (!is_set) is_all = is_keyword(tok.text, 'n', "ALLSETS", err);
        if (!is_set && !is_all) is_by = is_keyword(tok.text, 'n', "BY_ELEMENTS", err);
        if (!is_set && !is_all && !is_by) is_ps = is_keyword(tok.text, 'n', "PostSim", err);
        if (iserr(err)) return peret(kName);
        if (is_set || is_all || is_by) {
          // SET, ALLSETS and BY_ELEMENTS exclude one another. After a second one is reported, the
          // first stays in force and the list is read on.
          if (type_given) {
            semantic(" WRITE type [SET or ALLSETS or BY_ELEMENTS] has %s.", "\\x", "already been specified");
            if (iserr(err)) return peret(kName);
          } else {
            type_given = true;
            if (is_set) objkind = 's';
            if (is_all) objkind = 'S';
            if (is_by) mapping = 'c';
          }
        } else if (is_ps) {
          if (postsim_given) {
            semantic("Qualifier \"PostSim\" has already been specified.");
            if (iserr(err)) return peret(kName);
          } else {
            postsim_given = true;
            // Raised while the qualifiers are read, before the object name, so the checks in state
            // 1 already see a Postsim statement.
            fbsdc2.current = 'y';
            mark = 'y';
          }
        } else {
          return syntax(true, false);
        }
        state = 31;
        break;
      }
      case 31:
        if (is_op(tok, ",")) {
          state = 30;
        } else if (is_op(tok, ")")) {
          if (objkind == 'S') {
            r.objno = -1;
            // Goes on the list without type and mapping operators, which fbcd3t accepts because of
            // the header "xXaS" set in state 2.
            append("ar", -1, "", true);
            if (iserr(err)) return peret(kName);
            state = 2;
            fc.state = 1;
          } else if (objkind == 'c' || objkind == 's') {
            state = 1;
          } else {
            return xs_internal(err, "E-Unexpected WRTYPE in qualifier", kName);
          }
        } else {
          return syntax(true, false);
        }
        break;
      case 41: {
        const bool ps = is_keyword(tok.text, tok.kind, "POSTSIM", err);
        if (iserr(err)) return peret(kName);
        if (!ps) return syntax(true, false);
        mark = 'y';
        state = 42;
        break;
      }
      case 42:
        if (!is_op(tok, ")")) return syntax(true, false);
        state = 1;
        break;
      case 2: {
        int complete = 0, mismatch = 0, used = 0;
        fbsloc(objkind == 'S' ? 'S' : 'w', fc, tok.text, tok.kind, ctx, objkind == 'S', complete, mismatch, used,
               files, err);
        if (iserr(err)) return peret(kName);
        if (mismatch == 1) return;
        // The clause is fed one token per pass of the loop and keeps its progress in fc. When it
        // ends on a token it did not need, such as the semicolon, held passes that token to state
        // 7 instead of reading another.
        if (complete == 0) break;
        held = used == 0;
        r.fileno = fc.fileno;
        r.header = objkind == 'S' ? std::string("xXaS") : kr::pad(fc.header, 4);
        r.longname = kr::pad(fc.longname, 70);
        const int f = fc.fileno;
        const bool ha = f > 0 && t.flfm(f) == 'h';
        if (pflgl.noerr && ha) {
          // A write of all sets wants the file to itself: it is refused after an earlier write to
          // file f, and a later write to f is refused after it. The header "xXaS" in the table
          // marks such a write.
          for (int w = 1; w <= t.NUMWR; ++w) {
            if (t.wrfln(w) != f) continue;
            if (objkind == 'S')
              semantic(" Cannot WRITE(ALLSETS) to this file since is", "\\n  an earlier write to this same file.");
            else if (t.wrhd(w) == "xXaS")
              semantic(" Cannot write again to this file since is an.", "\\n  an earlier WRITE(ALLSETS) to this file.");
            if (iserr(err)) return peret(kName);
          }
        }
        if (f > 0 && t.flfm(f) == 'g') {
          if (nquant > 0) semantic(" No ALL quantifiers are allowed in WRITEs to a GAMS file.");
          if (iserr(err)) return peret(kName);
          if (fbsdc2.block == 'y') semantic(" Writes to a GAMS file are not allowed in the Postsim %t.", "\\x",
                                            "of a FEN file");
          if (iserr(err)) return peret(kName);
          if (objkind == 'c' && r.objno > 0 && !write_var) {
            for (int i = 0; i < c.csnind(r.objno); ++i) {
              const int s = c.csstn(c.csstnp(r.objno) + i);
              if (t.stelst(s) == 'u')
                semantic(" Elements have not been specified for the set '%t' over",
                         "\\n  which one of the arguments of the coefficient '%t' %s.", kr::rtrim(t.stnm(s)),
                         kr::rtrim(c.csnam(r.objno)), "range");
              if (iserr(err)) return peret(kName);
            }
          }
        }
        if (ha && pflgl.noerr) {
          const auto& rd = tables::pvinc1;
          const WriteTables w{t.NUMWR, &t.wrfln, &t.wrhd, t.NUMTR, &t.trfln1, &t.trfln2,
                              &t.trhd, rd.NUMRD, &rd.rdfln, &rd.rdhd, &t.fllnam};
          int conflict = 0;
          fbswtr(f, r.header, 'w', w, ctx, conflict, err);
          if (iserr(err)) return peret(kName);
          // Headers are compared without regard to case, so "abcd" clashes with "ABCD". This
          // statement is not yet in the table, its entry being made at the semicolon, so it cannot
          // clash with itself.
          for (int k = 1; k <= t.NUMWR; ++k) {
            if (t.wrfln(k) != f || kr::to_upper(t.wrhd(k)) != kr::to_upper(r.header)) continue;
            semantic(" Header '%s' has already been used on the WRITE ", "file with\\n  logical name '%s'.",
                     r.header, kr::rtrim(t.fllnam(f)));
            if (iserr(err)) return peret(kName);
          }
        }
        append("ln", f, "");
        if (iserr(err)) return peret(kName);
        // The header token must follow the file token for a Header Array file and be left out for
        // others, since fbcd3t makes the same test on the file to decide whether to expect one.
        if (ha) append("hd", 0, r.header);
        if (iserr(err)) return peret(kName);
        state = 7;
        break;
      }
      case 7:
        if (tok.kind == 'i') {
          if (label_given) {
            fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
            if (!iserr(err))
              message(" More than one lot of information given.", "  All but the first are ignored.");
            if (iserr(err)) return peret(kName);
          } else {
            label_given = true;
            r.label = kr::pad(tok.text, 80);
          }
          break;
        }
        if (!is_op(tok, ";")) return syntax(true, false);
        if (write) {
          const int f = r.fileno;
          if (pflgl.noerr && f > 0 && t.flfm(f) == 'h') {
            // At least one character is written, so a blank long name gives a token of one blank
            // rather than an empty one.
            const int len = std::max(1, services::fbsll(r.longname));
            append("lg", 0, r.longname.substr(0, std::size_t(len)));
            if (iserr(err)) return peret(kName);
          }
          r.objkind = write_var ? 'v' : objkind;
          if (objkind == 'S') r.objno = 0;  // all sets name no one object
          // Room for entry NUMWR + 1 is checked before the count is raised, so a full table keeps
          // its old count: with MMNWR and NUMWR both 50, entry 51 is refused.
          services::incpar(t.NUMWR + 1, t.MMNWR, "MMNWR", err);
          if (iserr(err)) return peret(kName);
          r.number = ++t.NUMWR;
          t.wrfln(r.number) = r.fileno;
          t.wrhd(r.number) = r.header;
          t.wrvltp(r.number) = r.wtype;
        } else {
          // A DISPLAY gets its number from the caller's counter and makes no entry in the write
          // table.
          r.number = ++ndisp;
        }
        // mark is 'y' either through the qualifier or because the statement stands in the Postsim
        // part.
        if (mark == 'y') r.postsim = 'y';
        op(write ? "EWRIT" : "EDISP");
        if (iserr(err)) return peret(kName);
        r.last = tl.count;
        return;
      default:
        return xs_internal(err, "E-Unexpected state", kName);
    }
  }
}

}  // namespace extra_statements

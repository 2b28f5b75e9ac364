/*
 * Checks one TRANSFER statement and writes an accepted one to a record file. fbstr runs tokens
 * through a numbered state machine and fills row NUMTR + 1 of the pvinc5 transfer tables as it
 * goes; the row counts only once NUMTR is raised at the closing semicolon. fbcdtr writes a counted
 * row, chosen by a number such as the one fbstr returns in trno. trno stays 0 unless the statement
 * is accepted, so a caller has to test it as well as err.
 */
#include "extra_statements/transferstmt.h"

#include "extra_statements/conflicts.h"
#include "extra_statements/fileclause.h"
#include "extra_statements/tokens.h"
#include "run_files/stmt_records.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/words.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"

namespace extra_statements {

using services::iserr;
using services::peret;

// States: 1 header, 2 FROM, 3 FILE, 4 source, 5 TO, 6 FILE or UPDATED, 7 destination, 11 FILE
// after UPDATED, 20 semicolon. A named destination takes 6, 7, 20; TO UPDATED FILE takes 6, 11,
// 20.
void fbstr(int& eot, int& trno, const RepCtx& ctx, std::string& err) {
  auto& t = tables::pvinc5;
  eot = 0;
  trno = 0;
  // Room is checked before the row is touched. A statement given up midway leaves a row that the
  // next one overwrites.
  services::incpar(t.NUMTR + 1, t.MMNTR, "MMNTR", err);
  if (iserr(err)) return peret("FBSTR");
  const int j = t.NUMTR + 1;
  t.trhd(j) = "    ";
  t.trfln1(j) = t.trfln2(j) = 0;
  bool updated = false;
  int state = 1;
  Token tok;

  auto message = [&](std::string_view p1, std::string_view p2, std::string_view t1, std::string_view t2) {
    xsmsg(p1, p2, "\\x", t1, t2, "", 0, 0, err);
  };
  // Does not end the parse: callers go on unless err is set, so one statement can draw several of
  // these messages.
  auto semantic = [&](std::string_view p1, std::string_view p2 = "\\x", std::string_view t1 = "",
                      std::string_view t2 = "") {
    fbsme2(fbsdi.line, fbsdi.pos, ctx, err);
    if (!iserr(err)) message(p1, p2, t1, t2);
  };
  auto expecting = [&]() {
    switch (state) {
      case 1: return message(" Expecting header or \"UNREAD\" or \"UNWRITTEN\".", "\\x", "", "");
      case 4: return message(" Expecting logical name of file original data is on.", "\\x", "", "");
      case 7: return message(" Expecting logical name of file data is to be %s.", "\\x", "transferred to", "");
      case 20: return message(" Expecting '%s'.", "\\x", ";", "");
      default: return;
    }
  };
  // The expecting text depends on state, so state must not move on before this is called.
  auto wrong = [&]() {
    fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
    if (!iserr(err)) expecting();
    if (iserr(err)) peret("FBSTR");
  };
  // The source (state 4) or destination (state 7) file named by the token.
  auto file = [&](std::string_view name) {
    int found = 0, k = 0;
    services::gicfd(name, t.MMNFL, t.fllnam, 1, t.NUMFL, found, k, err);
    if (iserr(err)) return;
    if (found == 0) return semantic(" Unknown logical file.");
    (state == 4 ? t.trfln1(j) : t.trfln2(j)) = k;
    // The old/new test below is made even when this one fails, so one file can draw both messages.
    if (t.flfm(k) != 'h') {
      semantic(" Transfer statements only apply to Header Array files.",
               "\\n  Logical file \"%t\" is not a Header Array file.", t.fllnam(k));
      if (iserr(err)) return;
    }
    const std::string_view need = state == 4 ? "old" : "new";
    if (kr::rtrim(t.fltyp(k)) != need) semantic(" %s file required here.", "\\x", state == 4 ? "Old" : "New");
  };

  while (true) {
    fbsnt2(tok, ctx, err);
    if (iserr(err)) return peret("FBSTR");
    if (tok.kind == 'f') {
      eot = 1;
      return wrong();
    }
    if (tok.kind == 'e') {
      expecting();
      if (iserr(err)) peret("FBSTR");
      return;
    }
    const std::string_view text = tok.text;
    switch (state) {
      case 1:
        if (tok.kind == 'n') {
          const bool unread = is_keyword(text, 'n', "UNREAD", err);
          const bool unwritten = !unread && is_keyword(text, 'n', "UNWRITTEN", err);
          if (iserr(err)) return peret("FBSTR");
          if (!unread && !unwritten) return wrong();
          t.trhd(j) = std::string(unread ? kAllUnread : kAllUnwritten);
        } else if (tok.kind == 'q') {
          // An empty pair of quotes arrives as one blank of length 1, so the blank test catches
          // it.
          if (tok.len > 4) semantic(" Headers are limited to 4 characters.");
          // A blank header names nothing to transfer.
          else if (kr::rtrim(text).empty()) semantic(" Headers must contain an nonblank character.");
          if (iserr(err)) return peret("FBSTR");
          t.trhd(j) = kr::pad(text, 4);
        } else {
          return wrong();
        }
        state = 2;
        break;
      case 2:
      case 3:
      case 5:
      case 11: {
        const std::string_view word = state == 2 ? "FROM" : state == 5 ? "TO" : "FILE";
        int mismatch = 0;
        fbsxw(text, tok.kind, ctx, word, mismatch, err);
        if (iserr(err)) return peret("FBSTR");
        if (mismatch != 0) return;
        state = state == 2 ? 3 : state == 3 ? 4 : state == 5 ? 6 : 20;
        break;
      }
      case 4:
      case 7:
        if (tok.kind != 'n') return wrong();
        file(text);
        if (iserr(err)) return peret("FBSTR");
        state = state == 4 ? 5 : 20;
        break;
      case 6: {
        const bool to_file = is_keyword(text, tok.kind, "FILE", err);
        const bool to_updated = !to_file && is_keyword(text, tok.kind, "UPDATED", err);
        if (iserr(err)) return peret("FBSTR");
        if (to_file) {
          state = 7;
          break;
        }
        if (!to_updated) return wrong();
        // The negated source number marks the updated form: source 3 gives -3, while a named
        // destination is positive.
        t.trfln2(j) = -t.trfln1(j);
        updated = true;
        if (t.trhd(j) == kAllUnwritten)
          semantic(" \"Transfer Unwritten from File xx to Updated File\" %s.",
                   "\\n  Use \"Transfer Unread (etc)\" instead.", "is not allowed");
        if (iserr(err)) return peret("FBSTR");
        state = 11;
        break;
      }
      case 20: {
        if (tok.kind != 'o' || text != ";") return wrong();
        if (!fbsdl.valid) return;
        const auto& rd = tables::pvinc1;
        // NUMTR does not yet count the row being checked, so the transfer is not presented to
        // fbswtr as a rival of itself.
        const WriteTables w{t.NUMWR, &t.wrfln, &t.wrhd, t.NUMTR, &t.trfln1, &t.trfln2,
                            &t.trhd, rd.NUMRD, &rd.rdfln, &rd.rdhd, &t.fllnam};
        int conflict = 0;
        // In the updated form trfln2 is no file number, so the source is passed instead, with 'u'.
        fbswtr(updated ? t.trfln1(j) : t.trfln2(j), t.trhd(j), updated ? 'u' : 'w', w, ctx, conflict, err);
        if (iserr(err)) return peret("FBSTR");
        if (fbsdl.valid) trno = ++t.NUMTR;
        return;
      }
      default:
        return xs_internal(err, "E-Unexpected state", "FBSTR");
    }
  }
}

// Writes the kind record, then the row as stored, sign of trfln2 included, so a reader must expect
// negative numbers. If the first write fails the second is skipped and the first status is
// reported. With codegen set, fbcdsc is called and neither record is written here.
void fbcdtr(int unit, int j, bool codegen, std::string& err) {
  if (codegen) {
    fbcdsc(err);
    return peret("FBCDTR");
  }
  namespace fio = services::fio;
  const auto& t = tables::pvinc5;
  if (j < 1 || j > t.NUMTR) return xs_internal(err, "E-Unexpected transfer number", "FBCDTR");
  // The EXS kind record of a TRANSFER is "tr", without a statement number.
  int status = fio::write_record(unit, run_files::kind_record_bytes("tr"));
  if (status == 0)
    status = fio::write_record(
        unit, run_files::transfer_record_bytes({.trhead = t.trhd(j), .fln1 = t.trfln1(j), .fln2 = t.trfln2(j)}));
  if (status != 0) {
    services::krwerr(unit, status, err);
    services::peretm("FBCDTR", err);
  }
}

}  // namespace extra_statements

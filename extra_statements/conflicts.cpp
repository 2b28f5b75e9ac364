/*
 * Compares a planned header write with the writes already recorded and reports clashes as semantic
 * errors. Whole-file transfers are checked first, only against other whole-file transfers, and
 * then leave. A named header goes on to the tables of statements that write to the same place,
 * where the sign of a transfer's to-file tells the updated version of a file from the file itself.
 */
#include "extra_statements/conflicts.h"

#include "services/errors.h"

namespace extra_statements {

using services::iserr;
using services::peret;

void fbswtr(int f, std::string_view h, char type, const WriteTables& w, const RepCtx& ctx, int& conflict,
            std::string& err) {
  conflict = 0;
  if (f <= 0 || kr::rtrim(h).empty()) return xs_internal(err, "E-Unexpected WRFLNO/WRHEAD", "FBSWTR");
  if (type != 'w' && type != 'u') return xs_internal(err, "E-Unexpected WRFLTP", "FBSWTR");
  // Padded to four characters, the length of the whole-file codes, so that the two can be compared
  // directly.
  const std::string hd = kr::pad(h, 4);
  const bool unread = hd == kAllUnread, unwritten = hd == kAllUnwritten;
  // A return in here leaves only the lambda, so code that goes on afterwards must test err itself.
  // conflict is set last, and not at all if the message fails.
  auto report = [&](std::string_view p1, std::string_view p2, std::string_view p3, std::string_view t1,
                    std::string_view t2, std::string_view t3) {
    fbsme2(fbsdi.line, fbsdi.pos, ctx, err);
    if (iserr(err)) return peret("FBSWTR");
    xsmsg(p1, p2, p3, t1, t2, t3, 0, 0, err);
    if (iserr(err)) return peret("FBSWTR");
    conflict = 1;
  };
  auto name = [&](int k) { return std::string(kr::rtrim((*w.fllnam)(k))); };
  auto trhd = [&](int k) { return kr::pad((*w.trhd)(k), 4); };
  if (type == 'u' && unread) {
    for (int k = 1; k <= w.ntr; ++k)
      if (trhd(k) == kAllUnread && (*w.trfln1)(k) == f && (*w.trfln2)(k) == -f)
        return report(" A previous TRANSFER statement already does this.", "\\x", "\\x", "", "", "");
  }
  if (type == 'w' && (unread || unwritten)) {
    // The caller must have stored the new transfer at ntr + 1 before the call; the loop stops at
    // ntr, so it is not compared with itself.
    const int from = (*w.trfln1)(w.ntr + 1);
    for (int k = 1; k <= w.ntr; ++k) {
      const std::string other = trhd(k);
      if ((other != kAllUnread && other != kAllUnwritten) || (*w.trfln1)(k) != from || (*w.trfln2)(k) != f)
        continue;
      if (other == hd)
        return report(" A previous TRANSFER statement already does this.", "\\x", "\\x", "", "", "");
      if (unread)
        return report(" This transfers all unread from file \"%t\" to file \"%t\".",
                      "\\n A previous TRANSFER statement transfers all unwritten",
                      "\\n  between the same files. \\n Together these will %s.", name(from), name(f),
                      "produce duplicate headers on the new file");
      return report(" This transfers all unwritten from file \"%t\" to file \"%t\".",
                    "\\n A previous TRANSFER statement transfers all unread",
                    "\\n  between the same files. \\n Together these will %s.", name(from), name(f),
                    "produce duplicate headers on the new file");
    }
  }
  if (unread || unwritten) return;
  if (type == 'u') {
    // Only the first matching READ is reported, but the transfers are still searched, so one call
    // may report two conflicts. For f = 4 a matching transfer holds -4.
    for (int k = 1; k <= w.nrd; ++k)
      if ((*w.rdfln)(k) == f && kr::same_text_nocase((*w.rdhd)(k), hd)) {
        report(" A previous READ statement means is a write to the",
               "\\n  same header \"%s\" on updated file '%t'.", "\\x", hd, name(f), "");
        if (iserr(err)) return;
        break;
      }
    for (int k = 1; k <= w.ntr; ++k)
      if ((*w.trfln2)(k) == -f && kr::same_text_nocase(trhd(k), hd)) {
        report(" A previous TRANSFER statement writes to the", "\\n  same header \"%s\" on updated file '%t'.",
               "\\x", hd, name(f), "");
        return;
      }
    return;
  }
  // Header names are compared without regard to case, so "ABCD" clashes with "abcd".
  for (int k = 1; k <= w.nwr; ++k)
    if ((*w.wrfln)(k) == f && kr::same_text_nocase((*w.wrhd)(k), hd)) {
      report(" A previous WRITE statement writes to the", "\\n  same header \"%s\" on this file '%t'.", "\\x", hd,
             name(f), "");
      if (iserr(err)) return;
      break;
    }
  for (int k = 1; k <= w.ntr; ++k)
    if ((*w.trfln2)(k) == f && kr::same_text_nocase(trhd(k), hd)) {
      report(" A previous TRANSFER statement writes to the", "\\n  same header \"%s\" on this file '%t'.", "\\x",
             hd, name(f), "");
      return;
    }
}

}  // namespace extra_statements

/*
 * Reads the file clause of a statement one token per call, as a state machine whose place is kept
 * in FileClause between calls. The states run from FROM or TO (1) through FILE or TERMINAL (2),
 * the file name (3), HEADER (4), the header (5) and LONGNAME (6) to the long name (7). The caller
 * feeds tokens until complete is 1 and must use the last one again when used is 0. A token that
 * does not fit sets mismatch, while a semantic error leaves it 0 and reading goes on.
 */
#include "extra_statements/fileclause.h"

#include "services/conversions.h"
#include "services/errors.h"
#include "services/words.h"

namespace extra_statements {

using services::iserr;
using services::peret;

// Text of another kind, such as a quoted one ('q'), does not match even if it spells the keyword.
// A failed comparison also gives false, so callers have to test err before they act on the answer.
bool is_keyword(std::string_view text, char kind, std::string_view keyword, std::string& err) {
  if (kind != 'n') return false;
  int eq = 0;
  services::iccheq(text, keyword, eq, err);
  return eq == 1;
}

namespace {

bool all_blank(std::string_view s) { return kr::rtrim(s).empty(); }

}  // namespace

void fbsxw(std::string_view text, char kind, const RepCtx& ctx, std::string_view keyword, int& mismatch,
           std::string& err) {
  mismatch = is_keyword(text, kind, keyword, err) ? 0 : 1;
  if (iserr(err)) return peret("FBSXW");
  if (mismatch == 0) return;
  fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
  if (iserr(err)) return peret("FBSXW");
  xsmsg(" Expecting '%s'.", "\\x", "\\x", keyword, "", "", 0, 0, err);
  if (iserr(err)) return peret("FBSXW");
}

void fbsloc(char type, FileClause& fc, std::string_view text, char kind, const RepCtx& ctx, bool harequired,
            int& complete, int& mismatch, int& used, const FileTable& files, std::string& err) {
  if (type != 'r' && type != 'w' && type != 'S') return xs_internal(err, "E-Unexpected type", "FBSLOC");
  // Type 'S' is read as a write, but its clause ends after the file name (state 4).
  const char t = type == 'S' ? 'w' : type;
  complete = 0;
  // Mismatch is assumed until a state accepts the token, so a bare break in states 3, 5 and 7
  // leads to the "Expecting" message after the switch.
  mismatch = 1;
  used = 1;
  const int state = fc.state;
  // A semantic error with its message.
  auto semantic = [&](std::string_view msg) {
    fbsme2(fbsdi.line, fbsdi.pos, ctx, err);
    if (iserr(err)) return;
    xsmsg(msg, "\\x", "\\x", "", "", "", 0, 0, err);
  };
  auto known_kind = [&]() { return (*files.kind)(fc.fileno); };
  switch (state) {
    case 1: {
      // The results of an earlier clause are cleared only here, so a new clause has to start in
      // state 1.
      fc.header = std::string(4, ' ');
      fc.longname = std::string(70, ' ');
      fc.fileno = 0;
      int mm = 1;
      fbsxw(text, kind, ctx, t == 'r' ? "FROM" : "TO", mm, err);
      if (iserr(err)) return peret("FBSLOC");
      if (mm == 0) {
        mismatch = 0;
        fc.state = 2;
      }
      break;
    }
    case 2: {
      const bool file = is_keyword(text, kind, "FILE", err);
      const bool terminal = !file && is_keyword(text, kind, "TERMINAL", err);
      if (iserr(err)) return peret("FBSLOC");
      if (file) {
        mismatch = 0;
        fc.state = 3;
      } else if (terminal) {
        mismatch = 0;
        // The terminal has no header or long name, so the clause is complete at once, with -1 in
        // place of a file number.
        fc.fileno = -1;
        complete = 1;
        if (harequired) {
          fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
          if (iserr(err)) return peret("FBSLOC");
          xsmsg(" Header Array file required here.", "\\x", "\\x", "", "", "", 0, 0, err);
          if (iserr(err)) return peret("FBSLOC");
          mismatch = 1;
        }
      }
      break;
    }
    case 3: {
      if (kind != 'n') break;
      mismatch = 0;
      fc.state = 4;
      // Without semantic checking the name is not looked up and fileno stays 0, which also keeps
      // states 4 and 6 from indexing the file table.
      if (!pflgl.semchk) break;
      int found = 0, index = 0;
      services::gicfd(text, files.capacity, *files.names, 1, files.count, found, index, err);
      if (iserr(err)) return peret("FBSLOC");
      if (found == 0) {
        fc.fileno = 0;
        semantic(" Unknown logical file.");
        if (iserr(err)) return peret("FBSLOC");
        break;
      }
      // Kept even when the file's status or kind is refused below, so the later states can still
      // test its kind.
      fc.fileno = index;
      const std::string_view status = kr::rtrim((*files.status)(index));
      if (t == 'r' && status != "old") semantic(" Wrong file type to read from.");
      if (t == 'w' && status != "new") semantic(" Wrong file type to write to.");
      if (iserr(err)) return peret("FBSLOC");
      if (harequired && known_kind() != 'h') semantic(" Header Array file expected.");
      if (iserr(err)) return peret("FBSLOC");
      break;
    }
    case 4: {
      mismatch = 0;
      if (type == 'S') {
        used = 0;
        break;
      }
      const bool header = is_keyword(text, kind, "HEADER", err);
      if (iserr(err)) return peret("FBSLOC");
      if (pflgl.semchk && fc.fileno > 0) {
        if (header && known_kind() != 'h') semantic(" Header specified but file is not Header Array file.");
        if (!header && known_kind() == 'h') semantic(" Header not specified but file is Header Array file.");
        if (iserr(err)) return peret("FBSLOC");
      }
      // HEADER is optional: in "to file out" followed by another word, that word is handed back
      // and the clause ends there.
      if (header)
        fc.state = 5;
      else
        used = 0;
      break;
    }
    case 5: {
      if (kind != 'q') break;
      mismatch = 0;
      if (pflgl.semchk) {
        if (text.size() > 4)
          semantic(" Headers must not have more than 4 characters.");
        else if (all_blank(text))
          semantic(" Headers must contain an nonblank character.");
        else if (text.size() >= 2 && kr::upper(text[0]) == 'X' && kr::upper(text[1]) == 'X')
          semantic(" Headers beginning with XX are reserved for system use.");
        if (iserr(err)) return peret("FBSLOC");
      }
      fc.header = kr::pad(text, 4);
      // A read is finished by its header; a write may still be followed by LONGNAME.
      if (t == 'r')
        complete = 1;
      else
        fc.state = 6;
      break;
    }
    case 6: {
      mismatch = 0;
      if (!is_keyword(text, kind, "LONGNAME", err)) {
        if (iserr(err)) return peret("FBSLOC");
        used = 0;
        break;
      }
      fc.state = 7;
      if (pflgl.semchk && fc.fileno > 0 && known_kind() != 'h') {
        semantic(" Longname specified but file is not Header Array file.");
        if (iserr(err)) return peret("FBSLOC");
      }
      break;
    }
    case 7: {
      if (kind != 'q') break;
      mismatch = 0;
      if (pflgl.semchk && text.size() >= 71) {
        semantic(" Long names must not have more than 70 characters.");
        if (iserr(err)) return peret("FBSLOC");
      }
      fc.longname = kr::pad(text, 70);
      // A long name of blanks only is replaced by a fixed text.
      if (t == 'w' && all_blank(text)) fc.longname = kr::pad(kBlankLongName, 70);
      complete = 1;
      break;
    }
    default:
      return xs_internal(err, "E-Unexpected substate", "FBSLOC");
  }
  // State 1 is left out because fbsxw has already given its message; states 4 and 6 accept any
  // token. The table below is indexed by state, with empty texts for those three.
  if (mismatch == 1 && (state == 2 || state == 3 || state == 5 || state == 7)) {
    static constexpr std::string_view expecting[] = {"", "", "'FILE' or 'TERMINAL'", "a logical file name", "",
                                                     "a header", "", "a long name"};
    fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
    if (iserr(err)) return peret("FBSLOC");
    xsmsg(" Expecting %t.", "\\x", "\\x", expecting[state], "", "", 0, 0, err);
    if (iserr(err)) return peret("FBSLOC");
  }
  // A token handed back belongs to what follows, so the clause ended before it.
  if (used == 0) complete = 1;
}

}  // namespace extra_statements

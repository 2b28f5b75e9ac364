#include "extra_statements/filestmt.h"

#include "extra_statements/fileclause.h"
#include "extra_statements/tokens.h"
#include "services/constants.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/run_state.h"
#include "services/words.h"
#include "tables/pvinc5.h"

namespace extra_statements {

using services::iserr;
using services::peret;

namespace {

constexpr int kLogicalWidth = 20;
constexpr int kActualWidth = 40;
constexpr int kInfoWidth = 80;

struct Qualifier {
  const char* word;
  char group;  // 'o' origin, 'f' form, 't' text order, 's' separator
  const char* value;
};

constexpr Qualifier kQualifiers[] = {
    {"OLD", 'o', "old"},         {"NEW", 'o', "new"},         {"FOR_UPDATES", 'o', "wuv"},
    {"HEADER", 'f', "h"},        {"TEXT", 'f', "t"},          {"GAMS", 'f', "g"},
    {"COL_ORDER", 't', "col"},   {"ROW_ORDER", 't', "row"},   {"SPREADSHEET", 't', "sso"},
    {"SSE", 't', "sse"},         {"SEPARATOR", 's', ""},
};

// What an xfile statement says, as far as it has been read: the fields of
// its entry in the file table (the logical name and its status only once
// the name has been read).
struct XfileFields {
  std::string type = "und";
  char form = 'u';
  std::string order = "   ";
  char separator = ' ';
  std::string actual = std::string(kActualWidth, ' ');
  bool named = false;
  std::string lname;
  char status = ' ';
  std::string info = std::string(kInfoWidth, ' ');
};

// The state of one statement.
struct FileCheck {
  int state = 1;
  bool closed = false, origin = false, form = false, order = false, separator = false;
  bool actual = false, information = false;
  int count = 0;  // qualifiers read
  bool fault = false;
};

// Reads an xfile statement from just after its keyword into f. In a check
// (look false) each fault is reported as it is met, which makes the
// statement not valid (fbsdl), and the reading goes on where it can, the
// logical name checked against those of the file table; in a look nothing
// is reported or changed, and the reading stops at the first fault. True
// when the statement was read to its ";" (in a look, without a fault).
bool read_xfile(XfileFields& f, int& eot, bool look, const RepCtx& ctx, std::string& err) {
  auto& t = tables::pvinc5;
  FileCheck c;
  auto message = [&](std::string_view p1, std::string_view p2, std::string_view t1, int i1) {
    if (!look) xsmsg(p1, p2, "\\x", t1, "", "", i1, 0, err);
  };
  auto syntax = [&](std::string_view p1, std::string_view p2, std::string_view t1, int i1) {
    c.fault = true;
    if (look) return;
    fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
    if (!iserr(err)) message(p1, p2, t1, i1);
  };
  auto semantic = [&](std::string_view p1, std::string_view p2, std::string_view t1) {
    c.fault = true;
    if (look) return;
    fbsme2(fbsdi.line, fbsdi.pos, ctx, err);
    if (!iserr(err)) message(p1, p2, t1, 0);
  };
  // The line that says what the state expected.
  auto expecting = [&]() {
    switch (c.state) {
      case 1:
        return message(c.closed ? " Expected logical file name." : " Expected logical file name or '('.", "\\x",
                       "", 0);
      case 2:
        if (c.actual && c.information) return message(" Expected '%s'.", "\\x", ";", 0);
        if (c.actual) return message(" Expected information or '%s'.", "\\x", ";", 0);
        if (c.information) return message(" Expected actual file name or '%s'.", "\\x", ";", 0);
        return message(" Expected actual file name, information or '%s'.", "\\x", ";", 0);
      case 3:
        return message(" Expected file qualifier [OLD/NEW], [HEADER/TEXT/GAMS],",
                       "\\n  [COL_ORDER/ROW_ORDER/SPREADSHEET/SSE] or 'SEPARATOR'.", "", 0);
      case 4:
        return message(c.count < 4 ? " Expected ',' or ')'." : " Expected ')'.", "\\x", "", 0);
      case 8:
        return message(" Expected '=' following 'SEPARATOR'.", "\\x", "", 0);
      case 9:
        return message(" Expecting \"<ch>\" - SEPARATOR character.", "\\x", "", 0);
      default:
        return;
    }
  };
  auto wrong = [&]() {
    c.fault = true;
    if (!look) fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
    if (!iserr(err)) expecting();
    if (iserr(err)) peret("FBSFL");
    return false;
  };
  auto failed = [&]() {
    peret("FBSFL");
    return false;
  };

  while (!(look && c.fault)) {
    Token tok;
    fbsnt2(tok, ctx, err);
    if (iserr(err)) return failed();
    if (tok.kind == 'f') {
      eot = 1;
      return wrong();
    }
    if (tok.kind == 'e') {
      expecting();
      if (iserr(err)) peret("FBSFL");
      return false;
    }
    const std::string_view text = tok.text;
    switch (c.state) {
      case 1: {
        if (tok.kind == 'o' && text == "(" && !c.closed) {
          c.state = 3;
          break;
        }
        if (tok.kind == 'o') {
          if (look) return false;
          fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
          if (!iserr(err))
            xsmsg(" %t is reserved as an operator.", " It cannot be used as the name of a FILE.",
                  "\\n (See section 4.2.1 of KRD-2.)", text, "", "", 0, 0, err);
          if (iserr(err)) peret("FBSFL");
          return false;
        }
        if (tok.kind != 'n' && tok.kind != 'd') return wrong();
        if (kr::rtrim(f.type) == "und") f.type = "old";
        if (f.form == 'u') f.form = 'h';
        if (kr::rtrim(f.type) == "new" && f.form == 't' && kr::rtrim(f.order).empty()) f.order = "row";
        int letter = 0;
        services::krislt(text[0], letter, err);
        if (!iserr(err) && letter == 0) syntax(" Logical file names must begin with a letter.", "\\x", "", 0);
        if (!iserr(err) && tok.len > kLogicalWidth)
          syntax(" Logical file names are restricted to %i characters.", "\\x", "", kLogicalWidth);
        int found = 0, index = 0;
        if (!iserr(err) && !look) services::gicfd(text, t.MMNFL, t.fllnam, 1, t.NUMFL, found, index, err);
        if (!iserr(err) && found != 0) semantic(" This has already been used as a logical file name.", "\\x", "");
        if (iserr(err)) return failed();
        f.lname = kr::pad(text, kLogicalWidth);
        f.named = true;
        f.status = 'u';
        c.actual = c.information = false;
        c.state = 2;
        break;
      }
      case 2: {
        if (tok.kind == 'q') {
          if (c.actual) {
            syntax(" More than one actual file name given. All but the", " first are ignored.", "", 0);
            if (iserr(err)) return failed();
            break;
          }
          if (tok.len > kActualWidth)
            syntax(" Actual file names are restricted to %i characters.", "\\x", "", kActualWidth);
          // A name that is blank, or begins with a blank, names no file.
          if (!iserr(err) && text[0] == ' ')
            semantic(" First character cannot be part of a legal file name.", "\\x", "");
          if (iserr(err)) return failed();
          f.actual = kr::pad(text, kActualWidth);
          f.status = 'a';
          c.actual = true;
          break;
        }
        if (tok.kind == 'i') {
          if (c.information) {
            syntax(" More than one lot of information given.", "  All but the first are ignored.", "", 0);
            if (iserr(err)) return failed();
            break;
          }
          f.info = kr::pad(text, kInfoWidth);
          c.information = true;
          break;
        }
        if (tok.kind == 'o' && text == ";") return true;
        return wrong();
      }
      case 3: {
        const Qualifier* q = nullptr;
        for (const Qualifier& k : kQualifiers) {
          if (is_keyword(text, tok.kind, k.word, err)) {
            q = &k;
            break;
          }
        }
        if (iserr(err)) return failed();
        if (q == nullptr) return wrong();
        const std::string_view word = q->word;
        switch (q->group) {
          case 'o':
            if (c.origin) {
              semantic(" File origin [OLD/NEW] has already been specified.", "\\x", "");
            } else {
              f.type = q->value;
              if (word == "FOR_UPDATES")
                semantic(" File qualifier FOR_UPDATES is not allowed in %s.", "\\x", "\"extra\" statements");
            }
            c.origin = true;
            break;
          case 'f':
            if (c.form) {
              semantic(" File form [HEADER/TEXT/GAMS] has already been specified.", "\\x", "");
            } else {
              f.form = q->value[0];
              if (word == "GAMS" && kr::rtrim(f.type) != "new") semantic(" This is only valid for a NEW file.", "\\x", "");
            }
            c.form = true;
            break;
          case 't':
            if (f.form != 't' || kr::rtrim(f.type) != "new") {
              semantic(" This is only valid for a NEW, TEXT file.", "\\x", "");
            } else if (c.order) {
              semantic("Text file output order [COL_ORDER/ROW_ORDER/SPREADSHEET/SSE]", " has already been specified.",
                       "");
            } else {
              f.order = q->value;
              if (word == "SPREADSHEET" || word == "SSE") f.separator = ',';
              c.order = true;
            }
            break;
          default:  // SEPARATOR
            if (kr::rtrim(f.order) != "sso" && kr::rtrim(f.order) != "sse")
              semantic(" This is only valid for a NEW, TEXT file ", "with SPREADSHEET or SSE order.", "");
            else if (c.separator)
              semantic("Spreadsheet output separator character", " has already been specified.", "");
            if (iserr(err)) return failed();
            c.state = 8;
            continue;
        }
        if (iserr(err)) return failed();
        ++c.count;
        c.state = 4;
        break;
      }
      case 4:
        if (tok.kind == 'o' && text == ")") {
          c.closed = true;
          c.state = 1;
        } else if (tok.kind == 'o' && text == ",") {
          c.state = 3;
        } else {
          return wrong();
        }
        break;
      case 8:
        if (tok.kind != 'o' || text != "=") return wrong();
        c.state = 9;
        break;
      case 9: {
        if (tok.kind != 'q') return wrong();
        int eq = 0;
        if (tok.len == 3) services::iccheq(text, "TAB", eq, err);
        if (iserr(err)) return failed();
        if (tok.len == 1) {
          f.separator = text[0];
        } else if (eq == 1) {
          int tab = 9;
          services::krbnf1("tab", tab, err);
          if (iserr(err)) return failed();
          f.separator = char(tab);
        } else {
          semantic(" The SEPARATOR must be one character, or TAB", " for the tabulation character.", "");
          if (iserr(err)) return failed();
        }
        c.separator = true;
        ++c.count;
        c.state = 4;
        break;
      }
      default:
        xs_internal(err, "E-Unexpected state", "FBSFL");
        return false;
    }
  }
  return false;
}

// The pool index of the first character after pool index `at` that is not
// a blank, when it opens a quoted text or an information text; else 0.
int enclosed_text_at(int at, const RepCtx& ctx) {
  for (int i = at + 1; i <= ctx.end_index(); ++i) {
    const char c = ctx.cm->cmch(i);
    if (c != ' ' && c != '\t') return c == '"' || c == '#' ? i : 0;
  }
  return 0;
}

// The names that a statement with a fault gives (XfileLook::given), read
// token by token from the reading position to the statement's end: every
// quoted text but the character after "SEPARATOR =" and a text that begins
// with a blank. A quoted or information text longer than a token is read
// whole; one that does not close is read past its opening character.
void given_names(XfileLook& look, const RepCtx& ctx, std::string& err) {
  Token last, before_last;
  for (;;) {
    const int at = fbsdi.pos;
    Token tok;
    fbsnt2(tok, ctx, err);
    if (iserr(err)) return peret("FBSFL");
    if (tok.kind == 'f') return;
    if (const int open = tok.kind == 'e' ? enclosed_text_at(at, ctx) : 0; open != 0) {
      fbsdi.pos = open;
      tok.kind = ctx.cm->cmch(open) == '"' ? 'q' : 'i';
      if (!read_enclosed(ctx.cm->cmch(open), 0, tok.text, ctx)) {
        // What the text holds may be a name, or hold one: the run cannot
        // know every file it names. The quoted texts after its opening
        // character are names all the same.
        look.unread = true;
        fbsdi.pos = open;
        continue;
      }
      if (tok.text.empty()) tok.text = " ";
    }
    const bool separator = last.kind == 'o' && last.text == "=" &&
                           is_keyword(before_last.text, before_last.kind, "SEPARATOR", err);
    if (iserr(err)) return peret("FBSFL");
    if (tok.kind == 'q' && !separator && tok.text[0] != ' ') look.given.push_back(tok.text);
    before_last = std::move(last);
    last = std::move(tok);
  }
}

}  // namespace

void fbsfl(int& eot, int& fileno, std::string& info, const RepCtx& ctx, std::string& err) {
  auto& t = tables::pvinc5;
  eot = 0;
  fileno = 0;
  info = std::string(kInfoWidth, ' ');
  services::incpar(t.NUMFL + 1, t.MMNFL, "MMNFL", err);
  if (iserr(err)) return peret("FBSFL");
  XfileFields f;
  const bool read = read_xfile(f, eot, false, ctx, err);
  // The new entry as far as the statement was read.
  const int n = t.NUMFL + 1;
  t.fltyp(n) = f.type;
  t.flfm(n) = f.form;
  t.fltoo(n) = f.order;
  t.flspsp(n) = f.separator;
  t.flanam(n) = f.actual;
  if (f.named) {
    t.fllnam(n) = f.lname;
    t.flstat(n) = f.status;
  }
  info = f.info;
  if (read && !iserr(err) && fbsdl.valid) fileno = ++t.NUMFL;
}

void look_xfile(XfileLook& look, const RepCtx& ctx, std::string& err) {
  services::reset_to_start(look);
  RepCtx quiet = ctx;
  quiet.look = true;
  const int after_keyword = fbsdi.pos;
  XfileFields f;
  int eot = 0;
  look.sound = read_xfile(f, eot, true, quiet, err);
  if (iserr(err)) return;
  if (look.sound) {
    look.names.lname = std::string(kr::rtrim(f.lname));
    look.names.actual = f.status == 'a' ? std::string(kr::rtrim(f.actual)) : std::string();
    look.names.is_new = kr::rtrim(f.type) == "new";
    return;
  }
  const std::string_view type = kr::rtrim(f.type);
  look.origin = type == "old" ? 'o' : type == "new" ? 'n' : 'u';
  fbsdi.pos = after_keyword;
  given_names(look, quiet, err);
}

}  // namespace extra_statements

#include "extra_statements/filestmt.h"

#include "extra_statements/fileclause.h"
#include "extra_statements/tokens.h"
#include "services/constants.h"
#include "services/conversions.h"
#include "services/errors.h"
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

// The state of one statement.
struct FileCheck {
  int n = 0;  // the new entry
  int state = 1;
  bool closed = false, origin = false, form = false, order = false, separator = false;
  bool actual = false, information = false;
  int count = 0;  // qualifiers read
};

}  // namespace

void fbsfl(int& eot, int& fileno, std::string& info, const RepCtx& ctx, std::string& err) {
  auto& t = tables::pvinc5;
  eot = 0;
  fileno = 0;
  info = std::string(kInfoWidth, ' ');
  services::incpar(t.NUMFL + 1, t.MMNFL, "MMNFL", err);
  if (iserr(err)) return peret("FBSFL");
  FileCheck c;
  c.n = t.NUMFL + 1;
  const int n = c.n;
  t.fltyp(n) = "und";
  t.flfm(n) = 'u';
  t.fltoo(n) = "   ";
  t.flspsp(n) = ' ';
  t.flanam(n) = std::string(kActualWidth, ' ');

  auto message = [&](std::string_view p1, std::string_view p2, std::string_view t1, int i1) {
    xsmsg(p1, p2, "\\x", t1, "", "", i1, 0, err);
  };
  auto syntax = [&](std::string_view p1, std::string_view p2, std::string_view t1, int i1) {
    fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
    if (!iserr(err)) message(p1, p2, t1, i1);
  };
  auto semantic = [&](std::string_view p1, std::string_view p2, std::string_view t1) {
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
    fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
    if (!iserr(err)) expecting();
    if (iserr(err)) peret("FBSFL");
  };

  while (true) {
    Token tok;
    fbsnt2(tok, ctx, err);
    if (iserr(err)) return peret("FBSFL");
    if (tok.kind == 'f') {
      eot = 1;
      return wrong();
    }
    if (tok.kind == 'e') {
      expecting();
      if (iserr(err)) peret("FBSFL");
      return;
    }
    const std::string_view text = tok.text;
    switch (c.state) {
      case 1: {
        if (tok.kind == 'o' && text == "(" && !c.closed) {
          c.state = 3;
          break;
        }
        if (tok.kind == 'o') {
          fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
          if (!iserr(err))
            xsmsg(" %t is reserved as an operator.", " It cannot be used as the name of a FILE.",
                  "\\n (See section 4.2.1 of KRD-2.)", text, "", "", 0, 0, err);
          if (iserr(err)) peret("FBSFL");
          return;
        }
        if (tok.kind != 'n' && tok.kind != 'd') return wrong();
        if (kr::rtrim(t.fltyp(n)) == "und") t.fltyp(n) = "old";
        if (t.flfm(n) == 'u') t.flfm(n) = 'h';
        if (kr::rtrim(t.fltyp(n)) == "new" && t.flfm(n) == 't' && kr::rtrim(t.fltoo(n)).empty()) t.fltoo(n) = "row";
        int letter = 0;
        services::krislt(text[0], letter, err);
        if (!iserr(err) && letter == 0) syntax(" Logical file names must begin with a letter.", "\\x", "", 0);
        if (!iserr(err) && tok.len > kLogicalWidth)
          syntax(" Logical file names are restricted to %i characters.", "\\x", "", kLogicalWidth);
        int found = 0, index = 0;
        if (!iserr(err)) services::gicfd(text, t.MMNFL, t.fllnam, 1, t.NUMFL, found, index, err);
        if (!iserr(err) && found != 0) semantic(" This has already been used as a logical file name.", "\\x", "");
        if (iserr(err)) return peret("FBSFL");
        t.fllnam(n) = kr::pad(text, kLogicalWidth);
        t.flstat(n) = 'u';
        c.actual = c.information = false;
        c.state = 2;
        break;
      }
      case 2: {
        if (tok.kind == 'q') {
          if (c.actual) {
            syntax(" More than one actual file name given. All but the", " first are ignored.", "", 0);
            if (iserr(err)) return peret("FBSFL");
            break;
          }
          if (tok.len > kActualWidth)
            syntax(" Actual file names are restricted to %i characters.", "\\x", "", kActualWidth);
          // A name that is blank, or begins with a blank, names no file.
          if (!iserr(err) && text[0] == ' ')
            semantic(" First character cannot be part of a legal file name.", "\\x", "");
          if (iserr(err)) return peret("FBSFL");
          t.flanam(n) = kr::pad(text, kActualWidth);
          t.flstat(n) = 'a';
          c.actual = true;
          break;
        }
        if (tok.kind == 'i') {
          if (c.information) {
            syntax(" More than one lot of information given.", "  All but the first are ignored.", "", 0);
            if (iserr(err)) return peret("FBSFL");
            break;
          }
          info = kr::pad(text, kInfoWidth);
          c.information = true;
          break;
        }
        if (tok.kind == 'o' && text == ";") {
          if (fbsdl.valid) fileno = ++t.NUMFL;
          return;
        }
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
        if (iserr(err)) return peret("FBSFL");
        if (q == nullptr) return wrong();
        const std::string_view word = q->word;
        switch (q->group) {
          case 'o':
            if (c.origin) {
              semantic(" File origin [OLD/NEW] has already been specified.", "\\x", "");
            } else {
              t.fltyp(n) = q->value;
              if (word == "FOR_UPDATES")
                semantic(" File qualifier FOR_UPDATES is not allowed in %s.", "\\x", "\"extra\" statements");
            }
            c.origin = true;
            break;
          case 'f':
            if (c.form) {
              semantic(" File form [HEADER/TEXT/GAMS] has already been specified.", "\\x", "");
            } else {
              t.flfm(n) = q->value[0];
              if (word == "GAMS" && kr::rtrim(t.fltyp(n)) != "new")
                semantic(" This is only valid for a NEW file.", "\\x", "");
            }
            c.form = true;
            break;
          case 't':
            if (t.flfm(n) != 't' || kr::rtrim(t.fltyp(n)) != "new") {
              semantic(" This is only valid for a NEW, TEXT file.", "\\x", "");
            } else if (c.order) {
              semantic("Text file output order [COL_ORDER/ROW_ORDER/SPREADSHEET/SSE]", " has already been specified.",
                       "");
            } else {
              t.fltoo(n) = q->value;
              if (word == "SPREADSHEET" || word == "SSE") t.flspsp(n) = ',';
              c.order = true;
            }
            break;
          default:  // SEPARATOR
            if (kr::rtrim(t.fltoo(n)) != "sso" && kr::rtrim(t.fltoo(n)) != "sse")
              semantic(" This is only valid for a NEW, TEXT file ", "with SPREADSHEET or SSE order.", "");
            else if (c.separator)
              semantic("Spreadsheet output separator character", " has already been specified.", "");
            if (iserr(err)) return peret("FBSFL");
            c.state = 8;
            continue;
        }
        if (iserr(err)) return peret("FBSFL");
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
        if (iserr(err)) return peret("FBSFL");
        if (tok.len == 1) {
          t.flspsp(n) = text[0];
        } else if (eq == 1) {
          int tab = 9;
          services::krbnf1("tab", tab, err);
          if (iserr(err)) return peret("FBSFL");
          t.flspsp(n) = char(tab);
        } else {
          semantic(" The SEPARATOR must be one character, or TAB", " for the tabulation character.", "");
          if (iserr(err)) return peret("FBSFL");
        }
        c.separator = true;
        ++c.count;
        c.state = 4;
        break;
      }
      default:
        return xs_internal(err, "E-Unexpected state", "FBSFL");
    }
  }
}

}  // namespace extra_statements

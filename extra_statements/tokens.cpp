/*
 * Cuts the statement text into tokens for the statement checkers. A single reading position in
 * fbsdi is shared by all the routines and moves forward a character at a time; fbsnt2 collects
 * characters in a small state machine and steps back over the one that ended a name or number.
 * state_token wraps it for the checkers' loops and deals with the end of the text and with bad
 * tokens. The position can be saved and later restored once per save.
 */
#include "extra_statements/tokens.h"

#include <string_view>

#include "services/constants.h"
#include "services/errors.h"
#include "services/strings.h"

namespace extra_statements {

using services::iserr;
using services::peret;

// The position is raised before reading, so pos is the index of the character last handed out. At
// the end of the text pos stays put, ch is blank and eot is 1. Without ctx.cmf no character is
// read.
void fbsgnc(int& eot, int& eol, char& ch, const RepCtx& ctx, std::string& err) {
  eot = 0;
  eol = 0;
  ch = ' ';
  if (!ctx.cmf) {
    fbsgnl(err);
    return peret("FBSGNC");
  }
  if (fbsdi.pos < ctx.end_index()) {
    ++fbsdi.pos;
    ch = ctx.cm->cmch(fbsdi.pos);
  } else {
    eot = 1;
  }
}

// On success the position is on the closing mark and text excludes it. False means that the text
// ended or width was exceeded; a width of 0 sets no limit. With width 3, three characters and the
// mark are accepted, while a fourth character fails.
bool read_enclosed(char open, int width, std::string& text, const RepCtx& ctx) {
  text.clear();
  while (fbsdi.pos < ctx.end_index()) {
    ++fbsdi.pos;
    const char c = ctx.cm->cmch(fbsdi.pos);
    if (c == open) return true;
    if (width > 0 && int(text.size()) == width) return false;
    text += c;
  }
  return false;
}

// There is one save slot, so a second save before a restore replaces the first.
void fbssrp() {
  fbsdi.sline = fbsdi.line;
  fbsdi.spos = fbsdi.pos;
  fbsdi.slinelen = fbsdi.linelen;
  fbsdi.sltext = fbsdi.ltext;
  fbsdl.saved = true;
}

// Clearing the flag uses up the saved position: another restore needs a new save first, or it is
// an internal error.
void fbsrrp(std::string& err) {
  if (!fbsdl.saved) return xs_internal(err, "E-values not stored", "FBSRRP");
  fbsdi.line = fbsdi.sline;
  fbsdi.pos = fbsdi.spos;
  fbsdi.linelen = fbsdi.slinelen;
  fbsdi.ltext = fbsdi.sltext;
  fbsdl.saved = false;
}

namespace {

constexpr std::string_view kOperators = ",()+-*/=[]{}^:<>&";

// Digits count as name characters, so names and whole numbers are collected in the same state and
// told apart at the end.
bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '@';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view s) {
  for (char c : s)
    if (!is_digit(c)) return false;
  return true;
}

// Expects upper case. The words have 2 to 4 letters, and fbsnt2 asks only for names of that
// length, so a longer word added here needs that range widened too.
bool is_word_operator(const std::string& upper) {
  static constexpr std::string_view words[] = {"LT", "LE", "GT",  "GE",   "EQ",   "NE",  "OR",
                                               "IF", "AND", "NOT", "SUM", "PROD", "MAXS", "MINS"};
  for (auto w : words)
    if (upper == w) return true;
  return false;
}

// A lexical error at the reading position: the report, then the message
// (neither in a look).
void lexical(Token& tok, const RepCtx& ctx, std::string_view p1, std::string_view p2, std::string_view t1, int i1,
             std::string& err) {
  tok.kind = 'e';
  tok.pos = fbsdi.pos;
  tok.text = " ";
  tok.len = 1;
  // The token is filled in before this return, so a look still learns of the error from kind "e".
  if (ctx.look) return;
  fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
  if (iserr(err)) return peret("FBSNT2");
  xsmsg(p1, p2, "\\x", t1, "", "", i1, 0, err);
  if (iserr(err)) return peret("FBSNT2");
}

// Steps back over the character that ended a name or number, so that the
// next call reads it again (nothing to step back over at the end of the text).
void step_back(int eot) {
  if (eot == 0) --fbsdi.pos;
}

// A name or number that has reached the token width: the rest of the word is
// passed over and the whole word refused.
void too_long(Token& tok, const RepCtx& ctx, std::string& err) {
  int eot = 0, eol = 0;
  char ch = ' ';
  while (true) {
    fbsgnc(eot, eol, ch, ctx, err);
    if (iserr(err)) return peret("FBSNT2");
    if (eot != 0) break;
    // "." and "$" are passed over as well, so that the tail of an overlong word does not come back
    // as further tokens.
    if (!is_name_char(ch) && ch != '.' && ch != '$') {
      --fbsdi.pos;
      break;
    }
  }
  lexical(tok, ctx, " Names and numbers must not have more than 80 characters.", "\\x", "", 0, err);
}

}  // namespace

void fbsnt2(Token& tok, const RepCtx& ctx, std::string& err) {
  int tab = 9;
  services::krbnf1("tab", tab, err);
  if (iserr(err)) return peret("FBSNT2");
  enum class State { between, name, real } state = State::between;
  tok.kind = ' ';
  tok.len = 1;
  tok.text = " ";
  std::string text;
  int eot = 0, eol = 0;
  char ch = ' ';
  while (true) {
    fbsgnc(eot, eol, ch, ctx, err);
    if (iserr(err)) return peret("FBSNT2");
    switch (state) {
      case State::between: {
        // The end is reported only between tokens. When the text ends inside a name, the name is
        // delivered first and the next call gives "f".
        if (eot != 0) {
          tok.kind = 'f';
          tok.pos = fbsdi.pos;
          return;
        }
        if (ch == ' ' || ch == char(tab)) continue;
        if (kOperators.find(ch) != std::string_view::npos) {
          tok.kind = 'o';
          tok.pos = fbsdi.pos;
          tok.text = std::string(1, ch);
          tok.len = 1;
          if (ch == '<' || ch == '>') {
            char next = ' ';
            // The next character is looked at without moving, and pos advances only if it belongs
            // to the operator. Symbols and words give the same text: "<=" and LE both arrive as
            // "LE".
            if (fbsdi.pos < ctx.end_index()) next = ctx.cm->cmch(fbsdi.pos + 1);
            if (next == '=') {
              tok.text = ch == '<' ? "LE" : "GE";
              ++fbsdi.pos;
            } else if (ch == '<' && next == '>') {
              tok.text = "NE";
              ++fbsdi.pos;
            } else {
              tok.text = ch == '<' ? "LT" : "GT";
            }
            tok.len = 2;
          }
          return;
        }
        if (ch == ';') {
          tok.kind = 'o';
          tok.pos = fbsdi.pos;
          tok.text = ";";
          tok.len = 1;
          return;
        }
        if (ch == '!')
          return lexical(tok, ctx, " FENRO-like comments are not allowed in \"extra\" statements.", "\\x", "", 0,
                         err);
        if (ch == '#' || ch == '"') {
          const char open = ch;
          // The place of the opening mark is kept, because read_enclosed moves the position on to
          // the closing one.
          const int at = fbsdi.pos;
          if (!read_enclosed(open, kTokenWidth, text, ctx))
            return lexical(tok, ctx, " Expected '%s'.", "\\x", std::string(1, open), 0, err);
          tok.kind = open == '#' ? 'i' : 'q';
          tok.pos = at;
          // Empty text between the marks becomes one blank with length 1, so a token has a length
          // of at least 1.
          tok.text = text.empty() ? " " : text;
          tok.len = text.empty() ? 1 : int(text.size());
          return;
        }
        tok.pos = fbsdi.pos;
        text = std::string(1, ch);
        if (ch == '.') {
          state = State::real;
          continue;
        }
        if (is_name_char(ch) || ch == '$') {
          state = State::name;
          continue;
        }
        return lexical(tok, ctx, " Unexpected character '%s'.", "\\n   [ICHAR value is %i.]", std::string(1, ch),
                       int(static_cast<unsigned char>(ch)), err);
      }
      case State::name: {
        // A point continues the text only after digits alone: "12." turns into a real, whereas in
        // "t.x" the name ends at "t".
        if (eot == 0 && (is_name_char(ch) || (ch == '.' && all_digits(text)))) {
          // Tested before the character is added, so a word of exactly kTokenWidth characters is
          // still accepted.
          if (int(text.size()) == kTokenWidth) return too_long(tok, ctx, err);
          text += ch;
          if (ch == '.') state = State::real;
          continue;
        }
        step_back(eot);
        tok.text = text;
        tok.len = int(text.size());
        // Digits alone make a "d" token; one other character is enough for a name, so "1a" is "n".
        tok.kind = all_digits(text) ? 'd' : 'n';
        if (tok.kind == 'n' && tok.len >= 2 && tok.len <= 4) {
          std::string up = text;
          services::fbtrcs(up, "UPPER", err);
          if (iserr(err)) return peret("FBSNT2");
          if (is_word_operator(up)) {
            tok.kind = 'o';
            tok.text = up;
          }
        }
        if (text[0] == '$') {
          std::string up = text;
          services::fbtrcs(up, "UPPER", err);
          if (iserr(err)) return peret("FBSNT2");
          // $POS, in upper or lower case, is the one word accepted with a leading "$".
          if (up != "$POS") return lexical(tok, ctx, " Unexpected word.", "\\x", "", 0, err);
          tok.kind = '$';
          tok.text = "$POS";
          tok.len = 4;
        }
        return;
      }
      case State::real: {
        if (eot == 0 && is_digit(ch)) {
          if (int(text.size()) == kTokenWidth) return too_long(tok, ctx, err);
          text += ch;
          continue;
        }
        // A second point is refused, as in "1.2.3". Other characters just end the number: "1.5e3"
        // gives the real "1.5" and then the name "e3", as there is no exponent form.
        if (eot == 0 && ch == '.') return lexical(tok, ctx, " Two decimal points.", "\\x", "", 0, err);
        step_back(eot);
        tok.kind = 'r';
        tok.text = text;
        tok.len = int(text.size());
        return;
      }
    }
  }
}

bool state_token(Token& tok, bool& read_next, int& eot, const std::function<void()>& expecting,
                 std::string_view caller, const RepCtx& ctx, std::string& err) {
  if (read_next) {
    fbsnt2(tok, ctx, err);
    if (services::iserr(err)) {
      services::peret(caller);
      return false;
    }
  }
  // Reusing a token lasts for one call; the caller must clear read_next again to keep the token
  // longer.
  read_next = true;
  if (tok.kind != 'f' && tok.kind != 'e') return true;
  // A bad token was already reported by fbsnt2 when it was read, so only the end of the text needs
  // a report here. Both then get the caller's text on what was expected, and false ends its loop.
  if (tok.kind == 'f') {
    eot = 1;
    fbsse2(fbsdi.line, fbsdi.pos, ctx, err);
  }
  if (!services::iserr(err)) expecting();
  if (services::iserr(err)) services::peret(caller);
  return false;
}

}  // namespace extra_statements

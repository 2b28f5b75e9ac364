// The tokeniser of extra statements: the next token of the statement in hand,
// read from the stored Command file from the reading position (/fbsdi/) to
// the statement's end index, and one level of saved reading position for
// looking ahead.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "extra_statements/checker.h"

namespace extra_statements {

// One token. kind: "o" operator, "n" name, "d" digits, "r" real, "q" quoted
// element, "i" information text, "$" the word $POS, "e" a token in which an
// error was found and reported (in a look, RepCtx::look, only found), "f" the
// end of the statement. text holds the
// token's characters (at most 80; a blank for "e", "f" and an empty quoted
// pair), len their number (at least 1), pos the pool index of its first
// character (the reading position for "e" and "f").
struct Token {
  char kind = ' ';
  int pos = 0;
  std::string text = " ";
  int len = 1;
};

// The longest token text.
constexpr int kTokenWidth = 80;

// Next character of the statement: in Command-file mode the reading position
// advances by one while it is below the end index; otherwise eot is set and
// ch is a blank. eol is never set in Command-file mode.
void fbsgnc(int& eot, int& eol, char& ch, const RepCtx& ctx, std::string& err);

// A text in quotes (open '"') or an information text (open '#'), read from
// the reading position just after its opening character: its characters in
// text, and the reading position on its closing character. False when the
// statement ends before it closes, or when more than width characters come
// first (width 0: no limit); the reading position is then past the last
// character read.
bool read_enclosed(char open, int width, std::string& text, const RepCtx& ctx);

// Next token of the statement.
void fbsnt2(Token& tok, const RepCtx& ctx, std::string& err);

// The next token for the state machine of a statement checker: one is read
// when read_next is set (read_next is then set again). False when the check
// ends: the end of the text sets eot and is a syntax error followed by the
// state's expecting text; a token in which an error was found gets the
// expecting text alone; a read failure is passed on under caller.
bool state_token(Token& tok, bool& read_next, int& eot, const std::function<void()>& expecting,
                 std::string_view caller, const RepCtx& ctx, std::string& err);

// Saves the reading position (one level) and restores it.
void fbssrp();
void fbsrrp(std::string& err);

}  // namespace extra_statements

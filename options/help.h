// Help in the options dialogues: a selection line that begins with "?" asks
// for the help page of one option ("?" and its code) or for all pages of the
// screen ("??"), shown one after another with a pause between them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace options {

// A help page: 24 lines of 79 characters; lines 1 to 3 are the heading.
constexpr int kHelpLines = 24;
constexpr int kHelpWidth = 79;

// Reads the option word of a help request (asking "Please enter help option"
// while the request holds none). code receives the word cut to maxlen
// characters, or blanks for "?" alone, which sets allhelp to 1 (never to 0);
// isbasic is 1 for a basic-option code.
void kribop(std::string& request, int maxlen, std::string& code, int& isbasic, int& allhelp, std::string& err);

// A help request of the basic-options dialogue.
void krhop(std::string& request, int maxlen, std::string& code, std::string& err);

// The pause between help pages: stop is 1 when the user wants no more.
void krbbm(int& stop, std::string& err);

// Fills lines 1 to 3 (elements 0 to 2) with the heading of a help page: a
// rule of "=" with the code and the title set into it.
void krbhm(std::string_view code, std::string_view title, int width, std::vector<std::string>& lines);

// The help texts of the basic options: the one of code, or all of them,
// paged, when allhelp is set; then the closing line.
void krbhop(std::string_view code, int allhelp, std::string& err);

// One help page: the heading of code and title, then the text lines, each
// indented by eleven blanks (a reference "KRD-..." by seventeen), printed to
// the terminal and log. Shared by the help of every options screen.

void show_help_page(std::string_view code, std::string_view title, const std::vector<std::string_view>& text,
                    std::string& err);

// A help page of a table: its heading code and title and its text lines.
struct HelpPage {
  std::string_view code;
  std::string_view title;
  std::vector<std::string_view> text;
};

// The " Either '...' is not an option ..." line for a code without a page.
void no_help_line(std::string_view code, std::string_view tail, std::string& err);

}  // namespace options

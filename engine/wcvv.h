// The writer of one whole coefficient or variable to a Header Array file, a
// text file, the terminal or the Display file.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// What the writer hands to the Display-file table writer.
struct DisplayCall {
  int unit = 0;
  char type = 'r';  // 'r' real values, 'i' integer values
  std::span<const float> reals;
  std::span<const int> ints;
  std::string name;  // 15 characters
  int nind = 0;
  std::array<int, 7> extents{1, 1, 1, 1, 1, 1, 1};
  std::array<int, 7> lower{1, 1, 1, 1, 1, 1, 1};
  std::array<int, 7> counts{1, 1, 1, 1, 1, 1, 1};
  std::array<int, 7> full{1, 1, 1, 1, 1, 1, 1};
  std::array<int, 7> sets{};
  std::array<int, 7> shown_sets{};
  std::array<int, 7> fixed{};
  std::string label;  // 80 characters
};

// What the writer hands to the writer of the comment lines ahead of an array
// on a text file.
struct TextHeadCall {
  int unit = 0;
  std::string name;  // 15 characters
  int nind = 0;
  std::array<int, 7> lower{1, 1, 1, 1, 1, 1, 1};
  std::array<int, 7> counts{1, 1, 1, 1, 1, 1, 1};
  char style = ',';
  std::string label;  // 80 characters
  std::array<int, 7> sets{};
  std::array<int, 7> fixed{};
};

// The Display-page and text-comment writers the caller supplies.
struct PageWriters {
  std::function<void(const DisplayCall&, std::string&)> display;
  std::function<void(const TextHeadCall&, std::string&)> text_head;
};

// Writes coefficient ("cs") or variable ("vc") number `number` to `dest`
// ("har" at `header` of the Header Array file on unit, "ter" the terminal,
// "txt" the text file on unit, "dsp" the Display file on unit). long_name:
// blank gives the default, "%none%..." an empty one, anything else is used
// as it is. head_lines: text destinations get the comment lines first.
// ints_as_reals: an integer coefficient is written as reals.
void fxwcvv(std::string_view caller, std::string_view kind, int number, std::string_view dest, int unit,
            std::string_view header, std::string_view long_name, bool head_lines, bool ints_as_reals,
            const PageWriters& pages, std::string& err);

// The default long name of a variable: its name, " #", its label and "#"
// after the label's last character (at character 70 when the text fills 69).
std::string variable_long_name(std::string_view name15, std::string_view label80);

}  // namespace engine

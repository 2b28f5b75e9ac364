// Words and patterns: cutting a line into words, matching a word against a
// pattern of alternatives, copying a stored Command-file line, copying a text
// into a character array, and finding a name in a list without regard to case.
// Positions are 1-based; a word is returned as its first and last positions.
#pragma once

#include <string>
#include <string_view>

#include "services/kr_types.h"

namespace services {

// The next word of line at or after pos. Blanks and tabulation characters
// separate words; with usesep nonzero every character of seps is a word by
// itself; with quotes nonzero a word that starts with a double quote runs to
// the next double quote, both included (an unmatched quote is reported and
// gives found 0).
void krgnw3(std::string_view line, int pos, int usesep, std::string_view seps, int quotes, int& found,
            int& wfirst, int& wlast, std::string& err);
// krgnw3 without quoted words.
void krgnw2(std::string_view line, int pos, int usesep, std::string_view seps, int& found, int& wfirst,
            int& wlast, std::string& err);
// krgnw2 without separator characters.
void krgnwl(std::string_view line, int pos, int& found, int& wfirst, int& wlast, std::string& err);

// The n-th word of line, words being separated by blanks only.
void cmsubw(std::string_view line, int n, int& found, int& wfirst, int& wlast, std::string& err);

// Copies stored line `lineno` of the Command-file text store `text` from
// position |starts(lineno)| + offset - 1 to ends(lineno) into out,
// blank-padded and cut to out's size.
void cmrfpc(int lineno, int offset, std::string& out, const kr::Vec1<char>& text, const kr::Vec1<int>& starts,
            const kr::Vec1<int>& ends, std::string& err);

// Matches word against pattern, a list of alternatives separated by "|"
// ("*" or "..." match any word). The word may abbreviate one alternative
// (case-blind); matched is 1 when exactly one alternative fits, and match
// (whose size is its length) receives that alternative, matchlen its length.
void cmmat(std::string_view word, std::string_view pattern, int& matched, std::string& match, int& matchlen,
           std::string& err);

// Copies the characters of text into array(start + 1) ... array(start +
// text.size()) of a character array declared with `size` elements; `name`
// names the size in the report when it is too small.
void krcsca(std::string_view text, int size, std::string_view name, kr::Vec1<char>& array, int start,
            std::string& err);

// Looks text up among array(first) ... array(first + n - 1) of an array
// declared with `size` elements, without regard to case and ignoring trailing
// blanks: found 1 and the lowest matching index.
void gicfd(std::string_view text, int size, const kr::Vec1<std::string>& array, int first, int n, int& found,
           int& index, std::string& err);

}  // namespace services

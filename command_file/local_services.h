// Minimal word, line and file helpers that the Command-file routines use,
// kept here until the run services provide them.
#pragma once

#include <string>
#include <string_view>

namespace command_file::local {

// Matches a word against a template word: "*" and "..." match any word;
// otherwise the word must abbreviate exactly one "|"-separated alternative
// (case ignored). match receives the alternative as written (or the word).
void cmmat(std::string_view word, std::string_view pattern, int& matched, std::string& match,
           int& matchlen, std::string& err);

// First and last positions (1-based) of the n-th blank-separated word.
void cmsubw(std::string_view line, int n, int& found, int& wfirst, int& wlast, std::string& err);

// Next word at or after pos (1-based). Blanks and tabs separate words; with
// usesep each character of seps is a word by itself; with quotes a word that
// begins with a double quote runs to the next double quote. An unmatched
// quote is shown and gives found 0.
void krgnw3(std::string_view line, int pos, int usesep, std::string_view seps, int quotes,
            int& found, int& wfirst, int& wlast, std::string& err);

// Removes a "!" comment ("!!" stands for one "!"); newlen is what is left.
void krisex(std::string& line, int& newlen, std::string& err);

// Copies in to out, turning characters of replace into blanks silently and
// other control characters (codes below 32 and 127) not in allowed into
// blanks with found 1 and pos at the first of them.
void krrmcc(std::string_view in, std::string_view replace, std::string_view allowed,
            std::string& out, int& found, int& pos, std::string& err);

// Digits only (no sign) before trailing blanks.
void krctip(std::string_view text, int& valid, int& value, std::string& err);
// Optional sign, digits with at most one ".", optional exponent E/e/D/d.
void krchtr(std::string_view text, int& valid, float& value, std::string& err);

// Rewinds the unit ("E-ERROR REWINDING FILE").
void krrew(int unit, std::string& err);
// Rewinds and closes a sequential file, keeping it.
void clseq_keep(int unit, std::string& err);
// Writes "(" text " 'name'.)" naming the file open on the unit (terminal).
void kriefn(int dest, int unit, std::string_view text, std::string& err);

}  // namespace command_file::local

#include "tables/krcm.h"

namespace command_file::local {

// Copies statement n from the given offset (1 = its first character) to its
// end into text, blank-filled and cut to the text's length.
void cmrfpc(int n, int offset, std::string& text, const tables::krcm_t& cm, std::string& err);

// Removes surrounding double quotes from a name (only when the closing quote
// is followed by blanks alone).
void kromq(std::string& name, std::string& err);

}  // namespace command_file::local

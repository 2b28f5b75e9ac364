// Line reading: every answer taken from a person, and every line of a text
// file read as input, comes through krinc2. It reads from the terminal, from
// the Stored-input file (prepared answers, one per line) or from a text file
// open on a unit; it removes "!" comments, blanks tabulation characters,
// refuses other control characters, echoes answers and copies them to the
// file on which answers are stored.
#pragma once

#include <string>
#include <string_view>

namespace services {

// Reads one non-comment line. Unit 0 is terminal mode (the terminal or the
// Stored-input file, as the stored-input setting says); a positive unit is a
// formatted text file open on that unit. The size of `line` on entry is the
// caller's length: the line up to its comment is returned blank-padded or cut
// to it; an empty `line` is an internal error (nothing is read). done is 1
// when a line was delivered.
void krinc2(int unit, std::string& line, int& done, std::string& err);

// krinc2 in terminal mode, for free-text answers; `line` keeps its size.
void krincs(std::string& line, std::string& err);

// Removes a "!" comment from line (its whole length is examined); "!!"
// stands for one "!". newlen is the length of what is left.
void krisex(std::string& line, int& newlen, std::string& err);

// Copies in to out (blanked first; out keeps its size, which must be at
// least in.size()). Characters listed in `replace` become blanks; any other
// character of code below 32 or 127 that is not in `allowed` becomes a blank
// and is reported: found 1 and pos its 1-based position (first one only).
void krrmcc(std::string_view in, std::string_view replace, std::string_view allowed, std::string& out,
            int& found, int& pos, std::string& err);

// Positions the sequential file on unit after its last record, so that the
// next write appends. filetype is "header", "formatted" or "unformatted"
// (case-blind). ok is 1 on success.
void endseq(int unit, std::string_view filetype, int& ok, std::string& err);

}  // namespace services

// Placing texts in fields, writing heading lines with references and
// placed blocks, and the pause between pages of a print table.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace text_output {

// Places text in field (its size is the field width), flush left ("l"),
// centred ("c", an odd spare column to the right) or flush right ("r"). A
// text longer than the field is cut and ends in "..". Widths of 2 or less
// and other letters are internal errors; the field is then unchanged.
void krptcs(std::string_view posch, std::string_view text, std::string& field, std::string& err);

// Writes heading lines first..last (1-based) to unit (0: the terminal), one
// output line each, at most width - 1 characters. In a line "%n" is replaced
// by the first reflen[n-1] characters of refs[n-1] (n from 1 to nref), and a
// block "%L(...%L)", "%C(...%C)" or "%R(...%R)" is placed flush left,
// centred or flush right; blocks nest three deep. Text that does not fit is
// dropped. Widths above 200 are taken as 200.
void wrparl(int unit, std::span<const std::string> lines, int first, int last, std::span<const std::string> refs,
            int nref, std::span<const int> reflen, int width, std::string& err);

// Waits for one answer line at the terminal (or from the Stored-input
// file); answer keeps its size.
void krpaus(std::string& answer, std::string& err);

}  // namespace text_output

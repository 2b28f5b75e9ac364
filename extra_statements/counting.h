// Counting the extra statements of the Command file by kind, early in the
// run, so that the run driver can size its tables with room for them.
#pragma once

#include <string>
#include <string_view>

#include "tables/krcm.h"

namespace extra_statements {

// The kinds of extra statement, in the order their keywords are compared.
enum class XKind { none, xfile, xset, xsubset, xwrite, xdisplay, xtransfer, xpostsim };

// The kind that a statement's first word names (case ignored, as the
// Command-file reader accepts keywords in any case); none for any other
// word.
XKind extra_kind(std::string_view word);

// The kind of statement i of cm; none for a statement already taken by
// another handler (negative start).
XKind statement_kind(const tables::krcm_t& cm, int i);

// The counts of fxcexs.
struct ExtraCounts {
  int nexfl = 0, nexst = 0, nexss = 0, nexwr = 0, nexds = 0, nextr = 0, nexig = 0;
  int nexps = 0;  // xpostsim statements: each takes a statement entry, outside nexig
};

// Counts the extra statements of the unprocessed statements of cm (a
// negative start marks one already taken). xpostsim is counted apart
// (nexps), not in nexig. An
// xset counts its implied subsets: one for a difference (a word holding
// "-"), two for a union, intersection ("+" included), equality or ranked
// set; an xwrite or xdisplay counts one set and one subset for every quoted
// element it may name. The counts may exceed what the checkers add, never
// fall short. With cmf false the counts are only zeroed. Debug option 81
// prints them.
void fxcexs(bool cmf, const tables::krcm_t& cm, ExtraCounts& c, std::string& err);

}  // namespace extra_statements

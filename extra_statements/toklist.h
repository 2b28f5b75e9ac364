// The token list: a checked statement kept as 4-character records, each
// token a two-letter kind with an integer or a text, appended by the
// checkers and walked back by the record writer. Character 1 of a record is
// the token's code ("*" in a continuation record), characters 2-4 its value.
// The list is held in memory (token-file unit 0) or, record for record, on a
// direct-access file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/kr_types.h"

namespace extra_statements {

using TokenArray = kr::Vec1<std::string>;  // 4-character records

// Encodes one token and stores its records from position pos on; nrec
// receives the number of records. With countonly set nothing is stored.
void fbttk0(int tkfun, int capacity, std::string_view capname, TokenArray& tk, int pos, std::string_view kind,
            int ival, std::string_view text, int& nrec, bool countonly, std::string& err);
// fbttk0 that stores.
void fbttk1(int tkfun, int capacity, std::string_view capname, TokenArray& tk, int pos, std::string_view kind,
            int ival, std::string_view text, int& nrec, std::string& err);
// fbttk1 whose in-memory list must be the one named MMREC.
void fbttk(int tkfun, int capacity, std::string_view capname, TokenArray& tk, int pos, std::string_view kind,
           int ival, std::string_view text, int& nrec, std::string& err);
// An index reference: "in" (or "i*") alone, or "jn" (or "j*") and the offset
// "os" when the offset is not 0.
void fbtio(int tkfun, int capacity, std::string_view capname, TokenArray& tk, int pos, bool star, int index,
           int offset, int& nrec, std::string& err);

// The token at pos: its kind, integer value, offset (after a J, j or n
// record) and text (textlen characters, a multiple of 3, at most maxtext);
// next receives the position of the following token.
void fbnxpt(int tkfun, const TokenArray& tk, int pos, int lastpos, int& next, std::string& kind, int& value,
            int& offset, std::string& text, int& textlen, int maxtext, std::string& err);
// The integer decoder: value of the token at pos and the records it takes.
void fbnxti(int tkfun, const TokenArray& tk, int pos, int lastpos, int& value, int& nrec, std::string& err);
// The text decoder.
void fbnxtc(int tkfun, const TokenArray& tk, int pos, int lastpos, std::string& text, int& textlen, int maxtext,
            int& nrec, std::string& err);

// One construct of the list, as the record writer reads it.
struct Construct {
  std::string kind;     // kind read ("ie" for an argument item met on its own)
  int value = 0;        // integer value (an index of a quantifier: negated when starred)
  int offset = 0;
  std::string text;     // text of a text token
  int cond = 0;         // 1 when a quantifier is followed by BCOND
  int set = 0;          // set of a quantifier, or of $POS
  int nargs = 0;        // arguments of an argument list
  std::vector<char> argtype;  // "i" index, "e" element, "*" starred index
  std::vector<int> argnum, argoff, argnmp;  // number, offset, mappings in front
  std::vector<int> elset;                   // set after an element argument
};

// Set and argument tables that the construct reader checks against.
struct ConstructTables {
  int nst = 0;
  const kr::Vec1<int>* stsize = nullptr;
  const kr::Vec1<char>* stelst = nullptr;
  const kr::Vec1<std::string>* stnm = nullptr;
  const kr::Vec1<int>* csnind = nullptr;
  const kr::Vec1<int>* vcnind = nullptr;
};

// Reads one construct at pos (advanced past it, except for an argument item
// met on its own). Mappings in front of arguments are appended to mpnum and
// mpoff, whose total may not pass mpcap (named mpcapname).
void fbnxt2(int tkfun, const TokenArray& tk, int lastpos, int& pos, Construct& c, std::vector<int>& mpnum,
            std::vector<int>& mpoff, int mpcap, std::string_view mpcapname, const ConstructTables& t,
            std::string& err);

}  // namespace extra_statements

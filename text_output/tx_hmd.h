// The "how much data" information in front of every array on a text data
// file: writing it with its "!" comment lines, reading and checking it, and
// asking at the terminal in which order data will be typed.
#pragma once

#include <string>
#include <string_view>

#include "header_array/ha_common.h"

namespace text_output {

using header_array::Dims7;

// What txphmd is told beyond the sizes.
struct HmdOptions {
  int knowsz = 1;       // the sizes are known (always when writing)
  int keepall = 0;      // keep dimensions of size 1 on the line
  int showsz = 0;       // writing: say that dimensions of size 1 were dropped
  int labels = 0;       // the values will be written with labels
  int solns = 0;        // the array is a table of solutions
  std::string header;   // written with "header" when not empty
  std::string long_name;
};

// What txphmd returns: the sizes as the line gives them.
struct HmdResult {
  int reading = 0, writing = 0, toterm = 0;
  int lndim = 0;
  Dims7 lnsz = {1, 1, 1, 1, 1, 1, 1};
  std::string order;  // reading from a file: "row", "col" or "sso"
  int exact = 0;      // reading from a file: all seven sizes agree exactly
};

// What the parser of the information found.
struct HmdParse {
  Dims7 lnsz = {1, 1, 1, 1, 1, 1, 1};
  int lndim = 0;
  char type = 'r';     // in: the type expected (checked); out: the type found
  std::string order;   // "row", "col", "sso"; "xxx" after a failure
  int nohmd = 0;       // no words before the end of the file
  int good = 0;        // 0: the information is faulty
  int hdrgiv = 0, lngiv = 0, coefgiv = 0;
  std::string header, long_name, coefnm;
};

// acttp "r" or "w"; rqdtp "r", "i" or "c". ok 0 when the information is
// missing or does not fit the sizes expected (the messages are written, err
// is not set).
void txphmd(std::string_view acttp, int unit, std::string_view rqdtp, const HmdOptions& opt,
            std::string_view dftopt, char sepch, const Dims7& sizes, HmdResult& res, int& ok, std::string& err);

// Parses the information on a file. With chktype the type on the file is
// checked against p.type; otherwise the type found is returned in it ("x"
// after a failure). Syntax faults write a reminder of the form and the
// message; in recovery mode good becomes 0 with err unset, otherwise err is
// "E-Unexpected input in non-recovery mode".
void txhmdf(int unit, int chktype, HmdParse& p, std::string& err);

// The same, checking the type: type: the type letter expected (checked)
// ; order gets "row", "col" or "sso". nohmd 1 when there were no words before
// the end of the file; good 0 when the information is faulty.
void txhmdf(int unit, Dims7& lnsz, int& lndim, char type, std::string& order, int& nohmd, int& good,
            std::string& header, std::string& long_name, std::string& err);

// A header or long name as it stands between the double quotes of a "how
// much data" line: "!" is doubled so that reading back, which takes "!" as
// the start of a comment and "!!" as one "!", gives the same text; a double
// quote, which would end the text early, is written as a single quote.
std::string hmd_text(std::string_view t);

// The type letter found (newtpe) against the one expected (extp).
void krcdt(char extp, char newtpe, int& ok, std::string& err);

// "col" for fewer than 2 dimensions, otherwise the order the user chooses
// at the terminal ("row" by default).
void txortr(int ndim, std::string& dftopt, std::string& err);

}  // namespace text_output

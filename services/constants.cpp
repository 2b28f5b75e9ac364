/*
 * Answers requests for platform values by looking up a text key in one of two fixed tables,
 * integers through krbnf1 and texts through krbnfc. Keys must match exactly, including case and
 * inner blanks. An unknown key is an error and leaves the caller's outputs as they were.
 */
#include "services/constants.h"

#include "services/errors.h"
#include "services/kr_types.h"
#include "services/message.h"

namespace services {

namespace {
struct IntConst {
  std::string_view key;
  int value;
};
// Values for this platform: file names are case-sensitive and the directory
// separator is "/".
constexpr IntConst kInts[] = {
    {"ff", 12},           {"mmrli", 8000},     {"mmrlr", 8000},    {"mmrlch", 30000},
    {"mmrdr", 200},       {"tab", 9},          {"page width", 80}, {"page length", 58},
    {"chprl", 4},         {"chpi", 4},         {"machf", 6},       {"mxrecl", 32000},
    {"max read length", 512}, {"case-sensitive file names", 1}, {"ctrlz", 26}, {"dirsep", 47},
};

struct TextConst {
  std::string_view key;
  std::string_view text;
};
// "min int" is the negative of "max int", one above the lowest 32-bit value, so its sign can be
// changed without overflow.
constexpr TextConst kTexts[] = {
    {"npch", "\x01"},          {"max real", "3.39E38"},     {"min real", "-3.39E38"},
    {"max int", "2147483647"}, {"min int", "-2147483647"},
};
}  // namespace

void krbnf1(std::string_view key, int& value, std::string& err) {
  for (const IntConst& c : kInts) {
    if (c.key == key) {
      value = c.value;
      return;
    }
  }
  internal_error("E-Unexpected key", "KRBNF1", err);
}

void krbnfc(std::string_view key, std::string& text, int& length, std::string& err) {
  for (const TextConst& c : kTexts) {
    if (c.key == key) {
      text = kr::pad(c.text, text.size());
      // length is the full length of the constant, not of the field: "max int" gives 10 even when
      // text has room for only 6 characters.
      length = int(c.text.size());
      return;
    }
  }
  std::string priv;
  krto1("\\n Unexpected KEY '%t'.", key, 0, err);
  if (iserr(err)) return peret("KRBNFC");
  seterr(err, "E-Unexpected key");
  peretm("KRBNFC", err);
}

}  // namespace services

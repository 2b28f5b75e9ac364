/*
 * Walks the names of one set in the global element store, stopping at the first that is blank or,
 * in strict mode, badly formed, and then searches a copy of them for duplicates. strict_ok writes
 * its own report but leaves the final error text to fxcsen. The duplicate search needs the
 * complete copy, so it runs only after the loop has passed every name.
 */
#include "engine/elcheck.h"

#include "services/conversions.h"
#include "services/errors.h"
#include "services/hashnames.h"
#include "services/message.h"
#include "services/stop_signals.h"
#include "services/strings.h"
#include "tables/stores.h"

namespace engine {

using services::iserr;
using services::krto1;
using services::krto2;

namespace {

// Lower case is enough because each character is lowered before the lookup, so "A" passes as "a".
constexpr std::string_view kStrictChars = "abcdefghijklmnopqrstuvwxyz0123456789_@";

// The strict-style tests of one name: false (with the report written) when
// the name is not acceptable.
bool strict_ok(int k, const std::string& name, std::string& err) {
  int is = 0;
  // An empty name is tested as a blank, which gives the test a character to work on.
  services::krislt(name.empty() ? ' ' : name[0], is, err);
  if (iserr(err)) return false;
  if (is == 0) {
    krto2("\\n Element number %i \"%t\" does not begin with a letter.", "\\n  This is normally not allowed.",
          kr::rtrim(name), "", k, 0, err);
    return false;
  }
  const int len = services::fbsll(name);
  const std::string_view sig = std::string_view(name).substr(0, std::size_t(len));
  const char* second = "\\n  Normally characters must be letters, digits, \"_\" or \"@\".";
  if (sig.find(' ') != std::string_view::npos) {
    krto2("\\n Element number %i \"%t\" has a space in its name.", second, kr::rtrim(name), "", k, 0, err);
    return false;
  }
  for (char c : sig) {
    if (kStrictChars.find(kr::lower(c)) == std::string_view::npos) {
      services::krtog('t', 0, "\\n Element number %i \"%t\" contains character \"%t\".", second, "\\x", kr::rtrim(name),
                      std::string(1, c), "", k, 0, 0.0f, 0.0f, err);
      return false;
    }
  }
  return true;
}

}  // namespace

void fxcsen(int elad, int n, bool strict, std::string& err) {
  if (n <= 0) return;
  const kr::Vec1<std::string>& stel = tables::pvinc3.stel;
  // The copy of the names for the search for two the same is made as they
  // are checked, so that a long set gives way to a stop asked for from
  // outside while it is made too.
  kr::Vec1<std::string> names;
  names.raw().reserve(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) {
    if (services::stop_due(k, "", err)) return;
    // Store positions start at elad while reports count from 1: with elad = 11 and n = 3,
    // positions 11 to 13 are reported as 1 to 3.
    const std::string& name = stel(elad + k - 1);
    names.raw().push_back(name);
    if (kr::rtrim(name).empty()) {
      krto1("\\n  Element name number %i is all blanks.", "", k, err);
      if (!iserr(err)) services::krto("\\n  This is not allowed.", err);
      if (!iserr(err)) services::seterr(err, "E-One name blank");
      return;
    }
    if (!strict) continue;
    if (strict_ok(k, name, err)) continue;
    // strict_ok returns false for two reasons. If err is set, writing its report failed and that
    // error stands; otherwise the name was refused and the advice below completes the report.
    if (iserr(err)) return;
    services::krto("\\n If you wish to use this element name, add the statement", err);
    if (!iserr(err))
      krto1("\\n   \"set elements read style = flexible ;\" \\n%s",
            " to your Command file (see section 4.6.9 of KRD-2).", 0, err);
    if (!iserr(err)) services::seterr(err, "E-Illegal element name (FENRO style)");
    return;
  }
  int dup = 0, p1 = 0, p2 = 0;
  services::krcda("first", n, names, 1, dup, p1, p2, err);
  // p1 and p2 are used as indexes only once a duplicate has been found; they start at 0, which is
  // no name's number.
  if (iserr(err) || dup == 0) return;
  services::krtog('t', 0, "\\n  Element numbers %i and %i are the same '%t' %s.", "\\n  This is not allowed.", "\\x",
                  kr::rtrim(names(p1)), "(ignoring case)", "", p1, p2, 0.0f, 0.0f, err);
  if (!iserr(err)) services::seterr(err, "E-Duplicate names");
}

}  // namespace engine

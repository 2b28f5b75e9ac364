/*
 * Writes a fixed block of comment and control lines to a unit, one call per line, and reports a
 * wrong action or a failed write through err.
 */
#include "text_output/tx_banner.h"

#include "services/errors.h"
#include "services/fio.h"

namespace text_output {

using namespace services;

void txtbgf(std::string_view action, int unit, std::string& err) {
  // The action is checked before the first write, so a refused call adds nothing to the file.
  if (action != "top") {
    seterr(err, "E-Unexpected ACTION");
    krpger(0);
    return peretm("TXTBGF", err);
  }
  static const char* const kLines[] = {"*",
                                       "* In what follows, any part of a line beginning with !",
                                       "* is treated as a comment.",
                                       "* [This is the KORIMAT comment style.]",
                                       "*",
                                       " ",
                                       "$offeolcom",
                                       "$eolcom !",
                                       " "};
  for (const char* line : kLines) {
    const int rc = fio::write_line(unit, line);
    // The first failure ends the loop; lines already written stay on the unit.
    if (rc != 0) {
      krwerr(unit, rc, err);
      return peretm("TXTBGF", err);
    }
  }
}

}  // namespace text_output

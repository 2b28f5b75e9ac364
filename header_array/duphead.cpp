/*
 * Closes a newly written Header Array file after looking for headers that differ at most in case.
 * clnwhf lists the headers, has duphd report the duplicates, and closes the file with the caller's
 * status when there are none. With duplicates it asks krdphs for the policy, which may override
 * that status by keeping or deleting the file and returning an error. The listing needs the unit
 * open, so the close comes last.
 */
#include "header_array/duphead.h"

#include <algorithm>
#include <new>
#include <vector>

#include "header_array/ha_find.h"
#include "services/alloc.h"
#include "services/files.h"
#include "services/units.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/output.h"
#include "services/settings.h"

namespace header_array {

using services::iserr;
using services::krrun;
using services::seterr;



void duphd(int capacity, int count, std::span<const std::string> list, int& nodup, std::string& err) {
  nodup = 1;
  // Together the two checks give count <= capacity <= list.size(), which keeps every position used
  // below inside the list.
  services::tstlei(count, capacity, "E 1 110", err);
  if (iserr(err)) return services::peret("DUPHD ");
  services::tstlei(capacity, int(list.size()), "E 1 120", err);
  if (iserr(err)) return services::peret("DUPHD ");
  if (count < 2) return;
  auto same = [&](int a, int b) {
    // Both headers are padded to 4 characters first, so "ab" and "AB  " count as the same.
    return kr::same_text_nocase(kr::pad(list[std::size_t(a - 1)], 4), kr::pad(list[std::size_t(b - 1)], 4));
  };
  auto line = [&](int pos) {
    services::krtog('t', 0, "       %i                  %s", "\\x", "\\x", kr::pad(list[std::size_t(pos - 1)], 4), "", "",
                    pos, 0, 0.0f, 0.0f, err);
  };
  for (int i = 1; i <= count - 1; ++i) {
    bool reported = false;
    // A header equal to an earlier one was already listed with that one's group. For A, B, a, A
    // the pass for i=1 lists positions 1, 3 and 4, and i=3 and i=4 are skipped.
    for (int j = 1; j < i && !reported; ++j) reported = same(i, j);
    if (reported) continue;
    bool first_of_i = true;
    for (int k = i + 1; k <= count; ++k) {
      if (!same(i, k)) continue;
      // nodup also serves as the flag that the general warning is still to be printed, so it
      // appears once however many groups follow.
      if (nodup == 1) {
        services::krto2("\\n \\%\\%WARNING.   This Header Array file contains two or more",
                        "\\n  different arrays with headers which are identical (apart", "", "", 0, 0, err);
        services::krto2("   from possible differences between upper and lower case", "\\n    letters).", "", "", 0,
                        0, err);
        services::krto2("\\n NOTE that a Header Array file should not contain two such",
                        "\\n  headers because results of reading data from such a file", "", "", 0, 0, err);
        services::krto2("   are unpredictable.", "\\n\\n Details of such duplicate headers are displayed below.", "",
                        "", 0, 0, err);
        if (iserr(err)) return services::peret("DUPHD ");
        services::krwrn1();
        // The warning text is set only when krwrn1 left no error, which it would otherwise
        // overwrite.
        if (!iserr(err)) seterr(err, "W-Duplicate headers");
        nodup = 0;
      }
      // The heading and position i wait for the first match, so a header without a duplicate
      // prints nothing.
      if (first_of_i) {
        services::krto1("\\n\\n **** Below are details %s", "of two (or more) identical headers. ***", 0, err);
        services::krto("\\n   POSITION ON FILE        HEADER\\n", err);
        line(i);
        first_of_i = false;
      }
      line(k);
      if (iserr(err)) return services::peret("DUPHD ");
    }
  }
  if (nodup == 0) {
    services::krto("**** END OF WARNING about duplicate headers.  ********\\n", err);
    if (iserr(err)) return services::peret("DUPHD ");
  }
}

void clnwhf(int unit, std::string_view status, std::string& err) {
  // The status must be exactly six characters long; "delete" with a trailing blank goes on to the
  // duplicate check.
  if (status.size() == 6 && kr::same_text_nocase(status, "delete")) {
    services::clfile(unit, "delete", err);
    if (iserr(err)) return services::peret("CLNWHF");
    return;
  }
  int count = 0;
  std::vector<std::string> list;
  // The first call has no room for headers and serves to get count; the second fills the list
  // sized from it.
  lsthd2(unit, 1, 0, "MMHEAD", list, count, err);
  if (iserr(err)) return services::peret("CLNWHF");
  try {
    // At least one entry is made even for a count of 0; duphd returns at once for fewer than two
    // headers.
    list.assign(std::size_t(std::max(count, 1)), std::string(4, ' '));
  } catch (const std::bad_alloc&) {
    return services::alloc_failed(services::kStatNoMemory, "CLNWHF", err);
  }
  lsthd2(unit, 0, count, "MMHEAD", list, count, err);
  if (iserr(err)) return services::peret("CLNWHF");
  int nodup = 1;
  duphd(int(list.size()), count, list, nodup, err);
  if (iserr(err)) return services::peret("CLNWHF");

  if (nodup == 1) {
    services::clfile(unit, status, err);
    if (iserr(err)) return services::peret("CLNWHF");
    return;
  }
  services::kriefn(0, unit, "Headers above are on file", err);
  if (iserr(err)) return services::peret("CLNWHF");
  // The policy's message is kept apart from err, which may already hold the duplicate warning from
  // duphd.
  std::string perr;
  char policy = ' ', occurred = 'y';
  services::krdphs('o', policy, occurred, unit, perr);
  if (services::duplicates_refused(policy)) {
    // From here the policy decides and the caller's status is not used: 'k' keeps the file, any
    // other refusing policy deletes it. peret follows even when the close succeeds, because the
    // duplicates themselves are the failure.
    err = perr;
    const bool keep = policy == 'k';
    services::tell_fate('x',
                        {keep ? "This new Header Array file kept despite the above errors."
                              : "This new Header Array file deleted because of the above errors."},
                        "CLNWHF", err);
    services::clfile(unit, keep ? "keep" : "delete", err);
    return services::peret("CLNWHF");
  }
  // When the duplicates are not refused, an error from krdphs is still passed on, but only after
  // the file has been handed to clfile with the caller's status.
  if (iserr(perr) && !iserr(err)) err = perr;
  services::clfile(unit, status, err);
  if (iserr(err)) return services::peret("CLNWHF");
}

}  // namespace header_array

/*
 * Compares the counts in an fxaxs_t with limits laid out in local tables and stops at the first
 * one outside its range. Both check functions pass their entries through ax_in_range, which leaves
 * the message and error text to bad_ax_value, so a caller need only test err. The block h is read
 * and never changed.
 */
#include "run_files/ax_checks.h"

#include "run_files/auxfiles.h"
#include "services/errors.h"
#include "services/message.h"

namespace run_files {

using namespace services;

void bad_ax_value(std::string_view routine, std::string_view what, long long value, std::string& err) {
  // The message takes an int, so a value beyond that range is shown as the nearest limit:
  // 3000000000 appears as 2147483647.
  const int v = value > 2147483647LL ? 2147483647 : (value < -2147483647LL ? -2147483647 : int(value));
  krto2("\\n \\%\\% Unexpected value %i of %s", " on an Auxiliary file.", what, "", v, 0, err);
  if (iserr(err)) return peret(routine);
  krpger(0);
  seterr(err, "E-Unexpected " + std::string(what));
  peretm(routine, err);
}

bool ax_in_range(std::string_view routine, std::string_view what, long long value, long long lo, long long hi,
                 std::string& err) {
  if (value >= lo && value <= hi) return true;
  bad_ax_value(routine, what, value, err);
  return false;
}

void check_axs_counts(const fxaxs_t& h, std::string& err) {
  constexpr long long kMax = 2147483647LL;
  const std::string_view R = "FXRAXS";
  struct Item {
    const char* what;
    long long value, hi;
  };
  const long long ig = h.NUMIG;
  // The order matters: a count used as a limit stands before the entries it limits, so a negative
  // NUMIG is reported under its own name. The sum catches what the single tests miss: with NUMIG
  // 10, counts of 4, 3, 2 and 2 each pass but their total of 11 does not. Limits and sum are
  // worked out in long long because 7 times a large count can exceed an int.
  const Item items[] = {
      {"NUMIG", h.NUMIG, kMax},
      {"NUMCS", h.NUMCS, kMax},
      {"NUMVC", h.NUMVC, kMax},
      {"NUMEQ", h.NUMEQ, kMax},
      {"NUMFL", h.NUMFL, kMax},
      {"NUMST", h.NUMST, kMax},
      {"NUMSS", h.NUMSS, kMax},
      {"NUMCP", h.NUMCP, kMax},
      {"NUMRD", h.NUMRD, ig},
      {"NUMWR", h.NUMWR, ig},
      {"NUMDS", h.NUMDS, ig},
      {"NUMAS", h.NUMAS, ig},
      {"NUMTR", h.NUMTR, ig},
      {"NUMRD+NUMWR+NUMDS+NUMTR", (long long)h.NUMRD + h.NUMWR + h.NUMDS + h.NUMTR, ig},
      {"CSRIG length", h.NCSRIG, kMax},
      {"CSMVC length", h.NCSMVC, kMax},
      {"NCSSTN", h.NCSSTN, 7LL * h.NUMCS},
      {"NVCSTN", h.NVCSTN, 7LL * h.NUMVC},
      {"NEQSTN", h.NEQSTN, 7LL * h.NUMEQ},
      {"condensed variables", h.NCVC, h.NUMVC},
      {"condensed entries", h.NCVCSTN, 7LL * h.NCVC},
      {"NUMBVC", h.NUMBVC, h.NUMVC},
      {"backsolved entries", h.NBVCSTN, 7LL * h.NUMBVC},
      {"DISPLAYs to do", h.DSTODO, h.NUMDS},
      {"WRITEs to do", h.WRTODO, h.NUMWR},
      {"Equations-file count", h.NEQFIL, kMax},
      {"equation compare count", h.NEQCMP, kMax},
  };
  for (const Item& it : items)
    if (!ax_in_range(R, it.what, it.value, 0, it.hi, err)) return;
}

// Counts missing from this table, such as NUMRD or NCVC, are bounded through NUMIG or NUMVC once
// check_axs_counts has passed as well. With 5000 bytes, an NCSSTN of 6000 is refused.
void check_axs_backed(const fxaxs_t& h, long long bytes, std::string& err) {
  if (bytes < 0) return;
  const struct {
    const char* what;
    long long value;
  } items[] = {{"NUMIG", h.NUMIG},         {"NUMCS", h.NUMCS},         {"NUMVC", h.NUMVC},   {"NUMEQ", h.NUMEQ},
               {"NUMFL", h.NUMFL},         {"NUMST", h.NUMST},         {"NUMSS", h.NUMSS},   {"NUMCP", h.NUMCP},
               {"CSRIG length", h.NCSRIG}, {"CSMVC length", h.NCSMVC}, {"NCSSTN", h.NCSSTN}, {"NVCSTN", h.NVCSTN},
               {"NEQSTN", h.NEQSTN}};
  for (const auto& it : items)
    if (!ax_in_range("FXRAXS", it.what, it.value, 0, bytes, err)) return;
}

}  // namespace run_files

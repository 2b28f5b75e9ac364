/*
 * Keeps the statement patterns as fixed text and finds the one that a statement's first word
 * belongs to. build_templates has to fill the table first; find_template then cuts the first word
 * out of each padded row and hands it, with the typed word, to match_template_word, which returns
 * the spelling to store. A count of 0 means that no row fits, 1 that the row at index is the only
 * one, and 2 that at least two rows fit. Errors travel in err, and the searching functions stop as
 * soon as it is set.
 */
#include "command_file/templates.h"

#include "services/errors.h"
#include "services/words.h"

namespace command_file {

using services::iserr;

namespace {
// Position matters here: kMethodTemplate names the "method" row by its 1-based place, 15, so a row
// added or removed above it must change that constant too. The array length is fixed by
// kNumTemplates: an extra row does not compile, while a missing one leaves a null pointer at the
// end for build_templates to read.
const char* const kTemplates[kNumTemplates] = {
    "equations file = * ;",
    "solution file = * ;",
    "exogenous ... ;",
    "endogenous ... ;",
    "rest exogenous|endogenous ;",
    "use environment|lu|equations|bcv file * ;",
    "take closure from environment|lu|solution file * ;",
    "modify closure from environment|lu|solution file * ;",
    "swap ... ;",
    "cumulatively-retained endogenous ... ;",
    "shock ... ;",
    "Harwell parameter = * ;",
    "save environment|LU file * ;",
    "verbal description = ... ;",
    "method = johansen|euler|midpoint|GRAGG|newton ;",
    "steps = ... ;",
    "SSL = NONE|all|last ;",
    "SUP = NONE|all|last ;",
    "display file|width|length|decimals = * ;",
    "extrapolation accuracy file = yes|NO ;",
    "file * = * ;",
    "updated file|terminal|formula ... ;",
    "intermediate file|extra * = * ;",
    "model = * ;",
    "version = * ;",
    "identifier = ... ;",
    "XAC-retained ... ;",
    "log file|only = * ;",
    "simulation = YES|no ;",
    "CPU = yes|NO ;",
    "EAA = yes|NO ;",
    "NRP = yes|NO ;",
    "NEQ = yes|NO ;",
    "NDS = yes|NO ;",
    "NWR = yes|NO ;",
    "NUD = yes|NO ;",
    "NIR = yes|NO ;",
    "IZ1 = yes|NO ;",
    "KZ2 = yes|NO ;",
    "DWS = yes|NO ;",
    "RQF = * ;",
    "TWC = yes|NO ;",
    "NWE = yes|NO ;",
    "subintervals = * ;",
    "Auxiliary files = * ;",
    "BCV file = * ;",
    "NSC = yes|NO ;",
    "DPN = yes|NO ;",
    "D1C = yes|NO ;",
    "DOI = yes|NO ;",
    "NEL = yes|NO ;",
    "NSE = yes|NO ;",
    "M28 = yes|NO ;",
    "xwrite ... ;",
    "xdisplay ... ;",
    "xfile ... ;",
    "xset ... ;",
    "xsubset ... ;",
    "NAS = yes|NO ;",
    "NWT = yes|NO ;",
    "SUI = yes|NO ;",
    "automatic accuracy = yes|NO ;",
    "accuracy figures|percent|criterion = * ;",
    "minimum subinterval length|fails = * ;",
    "range test updated|initial values = updated|extrapolated|BOTH|no|YES|warn ;",
    "scale equations = yes|NO ;",
    "statements to shock variable with none exogenous are ok = yes|NO ;",
    "debug options = ... ;",
    "levels results = YES|no ;",
    "closure information file = * ;",
    "SVI file = * ;",
    "start with * = * ;",
    "check-on-read coefficients|sets|elements|all|exact = yes|warn|no ;",
    "ashock ... ;",
    "assertions = YES|no|warn ;",
    "subtotal ... ;",
    "slc file|system_coefficients = YES|no ;",
    "xtransfer * from file * to updated|file * ;",
    "tshock ... ;",
    "duplicate headers = DELETE|keep|warn|ignore ;",
    "randomize = YES|no ;",
    "set elements read style = FENRO|flexible ;",
    "complementarity steps_approx_run|do_approx_run|report_state_changes|redo_steps|redo_step_min_fraction|state/bound_error|do_acc_run|approx_as_subtot|subtotals|tolerance|expression_tolerance|variable_tolerance = ... ;",
    "auto_shocks = YES|no ;",
    "CVL file|system_coefficients = * ;",
    "UDC file = * ;",
    "AVC file = * ;",
    "final_level|change|percent_change ... ;",
    "structurally singular solve modified equations = yes|NO ;",
    "initialise|initialize coefficients = * ;",
    "share_memory ... ;",
    "Markowitz pivots in MA48 = yes|NO ;",
    "ma48 use_original|compress|increase_mmnz = yes|no|few|slow|medium|fast|veryfast ;",
    "Newton shock|steps-per-euler|extra-steps-at-end = * ;",
    "report Newton errors|min_error = * ;",
    "xpostsim ... ;",
    "arithmetic problems = fatal|warn ;",
    "LU decompose transpose = yes|NO ;",
    "postsim = YES|no ;",
    "WHS = YES|no ;",
    "ESH = yes|NO ;",
};
// Replaces row 15 as a whole, so apart from the added "|path" it has to be kept in step with the
// "method" row above.
const char* const kMethodWithPath = "method = johansen|euler|midpoint|GRAGG|newton|path ;";
}  // namespace

// The table counts from 1 and kTemplates from 0, so table(15) comes from kTemplates[14].
void build_templates(int method_path, kr::Vec1<std::string>& table) {
  table.assign(kNumTemplates, std::string(kTemplateLength, ' '));
  for (int i = 1; i <= kNumTemplates; ++i) table(i) = kr::pad(kTemplates[i - 1], kTemplateLength);
  // Must follow the loop, which would otherwise put the plain "method" row back.
  if (method_path != 0) table(kMethodTemplate) = kr::pad(kMethodWithPath, kTemplateLength);
}

void match_template_word(std::string_view word, std::string_view tword, int& matched,
                         std::string& stored, std::string& err) {
  int len = 0;
  // The buffer is never shorter than a template row, so an alternative cut from a row fits, and it
  // grows with the typed word: a word of 300 characters gets 300.
  std::string match(std::max<std::size_t>(word.size(), 256), ' ');
  services::cmmat(word, tword, matched, match, len, err);
  if (iserr(err)) return;
  // Also runs when matched is 0, so stored means something only after matched has been tested.
  stored = match.substr(0, std::size_t(len));
}

void find_template(std::string_view word, const kr::Vec1<std::string>& table, int& count,
                   int& index, std::string& stored, std::string& err) {
  count = 0;
  index = 0;
  // The search ends at the second match, because two are enough to show that the word is
  // ambiguous.
  for (int i = 1; i <= table.size() && count < 2; ++i) {
    int found = 0, first = 0, last = 0;
    // first and last are 1-based and inclusive: for "swap ... ;" they are 1 and 4, which the
    // substr below turns into offset 0 and length 4.
    services::cmsubw(table(i), 1, found, first, last, err);
    if (iserr(err)) return services::peret("CMRDF ");
    if (found == 0) {
      // A row without a first word is a fault of the table, such as one left blank, and not of the
      // user's statement, hence an internal error.
      return services::internal_error("E-first word of a prototype command not found", "CMRDF ", err);
    }
    int matched = 0;
    std::string alt;
    match_template_word(word, std::string_view(table(i)).substr(std::size_t(first - 1), std::size_t(last - first + 1)),
                        matched, alt, err);
    if (iserr(err)) return services::peret("CMRDF ");
    if (matched == 0) continue;
    // Only the first match sets index and stored; a second one just raises count. With no match
    // stored keeps what the caller had in it.
    if (++count == 1) {
      index = i;
      stored = alt;
    }
  }
}

}  // namespace command_file

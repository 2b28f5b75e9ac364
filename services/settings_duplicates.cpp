// The duplicate-header policy of the Header Array files and whether any file
// of the run had duplicates: two run settings, with the first such file.
#include <string>
#include <string_view>

#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/output.h"
#include "services/settings.h"

namespace services {

// Held outside KRRCON, so krrun.reset() does not clear it; reset() and action 's' do.
krdphs_t krdphs_state;

namespace {

bool policy_letter(char c) { return c == 'd' || c == 'k' || c == 'w' || c == 'i'; }

// A failure of krdphs: the text (unless an error is already set), the
// internal-error notice and the traceback.
void fail(std::string_view text, std::string& err) {
  // When one 's' call has two bad values, err keeps the text about the policy, but the notice and
  // the traceback are issued for both.
  if (!iserr(err)) seterr(err, text);
  krpger(0);
  peretm("KRDPHS", err);
}

}  // namespace

void krdphs(char action, char& policy, char& occurred, int unit, std::string& err) {
  switch (action) {
    case 's': {
      const bool bad_policy = !policy_letter(policy);
      // Valid settings are stored before anything is reported: policy "x" with flag "y" stores "d"
      // and "y", then fails. The fallback "d" is a policy that refuses the file.
      krrun.at(kRconDuplicatePolicy) = bad_policy ? 'd' : policy;
      krdphs_state.first_file.clear();
      bool bad_occ = false;
      if (occurred == 'y' || occurred == 'n') krrun.at(kRconDuplicatesMet) = occurred;
      else if (occurred != ' ') {
        krrun.at(kRconDuplicatesMet) = 'n';
        bad_occ = true;
      }
      if (bad_policy) fail("E-Unexpected DUPFAT value to set", err);
      if (bad_occ) fail("E-Unexpected DUPOCC value to set", err);
      return;
    }
    case 'o': {
      krrun.at(kRconDuplicatesMet) = occurred;
      // Only the first name is kept. A unit without a name, or with a blank one, leaves the record
      // empty, so a later file can still fill it.
      if (kr::rtrim(krdphs_state.first_file).empty()) {
        std::string name;
        if (fio::name_of(unit, name) && !kr::rtrim(name).empty())
          krdphs_state.first_file = std::string(kr::rtrim(name));
      }
      policy = krrun.at(kRconDuplicatePolicy);
      // The policy is returned even when err already holds an error, which is then not replaced.
      if (duplicates_refused(policy) && !iserr(err)) {
        seterr(err, "E-Duplicate headers");
        peretm("KRDPHS", err);
      }
      return;
    }
    case '?': {
      policy = krrun.at(kRconDuplicatePolicy);
      occurred = krrun.at(kRconDuplicatesMet);
      if (!policy_letter(policy)) {
        // The setting and the caller's copy are corrected together, so a second '?' succeeds. This
        // also happens when the letters are still "?" because 's' was never called.
        krrun.at(kRconDuplicatePolicy) = policy = 'd';
        fail("E-Unexpected value in KRRCON(16:16)", err);
      }
      if (occurred != 'y' && occurred != 'n') {
        krrun.at(kRconDuplicatesMet) = occurred = 'n';
        fail("E-Unexpected value in KRRCON(18:18)", err);
      }
      return;
    }
    case 'm': {
      const char pol = krrun.at(kRconDuplicatePolicy);
      // Under "d" or "k" no closing warning is given, since 'o' has already raised the error.
      if (krrun.at(kRconDuplicatesMet) != 'y' || (pol != 'w' && pol != 'i')) return;
      krtowe('t', 0, 'x', "");
      krtowe('t', 0, 'x', "%%WARNING. There have been duplicate headers on at least one file.");
      if (!kr::rtrim(krdphs_state.first_file).empty()) {
        krtowe('t', 0, 'x', "First such file is");
        krtowe('t', 0, 'x', krdphs_state.first_file);
      }
      krtowe('t', 0, 'x', "See the LOG file (if is one) for details.");
      krtowe('t', 0, 'x', "");
      krwrn1();
      // The warning text goes only into a blank err, so an earlier error or warning survives.
      if (kr::rtrim(err).empty()) seterr(err, "W-Have been duplicate headers");
      return;
    }
    default:
      // An unknown action is passed over in silence when err already holds an error.
      if (iserr(err)) return;
      fail(std::string("E-Unexpected ACTION=") + action, err);
  }
}

}  // namespace services

/*
 * Opens and closes down the two scratch files that the extra-statement pass works with. Both are
 * opened through one helper, which turns a codeword into a suffix, the suffix into a file name and
 * the name into an open file. fxpebg has to run before statements are checked, as it sets the pass
 * flag pflgl.noerr; fxpend reads that flag at the end to choose between closing off the EXS file
 * and stopping the run.
 */
#include "extra_statements/workfiles.h"

#include <cctype>

#include "extra_statements/checker.h"
#include "lifecycle/openfile.h"
#include "run_files/stmt_records.h"
#include "services/cmdline.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/message.h"
#include "services/names.h"
#include "services/settings.h"
#include "services/units.h"

namespace extra_statements {

namespace {

std::string rtrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

bool ends_in_cmf(const std::string& name) {
  // The test is <= 4, so a file called just ".cmf" has no stem to build on and gets a temporary
  // name instead.
  if (name.size() <= 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".cmf";
}

// Opens one work file, status "new", on unit; a file that does not open
// stops the pass with failure, raised here (its text is the caller's to
// write with its traceback line).
void open_work(int unit, std::string_view codeword, std::string_view form, std::string_view failure, bool& raised,
               std::string& err) {
  std::string suffix, name;
  int suflen = 0;
  services::krsuf(codeword, suffix, suflen, err);
  if (services::iserr(err)) return;
  fxwfnm(services::krbas1.cmffn, suffix, name, err);
  if (services::iserr(err)) return;
  int ok = 0;
  lifecycle::opflpn(unit, name, "new", form, ok, err);
  if (services::iserr(err)) return;
  // Only this failure sets raised; errors passed up from the calls above leave it false, which is
  // how fxpebg picks peretm or peret.
  if (ok == 0) {
    services::seterr(err, failure);
    raised = true;
  }
}

}  // namespace

void fxwfnm(std::string_view cmfname, std::string_view suffix, std::string& name, std::string& err) {
  // Trailing blanks must go before the test, or "run.cmf   " would not end in ".cmf"; without them
  // it gives "run" and the suffix.
  const std::string cmf = rtrim(cmfname);
  if (ends_in_cmf(cmf)) {
    std::string stem = cmf.substr(0, cmf.size() - 4);
    if (stem.size() > 512) stem.resize(512);
    name = stem + std::string(suffix);
    return;
  }
  // The temporary name is checked free and creatable; the open below then
  // creates the file itself.
  services::krtmpn(suffix, name, err);
  if (services::iserr(err)) return services::peret("FXWFNM");
  name = rtrim(name);
}

void fxpebg(int& exsun, bool& exsopn, int infun, bool& infopn, std::string& err) {
  exsopn = false;
  infopn = false;
  int echo = 0;
  services::krefo(echo, err);
  if (services::iserr(err)) return services::peret("FXPEBG");
  services::krsefo(0);

  std::string desc = "EXSUN";
  bool raised = false;
  services::kruni2("new", exsun, desc, err);
  if (!services::iserr(err)) {
    open_work(exsun, "exs", "unformatted", "E-Unable to open EXS file", raised, err);
    if (!services::iserr(err)) exsopn = true;
  }
  if (!services::iserr(err)) {
    open_work(infun, "inx", "formatted", "E-Unable to open INF file", raised, err);
    if (!services::iserr(err)) infopn = true;
  }
  // Reached after failure as well as success, so the caller's echo setting is put back before any
  // return from here on.
  services::krsefo(echo);
  if (services::iserr(err)) return raised ? services::peretm("FXPEBG", err) : services::peret("FXPEBG");
  pflgl.semchk = true;
  pflgl.noerr = true;
}

void fxpend(int exsun, bool exshas, int infun, bool& infopn, std::string& err) {
  namespace fio = services::fio;
  // The INF file goes before the error test, so a pass stopped for errors deletes it too; infopn
  // is cleared even if the close fails.
  if (infopn) services::clseq(infun, "delete", err);
  infopn = false;
  if (services::iserr(err)) return services::peret("FXPEND");

  if (!pflgl.noerr) {
    services::krto1("\\n \\%\\% Stopping because errors have been found in\\n%s",
                    "  the \"extra\" FENRO-like statements on the Command file.", 0, err);
    services::seterr(err, "E-Errors found in \"extra\" statements on Command file");
    return services::peretm("FXPEND", err);
  }
  if (!exshas) return;
  const int status = fio::write_record(exsun, run_files::kind_record_bytes("dn"));
  if (status != 0) {
    services::krwerr(exsun, status, err);
    return services::peretm("FXPEND", err);
  }
  services::krrew(exsun, err);
  if (services::iserr(err)) services::peret("FXPEND");
}

}  // namespace extra_statements

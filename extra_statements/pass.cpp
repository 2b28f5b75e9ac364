#include "extra_statements/pass.h"

#include "extra_statements/checker.h"
#include "extra_statements/counting.h"
#include "extra_statements/workfiles.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/message.h"
#include "services/units.h"

namespace extra_statements {

void fxpbeg(int elfun, int& exsun, bool& exsopn, bool& infopn, std::string& err) {
  std::string desc = "INFUN";
  services::kruni2("new", units1.infun, desc, err);
  if (services::iserr(err)) return services::peret("FXPEAC");
  units1.elfun = elfun;
  units1.tkfun = 0;
  pflgl.semchk = true;
  pflgl.noerr = true;
  fbsdc2.block = 'n';
  fbsdc2.current = 'n';
  fxpebg(exsun, exsopn, units1.infun, infopn, err);
  if (services::iserr(err)) services::peret("FXPEAC");
}

void fxpnxs(bool allowed, const tables::krcm_t& cm, bool& infopn, std::string& err) {
  if (allowed) return;
  for (int i = 1; i <= cm.ncmst; ++i) {
    if (statement_kind(cm, i) == XKind::none) continue;
    services::krto2("\\n Cannot have \"extra\" statements here.", "\\n (These can only be allowed if you rerun FENRO\\n%s",
                    "  without selecting option NXS at the Code stage.)", "", 0, 0, err);
    if (infopn) {
      std::string cerr;
      services::clseq(units1.infun, "delete", cerr);
      infopn = false;
    }
    services::seterr(err, "E-Extra statements not allowed");
    return services::peretm("FXPEAC", err);
  }
}

}  // namespace extra_statements

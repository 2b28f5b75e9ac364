/*
 * Reads the starting sizes given by "start with" statements and reconciles them, so that sizes
 * which have to agree take the larger value. The known statements are looked up first; one that a
 * final search still finds is an error. A size that no statement determines stays -1, as do all
 * three without a Command file.
 */
#include "command_file/fxsnz.h"

#include <algorithm>
#include <cstdlib>

#include "command_file/access.h"
#include "services/alloc.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/settings.h"
#include "services/strings.h"
#include "tables/fxmnz.h"
#include "tables/memory.h"

namespace command_file {

using namespace tables;

using services::iserr;
using services::internal_error;
using services::peret;

void fxsnz(std::string_view caller, bool ma48, int& mmnz, int& mmnz1, int& mmnz2, krcm_t& cm, std::string& err) {
  const std::string_view me = "FXSNZ";
  const std::string_view who = kr::rtrim(caller);
  if (who != "fx" && who != "pv" && who != "dx")
    return internal_error("E-Unexpected CALLER: " + std::string(caller), me, err);
  mmnz = mmnz1 = mmnz2 = -1;
  int cmf = 0;
  services::krcmdf(cmf, err);
  if (iserr(err)) return peret(me);
  if (cmf == 0) return;

  // One "start with <size> = n ;" statement: found and its value.
  auto start_with = [&](std::string_view key, int& value) {
    int found = 0, ival = -1;
    float rval = 0.0f;
    std::string cval;
    command_file::cmpsc(key, 'i', 5, found, cval, ival, rval, cm, err);
    if (found != 0 && !iserr(err)) value = ival;
    return found != 0;
  };
  // For "dx" the MMNZ2 statement is not looked up, so it is left for the final search, which
  // refuses it.
  bool got2 = false;
  if (who != "dx") got2 = start_with("start with MMNZ2 =", mmnz2);
  const bool got1 = !iserr(err) && start_with("start with MMNZ1 =", mmnz1);
  int given = -1;
  const bool got0 = !iserr(err) && start_with("start with MMNZ =", given);
  if (iserr(err)) return peret(me);
  if (got0) {
    mmnz = given;
    // MMNZ also acts as a lower bound for MMNZ1: 5000 and 3000 give mmnz1 = 5000.
    mmnz1 = std::max(mmnz1, given);
  }

  if (got0 || got1 || got2) {
    if (!got2) mmnz2 = ma48 ? mmnz : mmnz1;
    if (fxma48.use_original) {
      if (got2) {
        services::krto1("\\n(Ignoring \"start with mmnz2\" statement since %t.)", "are using original MA48 routines", 0,
                        err);
        if (iserr(err)) return peret(me);
      }
      // With the original MA48 routines mmnz2 follows the other two sizes, even when a statement
      // gave it.
      mmnz2 = std::max(mmnz, mmnz1);
    }
    // With ma48 the first two sizes are made equal, otherwise the last two. Without ma48, MMNZ =
    // 5000 and MMNZ2 = 8000 first give mmnz1 = 5000, and then mmnz1 = mmnz2 = 8000.
    if (ma48) mmnz = mmnz1 = std::max(mmnz, mmnz1);
    else mmnz1 = mmnz2 = std::max(mmnz1, mmnz2);
    const std::string_view report = who == "dx"            ? "\\n (Starting with MMNZ=%i, MMNZ1=%i.)"
                                    : fxmemwf.master != 0 ? "\\n (Will start with MMNZ=%i, MMNZ1=%i, MMNZ2=%t.)"
                                                           : "\\n (Starting with MMNZ=%i, MMNZ1=%i, MMNZ2=%t.)";
    // mmnz2 is passed as text because both integer places are taken by the other sizes; the "dx"
    // message has no place for it.
    services::krtog('t', 0, report, "\\x", "\\x", services::itoc(mmnz2), "", "", mmnz, mmnz1, 0.0f, 0.0f, err);
    if (iserr(err)) return peret(me);
  }

  // Any other "start with" statement is not known here.
  int n = 0;
  // This search has to come last, since the short key also matches the beginning of the known
  // statements.
  command_file::cmgnck("start with", n, cm, err);
  if (iserr(err)) return peret(me);
  if (n == 0) return;
  command_file::cmsep("sm", n, std::abs(cm.cmst(n)), cm, err);
  if (iserr(err)) return peret(me);
  services::krto("\\n Unexpected statement.", err);
  if (iserr(err)) return peret(me);
  services::seterr(err, "E-Unexpected \"start with\" statement");
  services::peretm(me, err);
}

}  // namespace command_file

#include "engine/sequencer.h"

#include <algorithm>

#include "services/errors.h"
#include "services/message.h"
#include "services/stop_signals.h"
#include "tables/fxincp.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace engine {

using services::iserr;

namespace {

// The step helpers give false for a fault found by the runner itself, whose
// error text, internal-error notice and traceback line they have written;
// an error left by a callee is seen in the error text.
bool formula_run(const Step& s, std::string_view name, std::string& err) {
  const tables::pvinc5_t& t = tables::pvinc5;
  if (s.a < 1 || s.a > t.doig.size()) {
    services::internal_error("E-Unexpected statement number", name, err);
    return false;
  }
  if (t.doig(s.a) == 'y' && fxecho.ECHO1 != 0) {
    services::krto1(" Formula for '%t'", s.target, 0, err);
    if (iserr(err)) return true;
  }
  const char flag = t.doig(s.a);
  if (flag != 'n') s.routine(FormulaArgs{flag, fxecho.ECHO1, &pvzdi.dzz, &pvzdi.dnz}, err);
  return true;
}

}  // namespace

bool place_map(int ssno, int litsn, std::string_view name, std::string& err) {
  tables::pvinc5_t& t = tables::pvinc5;
  const bool prelim = tables::fxprei.prelim;
  const bool pass2 = tables::fxpostsim1.pass2;
  if (!prelim && !pass2) return true;
  if (ssno < 1 || ssno > t.sspostsim.size() || ssno > t.ssmpst.size() || litsn < 1 || litsn > t.ssz.size()) {
    services::internal_error("E-Unexpected SSNO", name, err);
    return false;
  }
  const char post = t.sspostsim(ssno);
  if (!((prelim && post == 'n') || (pass2 && post == 'y')) || t.ssmpst(ssno) > 0) return true;
  // A small set not yet formed has a negative size: counting it would shrink
  // the store in use and make maps overlap.
  const int n = t.ssz(litsn);
  if (n < 0) {
    services::internal_error("E-Subset map of a set not formed", name, err);
    return false;
  }
  int& nssmp = tables::fxtpsi.tpssmp;
  t.ssmpst(ssno) = nssmp + 1;
  nssmp += n;
  tables::fxincp(nssmp + std::max(1, n) - n, tables::pvinc6.DSSMP, "DSSMP", err);
  return true;
}

namespace {

// Whether the executor that the step calls has been given.
bool has_executor(const Step& s, const Executors& ex) {
  switch (s.kind) {
    case StepKind::alloc: return bool(ex.alloc);
    case StepKind::set: return bool(ex.set);
    case StepKind::subset: return bool(ex.subset);
    case StepKind::rwd: return bool(ex.rwd);
    case StepKind::range: return bool(ex.range);
    case StepKind::formula: return s.routine != nullptr;
    case StepKind::zerodiv: return true;
  }
  return false;
}

bool one_step(const Step& s, std::string_view name, const Executors& ex, SeqOwn& own, std::string& err) {
  if (!has_executor(s, ex)) {
    services::internal_error("E-No executor for a sequencer step", name, err);
    return false;
  }
  switch (s.kind) {
    case StepKind::alloc:
      if (tables::fxprei.prelim) ex.alloc(s.a, err);
      return true;
    case StepKind::set:
      ex.set(own.setno, err);
      return true;
    case StepKind::subset:
      if (!place_map(s.a, s.b, name, err)) return false;
      if (!iserr(err)) ex.subset(s.a, err);
      return true;
    case StepKind::rwd:
      ex.rwd(own.rwd1, own.rwd2, err);
      return true;
    case StepKind::formula:
      return formula_run(s, name, err);
    case StepKind::zerodiv:
      if (tables::fxpostsim1.pass2 || tables::fxpostsim1.pass3) return true;
      if (s.a == kZeroByZero) pvzdi.dzz = s.value;
      if (s.a == kNonzeroByZero) pvzdi.dnz = s.value;
      return true;
    case StepKind::range:
      ex.range(s.a, err);
      return true;
  }
  return true;
}

}  // namespace

void run_sequencer(std::string_view name, std::span<const Step> steps, const Executors& ex, SeqOwn& own,
                   std::string& err) {
  for (const Step& s : steps) {
    // Between statements: a stop asked for from outside, or a terminal that
    // refused a line, ends the run here.
    services::safe_point(name, err);
    if (iserr(err)) return;
    if (!one_step(s, name, ex, own, err)) return;
    if (iserr(err)) return services::peret(name);
  }
}

void run_first_sequencer(std::string_view name, std::span<const Step> steps, std::size_t structure,
                         void (*check)(std::string& err), const Executors& ex, SeqOwn& own, std::string& err) {
  run_sequencer(name, steps.first(structure), ex, own, err);
  if (iserr(err)) return;
  if (tables::fxprei.prelim) {
    check(err);
    if (iserr(err)) return services::peret(name);
  }
  run_sequencer(name, steps.subspan(structure), ex, own, err);
}

}  // namespace engine

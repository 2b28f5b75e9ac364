#include "extra_statements/xfilenames.h"

#include <new>

#include "extra_statements/checker.h"
#include "extra_statements/counting.h"
#include "extra_statements/tokens.h"
#include "lifecycle/register.h"
#include "services/errors.h"

namespace extra_statements {

using services::iserr;

namespace {
constexpr const char* kRoutine = "FXNMCF";
}  // namespace

std::vector<XfileNames> xfile_names(const tables::krcm_t& cm, std::string& err) {
  std::vector<XfileNames> all;
  const fbsdi_t reading = fbsdi;
  RepCtx ctx;
  ctx.cm = &cm;
  ctx.look = true;
  try {
    for (int i = 1; i <= cm.ncmst && !iserr(err); ++i) {
      if (statement_kind(cm, i) != XKind::xfile) continue;
      // The tokeniser at the statement's first character, as the checker
      // sets it; its first token is the keyword.
      ctx.stmt = i;
      fbsdi.pos = cm.cmst(i) - 1;
      Token keyword;
      fbsnt2(keyword, ctx, err);
      XfileNames names;
      if (!iserr(err) && look_xfile(names, ctx, err)) all.push_back(std::move(names));
    }
  } catch (const std::bad_alloc&) {
    services::kraerr(1, err);
  }
  fbsdi = reading;
  if (iserr(err)) services::peret(kRoutine);
  return all;
}

void enter_xfile_names(const tables::krcm_t& cm, std::string& err) {
  const std::vector<XfileNames> all = xfile_names(cm, err);
  for (const XfileNames& x : all) {
    if (iserr(err)) return;
    if (x.actual.empty()) continue;
    lifecycle::name_file(lifecycle::data_key(x.lname), x.is_new ? lifecycle::Role::output : lifecycle::Role::input,
                         "Data", x.actual, false, kRoutine, err);
  }
}

}  // namespace extra_statements

/*
 * Walks the stored Command file for xfile statements, has look_xfile read each one, then registers
 * the names found. The first pass borrows the tokeniser's shared state, fbsdi, and puts it back;
 * the second works only on the collected results. Both stop once err holds an error.
 */
#include "extra_statements/xfilenames.h"

#include <new>

#include "extra_statements/checker.h"
#include "extra_statements/counting.h"
#include "extra_statements/tokens.h"
#include "lifecycle/newfiles.h"
#include "lifecycle/register.h"
#include "services/alloc.h"
#include "services/errors.h"

namespace extra_statements {

using services::iserr;

namespace {
constexpr const char* kRoutine = "FXNMCF";
}  // namespace

std::vector<XfileStatement> xfile_names(const tables::krcm_t& cm, std::string& err) {
  std::vector<XfileStatement> all;
  const fbsdi_t reading = fbsdi;
  RepCtx ctx;
  ctx.cm = &cm;
  ctx.look = true;
  bool no_memory = false;
  try {
    for (int i = 1; i <= cm.ncmst && !iserr(err); ++i) {
      if (statement_kind(cm, i) != XKind::xfile) continue;
      // The tokeniser at the statement's first character, as the checker
      // sets it; its first token is the keyword.
      ctx.stmt = i;
      // One before the start, as the tokeniser steps forward first: a statement starting at 41
      // sets 40.
      fbsdi.pos = cm.cmst(i) - 1;
      Token keyword;
      fbsnt2(keyword, ctx, err);
      XfileStatement x;
      x.statement = i;
      if (!iserr(err)) look_xfile(x.look, ctx, err);
      if (!iserr(err)) all.push_back(std::move(x));
    }
  } catch (const std::bad_alloc&) {
    no_memory = true;
  }
  // Reached after an error or a failed allocation too, because the handler only sets a flag.
  fbsdi = reading;
  if (no_memory) {
    services::alloc_failed(services::kStatNoMemory, kRoutine, err);
  } else if (iserr(err)) {
    services::peret(kRoutine);
  }
  // After an error this holds just the statements read before it, so callers must test err.
  return all;
}

void enter_xfile_names(const tables::krcm_t& cm, std::string& err) {
  using lifecycle::Role;
  const std::vector<XfileStatement> all = xfile_names(cm, err);
  for (const XfileStatement& x : all) {
    if (iserr(err)) return;
    const XfileLook& look = x.look;
    if (look.sound) {
      if (look.names.actual.empty()) continue;
      lifecycle::name_file(lifecycle::data_key(look.names.lname), look.names.is_new ? Role::output : Role::input,
                           "Data", look.names.actual, false, kRoutine, err);
      continue;
    }
    const Role role = look.origin == 'o' ? Role::input : look.origin == 'n' ? Role::output : Role::data;
    for (std::size_t n = 0; n < look.given.size() && !iserr(err); ++n) {
      // Numbered from 1 within the statement: the second name of statement 7 gets "xfile:7:2", so
      // its names never share a key.
      const std::string key = "xfile:" + std::to_string(x.statement) + ":" + std::to_string(n + 1);
      lifecycle::name_file(key, role, "Data", look.given[n], false, kRoutine, err);
    }
    if (look.unread) lifecycle::name_left_unread();
  }
}

}  // namespace extra_statements

/*
 * Checks the extra statements of a text in order and enters them in the tables of tables::pvinc5.
 * fxpeac first has fxpbeg reset the run's flags and open the information file, then has fxpnxs
 * refuse the run when such statements are not allowed. For each one it reads the keyword token and
 * hands over to one_statement, which picks the driver. The drivers go on from the shared reading
 * position fbsdi.pos, so the keyword must be read first. fxpend closes the pass.
 */
#include "extra_statements/pass.h"

#include <algorithm>

#include "extra_statements/checker.h"
#include "extra_statements/counting.h"
#include "extra_statements/drivers.h"
#include "extra_statements/postsim.h"
#include "extra_statements/tokens.h"
#include "extra_statements/workfiles.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/message.h"
#include "services/units.h"
#include "tables/pvinc5.h"

namespace extra_statements {

exsrun_t exsrun;

void fxpbeg(int elfun, int& exsun, bool& exsopn, bool& infopn, std::string& err) {
  std::string desc = "INFUN";
  services::kruni2("new", units1.infun, desc, err);
  if (services::iserr(err)) return;
  units1.elfun = elfun;
  units1.tkfun = 0;
  pflgl.semchk = true;
  pflgl.noerr = true;
  fbsdc2.block = 'n';
  fbsdc2.current = 'n';
  fxpebg(exsun, exsopn, units1.infun, infopn, err);
}

void fxpnxs(bool allowed, const tables::krcm_t& cm, bool& infopn, std::string& err) {
  // When extra statements are not allowed, a text without any still passes; the first one found
  // ends the run.
  if (allowed) return;
  for (int i = 1; i <= cm.ncmst; ++i) {
    if (statement_kind(cm, i) == XKind::none) continue;
    services::krto2("\\n Cannot have \"extra\" statements here.", "\\n (These can only be allowed if you rerun FENRO\\n%s",
                    "  without selecting option NXS at the Code stage.)", "", 0, 0, err);
    if (infopn) {
      // The result of the close goes to a string of its own, so that err is left for the message
      // set below.
      std::string cerr;
      services::clseq(units1.infun, "delete", cerr);
      infopn = false;
    }
    services::seterr(err, "E-Extra statements not allowed");
    return services::peretm("FXPEAC", err);
  }
}

namespace {

// The scratch of the WRITE and DISPLAY checker, sized from the extra
// statements: an index takes at least nine characters ("(all,i,S)"), a
// token at most a few records per character of its text.
void size_scratch(const tables::krcm_t& cm, WriteScratch& w) {
  // Statements of 60 and 120 characters give total 180 and longest 120, hence room for 180 / 9 +
  // 20 = 40 indices and 8 * 120 + 200 = 1160 tokens. The sums are long long and capped before they
  // are narrowed to int.
  long long total = 0, longest = 0;
  for (int i = 1; i <= cm.ncmst; ++i) {
    if (statement_kind(cm, i) == XKind::none) continue;
    const long long n = (long long)cm.cmen(i) - cm.cmst(i) + 1;
    total += n;
    longest = std::max(longest, n);
  }
  w.indices.capacity = int(std::min(total / 9 + 20, 1000000LL));
  w.indices.names = kr::Vec1<std::string>(w.indices.capacity, std::string(12, ' '));
  w.indices.count = 0;
  w.active.capacity = 7;
  w.active.names = kr::Vec1<std::string>(w.active.capacity, std::string(12, ' '));
  w.active.number = kr::Vec1<int>(w.active.capacity, 0);
  w.active.set = kr::Vec1<int>(w.active.capacity, 0);
  w.active.count = 0;
  w.tl.unit = 0;
  w.tl.capacity = int(std::min(8 * longest + 200, 50000000LL));
  w.tl.tk = TokenArray(w.tl.capacity, "    ");
  w.tl.count = 0;
}

// One extra statement, its keyword read: its entry in the statement table,
// its driver, and the Postsim letter of what it added.
void one_statement(XKind kind, ExsFile& exs, WriteScratch& w, const RepCtx& ctx, std::string& err) {
  auto& t = tables::pvinc5;
  services::incpar(t.NUMIG + 1, t.MMNIG, "MMNIG", err);
  if (services::iserr(err)) return;
  const int own = ++t.NUMIG;
  // The counts before the driver runs mark where this statement's own relations and sets begin.
  nssbfi.nss = t.NUMSS;
  const int sets_before = t.NUMST;
  // Set afresh for each statement, or a fault in an earlier one would keep fbsfl from raising
  // NUMFL for a good one.
  fbsdl.valid = true;
  // Taken before the driver runs, so an xpostsim statement's entry bears the letter in force ahead
  // of it.
  t.igpostsim(own) = fbsdc2.block;
  t.ncsrig(own) = 0;
  switch (kind) {
    case XKind::xfile:
      t.igtp(own) = "fl";
      services::incpar(t.NUMFL + 1, t.MMNFL, "MMNFL", err);
      if (!services::iserr(err)) fxpefl(ctx, err);
      break;
    case XKind::xset:
      t.igtp(own) = "st";
      services::incpar(t.NUMST + 1, t.MMNST, "MMNST", err);
      if (!services::iserr(err)) fxpest(exs, ctx, err);
      break;
    case XKind::xsubset:
      t.igtp(own) = "ss";
      services::incpar(t.NUMSS + 1, t.MMNSS, "MMNSS", err);
      if (!services::iserr(err)) fxpess(exs, ctx, err);
      break;
    case XKind::xwrite:
    case XKind::xdisplay: {
      const char* k = kind == XKind::xwrite ? "wr" : "ds";
      t.igtp(own) = k;
      fxpe3t("pv", k, exs, w, ctx, err);
      break;
    }
    case XKind::xtransfer:
      t.igtp(own) = "tr";
      fxpetr(exs, ctx, err);
      break;
    case XKind::xpostsim: {
      t.igtp(own) = "ps";
      int eot = 0;
      fbsps(eot, ctx, err);
      break;
    }
    case XKind::none: return;
  }
  if (services::iserr(err)) return;
  // With 3 sets before and 5 after, sets 4 and 5 get the letter; a statement that added none
  // changes nothing.
  for (int s = sets_before + 1; s <= t.NUMST; ++s) t.stpostsim(s) = fbsdc2.block;
  for (int q = nssbfi.nss + 1; q <= t.NUMSS; ++q) t.sspostsim(q) = fbsdc2.block;
}

}  // namespace

void fxpeac(int& exsun, bool& exsopn, bool& exshas, bool allowed, const tables::krcm_t& cm, int elfun, int& ndisp,
            std::string& err) {
  bool infopn = false;
  auto fail = [&] {
    if (infopn) {
      std::string cerr;
      services::clseq(units1.infun, "delete", cerr);
      infopn = false;
    }
    services::peret("FXPEAC");
  };
  fxpbeg(elfun, exsun, exsopn, infopn, err);
  if (services::iserr(err)) return fail();
  fxpnxs(allowed, cm, infopn, err);
  // Returns without fail(), since fxpnxs has already closed the file and reported the error.
  if (services::iserr(err)) return;
  ExsFile exs{exsun, false};
  WriteScratch w;
  size_scratch(cm, w);
  w.ndisp = ndisp;
  RepCtx ctx;
  ctx.cm = &cm;
  ctx.cmf = true;
  for (int i = 1; i <= cm.ncmst; ++i) {
    const XKind kind = statement_kind(cm, i);
    if (kind == XKind::none) continue;
    // The tokeniser starts at the statement's first character; its first
    // token is the keyword.
    ctx.stmt = i;
    fbsdi.pos = cm.cmst(i) - 1;
    Token keyword;
    fbsnt2(keyword, ctx, err);
    if (!services::iserr(err)) one_statement(kind, exs, w, ctx, err);
    // Only err stops the pass. A fault that a checker merely reports, as fbsfl does, leaves err
    // clear and the next statement is still checked.
    if (services::iserr(err)) return fail();
  }
  // Reached only when the loop ends without err; until then the caller's exshas and ndisp keep
  // their values.
  exshas = exs.has_records;
  ndisp = w.ndisp;
  fxpend(exsun, exshas, units1.infun, infopn, err);
  if (services::iserr(err)) fail();
}

}  // namespace extra_statements

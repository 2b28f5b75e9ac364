/*
 * Holds the state that the statement checkers share and turns faults into messages. There are two
 * routes: a fault in the user's statement is shown, clears two flags and lets parsing go on, while
 * an internal fault fills err, which makes callers unwind. The remaining entry points only refuse
 * to run.
 */
#include "extra_statements/checker.h"

#include "command_file/access.h"
#include "services/errors.h"
#include "services/message.h"

namespace extra_statements {

using services::iserr;
using services::peret;
using services::peretm;

units1_t units1;
pflgl_t pflgl;
fbsdl_t fbsdl;
fbsdi_t fbsdi;
fbsdc2_t fbsdc2;
nssbfi_t nssbfi;

// A block added above must be reset here as well; a noerr left false by one run, for instance,
// would keep argument tokens from being written in the next.
void reset_checker_state() {
  units1.reset();
  pflgl.reset();
  fbsdl.reset();
  fbsdi.reset();
  fbsdc2.reset();
  nssbfi.reset();
}

void xsmsg(std::string_view p1, std::string_view p2, std::string_view p3, std::string_view t1,
           std::string_view t2, std::string_view t3, int i1, int i2, std::string& err) {
  // Before the pass has opened the INF file only the terminal gets it.
  services::krtog(units1.infun != 0 ? 'b' : 't', units1.infun, p1, p2, p3, t1, t2, t3, i1, i2, 0.0f, 0.0f, err);
}

void xsmsg1(std::string_view p1, std::string_view t1, int i1, std::string& err) {
  xsmsg(p1, "\\x", "\\x", t1, "", "", i1, 0, err);
}

void xs_internal(std::string& err, std::string_view text, std::string_view name) {
  services::seterr(err, text);
  services::krpger(0);
  if (units1.infun != 0) services::krpger(units1.infun);
  peretm(name, err);
}

namespace {

// The report shared by both kinds of error.
void report(std::string_view kind, int pos, const RepCtx& ctx, std::string& err, std::string_view name) {
  // The flags are cleared only after the statement has been shown; if that fails, err is passed up
  // and they keep their values. On success err stays unset, so callers learn of the fault from the
  // flags.
  command_file::cmsep(kind, ctx.stmt, pos, *ctx.cm, err);
  if (iserr(err)) return peret(name);
  pflgl.noerr = false;
  fbsdl.valid = false;
}

void stub(std::string_view name, std::string& err) {
  services::krncal(name, err);
  peret(name);
}

}  // namespace

void fbsse2(int /*line*/, int pos, const RepCtx& ctx, std::string& err) {
  if (!ctx.cmf) {
    fbsse(err);
    return peret("FBSSE2");
  }
  report("sy", pos, ctx, err, "FBSSE2");
}

void fbsme2(int /*line*/, int pos, const RepCtx& ctx, std::string& err) {
  // With semantic checks off this is an internal error, not a message about the statement.
  if (!pflgl.semchk) return xs_internal(err, "E-Cannot be semantic error if SEMCHK is FALSE", "FBSME2");
  if (!ctx.cmf) {
    fbsme(err);
    return peret("FBSME2");
  }
  report("sm", pos, ctx, err, "FBSME2");
}

void fbcdfa(std::string& err) { stub("FBCDFA", err); }
void fbcdsc(std::string& err) { stub("FBCDSC", err); }
void fbsaor(std::string& err) { stub("FBSAOR", err); }
void fbscvi(std::string& err) { stub("FBSCVI", err); }
void fbsel(std::string& err) { stub("FBSEL", err); }
void fbsesc(std::string& err) { stub("FBSESC", err); }
void fbsgnl(std::string& err) { stub("FBSGNL", err); }
void fbsgnt(std::string& err) { stub("FBSGNT", err); }
void fbsgsc(std::string& err) { stub("FBSGSC", err); }
void fbsme(std::string& err) { stub("FBSME", err); }
void fbsse(std::string& err) { stub("FBSSE", err); }
void fbssnm(std::string& err) { stub("FBSSNM", err); }
void fbttk9(std::string& err) { stub("FBTTK9", err); }
void fbincp(std::string& err) { stub("FBINCP", err); }
void fbtmo(std::string& err) { stub("FBTMO", err); }

}  // namespace extra_statements

// The extra statements of a Command file from outside: the file is read and
// stored as a run reads it, the extra statements counted, the tables sized
// with room for them over a small model (sets, a subset, coefficients, a
// variable, logical files), and every statement given to its checker as the
// checking pass does.
#include <cstdint>
#include <string>
#include <vector>

#include "common.h"
#include "small_model.h"
#include "extra_statements/checker.h"
#include "extra_statements/counting.h"
#include "extra_statements/filestmt.h"
#include "extra_statements/postsim.h"
#include "extra_statements/quantifiers.h"
#include "extra_statements/setstmt.h"
#include "extra_statements/subsetstmt.h"
#include "extra_statements/tokens.h"
#include "extra_statements/transferstmt.h"
#include "extra_statements/writestmt.h"
#include "services/errors.h"
#include "tables/krcm.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace {

using namespace extra_statements;

// Counts above this are not sized: the target would only spend its time
// allocating.
constexpr int kMaxExtra = 400;

// The coefficient and variable views the SET checker reads.
struct Views {
  kr::Vec1<std::string> cnames, vnames;
  kr::Vec1<int> cnind, cnotparam, cnotinmem, cargs, vnind, vargs;
  kr::Vec1<char> ctype;
  kr::Vec1<std::string> fstatus;
  CoefTable coefs;
  VarTable vars;
  FileTable files;
  Views() {
    const auto& c = tables::pvinc1;
    const int n = c.NUMCS;
    cnames = kr::Vec1<std::string>(n, "");
    cnind = kr::Vec1<int>(n, 0);
    ctype = kr::Vec1<char>(n, 'r');
    cnotparam = kr::Vec1<int>(n, 0);
    cnotinmem = kr::Vec1<int>(n, 0);
    int args = 0;
    for (int i = 1; i <= n; ++i) args += c.csnind(i);
    cargs = kr::Vec1<int>(args < 1 ? 1 : args, 0);
    int p = 0;
    for (int i = 1; i <= n; ++i) {
      cnames(i) = c.csnam(i);
      cnind(i) = c.csnind(i);
      ctype(i) = c.cstp(i);
      for (int k = 0; k < c.csnind(i); ++k) cargs(++p) = c.csstn(c.csstnp(i) + k);
    }
    coefs = CoefTable{n, n, &cnames, &cnind, &ctype, &cnotparam, &cnotinmem, &cargs};
    vnames = kr::Vec1<std::string>(1, c.vcnam(1));
    vnind = kr::Vec1<int>(1, 1);
    vargs = kr::Vec1<int>(1, 1);
    vars = VarTable{1, 1, &vnames, &vnind, &vargs};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  krfuzz::run_one([&] {
    krfuzz::write_input("run.cmf", data, size);
    if (!krfuzz::read_command_file("run.cmf")) return;
    tables::krcm_t& cm = tables::krcm;
    std::string err;
    ExtraCounts x;
    fxcexs(true, cm, x, err);
    if (services::iserr(err)) return;
    for (int n : {x.nexfl, x.nexst, x.nexss, x.nexwr, x.nexds, x.nextr, x.nexig, x.nexps})
      if (n < 0 || n > kMaxExtra) return;
    // Each xpostsim statement takes a statement entry too, as in a run.
    if (!krfuzz::make_model(x.nexst, x.nexss, x.nexig + x.nexps, x.nexfl, x.nexwr + x.nexds, x.nextr, err)) return;
    Views v;
    pflgl.semchk = true;
    IndexTable indices;
    indices.capacity = 20;
    ActiveIndices active;
    active.capacity = 7;
    TokenList tl;
    tl.capacity = 400;
    tl.tk = TokenArray(400, "    ");
    int ndisp = 0;
    auto& t = tables::pvinc5;
    RepCtx ctx;
    ctx.cm = &cm;
    ctx.cmf = true;
    for (int n = 1; n <= cm.ncmst; ++n) {
      ctx.stmt = n;
      fbsdi.pos = cm.cmst(n) - 1;
      fbsdl.valid = true;
      Token keyword;
      fbsnt2(keyword, ctx, err);
      if (services::iserr(err)) return;
      std::string kw = keyword.text.substr(0, std::size_t(keyword.len < 0 ? 0 : keyword.len));
      for (char& ch : kw) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      int eot = 0;
      if (kw == "xset") {
        if (t.NUMST >= t.MMNST) return;
        SetStatement st;
        SetFound found;
        FileTable files;
        fbsst(eot, st, found, v.coefs, v.vars, files, krfuzz::kElements, ctx, err);
      } else if (kw == "xsubset") {
        if (t.NUMSS >= t.MMNSS) return;
        SubsetFound found;
        fbsss(eot, found, ctx, err);
      } else if (kw == "xfile") {
        if (t.NUMFL >= t.MMNFL) return;
        int fileno = 0;
        std::string info;
        fbsfl(eot, fileno, info, ctx, err);
      } else if (kw == "xtransfer") {
        if (t.NUMTR >= t.MMNTR) return;
        int trno = 0;
        fbstr(eot, trno, ctx, err);
      } else if (kw == "xpostsim") {
        fbsps(eot, ctx, err);
      } else if (kw == "xwrite" || kw == "xdisplay") {
        if (t.NUMWR >= t.MMNWR) return;
        active.count = 0;
        int eoi = 0;
        RwdResult r;
        fbsrwd(kw == "xdisplay" ? "ds" : "wr", eoi, ctx, indices, active, tl, ndisp, r, err);
      }
      if (services::iserr(err)) return;
    }
  });
  return 0;
}

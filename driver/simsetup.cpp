#include "driver/simsetup.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "header_array/ha_write2d.h"
#include "header_array/model_elements.h"
#include "header_array/model_sets.h"
#include "services/errors.h"
#include "services/settings.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace driver {

using services::iserr;
using services::peret;
using services::peretm;

fxssim_t fxssim_state;

namespace {

constexpr std::string_view kSsim = "FXSSIM";

template <class T>
std::span<const T> all_of(const kr::Vec1<T>& v) {
  return std::span<const T>(v.data(), std::size_t(v.size()));
}

// The set and subset headers of the Solution file, with the header echo off
// while they are written.
void write_sets(int unit, const std::string& style, std::string& err) {
  std::string echo(5, ' ');
  services::kreha(echo, err);
  if (!iserr(err)) services::krseha("off", err);
  if (iserr(err)) return peret(kSsim);
  const tables::pvinc5_t& m = tables::pvinc5;
  const header_array::PostSim ps{1, 0};
  const int numst = m.NUMST, numss = m.NUMSS;
  header_array::wrsts(unit, style, numst, all_of(m.stnm), all_of(m.ssz), all_of(m.stlb), ps, all_of(m.stpostsim),
                      err);
  if (!iserr(err))
    header_array::putim(unit, "SIST", all_of(m.stist), int(m.stist.size()), 1, numst, 1,
                        "STIST - intertemporal set start positions", err);
  if (!iserr(err))
    header_array::putcv(unit, "STIM", all_of(m.stistm), 6, 1, numst, 6, "STISTM - intertemporal set element stems",
                        err);
  if (!iserr(err))
    header_array::wrstel(unit, style, numst, all_of(m.ssz), all_of(m.stelst), all_of(tables::pvinc3.stel), ps,
                         all_of(m.stpostsim), 1, all_of(m.elad), err);
  if (!iserr(err))
    header_array::wrssmp(unit, style, numss, all_of(m.ssltsn), all_of(m.ssbgsn), all_of(m.ssios), all_of(m.ssmpst),
                         numst, all_of(m.sttp), all_of(m.ssz), tables::fxtpsi.tpssmp, all_of(tables::pvinc6.ssmp), ps,
                         all_of(m.stpostsim), all_of(m.sspostsim), err);
  if (iserr(err)) return peret(kSsim);
  std::string word = echo;
  while (!word.empty() && word.back() == ' ') word.pop_back();
  services::krseha(word, err);
  if (iserr(err)) return peret(kSsim);
}

}  // namespace

void fxssim(std::string_view action, int shkwrk, char sup, int unused, int dscsrc, const SimSetupRun& run,
            std::string& err) {
  (void)unused;
  if (action == "juststss") return write_sets(run.sln_unit, run.style, err);
  if (action != "all" && action != "notstss")
    return services::internal_error("E-Unexpected ACTION:" + std::string(action), kSsim, err);
  // The closure, shock and variable part of the top is not built yet.
  (void)shkwrk;
  (void)sup;
  (void)dscsrc;
  services::seterr(err, "E-Closure part of the Solution file not available");
  peretm(kSsim, err);
}

void fxbpre(int& tprcm, int& tpicm, int mmncs, int numcs, const kr::Vec1<char>& cssmch, kr::Vec1<int>& cswkst,
            const kr::Vec1<int>& csnind, kr::Arr<int>& csdim, int& tpssmp, int mmnss, int numss,
            kr::Vec1<int>& ssmpst, std::string& err) {
  (void)err;
  tprcm = 0;
  tpicm = 0;
  const int ncs = std::min({numcs, mmncs, int(cssmch.size()), int(cswkst.size()), int(csnind.size()),
                            int(csdim.extent(1))});
  for (int k = 1; k <= ncs; ++k) {
    cswkst(k) = cssmch(k) == 'y' ? 0 : -1;
    const int n = std::clamp(csnind(k), 0, 7);
    for (int d = 1; d <= 7; ++d) csdim(k, d) = d <= n ? -1 : 1;
  }
  tpssmp = 0;
  const int nss = std::min({numss, mmnss, int(ssmpst.size())});
  for (int i = 1; i <= nss; ++i) ssmpst(i) = 0;
}

void fxetsp(int mmnvc, int numvc, const kr::Vec1<char>& vcstat, const kr::Vec1<int>& vcwkst, int nendsol,
            const kr::Vec1<float>& endsol, int nsimres, kr::Vec1<float>& simres, std::string& err) {
  constexpr std::string_view kName = "FXETSP";
  const std::int64_t ecap = std::min<std::int64_t>(nsimres, simres.size());
  const std::int64_t fcap = std::min<std::int64_t>(nendsol, endsol.size());
  std::int64_t e = 1, f = 1;
  const int nv = std::min({numvc, mmnvc, int(vcstat.size()), int(vcwkst.size())});
  for (int v = 1; v <= nv; ++v) {
    const char s = vcstat(v);
    if (s != 'c' && s != 'b' && s != 'B') continue;
    int n = 0;
    tables::fxcvsiz("vc", v, n, err);
    if (iserr(err)) return peret(kName);
    if (vcwkst(v) != e) return services::internal_error("E-VCWKST/SimResStart problem", kName, err);
    if (e + n - 1 > ecap || (s != 'B' && f + n - 1 > fcap))
      return services::internal_error("E-VCWKST/SimResStart problem", kName, err);
    for (int i = 0; i < n; ++i) simres(long(e + i)) = s == 'B' ? 0.0f : endsol(long(f + i));
    if (s != 'B') f += n;
    e += n;
  }
}

}  // namespace driver

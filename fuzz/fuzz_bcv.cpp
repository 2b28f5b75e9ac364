// A BCV file from outside, taken back into the set and subset tables of a
// model of three sets and one subset: its counts, version and tables, the
// size upper bounds and the element names.
#include <cstdint>
#include <string>

#include "common.h"
#include "driver/bcvread.h"
#include "lifecycle/openfile.h"
#include "services/errors.h"

namespace {

// The largest tables the target gives the file's counts.
constexpr int kMaxSets = 200, kMaxSubsets = 200, kMaxMap = 4000, kMaxElements = 4000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  krfuzz::run_one([&] {
    krfuzz::write_input("m.bcv", data, size);
    int unit = krfuzz::new_unit(), ok = 0;
    std::string err;
    lifecycle::opflpn(unit, "m.bcv", "old", "header", ok, err);
    if (ok == 0 || !err.empty()) return;
    int numstf = 0, numssf = 0, nssmpf = 0;
    driver::fxntb1(unit, 3, 1, numstf, numssf, nssmpf, err);
    if (services::iserr(err)) return;
    if (numstf < 0 || numstf > kMaxSets || numssf < 0 || numssf > kMaxSubsets || nssmpf < 0 || nssmpf > kMaxMap)
      return;
    const int mmnst = numstf < 3 ? 3 : numstf, mmnss = numssf < 1 ? 1 : numssf;
    kr::Vec1<int> ssz(mmnst, -1), szub(mmnst, -1), stist(mmnst, -1), ssios(mmnss, -1), ssmpst(mmnss + 1, -1),
        ssltsn(mmnss, -1), ssbgsn(mmnss, -1), ssmp(nssmpf < 1 ? 1 : nssmpf, -1), elad(mmnst, -1);
    kr::Vec1<char> stelst(mmnst, '?'), sttp(mmnst, '?');
    kr::Vec1<std::string> stnm(mmnst);
    driver::BcvSetTables t{ssz, szub, stelst, stist, stnm, sttp, ssios, ssmpst, ssltsn, ssbgsn, ssmp};
    int nknown = 0;
    driver::fxrtb1(unit, mmnst, numstf, mmnss, numssf, nssmpf < 1 ? 1 : nssmpf, nssmpf, t, true, nknown, err);
    if (services::iserr(err)) return;
    int numst = 3;
    kr::Vec1<int> szubf = szub;
    driver::fxszub("e", mmnst, numst, numstf, ssz, szub, szubf, err);
    if (services::iserr(err) || nknown < 0 || nknown > kMaxElements) return;
    kr::Vec1<std::string> stel(nknown < 1 ? 1 : nknown);
    driver::fxrtb2(unit, mmnst, numst, nknown, szub, elad, stelst, nknown, stel, true, err);
  });
  return 0;
}

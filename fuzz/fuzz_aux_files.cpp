// The two Auxiliary files from outside: the input is a 4-byte little-endian
// length, that many bytes of the Statement file, and the Table file after
// them. Both are opened and loaded as a run loads them: the counts of the
// Statement file, the tables sized by them, the date check and the tables.
#include <cstdint>
#include <string>

#include "common.h"
#include "lifecycle/openfile.h"
#include "run_files/auxfiles.h"
#include "run_files/axt_tables.h"
#include "services/errors.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace {

using services::iserr;

// The tables the counts of the Statement file size, as the run sizes them
// (without room for extra statements).
void allocate_tables(const run_files::fxaxs_t& h, std::string& err) {
  using namespace tables;
  auto at_least_1 = [](long long n) { return int(n < 1 ? 1 : n); };
  allig(at_least_1(h.NUMIG + 100LL), err);
  if (!iserr(err)) allrig(at_least_1(h.NCSRIG), err);
  if (!iserr(err)) allcs(at_least_1(h.NUMCS), err);
  if (!iserr(err)) allcss(at_least_1(h.NCSSTN), err);
  if (!iserr(err)) allst('p', at_least_1(h.NUMST + 50LL), err);
  if (!iserr(err)) allss('p', at_least_1(h.NUMSS + 50LL), err);
  if (!iserr(err)) allfl(at_least_1(h.NUMFL + 3LL), err);
  if (!iserr(err)) allrd(at_least_1(h.NUMRD), err);
  if (!iserr(err)) allwr(at_least_1(h.NUMWR), err);
  if (!iserr(err)) alltr(at_least_1(h.NUMTR), err);
  if (!iserr(err)) allvc(at_least_1(h.NUMVC), err);
  if (!iserr(err)) allvcs(at_least_1(h.NVCSTN), err);
  if (!iserr(err)) allcmv(at_least_1(h.NCSMVC), err);
  if (!iserr(err)) alleq(at_least_1(h.NUMEQ), err);
  if (!iserr(err)) alleqs(at_least_1(h.NEQSTN), err);
  if (!iserr(err)) allcvc(at_least_1(h.NCVC), err);
  if (!iserr(err)) allbvc(at_least_1(h.NUMBVC), err);
  if (!iserr(err)) fxalcp('p', at_least_1(h.NUMCP), err);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::size_t n = std::size_t(data[0]) | std::size_t(data[1]) << 8 | std::size_t(data[2]) << 16 |
                  std::size_t(data[3]) << 24;
  if (n > size - 4) n = size - 4;
  krfuzz::run_one([&] {
    krfuzz::write_input("m.axs", data + 4, n);
    krfuzz::write_input("m.axt", data + 4 + n, size - 4 - n);
    std::string err;
    int axs = krfuzz::new_unit(), ok = 0;
    lifecycle::opflpn(axs, "m.axs", "old", "unformatted", ok, err);
    if (ok == 0 || !err.empty()) return;
    int axt = krfuzz::new_unit();
    lifecycle::opflpn(axt, "m.axt", "old", "header", ok, err);
    if (ok == 0 || !err.empty()) return;
    run_files::fxaxf.axsun = axs;
    run_files::fxaxf.axtun = axt;
    run_files::fxaxs_t& h = run_files::fxaxs;
    int cp = 1;
    run_files::fxraxs(axs, run_files::kAxsVersion, h, cp, err);
    if (!iserr(err)) allocate_tables(h, err);
    std::string time;
    if (!iserr(err)) run_files::fxcaxd("fx", h.dtxt, time, axt, time, err);
    int tpcr = 0;
    if (!iserr(err) && h.NUMCS > 0) run_files::rdtpcr(axt, tpcr, err);
    if (!iserr(err)) tables::alcsvr(tpcr < 1 ? 1 : tpcr, err);
    std::string t;
    if (!iserr(err)) run_files::fxrxt1(axt, "fx", t, h, err);
    if (!iserr(err)) run_files::fxrxt2(axt, "fx", h, err);
  });
  return 0;
}

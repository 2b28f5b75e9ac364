// A model file from outside (Equations, Solution or Environment file, in
// either write style): its identification, sizes, sets, elements,
// variables, closure lists and carried text read back as a run reads them,
// into tables of a fixed room.
#include <cstdint>
#include <string>
#include <vector>

#include "common.h"
#include "header_array/model_elements.h"
#include "header_array/model_ident.h"
#include "header_array/model_sets.h"
#include "header_array/model_text.h"
#include "header_array/model_vars.h"
#include "lifecycle/openfile.h"
#include "services/fio.h"

namespace {

// These are the sizes of the tables handed to the readers; list1 has one entry per variable, while
// kList gives list2 room for the joined entries of all variables.
constexpr int kSets = 40, kElements = 400, kVars = 40, kList = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  krfuzz::run_one([&] {
    krfuzz::write_input("in.sl4", data, size);
    int unit = krfuzz::new_unit();
    int ok = 0;
    std::string err;
    lifecycle::opflpn(unit, "in.sl4", "old", "header", ok, err);
    if (ok == 0 || !err.empty()) return;
    std::string name, ident;
    int version = 0;
    header_array::rmodel(unit, 0, "", name, version, ident, err);
    // Errors are cleared instead of ending the run, so a file whose identification is refused
    // still reaches the readers of sizes, sets and variables.
    err.clear();
    header_array::EqSizes z;
    header_array::rdneq(unit, 0, "", z, err);
    err.clear();
    int found = 0, numst = 0;
    std::vector<std::string> stnm(kSets), stlb(kSets), stel(kElements);
    std::vector<int> ssz(kSets, 0), elad(kSets, 0);
    std::vector<char> stelst(kSets, 'u');
    header_array::rdsts(unit, 0, "", "MMNST", found, numst, stnm, ssz, stlb, err);
    // The element readers are steered by numst and ssz, so they run only when rdsts has found the
    // set table and filled both without an error.
    if (err.empty() && found == 1) {
      int elad_found = 0, done = 0, nread = 0;
      header_array::rdste2(unit, 0, "", "MMNST", numst, ssz, elad, elad_found, done, stelst, stel, "MMEL", nread, err);
      err.clear();
      int nel = 0;
      header_array::krhmel(unit, numst, ssz, found, stelst, nel, err);
    }
    err.clear();
    int maxncp = 0, numvc = 0;
    std::vector<std::string> vcnam(kVars);
    std::vector<int> ncp(kVars, 0), list1(kVars, 0), list2(kList, 0);
    header_array::rdvars(unit, 0, "", "MMNVC", maxncp, numvc, vcnam, ncp, err);
    // The count numvc comes from the file, while ncp and list1 have kVars entries, so a count
    // outside 0 to 40 skips both closure lists.
    if (err.empty() && numvc >= 0 && numvc <= kVars) {
      for (const char* h : {"OREX", "ORND"}) {
        int n2 = 0;
        std::string e;
        header_array::rptrd(unit, h, 0, "", numvc, ncp, list1, n2, list2, "MMLST", e);
      }
    }
    err.clear();
    int out = krfuzz::new_unit();
    services::fio::OpenSpec spec;
    spec.name = "text.out";
    spec.status = "replace";
    if (services::fio::open(out, spec) != 0) return;
    for (const char* h : {"CMDF", "FBFL"}) {
      int nlines = 0;
      std::string e;
      // The write style of the file is not asked here, so each header is tried in both modes; e is
      // cleared in between so that the second mode does not start with the error of the first.
      header_array::krdt4b("4btot", out, unit, 0, h, found, nlines, e);
      e.clear();
      header_array::krdt4b("hatot", out, unit, 0, h, found, nlines, e);
    }
  });
  return 0;
}

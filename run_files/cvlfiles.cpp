#include "run_files/cvlfiles.h"

#include <algorithm>
#include <span>
#include <vector>

#include "header_array/duphead.h"
#include "header_array/ha_write2d.h"
#include "lifecycle/openfile.h"
#include "lifecycle/report.h"
#include "run_files/ha_echo.h"
#include "run_files/nondata.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/names.h"
#include "services/units.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace run_files {

using namespace services;

namespace {

constexpr const char* kName = "FXWACV";

void internal(std::string_view text, std::string& err) { internal_error(text, kName, err); }

bool one_of(std::string_view w, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), w) != words.end();
}

// The table writers: every count is checked against the table that holds
// it before anything is written.
struct Tables {
  int unit;
  std::string& err;

  bool fits(int n, long size) {
    if (n >= 0 && n <= size) return true;
    internal("E-Table smaller than its count", err);
    return false;
  }
  bool ints(std::string_view hdr, const kr::Vec1<int>& v, int n, std::string_view long_name) {
    if (!fits(n, v.size())) return false;
    header_array::putiv(unit, hdr, std::span<const int>(v.data(), std::size_t(v.size())), 1, n, 1, long_name, err);
    return !iserr(err);
  }
  bool one(std::string_view hdr, int value, std::string_view long_name) {
    const int v[1] = {value};
    header_array::putiv(unit, hdr, v, 1, 1, 1, long_name, err);
    return !iserr(err);
  }
  bool strs(std::string_view hdr, const kr::Vec1<std::string>& v, int n, int len, std::string_view long_name) {
    if (!fits(n, v.size())) return false;
    std::vector<std::string> list(std::size_t(std::max(n, 1)), std::string(std::size_t(len), ' '));
    for (int i = 1; i <= n; ++i) list[std::size_t(i - 1)] = kr::pad(v(i), std::size_t(len));
    header_array::putcv(unit, hdr, list, len, 1, n, len, long_name, err);
    return !iserr(err);
  }
  bool letters(std::string_view hdr, const kr::Vec1<char>& v, int n, std::string_view long_name) {
    if (!fits(n, v.size())) return false;
    std::vector<std::string> list(std::size_t(std::max(n, 1)), " ");
    for (int i = 1; i <= n; ++i) list[std::size_t(i - 1)] = std::string(1, v(i));
    header_array::putcv(unit, hdr, list, 1, 1, n, 1, long_name, err);
    return !iserr(err);
  }
};

// The extent of the element store in use: the furthest end of any set
// whose elements are known.
int stel_count(const tables::pvinc5_t& s, std::string& err) {
  int n = 0;
  for (int i = 1; i <= s.NUMST; ++i) {
    if (s.stelst(i) != 'k') continue;
    const long end = long(s.elad(i)) + s.ssz(i) - 1;
    if (s.elad(i) < 1 || s.ssz(i) < 0 || end > tables::pvinc3.stel.size()) {
      internal("E-Element positions beyond the element store", err);
      return -1;
    }
    n = std::max(n, int(end));
  }
  return n;
}

bool set_group(Tables& t, std::string& err) {
  const tables::pvinc5_t& s = tables::pvinc5;
  const int N = s.NUMST, S = s.NUMSS;
  for (const kr::Vec1<char>* v : {&s.sttp, &s.stelst, &s.stpostsim})
    if (!t.fits(N, v->size())) return false;
  for (const kr::Vec1<int>* v : {&s.ssz, &s.elad})
    if (!t.fits(N, v->size())) return false;
  const int nel = stel_count(s, err);
  if (nel < 0) return false;
  return t.ints("SZUB", s.szub, N, "SZUB") && t.ints("SSZ ", s.ssz, N, "SSZ - set sizes") &&
         t.ints("SIST", s.stist, N, "STIST - intertemporal set start positions") &&
         t.strs("STNM", s.stnm, N, 12, "STNM - set names") &&
         t.letters("STTP", s.sttp, N, "STTP - set types: i (intertemporal) or n (non-intertemporal)") &&
         t.strs("STIM", s.stistm, N, 6, "STISTM - intertemporal set element stems") &&
         t.letters("ELST", s.stelst, N, "STELST") && t.strs("STLB", s.stlb, N, 80, "STLB") &&
         t.ints("ELAD", s.elad, N, "ELAD") && t.strs("STEL", tables::pvinc3.stel, nel, 12, "STEL") &&
         t.ints("SSMP", tables::pvinc6.ssmp, tables::fxtpsi.tpssmp, "SSMAP") && t.ints("SSIO", s.ssios, S, "SSIOS") &&
         t.ints("SSMS", s.ssmpst, S + 1, "SSMPST") && t.ints("SSLS", s.ssltsn, S, "SSLTSN") &&
         t.ints("SSBS", s.ssbgsn, S, "SSBGSN") && t.letters("STPS", s.stpostsim, N, "STPOSTSIM") &&
         t.letters("SSPS", s.sspostsim, S, "SSPOSTSIM");
}

bool coefficient_group(Tables& t, int K, std::string& err) {
  const tables::pvinc1_t& c = tables::pvinc1;
  if (!t.fits(K, c.csnind.size())) return false;
  long nstn = 0;
  for (int k = 1; k <= K; ++k) {
    if (c.csnind(k) < 0 || c.csnind(k) > 7) {
      internal("E-Unexpected number of arguments", err);
      return false;
    }
    nstn += c.csnind(k);
  }
  if (!t.fits(int(nstn), c.csstn.size())) return false;
  return t.letters("RDTX", c.rdtxor, c.NUMRD, "RDTXOR") && t.strs("RDLN", c.rdlnm, c.NUMRD, 70, "RDLNM") &&
         t.one("LCNH", K, "Last coefficient number which may be here") && t.strs("CSNM", c.csnam, K, 12, "CSNAM") &&
         t.ints("CSNI", c.csnind, K, "CSNIND") && t.ints("CSSN", c.csstn, int(nstn), "CSSTN") &&
         t.strs("CSLB", c.cslb, K, 80, "CSLB") && t.letters("CSTP", c.cstp, K, "CSTP") &&
         t.ints("CSMD", c.csmpdm, K, "CSMPDM") && t.ints("CSMC", c.csmpcd, K, "CSMPCD") &&
         t.letters("CSPS", c.cspostsim, K, "CSPOSTSIM") &&
         t.letters("IGPS", tables::pvinc5.igpostsim, tables::pvinc5.NUMIG, "IGPOSTSIM");
}

// A Report-file line (when labelled), the file checked and closed, its
// unit released when asked. True once the file is closed complete.
bool close_kept(std::string_view label, int unit, bool release, std::string& err) {
  if (!label.empty()) lifecycle::krfnrp(label, unit, err);
  if (!iserr(err)) header_array::clnwhf(unit, "keep", err);
  if (iserr(err)) return false;
  int u = unit;
  if (release) krunit("end", u, err);
  return true;
}

}  // namespace

std::string value_header(int number, bool updated, std::string& err) {
  auto digits = [](int v, int w) {
    std::string s = std::to_string(v);
    return std::string(std::size_t(w) - std::min<std::size_t>(std::size_t(w), s.size()), '0') + s;
  };
  if (number < 1) {
    internal("E-Unexpected coefficient number", err);
    return "";
  }
  if (!updated) {
    // Four digits hold no more than 9999 coefficients; a larger number
    // would clash with the headers of others.
    if (number > 9999) {
      internal("E-Not enough headers", err);
      return "";
    }
    return digits(number, 4);
  }
  const int q = number / 1000;
  char letter = 0;
  if (q <= 6) letter = char('U' + q);
  else if (q <= 23) letter = char('A' + (q - 7));
  else if (q == 24) letter = 'T';
  if (letter == 0) {
    internal("E-Not enough headers", err);
    return "";
  }
  return letter + digits(number % 1000, 3);
}

void fxwacv(const CoefValueCall& c, const CoefValueWriter& write_values, std::string& err) {
  if (!one_of(c.stssact, {"all", "notstss", "juststss", "none"}))
    return internal("E-Unexpected STSSACT:" + c.stssact, err);
  if (!one_of(c.acttp, {"slc", "udc", "avc", "top", "udctmp"})) return internal("E-Unexpected ACTTP: " + c.acttp, err);
  const bool tables_wanted = c.stssact != "none" && one_of(c.acttp, {"slc", "udc", "avc", "top"});
  const bool pass1 = tables::fxpostsim1.pass1, pass3 = tables::fxpostsim1.pass3;
  const auto& psim = tables::psimmod1;

  // The file.
  int unit = 0;
  bool cvl = false;
  if (c.acttp == "udctmp") {
    std::string stem(kr::rtrim(c.udc_name));
    kromsf(stem, ".udc", err);
    if (iserr(err)) return peret(kName);
    const std::string name = std::string(kr::rtrim(stem)) + ".uc" + std::to_string(c.solution_number + 4);
    std::string desc = "UDCTUN";
    kruni2("new", unit, desc, err);
    if (iserr(err)) return peret(kName);
    int ok = 0;
    lifecycle::opflpn(unit, name, "new", "unformatted", ok, err);
    if (iserr(err)) return peret(kName);
    if (ok == 0) {
      seterr(err, "E-Could not open temporary UDC file");
      return peretm(kName, err);
    }
  } else if (c.acttp == "udc" || c.acttp == "top") {
    unit = c.udc_unit;
  } else if (c.acttp == "avc") {
    unit = c.avc_unit;
  } else {
    if (fxslc1.open == 0) {
      cvl = true;
      if (!c.cvl_wanted) return;
      kriefn(0, fxslc1.unit, "CVL (Coefficient Values) file [for Pervisto] is", err);
      if (iserr(err)) return peret(kName);
    }
    if (c.no_values) return;
    unit = fxslc1.unit;
  }

  if (c.report) {
    if (c.acttp == "slc") {
      krto(cvl ? "\\n (Writing the Coefficient Values (CVL) file.)"
               : c.stssact == "juststss" ? "\\n (Completing the Solution Coefficients (SLC) file.)"
                                         : "\\n (Writing the Solution Coefficients (SLC) file.)",
           err);
    } else if (c.acttp == "udc") {
      krto1("\\n (Writing post-simulation values of all %t.)\\n", "Coefficients to UDC file", 0, err);
    }
    if (iserr(err)) return peret(kName);
  }
  if (c.acttp == "udctmp") {
    krto("\\n (Writing Coefficient values to temporary UDC file.)\\n", err);
    if (iserr(err)) return peret(kName);
  }

  const int K = c.all_coefs ? tables::pvinc1.NUMCS : c.last_coef;
  HaEchoOff echo(err);
  if (iserr(err)) return peret(kName);

  bool values = true;
  if (tables_wanted) {
    Tables t{unit, err};
    bool ok = true;
    if (c.stssact != "juststss") ok = t.one("VRNO", 5, "SLC version number");
    if (ok && c.stssact != "notstss") ok = set_group(t, err);
    if (ok && c.stssact != "juststss") ok = coefficient_group(t, K, err);
    if (!ok) return peret(kName);
    if (c.stssact == "juststss" && !pass3) values = false;
  }
  if (c.acttp == "top" || (c.acttp == "avc" && pass1)) {
    echo.restore(err);
    if (iserr(err)) return peret(kName);
    return;
  }

  if (values) {
    const tables::pvinc1_t& t = tables::pvinc1;
    for (const auto* size : {&t.csnam, &t.cslb})
      if (K > size->size()) return internal("E-Table smaller than its count", err);
    if (K > t.cspostsim.size() || K > t.cscalc.size() || K > t.csow.size() || K > t.cstp.size() ||
        K > t.csnind.size())
      return internal("E-Table smaller than its count", err);
    const bool early = c.first_pass || pass1 || c.acttp == "udctmp";
    const bool updated = c.acttp == "slc" && pass1 && fxslc1.open != 0 && unit == fxslc1.unit;
    for (int k = 1; k <= K; ++k) {
      const char ps = t.cspostsim(k);
      if (!early && pass3 && ps == 'n') continue;
      if (early && ps == 'y') continue;
      if (t.cscalc(k) == 'n') continue;
      if (t.csow(k) != 0) return internal("E-CSCALC,CSOW mismatch", err);
      const std::string header = value_header(k, updated, err);
      if (iserr(err)) return;
      const std::string name(kr::rtrim(t.csnam(k)));
      std::string long_name = updated ? "[Updated] " + name : ps == 'y' ? name + " [Postsim]" : name;
      long_name = kr::pad(long_name, 70);
      write_values(k, unit, header, long_name, t.cstp(k) == 'i' && t.csnind(k) > 2, err);
      if (iserr(err)) return peret(kName);
    }
  }

  echo.restore(err);
  if (iserr(err)) return peret(kName);
  bool slc_check = true;
  if (!pass3) {
    if (c.acttp == "udctmp") {
      close_kept("", unit, true, err);
      slc_check = false;
    } else if (cvl) {
      if (close_kept("cvl file", unit, true, err)) fxslc1.cvl_begun = 0;
      slc_check = false;
    }
  }
  if (iserr(err)) return peret(kName);
  if (slc_check && !c.complementarity && unit == fxslc1.unit && fxslc1.open != 0 &&
      ((pass1 && !psim.postsim_pass3) || pass3 || (c.first_pass && !psim.postsim_values_needed))) {
    close_kept("SLC file", unit, false, err);
    if (iserr(err)) return peret(kName);
    fxslc1.complete = 1;
    fxslc1.open = 0;
  }
  if (c.acttp == "udc" && ((pass1 && !psim.postsim_pass3) || pass3)) {
    close_kept("UDC file", c.udc_unit, false, err);
    if (iserr(err)) return peret(kName);
  }
}

}  // namespace run_files

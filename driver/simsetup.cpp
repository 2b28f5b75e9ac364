/*
 * Writes the top of the Solution file for a simulation: variables, verbal description, closure,
 * shocks, retained components and, on request, the set tables. For "all" and "notstss", fxssim
 * hands over to fxssim_top, which first turns the shared tables in pvinc1 and pvinc5 into
 * per-variable counts, then lets choose settle the retained components, and only then writes its
 * headers in a fixed order. The retained choices also go to a separate work file, announced
 * through tables::fxmemwf. Two independent helpers follow: fxbpre puts coefficient and subset-map
 * tables into their starting state, and fxetsp spreads an end-of-step solution over the results
 * store.
 */
#include "driver/simsetup.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include <new>
#include <vector>

#include "command_file/chdialog.h"
#include "command_file/choice.h"
#include "command_file/cmchoice.h"
#include "driver/complementarity.h"
#include "header_array/ha_vec1.h"
#include "header_array/ha_write2d.h"
#include "header_array/model_elements.h"
#include "header_array/model_ident.h"
#include "header_array/model_sets.h"
#include "header_array/model_vars.h"
#include "lifecycle/openfile.h"
#include "run_files/sollists.h"
#include "run_files/verbal.h"
#include "services/alloc.h"
#include "services/constants.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/message.h"
#include "services/settings.h"
#include "services/units.h"
#include "tables/krcm.h"
#include "tables/memory.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "tables/stores.h"
#include "tables/verbal.h"

namespace driver {

using services::iserr;
using services::peret;
using services::peretm;

// Here tops guards against a second "all" or "notstss" top, and total_endogenous receives the
// endogenous component count once such a call has got through to its end.
fxssim_t fxssim_state;

namespace {

constexpr std::string_view kSsim = "FXSSIM";

// The span owns nothing and copies nothing, so it must not outlive the vector or be used after the
// vector is reassigned.
template <class T>
std::span<const T> all_of(const kr::Vec1<T>& v) {
  return std::span<const T>(v.data(), std::size_t(v.size()));
}

// The set and subset headers of the Solution file, with the header echo off
// while they are written.
void write_sets(int unit, const std::string& style, std::string& err) {
  // The current echo setting is fetched before the echo is switched off, because the same text is
  // handed back to krseha after the last header.
  std::string echo(5, ' ');
  services::kreha(echo, err);
  if (!iserr(err)) services::krseha("off", err);
  if (iserr(err)) return peret(kSsim);
  const tables::pvinc5_t& m = tables::pvinc5;
  const header_array::PostSim ps{1, 0};
  const int numst = m.NUMST, numss = m.NUMSS;
  header_array::wrsts(unit, style, numst, all_of(m.stnm), all_of(m.ssz), all_of(m.stlb), ps, all_of(m.stpostsim),
                      err);
  // Each header is written only while err is clear, so the first failure stops the whole chain and
  // its message is the one that peret passes on below.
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
  // The setting came back in a blank-padded field of five characters; the padding is cut so that
  // krseha gets the bare word, as in the "off" call above.
  std::string word = echo;
  while (!word.empty() && word.back() == ' ') word.pop_back();
  services::krseha(word, err);
  if (iserr(err)) return peret(kSsim);
}

// The length of the list of a choice in pointer form: the components of the
// variables only partly chosen.
int ptr_length(const kr::Vec1<int>& counts, const kr::Vec1<int>& ncomp, int n) {
  // A variable with none or all of its components chosen is fully described by its count and takes
  // no list space. With counts 0, 3, 2 and sizes 4, 3, 5 only the third variable is partly chosen,
  // so the length is 2. The sum is kept in 64 bits and capped at INT32_MAX before it is narrowed.
  std::int64_t len = 0;
  for (int v = 1; v <= n; ++v)
    if (counts(v) > 0 && counts(v) < ncomp(v)) len += counts(v);
  return int(std::min<std::int64_t>(len, INT32_MAX));
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A "4b" record of four blanks followed by the bytes of w.
bool write_4b_body(int unit, const services::fio::RecWriter& w, std::string& err) {
  // The four blanks and the body have to go out as one record, so they are joined in a single
  // buffer first. On a nonzero status krwerr is given err to report through; the callers here
  // ignore the returned flag and test err instead.
  services::fio::RecWriter r;
  r.text("    ", 4);
  r.b.insert(r.b.end(), w.b.begin(), w.b.end());
  const int st = services::fio::write_record(unit, r.b);
  if (st != 0) services::krwerr(unit, st, err);
  return st == 0;
}

// The work arrays of one "all" or "notstss" call.
struct TopWork {
  // The per-variable arrays are indexed by condensed or backsolved variable, 1 to numbvc, in the
  // order those variables have among all variables. vstart and argstart hold zero-based offsets,
  // that is, the number of entries that come before the variable's own. slxcmp and slxlst are
  // sized only when slx is set.
  int numbvc = 0;
  kr::Vec1<int> bexcmp, bndcmp, bshcmp, vstart, argstart;
  kr::Vec1<int> cndcmp, cndlst, slxcmp, slxlst, nominated;
  kr::Vec1<char> elig, choice;
  int cndlen = 0, slxlen = 0;
  bool slx = false;
};

// Chooses, from the Command file or at the terminal, a list of components
// with `property` among the `eligibility` ones (el, ellist), with the
// default letter `deflt` and (defch, deflist) as the default choice.
void choose(std::string_view eligibility, std::string_view property, char deflt, const kr::Vec1<int>& el,
            const kr::Vec1<int>& ellist, const kr::Vec1<int>& defch, const kr::Vec1<int>& deflist, int cmf,
            TopWork& w, kr::Vec1<int>& ch, int& chlen, kr::Vec1<int>& chlist, std::string& err) {
  const tables::pvinc1_t& v = tables::pvinc1;
  const tables::pvinc5_t& m = tables::pvinc5;
  const command_file::ChoiceVars vars{w.numbvc, v.bvcnam, v.bvcncp, w.vstart};
  const command_file::VarArgs args{v.bvcnin, w.argstart, v.bvcstn};
  // Both list lengths are derived from the counts, so el and ellist, like defch and deflist, must
  // belong together in pointer form.
  const int ellen = ptr_length(el, v.bvcncp, w.numbvc);
  const int deflen = ptr_length(defch, v.bvcncp, w.numbvc);
  long long total = 0;
  // The Command file is consulted once and its result stands, even when the total is zero; only
  // the terminal branch below insists on at least one component.
  if (cmf) {
    std::string description(80, ' ');
    command_file::CmfChoice c{eligibility, property, deflt, vars,   args,      m.stnm,  m.MMLIST,  "MMLIST",
                              el,          ellen,    ellist, defch, deflen,    deflist, ch,        chlen,
                              chlist,      w.elig,   w.choice, w.nominated, int(w.nominated.size()), "MMCOMP",
                              description};
    c.setinfo = 1;
    c.nsets = m.NUMST;
    command_file::cmchss(c, total, tables::krcm, err);
    if (iserr(err)) return peret(kSsim);
    return;
  }
  // The dialog is repeated until at least one component is chosen or an error ends it.
  while (true) {
    // The dialog works on a fresh copy of the offsets in each round, so w.vstart stays as computed
    // for the next round and for later calls of choose.
    kr::Vec1<int> vstart = w.vstart;
    command_file::ChoiceDialog d{eligibility, property, "am1fsLw", vars, m.MMLIST, "MMLIST", el, ellen, ellist,
                                 ch,          chlen,    chlist,    vstart, 80,     w.elig,   w.choice};
    command_file::chss(d, total, err);
    if (iserr(err)) return peret(kSsim);
    if (total > 0) return;
    services::krto1("\\n At least one component must be %s", std::string(property) + ".", 0, err);
    if (iserr(err)) return peret(kSsim);
    int rec = 0;
    services::krrec(rec, err);
    if (iserr(err)) return peret(kSsim);
    // An empty choice can be answered again only in recovery mode; otherwise it becomes an error,
    // since nobody may be there to correct it and the loop would have no way out.
    if (!rec) {
      services::seterr(err, "E-Unexpected input in non-recovery mode");
      return peretm(kSsim, err);
    }
    services::krto(" Please respond again.", err);
    if (iserr(err)) return peret(kSsim);
  }
}

// "all" and "notstss": the variables, the closure and the shocks, the
// verbal description, the lists of the later steps, and the CND work file.
void fxssim_top(std::string_view action, int shkwrk, char sup, int dscsrc, const SimSetupRun& run, std::string& err) {
  (void)dscsrc;
  // The accurate run of a complementarity simulation leaves here with nothing written and tops
  // unchanged. An approximate run that redoes steps is not expected to get this far and stops with
  // an internal error.
  if (run.cplog1_1) return;
  if (run.cplog1_2 && run.cplog2) return services::internal_error("E-Expect CPRDOS false here", kSsim, err);
  int rec = 0, cmf = 0;
  services::krrec(rec, err);
  if (!iserr(err)) services::krcmdf(cmf, err);
  if (iserr(err)) return peret(kSsim);
  if (run.scshm) return services::internal_error("E-Expect SCSHM false", kSsim, err);
  tables::pvinc1_t& v = tables::pvinc1;
  tables::pvinc5_t& m = tables::pvinc5;
  const int unit = run.sln_unit;
  const std::string& style = run.style;
  TopWork w;
  w.numbvc = v.KBVC;
  const int nb = w.numbvc;
  // The total is formed in 64 bits and checked before any array is sized by it. The check also
  // protects the int offsets in vstart, none of which can exceed this total when the counts are
  // not negative.
  std::int64_t ncomp_all = 0;
  for (int j = 1; j <= nb; ++j) ncomp_all += std::max(v.bvcncp(j), 0);
  if (ncomp_all > INT32_MAX) return services::internal_error("E-DBVCSN error", kSsim, err);
  try {
    // Sizes are raised to at least 1, so the arrays have an element even when the model has no
    // condensed or backsolved variable.
    const std::size_t n1 = std::size_t(std::max(nb, 1)), nc = std::size_t(std::max<std::int64_t>(ncomp_all, 1));
    w.bexcmp.assign(n1, 0);
    w.bndcmp.assign(n1, 0);
    w.bshcmp.assign(n1, 0);
    w.vstart.assign(n1, 0);
    w.argstart.assign(n1, 0);
    w.cndcmp.assign(n1, 0);
    w.cndlst.assign(std::size_t(std::max(m.MMLIST, 1)), 0);
    w.nominated.assign(nc, 0);
    w.elig.assign(nc, ' ');
    w.choice.assign(nc, ' ');
  } catch (const std::bad_alloc&) {
    return services::alloc_failed(services::kStatNoMemory, kSsim, err);
  }
  // Arguments of the condensed and backsolved variables.
  {
    // Three positions move at different rates: k counts condensed and backsolved variables, put
    // fills bvcstn for them alone, and pos walks vcstn, which holds the arguments of every
    // variable. With argument counts 2, 1, 1 and statuses c, o, b, argstart becomes 0 and 2, and
    // the last variable's set number is read from vcstn(4) and stored in bvcstn(3).
    int k = 0, pos = 0, put = 0;
    for (int i = 1; i <= v.NUMVC; ++i) {
      const int n = v.vcnind(i);
      if (v.vcstat(i) == 'c' || v.vcstat(i) == 'b') {
        ++k;
        if (k > v.bvcnin.size()) return services::internal_error("E-DBVCSN error", kSsim, err);
        v.bvcnin(k) = n;
        w.argstart(k) = put;
        for (int a = 1; a <= n; ++a) {
          if (put + 1 > v.bvcstn.size() || pos + a > v.vcstn.size())
            return services::internal_error("E-DBVCSN error", kSsim, err);
          v.bvcstn(++put) = v.vcstn(pos + a);
        }
      }
      // This advance must also happen for variables that are passed over; otherwise all later
      // variables would pick up the wrong set numbers.
      pos += n;
    }
  }
  // The closure counts of each condensed or backsolved variable.
  {
    // excmp, endcmp and shcomp have entries for condensed variables only, so k moves on 'c' alone
    // while j moves on both kinds. With statuses c, b, c the third variable is j = 3 but reads
    // entry k = 2. A backsolved variable has no closure entry: all its components count as
    // endogenous and none as exogenous or shocked.
    int j = 0, k = 0;
    for (int i = 1; i <= v.NUMVC; ++i) {
      const char st = v.vcstat(i);
      if (st == 'c') {
        ++k;
        ++j;
        if (j > nb) return services::internal_error("E-DBVCSN error", kSsim, err);
        w.bexcmp(j) = v.excmp(k);
        w.bndcmp(j) = v.endcmp(k);
        w.bshcmp(j) = v.shcomp(k);
      } else if (st == 'b') {
        ++j;
        if (j > nb) return services::internal_error("E-DBVCSN error", kSsim, err);
        w.bexcmp(j) = 0;
        w.bndcmp(j) = v.bvcncp(j);
        w.bshcmp(j) = 0;
      }
    }
    // A running sum gives each variable the number of components before it: sizes 4, 3, 5 give
    // offsets 0, 4, 7.
    std::int64_t before = 0;
    for (int i = 1; i <= nb; ++i) {
      w.vstart(i) = int(before);
      before += v.bvcncp(i);
    }
  }
  // Cumulatively-retained endogenous components.
  if (cmf) {
    services::krto1("\\n CUMULATIVELY-RETAINED ENDOGENOUS\\n%s\\n", " " + std::string(32, '-'), 0, err);
    if (iserr(err)) return peret(kSsim);
  }
  // The endogenous components serve both as the eligible set and as the default, so taking the
  // default retains all of them. choose has already added its trace to err, so a plain return is
  // enough here.
  choose("endogenous", "cumulatively-retained endogenous", 'a', w.bndcmp, m.endlst, w.bndcmp, m.endlst, cmf, w,
         w.cndcmp, w.cndlen, w.cndlst, err);
  if (iserr(err)) return;
  // The verbal description.
  {
    run_files::MethodLine ml;
    ml.method = run.method;
    ml.nsteps = int(run.steps.size());
    ml.steps = run.steps;
    ml.subintervals = run.subintervals;
    ml.automatic_accuracy = run.automatic_accuracy;
    if (cmf)
      run_files::dxvdcf(tables::krcm, ml, err);
    else
      run_files::vbdsc(ml, err);
    if (iserr(err)) return peret(kSsim);
  }
  // XAC-retained components when three multi-step solutions are computed.
  if (cpin1.nmstsl == 3) {
    w.slx = true;
    w.slxcmp.assign(std::size_t(std::max(nb, 1)), 0);
    w.slxlst.assign(std::size_t(std::max(m.MMLIST, 1)), 0);
    // XAC-retained components are chosen explicitly only with a Command file or when svx is set;
    // otherwise eqptr below takes over the endogenous components without asking.
    if (cmf || run.svx) {
      // Every component is eligible here, because the counts passed are the full sizes in bvcncp.
      // ptr_length then gives 0, so a one-element placeholder can stand for the list.
      kr::Vec1<int> none(1, 0);
      // Their default is the endogenous components.
      choose("all", "XAC-retained", 'd', v.bvcncp, none, w.bndcmp, m.endlst, cmf, w, w.slxcmp, w.slxlen, w.slxlst,
             err);
      if (iserr(err)) return;
    } else {
      command_file::eqptr(nb, w.bndcmp, ptr_length(w.bndcmp, v.bvcncp, nb), m.endlst, w.slxcmp, w.slxlen, w.slxlst);
      services::krto2("\\n  Total number (of components) chosen to", "\\n   be XAC-retained is %i.\\n", "", "",
                      int(ncomp_all), 0, err);
      if (iserr(err)) return peret(kSsim);
    }
  }
  // The test comes after the choices but before the first header. tops is raised before writing
  // starts, so an attempt that fails halfway also counts as the one allowed.
  if (fxssim_state.tops > 0) return services::internal_error("E-Top of Solution file written twice", kSsim, err);
  fxssim_state.tops = 1;

  // Rows 1 to 7: the variables.
  const int numvc = v.NUMVC;
  // VCSN holds the arguments of all variables end to end, so its length is the sum of their
  // argument counts, omitted variables included.
  std::int64_t nvcstn = 0;
  for (int i = 1; i <= numvc; ++i) nvcstn += v.vcnind(i);
  header_array::putcv(unit, "VCNM", all_of(v.vcnam), 15, 1, numvc, 15, "VCNAM(NUMVC) - names of all the variables",
                      err);
  if (!iserr(err))
    header_array::putiv(unit, "VCNI", all_of(v.vcnind), 1, numvc, 1,
                        "VCNIND(NUMVC) - how many arguments each variable has", err);
  if (!iserr(err))
    header_array::putiv(unit, "VCSP", all_of(v.vcstnp), 1, numvc, 1,
                        "VCSTNP(NUMVC) - pointers into VCSTN array for each variable", err);
  if (!iserr(err))
    header_array::putiv(unit, "VCSN", all_of(v.vcstn), 1, int(nvcstn), 1,
                        "VCSTN(NVCSTN) - set numbers arguments range over var1,var2 etc", err);
  if (!iserr(err)) {
    std::vector<std::string> temp(std::size_t(std::max(numvc, 1)), " ");
    // Status 'B' is written as 's', the letter the header's own description gives for
    // substituted-out variables; the other statuses go out unchanged.
    for (int i = 1; i <= numvc; ++i) temp[std::size_t(i - 1)] = std::string(1, v.vcstat(i) == 'B' ? 's' : v.vcstat(i));
    header_array::putcv(unit, "VCS0", temp, 1, 1, numvc, 1,
                        "VCSTAT(NUMVC) - c=condensed b=backsolved o=omitted s=subbed out", err);
  }
  if (!iserr(err)) {
    std::vector<std::string> tp(std::size_t(std::max(numvc, 1)), " ");
    for (int i = 1; i <= numvc; ++i) tp[std::size_t(i - 1)] = std::string(1, v.vctp(i));
    header_array::putcv(unit, "VCT0", tp, 1, 1, numvc, 1, "VCTP(NUMVC) p=%-change, c=change", err);
  }
  if (!iserr(err))
    header_array::putcv(unit, "VCL0", all_of(v.vclb), 80, 1, numvc, 80,
                        "VCLB(NUMVC) - Labelling information for variables", err);
  if (iserr(err)) return peret(kSsim);

  // Rows 8 to 14.
  int mmrli = 0, mmrlch = 0;
  header_array::model_write_type(style, mmrli, mmrlch, err);
  if (!iserr(err)) header_array::wmodel(unit, style, run.model, run.version, run.identifier, err);
  if (iserr(err)) return peret(kSsim);
  const auto& vd = tables::verbal_description;
  // The line count is capped by the size of desc, so the writers are never asked for lines beyond
  // the end of the store.
  const int nlines = std::min<int>(vd.CURNUM, int(vd.desc.size()));
  // Style "4b" needs the header record and the data records written separately, and the data
  // follow only if the header went out. Other styles do both in one call. The same split returns
  // for UVAL, SHOC and CINA.
  if (style == "4b") {
    if (header_array::write_4b_header(unit, "VDSC", err))
      header_array::wr1c1b(unit, all_of(vd.desc), 79, 1, nlines, mmrlch, "    ", err);
  } else {
    header_array::putcv(unit, "VDSC", all_of(vd.desc), 79, 1, nlines, 79, "Verbal description of this simulation",
                        err);
  }
  if (!iserr(err)) header_array::wrvars(unit, style, 'b', nb, all_of(v.bvcnam), all_of(v.bvcncp), err);
  // OREX, ORND and SHCK share the pointer form: one count per variable, plus a component list
  // covering only the variables partly chosen, which is why ptr_length is recomputed for each.
  if (!iserr(err))
    header_array::wrptr(unit, "OREX", style, "Exogenous components (condensed+backsolved)", nb, all_of(w.bexcmp),
                        ptr_length(w.bexcmp, v.bvcncp, nb), all_of(m.exlst), err);
  if (!iserr(err))
    header_array::wrptr(unit, "ORND", style, "Endogenous components (condensed+backsolved)", nb, all_of(w.bndcmp),
                        ptr_length(w.bndcmp, v.bvcncp, nb), all_of(m.endlst), err);
  if (iserr(err)) return peret(kSsim);
  if (style == "4b") {
    services::fio::RecWriter r;
    r.f32(run.u_parameter);
    if (header_array::write_4b_header(unit, "UVAL", err)) write_4b_body(unit, r, err);
  } else {
    const std::vector<float> u{run.u_parameter};
    header_array::putrm(unit, "UVAL", u, 1, 1, 1, 1, "Value of Harwell U parameter", err);
  }
  if (!iserr(err))
    header_array::wrptr(unit, "SHCK", style, "Shocked components (condensed+backsolved)", nb, all_of(w.bshcmp),
                        ptr_length(w.bshcmp, v.bvcncp, nb), all_of(m.shlst), err);
  if (iserr(err)) return peret(kSsim);

  // The shock values.
  std::int64_t nshk = 0;
  // Negative counts are taken as zero and the sum is kept in 64 bits. It must fit the shock store
  // before that store is read or written; if it does not, incpar is called for MMSHK and the run
  // of headers stops.
  for (int j = 1; j <= nb; ++j) nshk += std::max(w.bshcmp(j), 0);
  if (nshk > m.shock.size()) {
    services::incpar(int(std::min<std::int64_t>(nshk, INT32_MAX)), int(m.shock.size()), "MMSHK", err);
    return peret(kSsim);
  }
  const std::span<float> shocks(m.shock.data(), std::size_t(m.shock.size()));
  // With shkwrk set the values are first brought back from the work file into m.shock itself,
  // replacing what it held; the file is rewound so that the search for "SHOC" starts at its
  // beginning. Without it, m.shock must already hold them.
  if (shkwrk) {
    services::krrew(run.swk_unit, err);
    std::string buffer(4, ' ');
    int total = 0;
    if (!iserr(err)) services::posfil(run.swk_unit, "SHOC", buffer, err);
    if (!iserr(err)) header_array::r1r1bd(run.swk_unit, shocks, "MMSHK", 1, total, "    ", err);
    if (iserr(err)) return peret(kSsim);
  }
  if (style == "4b") {
    int mmrlr = 0;
    services::krbnf1("mmrlr", mmrlr, err);
    if (!iserr(err)) header_array::wr1r1b(unit, shocks, 1, int(nshk), mmrlr, "    ", err);
  } else {
    // Start positions are 1-based, and 0 marks a variable without shocks. Shock counts 2, 0, 3
    // give pointers 1, 0, 3. Only this branch writes PSHK; in style "4b" the shock values go out
    // alone.
    std::vector<int> pointer(std::size_t(std::max(nb, 1)), 0);
    std::int64_t p = 1;
    for (int j = 1; j <= nb; ++j) {
      if (w.bshcmp(j) > 0) {
        pointer[std::size_t(j - 1)] = int(p);
        p += w.bshcmp(j);
      }
    }
    header_array::putim(unit, "PSHK", pointer, nb, 1, nb, 1,
                        "Start pos of shocks for vars [header VARS] in shocks [header SHOC]", err);
    if (!iserr(err))
      header_array::putrm(unit, "SHOC", shocks, int(m.shock.size()), 1, int(nshk), 1,
                          "Shock values (nonzero ones only)", err);
  }
  if (iserr(err)) return peret(kSsim);

  // CINA and CMND.
  const char first = sup == 'n' && run.nsubto_total == 0 ? 'y' : 'b';
  if (style == "4b") {
    services::fio::RecWriter r;
    r.text(std::string{first, 'n'}, 2);
    if (header_array::write_4b_header(unit, "CINA", err)) write_4b_body(unit, r, err);
  } else {
    const std::vector<std::string> cina{std::string(1, first), "n"};
    header_array::putcv(unit, "CINA", cina, 1, 1, 2, 1,
                        "Cumulative answer (b=cum+subtotals, y=cum only) and Indiv col answer", err);
  }
  if (!iserr(err))
    header_array::wrptr(unit, "CMND", style, "Cumulatively-retained endogenous components (condensed+backsolved)", nb,
                        all_of(w.cndcmp), w.cndlen, all_of(w.cndlst), err);
  if (iserr(err)) return peret(kSsim);

  // With "notstss" the set headers are left out at this point; a "juststss" call to fxssim writes
  // them through the same function.
  if (action == "all") {
    write_sets(unit, style, err);
    if (iserr(err)) return;
  }

  // Row 33: the lists of the condensed and backsolved variables.
  run_files::VariableLists lists;
  // The lists are built in full before either header goes out, since both wrvcal and wrvcst depend
  // on the same lists.count.
  run_files::fxwcva_lists('b', numvc, v.vcstat, v.vcnind, v.vcstn, v.vcnam, 0, m.NUMST, m.stpostsim, lists, err);
  if (!iserr(err))
    header_array::wrvcal(unit, style, 'b', lists.count, all_of(lists.nind), all_of(lists.stn), all_of(lists.names),
                         err);
  if (!iserr(err)) header_array::wrvcst(unit, style, lists.count, all_of(lists.status), err);
  if (iserr(err)) return peret(kSsim);

  // Which variables the solution reports.
  {
    // Only a condensed variable with at least one endogenous or shocked component gets 'y';
    // backsolved and omitted ones get 'n'. As in the closure counts, k must advance on 'c' alone
    // to stay in step with endcmp and shcomp.
    int k = 0;
    for (int i = 1; i <= numvc; ++i) {
      char c = 'n';
      if (v.vcstat(i) == 'c') {
        ++k;
        if (v.endcmp(k) > 0 || v.shcomp(k) > 0) c = 'y';
      }
      v.smnd(i) = c;
    }
  }

  // The CND work file.
  int cnd = 0;
  std::string desc = "CNDWKU";
  services::kruni2("new", cnd, desc, err);
  if (iserr(err)) return peret(kSsim);
  int ok = 0;
  // The file name comes from the blank-padded text in tables::fxmemwf, so its trailing blanks are
  // cut before the file is opened.
  lifecycle::opflpn(cnd, trimmed(tables::fxmemwf.text), "new", "unformatted", ok, err);
  if (iserr(err)) return peret(kSsim);
  if (!ok) {
    services::seterr(err, "E-Unable to open CND Work file");
    return peretm(kSsim, err);
  }
  // This file uses style "ha" whatever the style of the Solution file, so its form does not vary
  // with run.style.
  header_array::wrptr(cnd, "CMND", "ha", "", nb, all_of(w.cndcmp), w.cndlen, all_of(w.cndlst), err);
  if (!iserr(err) && w.slx)
    header_array::wrptr(cnd, "SLXR", "ha", "", nb, all_of(w.slxcmp), w.slxlen, all_of(w.slxlst), err);
  if (iserr(err)) return peret(kSsim);
  // word2 tells whether an SLXR header follows CMND. Both words are set only after the headers
  // have been written without error, so a failed write does not announce the file.
  tables::fxmemwf.word2 = w.slx ? 1 : 0;
  tables::fxmemwf.word1 = 1;
  // The file is closed with "keep" because its contents are needed after this call, and the unit
  // number is given up only once the file is closed.
  services::clseq(cnd, "keep", err);
  if (!iserr(err)) services::krunit("end", cnd, err);
  if (iserr(err)) return peret(kSsim);

  // Backsolved variables count with all their components: a condensed variable with 3 endogenous
  // components and a backsolved one of size 4 give 7.
  long long endo = 0;
  for (int j = 1; j <= nb; ++j) endo += w.bndcmp(j);
  fxssim_state.total_endogenous = endo;
}

}  // namespace

// "juststss" goes straight to the set headers, past the complementarity and written-once tests of
// fxssim_top, and leaves fxssim_state alone. An unknown action is refused before anything is
// written.
void fxssim(std::string_view action, int shkwrk, char sup, int unused, int dscsrc, const SimSetupRun& run,
            std::string& err) {
  (void)unused;
  if (action == "juststss") return write_sets(run.sln_unit, run.style, err);
  if (action != "all" && action != "notstss")
    return services::internal_error("E-Unexpected ACTION:" + std::string(action), kSsim, err);
  fxssim_top(action, shkwrk, sup, dscsrc, run, err);
}

// Resets the counters and start positions in place. The loops are bounded by the smallest of the
// stated counts, the declared limits and the actual array sizes, so a short array limits the work
// instead of being overrun.
void fxbpre(int& tprcm, int& tpicm, int mmncs, int numcs, const kr::Vec1<char>& cssmch, kr::Vec1<int>& cswkst,
            const kr::Vec1<int>& csnind, kr::Arr<int>& csdim, int& tpssmp, int mmnss, int numss,
            kr::Vec1<int>& ssmpst, std::string& err) {
  (void)err;
  tprcm = 0;
  tpicm = 0;
  const int ncs = std::min({numcs, mmncs, int(cssmch.size()), int(cswkst.size()), int(csnind.size()),
                            int(csdim.extent(1))});
  for (int k = 1; k <= ncs; ++k) {
    // A coefficient marked 'y' starts at 0 and any other at -1, which keeps the two kinds apart.
    cswkst(k) = cssmch(k) == 'y' ? 0 : -1;
    const int n = std::clamp(csnind(k), 0, 7);
    // Dimensions in use are set to -1 and the remaining ones to 1. With csnind 2 the seven entries
    // become -1, -1, 1, 1, 1, 1, 1; an argument count outside 0 to 7 is clamped first.
    for (int d = 1; d <= 7; ++d) csdim(k, d) = d <= n ? -1 : 1;
  }
  tpssmp = 0;
  const int nss = std::min({numss, mmnss, int(ssmpst.size())});
  for (int i = 1; i <= nss; ++i) ssmpst(i) = 0;
}

// Copies the solution into the results store variable by variable. e is the next place in simres
// and f the next in endsol; they drift apart because a 'B' variable takes space in simres, filled
// with zeros, but has no values in endsol. For sizes 2, 3, 1 with statuses c, B, b, the starts in
// simres are 1, 3, 6, while the last value comes from endsol(3).
void fxetsp(int mmnvc, int numvc, const kr::Vec1<char>& vcstat, const kr::Vec1<int>& vcwkst, int nendsol,
            const kr::Vec1<float>& endsol, int nsimres, kr::Vec1<float>& simres, std::string& err) {
  constexpr std::string_view kName = "FXETSP";
  // Each capacity is the smaller of the stated size and the real one, so neither store can be
  // passed even if the two disagree.
  const std::int64_t ecap = std::min<std::int64_t>(nsimres, simres.size());
  const std::int64_t fcap = std::min<std::int64_t>(nendsol, endsol.size());
  std::int64_t e = 1, f = 1;
  const int nv = std::min({numvc, mmnvc, int(vcstat.size()), int(vcwkst.size())});
  for (int v = 1; v <= nv; ++v) {
    const char s = vcstat(v);
    // Variables with any other status have no place in the results, so they move neither position
    // and their vcwkst is not examined.
    if (s != 'c' && s != 'b' && s != 'B') continue;
    int n = 0;
    tables::fxcvsiz("vc", v, n, err);
    if (iserr(err)) return peret(kName);
    // vcwkst must agree with the running position; a mismatch means the start positions were laid
    // out with other sizes or another order, and copying on would put values under the wrong
    // variable.
    if (vcwkst(v) != e) return services::internal_error("E-VCWKST/SimResStart problem", kName, err);
    // Both ranges are checked before the first element is copied. For 'B' only the results store
    // matters, since nothing is read from endsol. A size of 0 passes and copies nothing.
    if (e + n - 1 > ecap || (s != 'B' && f + n - 1 > fcap))
      return services::internal_error("E-VCWKST/SimResStart problem", kName, err);
    for (int i = 0; i < n; ++i) simres(long(e + i)) = s == 'B' ? 0.0f : endsol(long(f + i));
    if (s != 'B') f += n;
    e += n;
  }
}

}  // namespace driver

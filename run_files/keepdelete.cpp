#include "run_files/keepdelete.h"

#include "command_file/progopts.h"
#include "header_array/duphead.h"
#include "run_files/closefiles.h"
#include "services/cmdline.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/message.h"
#include "lifecycle/openfile.h"
#include "services/output.h"
#include "lifecycle/report.h"
#include "services/settings.h"
#include "services/strings.h"
#include "services/units.h"
#include "tables/memory.h"

namespace run_files {

using namespace services;
using namespace lifecycle;

namespace {

struct Closer {
  std::string& err;
  bool trouble;

  void close(int unit, const char* status, bool by_clfile = false) {
    if (by_clfile)
      clfile(unit, status, err);
    else
      clseq(unit, status, err);
    if (iserr(err)) trouble = true;
  }
  void note(int unit, std::string_view text) {
    kriefn(0, unit, text, err);
    if (iserr(err)) trouble = true;
  }
  void line(std::string_view text) { krtowe('t', 0, 'a', text); }
  void internal(std::string_view text) {
    if (trouble) return;
    seterr(err, text);
    krpger(0);
    peretm("FXCMF", err);
    trouble = true;
  }
};

void summary(const EndRunFiles& f, int unit) {
  auto put = [&](std::string line) {
    if (line.size() > 65) line.resize(65);
    krtowe('f', unit, 'a', line);
  };
  auto yn = [](int v) { return std::string(v != 0 ? "yes" : "no"); };
  put("Cumulative solutions = yes");
  put("Individual solutions = no");
  put("Subtotal solutions = " + yn(f.subtotals));
  put("Levels solutions = " + yn(f.levels_results));
  put("Levels STLV = yes");
  put("Number multistep solutions = " + itoc(f.nmstsl));
  for (int i = 1; i <= f.nmstsl; ++i)
    put("Solution steps " + itoc(i) + " = " +
        itoc(std::size_t(i) <= f.step_counts.size() ? f.step_counts[std::size_t(i - 1)] : 0));
  put("Number subintervals = " + itoc(f.subintervals));
  put("Solution method = " + std::string(kr::rtrim(f.method)));
  put("Automatic accuracy = " + yn(f.automatic_accuracy));
  put("Number complementarities = " + itoc(f.complementarities));
}

}  // namespace

void fxcmf(EndRunFiles& f, std::string& err) {
  auto& lg = command_file::fxlg1.w;
  const auto& un = f.un1;
  Closer c{err, iserr(err)};
  const char* workword = debug_on(124) ? "keep" : "delete";
  auto simple = [&](int& flag, int unit, const char* status, bool by_clfile = false) {
    if (flag == 0) return;
    c.close(unit, status, by_clfile);
    flag = 0;
  };

  simple(lg[1], un[8], "keep");
  simple(lg[2], un[9], "keep");
  simple(lg[4], un[10], "delete", true);
  simple(f.rdt_open, f.rdt_unit, "delete");
  simple(f.assert_open, f.assert_unit, f.assert_count > 0 ? "keep" : "delete");
  simple(lg[6], un[17], "delete", true);

  if (lg[7] != 0) {
    const int u = un[1];
    if (f.usoebc != 0) {
      c.close(u, "keep");
    } else if (lg[20] != 0) {
      const bool del = debug_on(9);
      c.note(u, del ? "Deleted new Equations file" : "New Equations file is");
      c.close(u, del ? "delete" : "keep");
    } else {
      c.internal("E-EQS should be kept");
      c.close(u, "delete");
      c.line("(Incomplete new Equations file has been deleted.)");
    }
    lg[7] = 0;
  }

  if (lg[3] != 0) {
    const int u = un[5];
    if (f.usoebc != 0) {
      c.close(u, "keep");
    } else if (lg[18] != 0) {
      const bool del = f.bcv_name_defaulted != 0;
      c.note(u, del ? "Deleted new Base Coefficient Values file" : "New Base Coefficient Values file is");
      c.close(u, del ? "delete" : "keep");
    } else {
      c.close(u, "delete");
      c.line("(Incomplete new BCV file has been deleted.)");
    }
    lg[3] = 0;
  }

  if (lg[10] != 0 && (f.simulation_requested != 0 || f.model_updates != 0)) {
    const int u = un[12];
    if (lg[21] != 0) {
      c.note(u, "Solution file is");
      krfnrp("Solution file", u, err);
      int rpt = 0, rptunit = 0;
      std::string priv;
      krrpt(rpt, rptunit, priv);
      if (rpt != 0 && !iserr(priv)) summary(f, rptunit);
      if (kr::rtrim(f.sln_format) == "ha") {
        header_array::clnwhf(u, "keep", err);
        if (iserr(err)) c.trouble = true;
      } else {
        c.close(u, "keep");
      }
      lg[10] = 0;
    } else if (c.trouble) {
      c.close(u, "delete");
      lg[10] = 0;
    } else {
      c.internal("E-SLN should be kept");
    }
  }

  simple(lg[14], un[11], "delete");
  simple(lg[25], un[25], "delete");
  simple(lg[26], un[26], "delete");

  if (lg[11] != 0) {
    const int u = un[18];
    if (lg[22] != 0) {
      c.note(u, "Extrapolation accuracy file is");
      krfnrp("XAC file", u, err);
      c.close(u, "keep");
    } else {
      c.internal("E-SLX should be kept");
      c.close(u, "delete");
    }
    lg[11] = 0;
  }

  if (f.slc_open != 0) {
    if (f.slc_complete != 0) {
      c.note(f.slc_unit, "SLC file is");
      krfnrp("SLC file", f.slc_unit, err);
      c.close(f.slc_unit, "keep");
    } else {
      c.close(f.slc_unit, "delete");
    }
    f.slc_open = 0;
  }

  if (lg[5] != 0) {
    // After a failure the Display file may stop part-way, as any output; so
    // it does when one of its lines was lost on the way (the end of the run
    // reports that write as the run's error).
    const LostWrite lost = krtowe_lost();
    const bool incomplete = c.trouble || (lost.status != 0 && lost.unit == un[3]);
    c.note(un[3], incomplete ? kRetained : "Display file is");
    c.close(un[3], "keep");
    lg[5] = 0;
  }

  simple(lg[9], un[23], "delete");
  simple(lg[8], un[13], "delete");
  simple(lg[15], un[16], workword);
  simple(f.e2k_open, f.e2k_unit, "delete");
  simple(lg[27], un[27], "delete");
  simple(lg[28], un[28], "delete");
  simple(lg[29], un[29], "delete");
  simple(lg[16], un[14], "keep");

  if (lg[24] != 0) {
    if (c.trouble) {
      c.close(un[24], "delete");
      c.line("(Incomplete new LU file has been deleted.)");
      lg[24] = 0;
    } else {
      c.internal("E-SAVELU should be false");
    }
  }

  auto& m = tables::fxmemwf;
  for (tables::memgroup_t* g : {&m.fga, &m.mv, &m.sol1, &m.mstsol}) {
    if (g->share == 0 || g->open == 0) continue;
    c.close(g->unit, workword);
    g->open = 0;
  }

  if (f.cdk != 0 && !c.trouble && std::string_view(workword) == "delete") {
    int u = 0;
    std::string desc = "CNDWKU";
    kruni2("new", u, desc, err);
    if (iserr(err)) {
      c.trouble = true;
    } else {
      int ok = 0;
      opflpn(u, kr::rtrim(f.cdk_name), "old", "unformatted", ok, err);
      if (iserr(err)) c.trouble = true;
      if (ok == 1) {
        c.close(u, "delete");
        f.cdk = 0;
      }
      std::string rel;
      krunit("end", u, rel);
    }
  }

  if (m.sim.share != 0 && m.sim.open != 0) {
    c.close(m.sim.unit, workword);
    m.sim.open = 0;
  }

  int cmf = 0;
  std::string priv;
  krcmdf(cmf, priv);
  if (cmf == 0) return;
  const std::string name(kr::rtrim(krbas1.cmffn));
  if (!c.trouble) {
    krto1("\\n (Inputs have been taken from the Command file\\b '%t')", name, 0, err);
  } else {
    c.line("");
    c.line("Inputs have been taken from the Command file");
    c.line(name);
  }
}

}  // namespace run_files

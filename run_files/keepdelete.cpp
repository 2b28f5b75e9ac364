/*
 * Settles the files still open when a run ends: each is kept, deleted or announced, and its open
 * flag is cleared as that is done. fxcmf goes through them in a fixed order, sending nearly every
 * close and message through one Closer, whose trouble flag records any failure so far and steers
 * the later choices. drop_work_files is the short way out: it reports nothing, cannot throw and
 * discards work files only. Both go by the flags in fxlg1, so a file there that one has settled is
 * passed over by the other.
 */
#include "run_files/keepdelete.h"

#include "command_file/progopts.h"
#include "header_array/duphead.h"
#include "run_files/closefiles.h"
#include "run_files/nondata.h"
#include "services/cmdline.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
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

// Carries the run's error text and a lasting record that something failed. trouble starts true
// when err was already set on entry, and nothing here sets it back to false.
struct Closer {
  std::string& err;
  bool trouble;

  void close(int unit, const char* status, bool by_clfile = false, const Told& told = {}) {
    if (by_clfile)
      clfile(unit, status, told, err);
    else
      clseq(unit, status, told, err);
    if (iserr(err)) trouble = true;
  }
  // The notes and lines that say what became of a file reach the user
  // even when the log can no longer take them.
  void note(int unit, std::string_view text) {
    // The name is looked up through the unit, so a note must be given before the file is closed.
    std::string name;
    if (!fio::name_of(unit, name)) {
      kriefn(0, unit, text, err);
    } else {
      tell_fate_note(kr::rtrim(name), text, "FXCMF", err);
    }
    if (iserr(err)) trouble = true;
  }
  void line(std::string_view text) {
    tell_fate('a', {text}, "FXCMF", err);
    if (iserr(err)) trouble = true;
  }
  // A file of kind ("Equations", "BCV", "LU", "CVL") left incomplete,
  // deleted and said so: through its unit while that is open, else by its
  // name (a failed close released the unit and left the file); name is the
  // unit's when not given. One that stays (its removal refused, or not a
  // regular file) is announced as retained, possibly incomplete, instead;
  // of one that is not there nothing is said.
  void drop(int unit, std::string name, std::string_view kind) {
    // A name given by the caller is used as it stands; the unit is asked only when none was given.
    if (name.empty() && fio::name_of(unit, name)) name = std::string(kr::rtrim(name));
    // Existence is taken before the removal, since afterwards a deleted file and one that was
    // never there look alike. Present before and absent after gives the "deleted" line; present
    // both times gives the retained note.
    const bool there = !name.empty() && fio::exists(name);
    if (fio::connected(unit)) {
      close(unit, "delete");
    } else if (there) {
      fio::remove_file(name);
    }
    if (!there) return;
    if (!fio::exists(name)) {
      line("(Incomplete new " + std::string(kind) + " file has been deleted.)");
    } else {
      tell_fate_note(name, kRetained, "FXCMF", err);
      if (iserr(err)) trouble = true;
    }
  }
  void internal(std::string_view text) {
    // After an earlier failure an incomplete file is to be expected, so the first error is left in
    // place. Otherwise this raises the error and sets trouble, and the steps that follow treat the
    // run as failed.
    if (trouble) return;
    seterr(err, text);
    krpger(0);
    peretm("FXCMF", err);
    trouble = true;
  }
};

void summary(const EndRunFiles& f, int unit) {
  auto put = [&](std::string line) {
    // Lines are cut to 65 characters; a long solution method is what could reach that.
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
  // A step count that was not supplied prints as 0: nmstsl 3 with step_counts {2, 4} gives 2, 4
  // and 0.
  for (int i = 1; i <= f.nmstsl; ++i)
    put("Solution steps " + itoc(i) + " = " +
        itoc(std::size_t(i) <= f.step_counts.size() ? f.step_counts[std::size_t(i - 1)] : 0));
  put("Number subintervals = " + itoc(f.subintervals));
  put("Solution method = " + std::string(kr::rtrim(f.method)));
  put("Automatic accuracy = " + yn(f.automatic_accuracy));
  put("Number complementarities = " + itoc(f.complementarities));
}

}  // namespace

// Closes everything in turn and does not stop at a failure: later files are still dealt with, but
// under trouble. The caller's flags in f and the shared ones in fxlg1 are changed as it goes.
void fxcmf(EndRunFiles& f, std::string& err) {
  using enum command_file::Fxlg1Word;
  auto& lg = command_file::fxlg1.w;
  const auto& un = f.un1;
  Closer c{err, iserr(err)};
  // The debug option applies to the files closed with this word: UWK and the memory groups. It
  // also prevents the deletion of the cdk file; the other work files are deleted regardless.
  const char* workword = debug_on(kDebugKeepWorkFiles) ? "keep" : "delete";
  // The flag is taken by reference and cleared even when the close fails, so the file is not
  // closed a second time.
  auto simple = [&](int& flag, int unit, const char* status, bool by_clfile = false) {
    if (flag == 0) return;
    c.close(unit, status, by_clfile);
    flag = 0;
  };

  simple(lg[kLgAuxStatement], un[kUnAuxStatement], "keep");
  simple(lg[kLgAuxTable], un[kUnAuxTable], "keep");
  simple(lg[kLgCwk], un[kUnCwk], "delete", true);
  simple(f.rdt_open, f.rdt_unit, "delete");
  // An assertions file with nothing counted in it is not worth keeping: count 0 deletes it, 1 or
  // more keeps it.
  simple(f.assert_open, f.assert_unit, f.assert_count > 0 ? "keep" : "delete");
  simple(lg[kLgDwk], un[kUnDwk], "delete", true);

  if (lg[kLgEquations] != 0) {
    const int u = un[kUnEquations];
    // With usoebc set the file is kept without any message, and its completeness flag is not
    // looked at.
    if (f.usoebc != 0) {
      c.close(u, "keep");
    } else if (lg[kLgEquationsComplete] != 0) {
      const bool del = debug_on(kDebugDeleteNewEquations);
      c.note(u, del ? "Deleted new Equations file" : "New Equations file is");
      c.close(u, del ? "delete" : "keep");
    } else {
      // After an earlier failure this call does nothing and the file is simply dropped. In a run
      // without trouble, an incomplete file here is an internal error, and the file is dropped as
      // well.
      c.internal("E-EQS should be kept");
      c.drop(u, "", "Equations");
    }
    lg[kLgEquations] = 0;
  }

  if (lg[kLgBcv] != 0) {
    const int u = un[kUnBcv];
    if (f.usoebc != 0) {
      c.close(u, "keep");
    } else if (lg[kLgBcvComplete] != 0) {
      // Even a complete file is deleted when its name was only a default. An incomplete one is
      // dropped below without raising an internal error, unlike the Equations file.
      const bool del = f.bcv_name_defaulted != 0;
      c.note(u, del ? "Deleted new Base Coefficient Values file" : "New Base Coefficient Values file is");
      c.close(u, del ? "delete" : "keep");
    } else {
      c.drop(u, "", "BCV");
    }
    lg[kLgBcv] = 0;
  }

  if (lg[kLgSolution] != 0 && (f.simulation_requested != 0 || f.model_updates != 0)) {
    const int u = un[kUnSolution];
    if (lg[kLgSolutionComplete] != 0) {
      c.note(u, "Solution file is");
      krfnrp("Solution file", u, err);
      int rpt = 0, rptunit = 0;
      // The report query has its own error string, so a failure there only omits the summary and
      // does not fail the run.
      std::string priv;
      krrpt(rpt, rptunit, priv);
      if (rpt != 0 && !iserr(priv)) summary(f, rptunit);
      if (kr::rtrim(f.sln_format) == "ha") {
        header_array::clnwhf(u, "keep", err);
        // This close does not go through Closer, so trouble has to be set by hand.
        if (iserr(err)) c.trouble = true;
      } else {
        c.close(u, "keep");
      }
      lg[kLgSolution] = 0;
    } else if (c.trouble) {
      c.close(u, "delete");
      lg[kLgSolution] = 0;
    } else {
      c.internal("E-SLN should be kept");
    }
  }

  simple(lg[kLgSwk], un[kUnSwk], "delete");
  simple(lg[kLgPwk], un[kUnPwk], "delete");
  simple(lg[kLgExs], un[kUnExs], "delete");

  if (lg[kLgExtrapolationAccuracy] != 0) {
    const int u = un[kUnExtrapolationAccuracy];
    if (lg[kLgExtrapolationAccuracyComplete] != 0) {
      c.note(u, "Extrapolation accuracy file is");
      krfnrp("XAC file", u, err);
      c.close(u, "keep");
    } else {
      c.internal("E-SLX should be kept");
      c.close(u, "delete");
    }
    lg[kLgExtrapolationAccuracy] = 0;
  }

  if (f.slc_open != 0) {
    if (f.slc_complete != 0) {
      c.note(f.slc_unit, "SLC file is");
      krfnrp("SLC file", f.slc_unit, err);
      c.close(f.slc_unit, "keep");
    } else {
      // An incomplete SLC file goes without a message, and the deletion alone does not count as
      // trouble.
      c.close(f.slc_unit, "delete");
    }
    f.slc_open = 0;
  }

  // The CVL file is written and closed in one step after the first pass:
  // one still begun lacks values or tables, and is deleted.
  if (f.cvl_begun != 0) {
    // The CVL file uses the SLC unit. Its name is passed along so that it can still be removed
    // when that unit is no longer connected.
    c.drop(f.slc_unit, f.cvl_name, "CVL");
    f.cvl_begun = 0;
  }

  if (lg[kLgDisplay] != 0) {
    // Announced once it is finished: as complete when every line reached
    // it; after a failure of the run it may stop part-way, as any output.
    c.close(un[kUnDisplay], "keep", false, Told{c.trouble ? kRetained : "Display file is", kRetained});
    lg[kLgDisplay] = 0;
  }

  simple(lg[kLgIwk], un[kUnIwk], "delete");
  simple(lg[kLgEwk], un[kUnEwk], "delete");
  simple(lg[kLgUwk], un[kUnUwk], workword);
  simple(f.e2k_open, f.e2k_unit, "delete");
  simple(lg[kLgSbt], un[kUnSbt], "delete");
  simple(lg[kLgPn], un[kUnPn], "delete");
  simple(lg[kLgEn], un[kUnEn], "delete");
  simple(lg[kLgEnvironment], un[kUnEnvironment], "keep");

  if (lg[kLgLu] != 0) {
    // A file still flagged here is deleted if the run has failed; in a run without trouble the
    // flag itself is the error.
    if (c.trouble) {
      c.drop(un[kUnLu], "", "LU");
      lg[kLgLu] = 0;
    } else {
      c.internal("E-SAVELU should be false");
    }
  }

  auto& m = tables::fxmemwf;
  // Groups with share 0 are passed over. The sim group is not in this list; it is closed after the
  // cdk step below.
  for (tables::memgroup_t* g : {&m.fga, &m.mv, &m.sol1, &m.mstsol}) {
    if (g->share == 0 || g->open == 0) continue;
    c.close(g->unit, workword);
    g->open = 0;
  }

  // This file is known by name only, so it is opened on a new unit in order to be deleted through
  // it. That is done only in a run without trouble that is not keeping its work files.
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
      // cdk is cleared only if the file really was opened; one that cannot be opened leaves it
      // set.
      if (ok == 1) {
        c.close(u, "delete");
        f.cdk = 0;
      }
      // An error in giving the unit back goes into a string of its own and does not fail the run.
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
  // After trouble the text goes out through c.line, which reaches the user even when the log takes
  // no more.
  if (!c.trouble) {
    krto1("\\n (Inputs have been taken from the Command file\\b '%t')", name, 0, err);
  } else {
    c.line("");
    c.line("Inputs have been taken from the Command file");
    c.line(name);
  }
}

// Takes no err and reports nothing. The kept files, such as the Equations, Solution and Display
// files, are not touched.
void drop_work_files() noexcept {
  using enum command_file::Fxlg1Word;
  auto& lg = command_file::fxlg1.w;
  const auto& un = fxun1.w;
  const bool keep = debug_on(kDebugKeepWorkFiles);
  const auto drop = [](int& open, int unit) {
    if (open == 0) return;
    // The flag is cleared before the discard, so a repeated call passes the file over.
    open = 0;
    fio::discard(unit);
  };
  // Each pair joins a file's open flag to its unit. These files are discarded even when the debug
  // option keeps work files, as in fxcmf; UWK and the memory groups below obey the option.
  for (const auto& [word, unit] : {std::pair{kLgCwk, kUnCwk}, {kLgDwk, kUnDwk}, {kLgSwk, kUnSwk}, {kLgPwk, kUnPwk},
                                   {kLgExs, kUnExs}, {kLgIwk, kUnIwk}, {kLgEwk, kUnEwk}, {kLgSbt, kUnSbt},
                                   {kLgPn, kUnPn}, {kLgEn, kUnEn}})
    drop(lg[word], un[unit]);
  if (!keep) drop(lg[kLgUwk], un[kUnUwk]);
  drop(rdti.opened, rdti.unit);
  drop(e2wk.opened, e2wk.unit);
  if (assert_file.keep == 0) drop(assert_file.open, assert_file.unit);
  if (keep) return;
  auto& m = tables::fxmemwf;
  for (tables::memgroup_t* g : {&m.fga, &m.mv, &m.sol1, &m.mstsol, &m.sim})
    if (g->share != 0) drop(g->open, g->unit);
}

}  // namespace run_files

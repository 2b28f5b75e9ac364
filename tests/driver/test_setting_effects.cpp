// Settings that matter only to a simulation, which neither program runs,
// shown at library level: each statement or command-line option is read by
// the run's own reader (the option statements, the solution-method
// statements, the command-line parser of the main program), and what it
// leaves is handed to the code that acts on it, as the run driver hands
// it; the effect differs from the run without the setting.
#include <functional>
#include <string>
#include <vector>

#include "command_file/optstmts.h"
#include "command_file/progopts.h"
#include "command_file/reader.h"
#include "driver/complementarity.h"
#include "driver/main_program.h"
#include "driver/newton.h"
#include "driver/passes.h"
#include "engine/range.h"
#include "kr_test.h"
#include "run_files/runplan.h"
#include "run_files/solmethod.h"
#include "services/clock.h"
#include "services/cmdline.h"
#include "services/debugopt.h"
#include "services/settings.h"
#include "tables/krcm.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace {

// What the readers leave: the option settings, the solution method and the
// Newton flag, and the readers' error text.
struct Settings {
  command_file::ProgramOptions opt;
  command_file::RunOptions ro;
  run_files::SolutionMethod sm;
  int nwt = 0;
  std::string err;
};

class SettingEffects : public krtest::RunTest {
 protected:
  // What the readers and the code they feed keep between two runs.
  static void reset_readers() {
    command_file::reset_option_state();
    command_file::fxchel.reset();
    driver::reset_complementarity_state();
    driver::fxnewt_state.reset();
    tables::fxincf.reset();
    tables::fxrcw1.reset();
    services::krclck.reset();
  }

  krtest::TempDir dir;

  // The Command file read as a run reads it, then its option statements and
  // its solution-method statements (simulation: a simulation is done), with
  // the command-line settings cl, from the start values the main program
  // gives.
  Settings read(const std::string& text, int simulation, const run_files::SolutionOverrides& cl = {}) {
    reset_readers();
    tables::fxincf.init = 1;
    Settings s;
    krtest::write_file("run.cmf", text);
    int unit = 0;
    krtest::open_on_new_unit(unit, "run.cmf", "old", true);
    kr::Vec1<int> debg(services::kDebugSwitches, 0);
    tables::krcm_t& cm = tables::krcm;
    cm.reset();
    tables::kralcm('p', 1, 1, s.err);
    krtest::capture([&] {
      command_file::fxrcmf(unit, cm, 1, debg, s.err);
      if (s.err.empty()) tables::kralcm('d', cm.ncmst, cm.cmst(1), s.err);
      if (s.err.empty()) command_file::fxrcmf(unit, cm, 0, debg, s.err);
      services::krbas1.cmffn = "run.cmf";
      services::krscmf(1);
      s.opt.templog = 0;
      if (s.err.empty()) command_file::fxopcf("fx", s.opt, cm, "<program id>", s.ro, s.err);
      if (s.err.empty()) run_files::fxondf_method(simulation, s.sm, cl, s.nwt, cm, s.err);
    });
    return s;
  }
};

// A setting and what its consumer does with what the readers leave.
struct Effect {
  const char* setting;
  std::string context;  // further statements, in both runs
  std::function<std::string(const Settings&)> effect;
};

// The run plan of a model with equations, updates, displays, writes and
// assertions, under the settings.
run_files::RunFlags plan(const Settings& s) {
  run_files::RunFlags f;
  f.equations = f.displays = f.writes = f.simulation = f.updates = f.assertions = true;
  const run_files::PlanOptions o = driver::plan_options(s.opt);
  run_files::PlanCounts c{1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
  std::string err;
  krtest::capture([&] { run_files::fxpop(f, false, o, c, err); });
  return f;
}

// The refusal of the automatic-accuracy check, which the driver makes when
// automatic accuracy is on.
std::string accuracy_check(const Settings& s, int final_updates = 1) {
  std::string err;
  krtest::capture([&] { run_files::fxcaa(0, 0, 0, 0, 0, final_updates, s.ro.sup, s.ro.ssl, err); });
  return err;
}

// The approximate run of a complementarity model: its steps and cycles.
std::string approximate_run(const Settings& s) {
  std::string method = "gragg ";
  int nmstsl = 3, ncycle = 4, extrapolate = 1, autoacc = 0, eqnosim = 0, dowr = 1, dods = 1;
  kr::Vec1<int> steps(3, 2);
  driver::CpRunSettings r{method, nmstsl, steps, ncycle, extrapolate, autoacc, eqnosim, 0, 0, dowr, dods};
  driver::cpch1.method = method;
  driver::cpin1.nmstsl = nmstsl;
  driver::cpin1.steps = steps;
  std::string err;
  krtest::capture([&] { driver::fxcppr("approx", s.ro.cp_euler_steps, s.ro.cp_skip_acc_run, r, err); });
  driver::reset_complementarity_state();
  return err + " steps " + std::to_string(steps(1)) + " cycles " + std::to_string(ncycle) + " writes " +
         std::to_string(dowr);
}

// A failing value of a range check under the letters the solution method
// hands to the passes: whether the run stops (rngok) and whether the
// subinterval stands (subok).
std::string range_check(const Settings& s, char when, double sublen = 1.0) {
  engine::RangeRun run;
  driver::range_settings(s.sm, run);
  run.sublen = sublen;
  const std::vector<float> v = {-1.0f};
  std::string err;
  krtest::capture([&] {
    engine::fxcuv("GE", "0", "C", 1, when, {1, 1, 1, 1, 1, 1, 1}, {}, v, run, err);
  });
  return "rngok " + std::to_string(run.rngok) + " subok " + std::to_string(run.subok);
}

// The Newton step chooser at the first pass of a Newton solution.
std::string newton_choice() {
  driver::NewtonPass p;
  p.has_equations = 1;
  p.newton = 1;
  p.simulation = 1;
  p.method = "euler ";
  p.kstepa = 1;
  p.kmstsl = p.nmstsl = 1;
  int made = 0, count = 0, npass = 2;
  char letter = ' ';
  std::string err;
  driver::fxnewt_state.reset();
  krtest::capture([&] { driver::fxnewt(p, made, letter, count, npass, err); });
  return err + " " + letter + " " + std::to_string(count);
}

}  // namespace

// The option statements whose effect belongs to a simulation, each given to
// the code that reads it.
TEST_F(SettingEffects, OptionStatementsOfASimulation) {
  auto flags = [](const Settings& s) {
    const run_files::RunFlags f = plan(s);
    return std::string() + "eq " + std::to_string(f.equations) + " sim " + std::to_string(f.simulation) + " ds " +
           std::to_string(f.displays) + " wr " + std::to_string(f.writes) + " as " + std::to_string(f.assertions) +
           " upd " + std::to_string(f.final_updates) + " echo " + std::to_string(f.echo_all);
  };
  auto values_first_drawn = [](const Settings& s) {
    services::krclck.reset();
    services::krsrnd(0, s.ro.randomize);
    std::mt19937 plain;
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    bool same = true;
    for (int k = 0; k < 4; ++k) same = same && services::krrand(1.0f, 0.0f) == u(plain);
    return std::string(same ? "the default sequence" : "a new sequence");
  };
  const std::vector<Effect> effects = {
      {"simulation = no ;", "", flags},
      {"NEQ = yes ;", "", flags},
      {"NDS = yes ;", "", flags},
      {"NWR = yes ;", "", flags},
      {"NUD = yes ;", "", flags},
      {"NAS = yes ;", "", flags},
      {"EAA = yes ;", "", flags},
      {"SSL = all ;", "", [](const Settings& s) { return accuracy_check(s); }},
      {"SUP = last ;", "", [](const Settings& s) { return accuracy_check(s); }},
      {"complementarity steps_approx_run = 5 ;", "", approximate_run},
      {"complementarity do_acc_run = no ;", "", approximate_run},
      {"initialise coefficients = 1.5 ;", "",
       [](const Settings&) {
         // The real value store as a new allocation leaves it.
         std::string err;
         tables::pvinc4.reset();
         krtest::capture([&] { tables::allrcm('p', 2, err); });
         const std::string first = err.empty() && tables::pvinc4.rcmem.size() == 2
                                       ? std::to_string(tables::pvinc4.rcmem(1))
                                       : err;
         tables::pvinc4.reset();
         return first;
       }},
      {"randomize = no ;", "", values_first_drawn},
      {"NWT = yes ;", "method = newton ;\nsteps = 5 ;\n", [](const Settings& s) { return s.sm.method + s.err; }},
  };
  // The NWT statement makes Newton's method refused by the solution-method
  // statements: that refusal is the effect looked at. A consumer that reads
  // shared state is asked right after its own run's readers.
  for (const Effect& e : effects) {
    SCOPED_TRACE(e.setting);
    // The solution-method statements are read as for a simulation when the
    // case gives them.
    const int simulation = e.context.empty() ? 0 : 1;
    const Settings without = read(e.context, simulation);
    ASSERT_EQ(without.err, "");
    const std::string before = e.effect(without);
    const Settings with = read(e.context + e.setting + "\n", simulation);
    if (std::string(e.setting) == "NWT = yes ;") {
      EXPECT_EQ(with.err, "E-NWT not needed with method=newton");
    } else {
      ASSERT_EQ(with.err, "");
    }
    const std::string after = e.effect(with);
    EXPECT_NE(before, after) << "the effect without the setting: " << before;
  }
}

// The solution-method statements, given to the range checks of the passes
// and to the Newton step chooser.
TEST_F(SettingEffects, SolutionMethodStatements) {
  const std::string aa = "automatic accuracy = yes ;\nsteps = 2 4 6 ;\n";
  const std::string newton = "method = newton ;\nsteps = 5 ;\n";
  const std::vector<Effect> effects = {
      {"range test updated values = warn ;", aa, [](const Settings& s) { return range_check(s, 'u'); }},
      {"range test updated values = extrapolated ;", aa, [](const Settings& s) { return range_check(s, 'u'); }},
      {"range test initial values = yes ;", "steps = 2 ;\n", [](const Settings& s) { return range_check(s, 's'); }},
      {"minimum subinterval fails = continue ;", aa + "minimum subinterval length = 0.5 ;\n",
       [](const Settings& s) { return range_check(s, 'u', 0.5); }},
      {"newton shock = no ;", newton, [](const Settings&) { return newton_choice(); }},
      {"newton steps-per-euler = 3 ;", newton, [](const Settings&) { return newton_choice(); }},
      {"automatic accuracy = yes ;", "steps = 2 4 6 ;\n",
       [](const Settings& s) { return s.sm.automatic_accuracy != 0 ? accuracy_check(s, 0) : std::string("not checked"); }},
  };
  for (const Effect& e : effects) {
    SCOPED_TRACE(e.setting);
    const Settings without = read(e.context, 1);
    ASSERT_EQ(without.err, "");
    const std::string before = e.effect(without);
    const Settings with = read(e.context + e.setting + "\n", 1);
    ASSERT_EQ(with.err, "");
    const std::string after = e.effect(with);
    EXPECT_NE(before, after) << "the effect without the setting: " << before;
  }
}

// The command-line options of the main program, parsed by it and handed to
// the solution-method statements in place of theirs.
TEST_F(SettingEffects, CommandLineOptions) {
  struct Case {
    std::vector<std::string> words;
    std::function<std::string(const Settings&)> effect;
  };
  auto method = [](const Settings& s) {
    std::string r = std::string(kr::rtrim(s.sm.method)) + " " + std::to_string(s.sm.NMSTSL) + ":";
    for (int i = 1; i <= s.sm.NMSTSL; ++i) r += std::to_string(s.sm.step_counts(i)) + " ";
    return r + "s" + std::to_string(s.sm.subintervals) + " aa" + std::to_string(s.sm.automatic_accuracy) + " f" +
           std::to_string(s.sm.accuracy_figures) + " p" + std::to_string(s.sm.accuracy_percent) + " c" +
           s.sm.accuracy_criterion;
  };
  const std::vector<Case> cases = {
      {{"-steps=4"}, method},
      {{"-msc=1"}, method},
      {{"-si=3"}, method},
      {{"-meth=euler"}, method},
      {{"-aa"}, method},
      {{"-aa", "-af=5"}, method},
      {{"-aa", "-ap=90"}, method},
      {{"-aa", "-ac=solution"}, method},
      {{"-deb=76"}, [](const Settings&) { return std::to_string(services::debug_on(services::kDebugAllRangeFails)); }},
  };
  const std::string cmf = "steps = 2 4 6 ;\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.front() + (c.words.size() > 1 ? " " + c.words.back() : ""));
    std::string before, after;
    for (const bool given : {false, true}) {
      driver::CommandLineOptions cl;
      services::krbas1.reset();
      services::krbas1.clcmf = 1;
      services::krdebg.reset();
      if (given) services::krbas1.othwd = c.words;
      std::string err;
      krtest::capture([&] { driver::program_options(cl, err); });
      ASSERT_EQ(err, "");
      const Settings s = read(cmf, 1, driver::solution_overrides(cl));
      ASSERT_EQ(s.err, "");
      (given ? after : before) = c.effect(s);
    }
    EXPECT_NE(before, after) << "the effect without the option: " << before;
  }
}

// The main program: start-up (program presets, the run services, the
// command-line program options, the program-options step, the Command file,
// the Auxiliary files and the tables sized from them), then the run set-up
// (setup.cpp), the passes and the end of the run (endrun.cpp).
#include "driver/main_program.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <new>

#include "driver/passes.h"
#include "driver/reset.h"

#include "command_file/debug_options.h"
#include "command_file/reader.h"
#include "command_file/cmfnames.h"
#include "driver/verdicts.h"
#include "extra_statements/xfilenames.h"
#include "lifecycle/logfile.h"
#include "lifecycle/newfiles.h"
#include "lifecycle/startup.h"
#include "lifecycle/stop.h"
#include "run_files/identity.h"
#include "run_files/keepdelete.h"
#include "run_files/nondata.h"
#include "services/clock.h"
#include "services/cmdline.h"
#include "services/constants.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/alloc.h"
#include "services/fio.h"
#include "services/fresh_alloc.h"
#include "services/message.h"
#include "services/output.h"
#include "services/run_end.h"
#include "services/settings.h"
#include "services/std_descriptors.h"
#include "tables/fxmnz.h"
#include "tables/krcm.h"
#include "tables/krhmem.h"
#include "tables/memory.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace driver {

using namespace services;
using enum run_files::Fxun1Word;
using enum run_files::AxFlag;
using enum command_file::NewtlWord;

MainState fxmain;

namespace {

// The program presets: every module of the library and of the program
// starts from its start-of-run state, whatever ran before in this process.
// What the caller of the main program gave it stays: the words that stand
// in place of the command line and the end of the process it installed.
void presets(const ProgramEntry& entry) {
  auto given_args = std::move(krbas1.given_args);
  const ProcessEnd process_end = process_end_step();
  reset_run(&entry);
  krbas1.given_args = std::move(given_args);
  set_process_end(process_end);
  auto& m = fxmain;
  m.root = kr::pad(entry.root, 512);
  m.root2 = m.root;
  m.caller = "fx";
  tables::fxincf.init = 1;
  tables::fxincf.value = 0.0f;
  krbas1.mxothw = kLocalDimOtherWords;
}

bool failed(const std::string& err) { return iserr(err); }

// The Command file: the store sized from the counting pass, then filled and
// checked; the debug options it sets; the names of the files it gives
// entered in the register of the run's files, those of its xfile statements
// as the checker of the extra statements reads them.
Exit command_file_step() {
  auto& m = fxmain;
  std::string& err = m.err;
  tables::kralcm('p', 1, 1, err);
  if (failed(err)) return Exit::callee;
  if (m.opt.cmf == 0) return Exit::none;
  auto& cm = tables::krcm;
  // A Command file refused before its names are entered (a line the reader
  // refuses in either pass, a statement in error, its debug options): the
  // log of a log statement the reader took before the refusal is never
  // made, and the temporary log stays as the run's log.
  const auto refused = [&] {
    command_file::keep_statement_log(cm);
    return Exit::callee;
  };
  command_file::fxrcmf(m.opt.cmfunit, cm, 1, krdebg.debg, err);
  if (failed(err)) return refused();
  tables::kralcm('d', cm.ncmst, cm.cmst(1), err);
  if (failed(err)) return Exit::callee;
  command_file::fxrcmf(m.opt.cmfunit, cm, 0, krdebg.debg, err);
  if (!failed(err)) command_file::cmdbop(cm, kDebugSwitches, krdebg.debg, err);
  if (failed(err)) return refused();
  command_file::enter_statement_names(cm, err);
  if (!failed(err)) extra_statements::enter_xfile_names(cm, err);
  return failed(err) ? Exit::callee : Exit::none;
}

// The command-line switches that act once the option statements are in:
// each with its message, then the one combination they refuse.
Exit command_line_switches() {
  auto& m = fxmain;
  std::string& err = m.err;
  if (m.cl.tr) {
    m.ro.lu_transpose = 1;
    krto("[Will LU decompose transpose (command line)]", err);
  }
  if (!failed(err) && m.cl.shm) {
    tables::fxmemwf.master = 1;
    krto("[Will share memory (command line)]", err);
  }
  if (!failed(err) && m.cl.m28) {
    m.opt.ma48 = 0;
    krto("[Will use MA28 (command line)]", err);
  }
  if (!failed(err) && m.cl.nosim) {
    m.opt.nsm = 1;
    krto("[Not doing a simulation (command line)]", err);
  }
  if (failed(err)) return Exit::callee;
  if (m.ro.lu_transpose != 0 && m.opt.ma48 == 0) {
    krto2("\\n \\%\\% Sorry. You cannot LU decompose the tranpose %t", "\\n   when using the MA28 routines.",
          "of the LHS Matrix", "", 0, 0, err);
    if (failed(err)) return Exit::callee;
    seterr(err, "E-Cannot LU decomp tranpose if using MA28");
    return Exit::own;
  }
  return Exit::none;
}

// The tables whose sizes the Auxiliary Statement file gives, each with
// room for the extra statements and at least 1.
Exit allocate_tables() {
  auto& m = fxmain;
  const auto& h = m.ax;
  const auto& x = m.extra;
  std::string& err = m.err;
  auto at_least_1 = [](long long n) { return int(n < 1 ? 1 : n); };
  const bool eq = h.L[kAxEquations];
  using namespace tables;
  allcmv(at_least_1(h.NCSMVC), err);
  // Every extra statement takes a statement entry, an xpostsim statement
  // too, though it is not among the counts of what the statements add.
  if (!failed(err)) allig(at_least_1(x.nexig + x.nexps + h.NUMIG + 100LL), err);
  if (!failed(err)) allrig(at_least_1(2LL * x.nexst + h.NCSRIG + x.nexwr + x.nexds), err);
  if (!failed(err)) allst('p', at_least_1(x.nexst + h.NUMST + 50LL), err);
  if (!failed(err)) allss('p', at_least_1(x.nexss + h.NUMSS + 50LL), err);
  if (!failed(err)) allcs(at_least_1(h.NUMCS), err);
  if (failed(err)) return Exit::callee;
  try {
    pvinc1.cspos.assign(std::size_t(pvinc1.MMNCS), 0);
  } catch (const std::bad_alloc&) {
    kraerr(kStatNoMemory, err);
    return Exit::own;
  }
  allcss(at_least_1(h.NCSSTN), err);
  if (!failed(err)) allwr(at_least_1(x.nexwr + (long long)h.NUMWR), err);
  if (!failed(err)) alltr(at_least_1(x.nextr + (long long)h.NUMTR), err);
  if (!failed(err)) allrd(at_least_1(h.NUMRD), err);
  if (!failed(err)) allfl(at_least_1(h.NUMFL + x.nexfl + 3LL), err);
  if (!failed(err)) allvc(eq ? at_least_1(h.NUMVC) : 1, err);
  if (!failed(err)) allvcs(eq ? at_least_1(h.NVCSTN) : 1, err);
  if (!failed(err)) alleq(eq ? at_least_1(h.NUMEQ) : 1, err);
  if (!failed(err)) alleqs(eq ? at_least_1(h.NEQSTN) : 1, err);
  if (!failed(err)) allcvc(eq ? at_least_1(h.NCVC) : 1, err);
  if (!failed(err)) allbvc(eq ? at_least_1(h.NUMBVC) : 1, err);
  if (!failed(err)) allcvs(h.L[kAxCondensed] ? at_least_1(h.NCVCSTN) : 1, err);
  if (!failed(err)) allbvs(h.L[kAxCondensed] ? at_least_1(h.NBVCSTN) : 1, err);
  if (!failed(err)) fxalcp('p', at_least_1(h.NUMCP), err);
  if (!failed(err)) allsmv('p', 100, err);
  return failed(err) ? Exit::callee : Exit::none;
}

}  // namespace

bool flags_inconsistent(const run_files::fxaxs_t& h) {
  const bool must_be_clear = h.L[kAxCheck6] || h.L[kAxCheck14] || h.L[kAxCheck15];
  const bool must_be_set = h.L[kAxDataFiles10] && h.L[kAxDataFiles11];
  return (h.L[kAxEquations] && (must_be_clear || !must_be_set)) || h.L[kAxLowMemory7];
}

Exit startup(const ProgramEntry& entry) {
  auto& m = fxmain;
  presets(entry);
  std::string& err = m.err;

  lifecycle::krstrt(entry.identification, 0, "FXPROG", 34000, err);
  if (failed(err)) return Exit::callee;
  if (krbas1.cllog || krbas1.cllon) {
    m.log_reported = 1;
    m.templog = 0;
  }
  if (krbas1.mxothw > kLocalDimOtherWords) {
    seterr(err, "E-LocalDimOtherWords too small");
    return Exit::internal;
  }
  program_options(m.cl, err);
  if (failed(err)) return Exit::own;

  m.opt.progid = kr::pad(entry.identification, 70);
  command_file::fxcop(m.caller, m.opt, err);
  if (failed(err)) return Exit::callee;
  m.templog = m.opt.templog;
  if (m.opt.nwt != 0) command_file::newtl.w[kNewtlInUse] = command_file::newtl.w[kNewtlOption] = 1;

  if (Exit e = command_file_step(); e != Exit::none) return e;
  if (debug_on(kDebugMemoryProbe)) {
    float mb = 0.0f;
    tables::krhmem("at the start", mb, err);
    if (failed(err)) return Exit::callee;
  }
  extra_statements::fxcexs(m.opt.cmf != 0, tables::krcm, m.extra, err);
  if (failed(err)) return Exit::callee;

  // A generated program: the executors place elements and coefficient
  // values in the run-time stores.
  tables::fxprei.word1 = 1;
  tables::fxprei.prelim = tables::fxprei.didpre = false;
  tables::fxtpri.runtcs = true;
  tables::fxtpei.runtel = true;
  tables::fxtpsi.pgd = true;
  tables::fxtpei.pgd = tables::fxtpri.runtcs && tables::fxtpei.runtel && tables::fxtpsi.pgd;

  // The Auxiliary files: under the names given with the program option NAX
  // when there are any, else under the program's own name, which the
  // opening settles.
  auto& af = run_files::fxaxf;
  const int names_given = kr::rtrim(m.opt.axs_name).empty() ? 0 : 1;
  af.axsname = names_given != 0 ? m.opt.axs_name : kr::pad(entry.root, 512);
  af.axtname = names_given != 0 ? m.opt.axt_name : af.axsname;
  run_files::fxoaxf(m.caller, af.axsname, af.axtname, names_given, af.axsun, af.axtun, af.axs_opened, af.axt_opened,
                    m.opt.cmf, tables::krcm, err);
  if (failed(err)) return Exit::callee;
  run_files::fxun1.w[kUnAuxStatement] = af.axsun;
  run_files::fxun1.w[kUnAuxTable] = af.axtun;
  if (m.opt.cmf != 0) {
    command_file::fxopcf(m.caller, m.opt, tables::krcm, m.opt.progid, m.ro, err);
    if (failed(err)) return Exit::callee;
    // A log statement has taken over the temporary log.
    m.templog = m.opt.templog;
  }
  if (Exit e = command_line_switches(); e != Exit::none) return e;

  // The figures of accuracy asked for cannot exceed those a run can report.
  int machf = 6;
  services::krbnf1("machf", machf, err);
  if (failed(err)) return Exit::callee;
  m.opt.rqf = std::clamp(m.opt.rqf, 0, machf);
  m.eq_style = m.sol_style = run_files::model_file_style();

  m.cpflag = m.ro.cp_approx_run == 0 ? 0 : 1;
  m.cpflag_copy = m.cpflag;
  krsrnd(0, m.ro.randomize);
  krcpu(m.cpu_start, err);
  if (failed(err)) return Exit::callee;

  run_files::fxraxs(af.axsun, run_files::kAxsVersion, m.ax, m.cpflag, err);
  if (failed(err)) return Exit::callee;
  m.numst0 = m.ax.NUMST;
  m.numss0 = m.ax.NUMSS;
  m.simulation0 = m.ax.L[kAxCondensed];

  if (Exit e = allocate_tables(); e != Exit::none) return e;
  auto& p5 = tables::pvinc5;
  p5.NUMFL = m.ax.NUMFL;
  run_files::fxiafs(p5.MMNFL, p5.afs, p5.fltempcopy, err);
  if (failed(err)) return Exit::callee;
  m.file_tables_ready = 1;
  run_files::fxslc1.open = run_files::fxslc1.complete = 0;

  // A low-memory model cannot keep its coefficients in the run-time stores.
  if (m.ax.L[kAxLowMemory7] && tables::fxtpri.runtcs) {
    seterr(err, "E-LOWMEM and RUNTSS incompatible");
    return Exit::own;
  }
  if (flags_inconsistent(m.ax)) {
    seterr(err, "E-Program flag inconsistency");
    return Exit::internal;
  }
  return Exit::none;
}

namespace {

// A run allocates and frees a work array the size of a coefficient for every
// READ and WRITE. Freed blocks below 16 MB are kept in the process for the
// next request rather than given back to the system and mapped afresh, whose
// first touch of every page costs more than the work itself. Larger blocks
// are mapped for each request (in large pages, made present in one call) and
// given back when freed: kept, they would stay resident beside the
// coefficients for the rest of the run, and the largest ones would leave
// smaller freed blocks behind them in the heap. The heap itself grows in
// large pages past its first few megabytes.
void keep_freed_memory() {
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  services::heap_in_large_pages();
}

// The run from start-up to its end, which ends the process.
[[noreturn]] void run_whole(const ProgramEntry& entry) {
  Exit e = startup(entry);
  if (e == Exit::none) e = run_setup(entry);
  if (e != Exit::none) error_exit(e);

  e = run_passes(entry);
  if (e != Exit::none) error_exit(e);
  normal_end();
}

// The temporary log of a run that ends without the memory for its end: it
// goes when it only doubled the terminal; one that holds lines the terminal
// did not have (the run's output going only into it, the log kept on it, a
// log the run asked for and could not make, lines the terminal refused)
// stays and is named, on a terminal that still takes lines. Nothing here
// needs memory.
void settle_temporary_log() {
  const lifecycle::krtmpl_t& t = lifecycle::krtmpl;
  if (t.unit < 0 || !services::fio::connected(t.unit)) return;
  const bool only_log = services::krrun.at(kRconLog) == 'l' && services::krruni.word(kRuniLogUnit) == t.unit;
  const bool terminal_whole = !services::terminal_given_up() && services::fio::flush(0) == 0;
  if (t.kept == 0 && !only_log && !lifecycle::log_asked() && terminal_whole) {
    ::unlink(t.name.c_str());
    return;
  }
  // Named on the terminal, or on its stand-in once it is given up.
  std::array<char, PATH_MAX + 64> line{};
  const int n = std::snprintf(line.data(), line.size(), " (Output has only partly been written to log file '%s'.)",
                              t.name.c_str());
  if (n > 0) services::fio::write_line(0, std::string_view(line.data(), std::min(std::size_t(n), line.size() - 1)));
}

// A line of the end of a run without memory: on the terminal (or its
// stand-in) and in the log in use, its writes unchecked, for the end has no
// memory to report them.
void end_line(std::string_view line) {
  services::fio::write_line(0, line);
  const char log = services::krrun.at(kRconLog);
  if (log == 'l' || log == 'b') services::fio::write_line(services::krruni.word(kRuniLogUnit), line);
}

// The end of a run that an allocation failed. The run's error exit, with
// the allocation report unless the run has said it already (also when it
// broke off for want of memory for its own lines); an error already pending
// stays the run's error. When the failure came while the error exit was
// under way, the end of the run goes on from its last step. Should the end
// itself find no memory, or the failure come before the start of the run
// could write a line (it has then opened nothing), the verdict is written
// with what needs none, the run's work files are removed, the temporary log
// is settled, and the process ends with exit code 1. The room for the
// exceptions of failed allocations is taken again first, for the end's own.
[[noreturn]] void end_without_memory() {
  auto& m = fxmain;
  services::keep_exception_room();
  try {
    using lifecycle::EndStage;
    // A log the run asked for and had not made (its making cut short, say)
    // stays on the temporary log, which holds the lines meant for it.
    if (lifecycle::log_asked()) lifecycle::log_stays_unmade();
    if (lifecycle::run_begun() && lifecycle::end_stage() != EndStage::stopping) {
      // The text is set in the run's own Error text, whose traceback marks
      // it said (the report's lines only when none has been said); a report
      // said beside an error pending sets its text in one of its own, which
      // goes.
      if (!failed(m.err)) {
        m.err.clear();
        kraerr(kStatNoMemory, m.err);
      } else if (!services::allocation_reported()) {
        std::string report;
        kraerr(kStatNoMemory, report);
      }
      if (lifecycle::end_stage() == EndStage::running) error_exit(Exit::own);
      // The error exit broke off, perhaps before its files and its own
      // traceback: its work files go, and the text of the failed allocation
      // is said unless a traceback has said it, before the end of the run
      // goes on.
      run_files::drop_work_files();
      services::say_no_memory_text(m.err);
      lifecycle::krstop(m.err);
    }
  } catch (const std::bad_alloc&) {
  }
  end_line("");
  if (!services::no_memory_text_written()) end_line("   (E-Insufficient memory)");
  end_line("  (The program terminated with an error.)");
  run_files::drop_work_files();
  settle_temporary_log();
  services::fio::flush(0);
  end_process(1);
}

// The run of the entry given, or of the one `make` gives when none is.
[[noreturn]] void guarded_run(const ProgramEntry* given, ProgramEntry (*make)()) {
  services::open_standard_descriptors();
  // Without room for the exception of a failed allocation the run could not
  // end as one: it ends at once.
  if (!services::keep_exception_room()) end_without_memory();
  try {
    keep_freed_memory();
    if (given != nullptr) run_whole(*given);
    const ProgramEntry made = make();
    run_whole(made);
  } catch (const std::bad_alloc&) {
    // Ended here, so that the end of the run has the memory that every
    // frame the failure left held, the exception's own too.
  }
  end_without_memory();
}

}  // namespace

void fxprog(const ProgramEntry& entry) { guarded_run(&entry, nullptr); }

void fxprog(ProgramEntry (*make)()) { guarded_run(nullptr, make); }

}  // namespace driver

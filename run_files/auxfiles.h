// The Auxiliary files of a program: the Auxiliary Statement file (".axs",
// unformatted records) and the Auxiliary Table file (".axt", a Header Array
// file), written by the model's translator together with the program.
// Naming and opening both files, reading the header records of the
// statement file (the model's counts and flags), checking that both files
// come from the same translation, and blanking the per-file status table.
#pragma once

#include <string>
#include <string_view>

#include "run_files/ax_flags.h"
#include "services/kr_types.h"
#include "services/run_state.h"
#include "tables/krcm.h"

namespace run_files {

// The layout version of the statement file that these programs expect.
constexpr int kAxsVersion = 55;

// The counts and flags of the model read from the header records of the
// Auxiliary Statement file, with the copies kept as they were on the file
// before extra statements raise them. Flags are indexed L[1] .. L[17]
// (AxFlag).
struct fxaxs_t {
  int XSVN = 0;
  // "BENF": variables of the condensed system and their argument-set
  // entries, NUMBVC backsolved variables and their entries.
  int NCVC = 0, NCVCSTN = 0, NUMBVC = 0, NBVCSTN = 0;
  // Follower of "BENF": statements, length of CSRIG, length of CSMVC.
  int NUMIG = 0, NCSRIG = 0, NCSMVC = 0;
  // "PVEN", in the order of the file (only the interpreter uses them).
  int pven[8] = {};
  bool L[kAxFlags + 1] = {};
  // The 15 counts after "BPNF".
  int NUMCS = 0, NUMVC = 0, NUMEQ = 0, NUMFL = 0, NUMST = 0, NUMSS = 0, NUMRD = 0, NUMWR = 0, NUMDS = 0,
      NVCSTN = 0, NEQSTN = 0, NCSSTN = 0, NUMAS = 0, NUMTR = 0, NUMCP = 0;
  // The 5 counts after them: equations of an Equations file the program can
  // create, DISPLAYs to do, WRITEs to do, equations to compare with NUMEQ,
  // and one word the run does not use.
  int NEQFIL = 0, DSTODO = 0, WRTODO = 0, NEQCMP = 0, NUNUSD = 0;
  std::string infofile = std::string(512, ' ');
  std::string dtxt = std::string(40, ' ');
  // Copies as read.
  int NUMDS0 = 0, NUMWR0 = 0, NUMAS0 = 0, ASTODO = 0, NUMTR0 = 0, NUMIG0 = 0, NUMFL0 = 0;
  bool L1_0 = false, L8_0 = false, L16_0 = false;
  void reset() { services::reset_to_start(*this); }
};
extern fxaxs_t fxaxs;

// Run state of the Auxiliary files: their names, units and opened flags.
struct fxaxf_t {
  std::string axsname = std::string(512, ' '), axtname = std::string(512, ' ');
  int axsun = 0, axtun = 0;
  bool axs_opened = false, axt_opened = false;
  void reset() { services::reset_to_start(*this); }
};
extern fxaxf_t fxaxf;

// Names and opens both files. caller "fx" (a generated program) or "pv"
// (the interpreter). The names are in and out (512 characters); the units
// come from the unit table. A generated program opens the files beside
// itself (its path less ".exe") unless names_given is nonzero: names the
// user gave (the program option NAX) are used as they are, and an
// "Auxiliary files" statement is then not consulted either.
void fxoaxf(std::string_view caller, std::string& axsname, std::string& axtname, int names_given, int& axsun,
            int& axtun, bool& axs_opened, bool& axt_opened, int cmf_in_use, tables::krcm_t& cm, std::string& err);

// Reads the header records of the statement file into h, checks every count
// before anything is sized by it, copies the counts into the table modules,
// and clears the complementarity flag when the model has none.
void fxraxs(int unit, int expected_version, fxaxs_t& h, int& cpflag, std::string& err);

// Sets every entry of AFS (nine per file, files 1 to MMNFL) and of
// FLTEMPCOPY to blank.
void fxiafs(int mmnfl, kr::Arr<char>& afs, kr::Vec1<char>& fltempcopy, std::string& err);

// Date check: reads "DTXT" of the table file into axt_time, compares it with
// the statement file's time, then the program time, and reads "90CD".
// program_time may be axt_time itself (then the second comparison holds).
void fxcaxd(std::string_view caller, std::string_view axs_time, std::string& axt_time, int axtun,
            const std::string& program_time, std::string& err);

}  // namespace run_files

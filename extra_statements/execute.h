// Executing one recorded extra statement, read back from the EXS work file
// in a pass of the calculation: the dispatcher by statement kind and the
// look at the first body record of a SUBSET statement.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/readunit.h"
#include "engine/transfer.h"
#include "run_files/datafiles.h"

namespace extra_statements {

// The first body record of a SUBSET statement: the relation, the
// intertemporal letter and number of its small set, and its kind ("C" for
// a complement, else "e" or "n").
struct SubsetSelect {
  int ssno = 0;
  char sttp = ' ';
  int small = 0;
  char type = ' ';
};

// Reads that record from unit; with backspace set the unit is moved back
// over it, so that the next read sees it again. An end of file or a read
// error stops with its report ("E--END OF FILE DURING READ",
// "E--READ ERROR").
void fxrssi(int unit, bool backspace, SubsetSelect& s, std::string& err);

// What the executors of a pass need.
struct DeacRun {
  engine::ReadUnit* rf = nullptr;             // reading unit of subsets by number
  bool pvswitch = false;                      // subsets are carried out in this pass
  engine::TransferRun transfer;               // the pass as a TRANSFER sees it
  run_files::datafile_units_t* units = nullptr;  // the data units
  // The caller's own executors of READ/WRITE/DISPLAY ("3t": iswr, number)
  // and SET statements (set number); a caller "fx" never sends those kinds.
  std::function<void(bool& iswr, int& number, std::string& err)> rwd;
  std::function<void(int& setno, std::string& err)> set;
};

// Executes the statement whose kind record ("3t", "st", "ss" or "tr") has
// just been read from unit. Caller "fx" sends only "ss" and "tr"; the
// executors of those two are called with "pv". lastkind is the kind done
// ("wr" or "??" after "3t"); number the write, set or subset number.
void fxdeac(std::string_view caller, int unit, std::string_view kind, const DeacRun& run, bool lowmem,
            std::string& lastkind, int& number, std::string& err);

}  // namespace extra_statements

// The Command-file reader: reads the Command file open on a unit, checks each
// statement word by word against the statement templates and stores it in
// its one-line form in the statement store. Called twice: a counting pass
// that only sizes the store, then a storing pass that fills and checks it.
#pragma once

#include <string>

#include "tables/krcm.h"
#include "services/kr_types.h"

namespace command_file {

// Line-length limit of a Command-file line (after comment removal).
constexpr int kMaxCommandLine = 500;
// The characters of a line the reader holds, counted as its text counts
// them (a doubled "!" as one): a line whose text runs past them is refused
// as too long without reading its rest, and a comment or trailing blanks
// past them are passed over unkept.
constexpr int kCommandLineRoom = 512;
// Longest stretch of a verbal-description line left without a line break.
constexpr int kVerbalWidth = 79;

// Reads the Command file on the unit once. counting 1: counts statements
// (cm.ncmst) and characters (cm.cmst(1)); counting 0: stores and checks them,
// echoing each line. ok is 1 when no statement error was found. A pass that
// ends in an error (a line refused, a failed read, a stop), either pass,
// leaves in cm the statements it had taken before (cm.ncmst of them; the one
// the error cut short, begun and never ended, reads as empty), so that the
// run knows what its Command file had asked before the error.
void cmrdf(int unit, const kr::Vec1<std::string>& table, int counting, tables::krcm_t& cm, int& ok,
           std::string& err);

// Builds the template table (debug switch 130 widens the "method" form),
// reads the Command file with it and, after the storing pass, turns
// statement errors into "E-Error in command file input".
void fxrcmf(int unit, tables::krcm_t& cm, int counting, const kr::Vec1<int>& debg, std::string& err);

}  // namespace command_file

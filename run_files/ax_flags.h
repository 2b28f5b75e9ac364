// The 17 flags of the "BPNF" record of the Auxiliary Statement file, as the
// translator recorded them for the run. The reader's block (auxfiles.h) and
// the writer's model (ax_model.h) both index their flags L[1] .. L[17] by
// these names.
#pragma once

namespace run_files {

enum AxFlag : int {
  kAxDisplays = 1,          // DISPLAY statements are done
  kAxEquations = 2,         // the model has equations (its variable and equation tables are read)
  kAxUpdates = 3,           // the model has update statements
  kAxEquationsFile = 4,     // an Equations file can be created
  kAxCondensed = 5,         // the condensed-system information is present (a simulation is possible)
  kAxCheck6 = 6,            // must be clear in a model with equations
  kAxLowMemory7 = 7,        // low-memory code option L7, the low-memory flag
  kAxWrites = 8,            // WRITE statements are done
  kAxLowMemory9 = 9,        // low-memory code option L9: the EWK work file is wanted
  kAxDataFiles10 = 10,      // logical-data-file flag; must be set in a model with equations
  kAxDataFiles11 = 11,      // logical-data-file flag; must be set in a model with equations
  kAxDataFiles12 = 12,      // logical-data-file flag
  kAxLowMemory13 = 13,      // low-memory code option L13
  kAxCheck14 = 14,          // must be clear in a model with equations
  kAxCheck15 = 15,          // must be clear in a model with equations
  kAxAssertions = 16,       // ASSERTION statements are done
  kAxExtraStatements = 17,  // extra statements are allowed on the Command file
  kAxFlags = 17,            // the number of flags
};

}  // namespace run_files

// A small model program on the run driver, for the tests of the main
// program: its Auxiliary files are written beside it by the tests (the
// creation time below is theirs). It has no statement sequencers: the runs
// of these tests end after the run set-up.
#include "driver/main_program.h"

int main() {
  driver::ProgramEntry entry;
  entry.root = "drvtest";
  entry.identification = "<drvtest 14-DEC-2026 (a FENRO-generated program)>";
  entry.created = "at 10:11:12 on 14-DEC-2026";
  driver::fxprog(entry);
}

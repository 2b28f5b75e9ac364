// The three standard descriptors of a program made sure of before it opens
// anything.
#pragma once

namespace services {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (read on
// 0, write on 1 and 2), so that no file a run opens takes one of them: a
// program started with its terminal closed then writes its files whole and
// its terminal lines nowhere, instead of into the first file it opens. A
// closed descriptor that /dev/null cannot be opened on (no /dev/null, as in
// a mount namespace whose /dev is empty) would be taken by the first file
// opened: the program ends here with exit code 1, opening nothing, after
// an "E-" line that says why on the first of standard error, output and
// input that was open when it started, input only when it is a terminal
// (none: nothing is said). Called first in main, before anything is opened.
void open_standard_descriptors();

}  // namespace services

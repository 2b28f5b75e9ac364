// The basic options every program of the suite offers at the start of a run:
// batch running, brief prompts, a Stored-input file, storing inputs, a log
// file, adding to an incomplete Stored-input file, and six options that are
// accepted but not listed (Report file, keeping the temporary log, the two
// delete-if files, sparse Header Array writing and its echo). The dialogue
// that collects them, the menu, and the carrying out of one selection.
#pragma once

#include <string>
#include <string_view>

#include "services/run_state.h"

namespace options {

// The basic-option state of one dialogue. The start-up dialogue and the
// program-options loop each keep their own and hand it to every selection.
struct BasicState {
  int batch = 0;    // running in batch: invalid input ends the run
  int brief = 0;    // brief prompts chosen
  char sti = 'n';   // "n" none, "u" inputs from a Stored-input file, "a" adding to one
  int sif = 0;      // inputs are being stored on a file
  int log = 0;      // output goes to a log file
  int tmplog = 1;   // the temporary log of start-up is still in use
  int report = 0;   // a Report file has been opened
  int keeptmp = 0;  // the temporary log is kept at its end
  // Input is typed by a person, so a refusal can be answered again.
  bool interactive() const { return batch == 0 && sti == 'n'; }
};

// What the selections remember for the rest of the run, whichever dialogue
// made them: the units of the files they opened (0: none).
struct krpbop_t {
  int siunit = 0;   // file of stored inputs
  int logunit = 0;  // log file
  char logmode = 'b';
  void reset() { services::reset_to_start(*this); }
};
extern krpbop_t krpbop_state;

// 1 when the first three characters of code are a basic-option code.
int krbop(std::string_view code);

// One part of the basic-options menu: part "top" (the frame, the title line
// and the three rows with the marks of the options in effect) or "bot" (the
// selection instructions).
void krdbop(std::string_view title, std::string_view part, int batch, int brief, char sti, int sif, int log,
            std::string& err);

// Carries out one selection: sign '+' selects, '-' deselects the three-letter
// lower-case code. state receives the line to show the user; title is the
// program's description (for the log-file banner).
void krpbop(char sign, std::string_view code, BasicState& s, std::string& state, std::string_view title,
            std::string& err);

// The end of a basic-options dialogue: batch running and brief prompts take
// effect, and the Report file gets the release and Stored-input file lines.
void krsbop(int batch, int brief, std::string& err);

// The basic-options dialogue of start-up. cmdline nonzero applies the keys
// -log, -lon and -sti of the command line first; nomenu nonzero on entry
// means the caller offers the options itself, and it is set to 1 as well
// when the command line carries -in=/-out= names or extra words.
void krcbop(std::string_view title, int cmdline, int& nomenu, std::string& err);

// The top lines of an options screen: the rule of "+", the title (after
// `lead` blanks) followed by " OPTIONS", and the legend.
void options_frame(int lead, std::string_view title, std::string_view legend, std::string& err);

// Writes the prompt and reads a selection line of 70 characters (from the
// terminal or the Stored-input file), in lower case.
void read_selection(std::string_view prompt, std::string& line, std::string& err);

// The log question: output to the terminal and the log file ("b", also for
// a blank answer) or just to the log file ("l").
void ask_log_mode(char& letter, std::string& err);

}  // namespace options

// Start-up of a run: every setting put to a known value, the unit table and
// the temporary log started, the command line read, the basic options taken
// from it, and the opening banner, program path, current directory and
// compiler written. Also the install directory and the release text.
#pragma once

#include <string>
#include <string_view>

#include "services/run_state.h"

namespace lifecycle {

// The install directory, read once per run.
struct krenv_t {
  char envkn = 'n';  // "n" not yet read, "y" read
  std::string dir;
  void reset() { services::reset_to_start(*this); }
};
extern krenv_t krenv;

// Default install directory on this platform.
constexpr std::string_view kDefaultInstallDir = "/usr/local/kr";

// Start-up. `options` nonzero asks for the basic-options step even when the
// command line does not.
void krstrt(std::string_view title, int options, std::string_view progname, int version, std::string& err);
// "s" forgets the cached install directory; "c" returns it (from the
// environment variable krdir, default /usr/local/kr) and its length.
void krlahenv(std::string_view action, std::string& dir, int& length, std::string& err);
// Obtains and writes the full path of the running program and the current
// directory.
void krpncd(std::string& err);
// The banner: title, library line and release text.
void echprv(std::string_view title, std::string& err);
// The release text of the library; stores the release number in /krruni/.
void relinf(std::string& text);
// The basic-options step as start-up runs it: applies the command-line keys
// "log", "lon" and "sti" and settles the temporary log. `value` nonzero
// allows the command-line keys to be applied; `nomenu` nonzero means that
// the caller offers the options itself.
void krcbop(std::string_view title, int value, int nomenu, std::string& err);
// Hands back the unit taken for a file of the basic options that was not
// opened. An opening that failed at the read of the file's creation
// information (a Stored-input file) leaves the file open on the unit: it
// is closed (close_left_file), so that the unit is free for the next file
// given it (the log made later).
void give_back_unit(int unit);
// Applies the batch and brief-prompts choices at the end of the basic options.
void krsbop(int batch, int brief, std::string& err);

}  // namespace lifecycle

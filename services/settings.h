// Run-control settings: the one-letter settings string KRRCON (/krrun/) and
// the integers that go with it (/krruni/), with their getters and setters.
#pragma once

#include <array>
#include <string>

#include "services/run_state.h"

namespace services {

// The positions of KRRCON that the run uses, by the setting each holds.
enum KrrconPosition : int {
  kRconRecovery = 1,          // "r" recovery mode (a bad answer is asked again), "n" not
  kRconProgramKind = 2,       // program-kind letter
  kRconStartupCode = 3,       // "c" or "n", set at start-up and read by nothing
  kRconPrompts = 5,           // "f" full prompts, "b" brief prompts
  kRconCommandFile = 7,       // "y" inputs come from a Command file
  kRconSilent = 8,            // "s" the run ends silently, "n" not
  kRconStoredInput = 9,       // "u" or "a" reading a Stored-input file, "n" the terminal
  kRconTestLayout = 10,       // "y" test unformatted files for the foreign record layout
  kRconAnswersStored = 11,    // "y" answers are stored on a file
  kRconConvertLayout = 12,    // "Y" convert and report, "y" convert silently, "n" not
  kRconArrayEcho = 13,        // Header Array echo: "y" on, "n" off, "l" local
  kRconOpenEcho = 15,         // "y" echo each opened file
  kRconDuplicatePolicy = 16,  // duplicate headers: "d", "k", "w" or "i"
  kRconCreationEcho = 17,     // "y" echo the creation information of opened files
  kRconDuplicatesMet = 18,    // "y" some file had duplicate headers
  kRconLog = 19,              // "n" no log, "b" terminal and log, "l" log only
  kRconDeleteIfOk = 20,       // "y" a file is deleted when the run ends without error
  kRconStopping = 21,         // "y" once the end-of-run sequence has begun
  kRconDeleteIfError = 22,    // "y" a file is deleted when the run ends with an error
  kRconReport = 23,           // "y" a Report file is written
  kRconWriteError = 25,       // "y" a write has failed
  kRconCompiler = 27,         // first of the two letters of the build code (27-28)
  kRconProgramName = 30,      // first of the eight letters of the program name (30-37)
};

// /krrun/: 128 one-letter settings, positions numbered from 1.
struct krrun_t {
  std::string krrcon = std::string(128, '?');
  // Position p (1-based) of KRRCON.
  char& at(int p) { return krrcon[std::size_t(p - 1)]; }
  // The start-of-run state: every position "?", then the defaults.
  void reset();
};
extern krrun_t krrun;

// The words of /krruni/ that the run uses, by what each holds.
enum KrruniWord : int {
  kRuniStoredInputUnit = 1,    // unit of the Stored-input file being read
  kRuniAnswersUnit = 2,        // unit of the file on which answers are stored
  kRuniLogUnit = 3,            // unit of the log file (or of the temporary log)
  kRuniWarningCount = 4,       // warnings issued so far
  kRuniReportUnit = 5,         // unit of the Report file
  kRuniDeleteIfOkUnit = 6,     // unit of the file deleted when the run ends without error
  kRuniDeleteIfErrorUnit = 7,  // unit of the file deleted when the run ends with an error
  kRuniRelease = 14,           // release number of the library
  kRuniVersionIndex = 15,      // program version index given by the main program
  kRuniStartDay = 49,          // day of the year the run started
  kRuniStartYear = 50,         // year the run started
  kRuniPresetWords = 50,       // words 1 to this one start at -1
};

// /krruni/: 52 integers, words numbered from 1.
struct krruni_t {
  std::array<int, 53> w{};  // w[0] unused
  int& word(int i) { return w[std::size_t(i)]; }
  void reset();  // words 1 to 50 set to -1, 51 and 52 to 0
};
extern krruni_t krruni;

// State of the two input sources kept by krstil: slot 1 the terminal,
// slot 2 a Stored-input file.
struct krstil_t {
  std::array<char, 3> ch{' ', ' ', ' '};
  std::array<int, 3> i1{}, i2{}, count{};
  void reset() { services::reset_to_start(*this); }
};
extern krstil_t krstil_state;

// Resets every setting to the start-of-run state (KRRCON, /krruni/ and krstil).
void reset_settings();

// Recovery mode (position 1).
void krsrec(int flag);
void krrec(int& rec, std::string& err);
// Program-kind letter (position 2).
void krsapn(char c);
char krapn();
// Position 3: "c" with a nonzero flag, else "n" (set at start-up, read by nothing).
void krsscc(int flag);
// Full or brief prompts (position 5).
void krsfpr(int flag);
void krfprt(int& full, std::string& err);
// Inputs from a Command file (position 7).
void krscmf(int flag);
void krcmdf(int& cmf, std::string& err);
// Silent end (position 8).
void krssil(int flag);
void krsil(int& sil, std::string& err);
// Stored-input file (position 9, unit in word 1).
void krssti(char letter, int unit, std::string& err);
void krsti(char& letter, int& unit, std::string& err);
// Record-layout conversion settings (positions 10 and 12).
void krstlf(int flag);
void krsclf(int flag1, int flag2);
void krtlf(int& flag, std::string& err);
void krclf(int& flag, int& report, std::string& err);
// Answers stored on a file (position 11, unit in word 2).
void krssif(int flag, int unit);
void krsif(int& flag, int& unit, std::string& err);
// Header Array echo (position 13): "on", "off" or "local".
void krseha(const std::string& word, std::string& err);
// `word` must be a buffer of exactly 5 characters; it receives the setting
// blank-padded to 5.
void kreha(std::string& word, std::string& err);
// Echo of opened files (position 15).
void krsefo(int flag);
void krefo(int& flag, std::string& err);
// Echo of creation information (position 17).
void krseci(int flag);
void kreci(int& flag, std::string& err);
// Log setting (position 19, unit in word 3).
void krslog(int flag, int unit, char letter, std::string& err);
void krlog(char& letter, int& unit, std::string& err);
// Stop state (position 21).
void krsstp(int flag);
int kristp();
// Report file (position 23, unit in word 5).
void krsrpt(int flag, int unit);
void krrpt(int& flag, int& unit, std::string& err);
// Write error seen (position 25).
void krswer(int flag);
// Compiler code (positions 27-28).
void krscmp(std::string& err);
void krccmp(std::string& name, std::string& err);
// Program name (positions 30-37).
void krsprn(const std::string& name, std::string& err);
void krprn(std::string& name, std::size_t len);
// Program version index (word 15).
void krspvi(int index);
void krpvi(int& index);
// State of the two input sources of the line readers.
void krstil(char action, char source, char& ch, int& i1, int& i2, int& count, std::string& err);

// Duplicate headers on Header Array files: the policy (position 16: "d"
// delete and fail, "k" keep and fail, "w" warn, "i" as "w") and whether any
// file had duplicates (position 18, "y"/"n").
// What krdphs keeps between calls: the first file found with duplicates.
struct krdphs_t {
  std::string first_file;  // blank until the first file is recorded
  void reset() { first_file.clear(); }
};
extern krdphs_t krdphs_state;

// Whether the policy refuses a file with duplicate headers ("d" deletes
// it, "k" keeps it): the run stops then, with "E-Duplicate headers".
inline bool duplicates_refused(char policy) { return policy == 'd' || policy == 'k'; }

// The policy and the occurred flag:
//   's' set the policy (and the flag, unless `occurred` is blank);
//   'o' a file on `unit` has duplicates: flag := occurred, policy returned,
//       "E-Duplicate headers" under policy "d" or "k";
//   '?' return the policy and the flag;
//   'm' end of run: the closing warning when duplicates were met under "w"/"i".
void krdphs(char action, char& policy, char& occurred, int unit, std::string& err);

}  // namespace services

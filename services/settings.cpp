/*
 * Keeps the run's switches as letters in one 128-character string and their units and counts in an
 * integer array, the two globals through which setters and getters meet. A setter turns a flag
 * into a letter; most getters turn it back and check it, since at() lets other code store any
 * letter. On an unexpected letter some getters store "n" and report, while others report and leave
 * it. Errors travel in the err string, tested with iserr(). reset_settings() comes first, because
 * a new string holds nothing but "?".
 */
#include "services/settings.h"

#include "services/errors.h"
#include "services/kr_types.h"
#include "services/strings.h"

namespace services {

krrun_t krrun;
krruni_t krruni;
krstil_t krstil_state;

// Positions not named here stay "?": the silent switch, both duplicate-header letters, the build
// code and the program name. They must be set before they are read; krsil, for example, reports an
// error on "?".
void krrun_t::reset() {
  krrcon.assign(128, '?');
  at(kRconRecovery) = 'r';
  at(kRconProgramKind) = ' ';
  at(kRconStartupCode) = 'n';
  at(kRconPrompts) = 'f';
  at(kRconCommandFile) = 'n';
  at(kRconStoredInput) = 'n';
  at(kRconTestLayout) = 'y';
  at(kRconAnswersStored) = 'n';
  at(kRconConvertLayout) = 'Y';
  at(kRconArrayEcho) = 'y';
  at(kRconOpenEcho) = 'y';
  at(kRconCreationEcho) = 'y';
  at(kRconLog) = 'n';
  at(kRconDeleteIfOk) = 'n';
  at(kRconStopping) = 'n';
  at(kRconDeleteIfError) = 'n';
  at(kRconReport) = 'n';
  at(kRconWriteError) = 'n';
}

void krruni_t::reset() {
  w.fill(0);
  // A preset of -1 tells a word not yet set from a stored 0; krpvi depends on this.
  for (int i = 1; i <= kRuniPresetWords; ++i) w[std::size_t(i)] = -1;
}

void reset_settings() {
  krrun.reset();
  krruni.reset();
  // Has to follow krruni.reset(), which leaves this word at -1: the count of warnings starts from
  // 0.
  krruni.word(kRuniWarningCount) = 0;
  krstil_state.reset();
}

namespace {
// Getter of a 0/1 setting whose unexpected letters are put back to "n".
void reset_to_n(int pos, std::string_view text, bool notice, std::string_view name, std::string& err) {
  // Stored before the report, so that the next call of the getter reads a valid letter and
  // succeeds.
  krrun.at(pos) = 'n';
  // An error already in err keeps its text, and the notice is then left out; the traceback call is
  // made either way.
  if (!iserr(err)) {
    seterr(err, text);
    if (notice) krpger(0);
  }
  peretm(name, err);
}
// Getter that leaves an unexpected letter in place.
void unexpected_value(int pos, bool notice, std::string_view name, std::string& err) {
  // Here err is not tested first, and the letter stays, so the getter fails on each call until a
  // setter stores a valid letter. Position 15 gives the text "KRRCON(15:15)".
  seterr(err, "E-UNEXPECTED VALUE OF KRRCON(" + std::to_string(pos) + ":" + std::to_string(pos) + ")");
  if (notice) krpger(0);
  peretm(name, err);
}
}  // namespace

void krsrec(int flag) { krrun.at(kRconRecovery) = flag != 0 ? 'r' : 'n'; }

void krrec(int& rec, std::string& err) {
  char c = krrun.at(kRconRecovery);
  if (c == 'r') rec = 1;
  else if (c == 'n') rec = 0;
  else {
    // An unexpected letter turns recovery off; it does not bring back the start-of-run "r".
    rec = 0;
    reset_to_n(kRconRecovery, "E-UNEXPECTED VALUE OF KRRCON(1:1)", false, "KRREC ", err);
  }
}

void krsapn(char c) { krrun.at(kRconProgramKind) = c; }
char krapn() { return krrun.at(kRconProgramKind); }
void krsscc(int flag) { krrun.at(kRconStartupCode) = flag != 0 ? 'c' : 'n'; }

void krsfpr(int flag) { krrun.at(kRconPrompts) = flag != 0 ? 'f' : 'b'; }

// When the letter is neither "f" nor "b", full keeps the value the caller gave it, so err must be
// tested before full is used. krcmdf, krefo and kreci treat their flags the same way.
void krfprt(int& full, std::string& err) {
  char c = krrun.at(kRconPrompts);
  if (c == 'f') full = 1;
  else if (c == 'b') full = 0;
  else unexpected_value(kRconPrompts, false, "KRFPRT", err);
}

void krscmf(int flag) { krrun.at(kRconCommandFile) = flag != 0 ? 'y' : 'n'; }

void krcmdf(int& cmf, std::string& err) {
  char c = krrun.at(kRconCommandFile);
  if (c == 'y') cmf = 1;
  else if (c == 'n') cmf = 0;
  else unexpected_value(kRconCommandFile, true, "KRCMDF", err);
}

void krssil(int flag) { krrun.at(kRconSilent) = flag != 0 ? 's' : 'n'; }

void krsil(int& sil, std::string& err) {
  char c = krrun.at(kRconSilent);
  if (c == 's') sil = 1;
  else if (c == 'n') sil = 0;
  else {
    sil = 0;
    reset_to_n(kRconSilent, "E-Unexpected Report info in KRRCON(8:8)", true, "KRSIL ", err);
  }
}

// The unit is stored only with "u" or "a". Letter "n" leaves the old unit in word 1, where krsti
// does not look while the letter is "n"; any other letter changes neither.
void krssti(char letter, int unit, std::string& err) {
  if (letter == 'u' || letter == 'a') {
    krrun.at(kRconStoredInput) = letter;
    krruni.word(kRuniStoredInputUnit) = unit;
  } else if (letter == 'n') {
    krrun.at(kRconStoredInput) = 'n';
  } else {
    internal_error("E-Unexpected ISSTI", "KRSSTI", err);
  }
}

// unit is written only when a Stored-input file is being read; otherwise the caller's value stays.
void krsti(char& letter, int& unit, std::string& err) {
  char c = krrun.at(kRconStoredInput);
  if (c == 'u' || c == 'a') {
    letter = c;
    unit = krruni.word(kRuniStoredInputUnit);
  } else if (c == 'n') {
    letter = 'n';
  } else {
    letter = 'n';
    reset_to_n(kRconStoredInput, "E-Unexpected STI info in KRRCON(9:9)", true, "KRSTI ", err);
  }
}

void krstlf(int flag) { krrun.at(kRconTestLayout) = flag != 0 ? 'y' : 'n'; }

// flag1 decides whether to convert and flag2 only whether to report it: (0, 1) gives "n", (1, 0)
// gives "y" and (1, 1) gives "Y".
void krsclf(int flag1, int flag2) { krrun.at(kRconConvertLayout) = flag1 == 0 ? 'n' : (flag2 != 0 ? 'Y' : 'y'); }

void krtlf(int& flag, std::string& err) {
  char c = krrun.at(kRconTestLayout);
  if (c == 'y') flag = 1;
  else if (c == 'n') flag = 0;
  else {
    flag = 0;
    reset_to_n(kRconTestLayout, "E-Unexpected Report info in KRRCON(10:10)", true, "KRTLF ", err);
  }
}

void krclf(int& flag, int& report, std::string& err) {
  char c = krrun.at(kRconConvertLayout);
  // Both results are worked out before the letter is checked. An unexpected letter gives 0 and 0,
  // which agrees with the "n" then stored.
  flag = (c == 'y' || c == 'Y') ? 1 : 0;
  report = c == 'Y' ? 1 : 0;
  if (c != 'y' && c != 'Y' && c != 'n') reset_to_n(kRconConvertLayout, "E-Unexpected Report info in KRRCON(12:12)", true, "KRCLF ", err);
}

void krssif(int flag, int unit) {
  if (flag != 0) {
    krrun.at(kRconAnswersStored) = 'y';
    krruni.word(kRuniAnswersUnit) = unit;
  } else {
    krrun.at(kRconAnswersStored) = 'n';
  }
}

void krsif(int& flag, int& unit, std::string& err) {
  char c = krrun.at(kRconAnswersStored);
  if (c == 'y') {
    flag = 1;
    unit = krruni.word(kRuniAnswersUnit);
  } else {
    flag = 0;
    if (c != 'n') reset_to_n(kRconAnswersStored, "E-Unexpected SIF info in KRRCON(11:11)", true, "KRSIF ", err);
  }
}

void krseha(const std::string& word, std::string& err) {
  // The length is taken before trailing blanks are dropped: "on" with three blanks, as kreha
  // returns it, is accepted, but with four it fails.
  if (word.size() >= 6) {
    seterr(err, "E-LEN(EHA) problem");
  } else {
    std::string_view w = kr::rtrim(word);
    if (w == "on") krrun.at(kRconArrayEcho) = 'y';
    else if (w == "off") krrun.at(kRconArrayEcho) = 'n';
    else if (w == "local") krrun.at(kRconArrayEcho) = 'l';
    else seterr(err, "E-Unexpected EHA");
  }
  if (iserr(err)) {
    krpger(0);
    peretm("KRSEHA", err);
  }
}

// An unexpected letter leaves both word and the setting unchanged.
void kreha(std::string& word, std::string& err) {
  if (word.size() != 5) {
    return internal_error("E-LLEHA problem", "KREHA ", err);
  }
  char c = krrun.at(kRconArrayEcho);
  if (c == 'y') word = "on   ";
  else if (c == 'n') word = "off  ";
  else if (c == 'l') word = "local";
  else {
    internal_error("E-UNEXPECTED VALUE OF KRRCON(13:13)", "KREHA ", err);
  }
}

void krsefo(int flag) { krrun.at(kRconOpenEcho) = flag != 0 ? 'y' : 'n'; }

void krefo(int& flag, std::string& err) {
  char c = krrun.at(kRconOpenEcho);
  if (c == 'y') flag = 1;
  else if (c == 'n') flag = 0;
  else unexpected_value(kRconOpenEcho, true, "KREFO ", err);
}

void krseci(int flag) { krrun.at(kRconCreationEcho) = flag != 0 ? 'y' : 'n'; }

void kreci(int& flag, std::string& err) {
  char c = krrun.at(kRconCreationEcho);
  if (c == 'y') flag = 1;
  else if (c == 'n') flag = 0;
  else unexpected_value(kRconCreationEcho, true, "KRECI ", err);
}

void krslog(int flag, int unit, char letter, std::string& err) {
  // Turning the log off looks at neither unit nor letter, so both may hold anything, and word 3
  // keeps the last unit.
  if (flag == 0) {
    krrun.at(kRconLog) = 'n';
    return;
  }
  krruni.word(kRuniLogUnit) = unit;
  if (letter == 'l' || letter == 'b') {
    krrun.at(kRconLog) = letter;
  } else {
    internal_error("E-Unexpected OUTCH", "KRSLOG", err);
  }
}

void krlog(char& letter, int& unit, std::string& err) {
  char c = krrun.at(kRconLog);
  if (c == 'l' || c == 'b') {
    letter = c;
    unit = krruni.word(kRuniLogUnit);
  } else if (c == 'n') {
    letter = 'n';
  } else {
    letter = 'n';
    reset_to_n(kRconLog, "E-Unexpected LOG info in KRRCON(19:19)", true, "KRLOG ", err);
  }
}

void krsstp(int flag) { krrun.at(kRconStopping) = flag != 0 ? 'y' : 'n'; }
// Any letter but "y" counts as not stopping, so this getter needs no err.
int kristp() { return krrun.at(kRconStopping) == 'y' ? 1 : 0; }

void krsrpt(int flag, int unit) {
  if (flag != 0) {
    krrun.at(kRconReport) = 'y';
    krruni.word(kRuniReportUnit) = unit;
  } else {
    krrun.at(kRconReport) = 'n';
  }
}

// unit is written only when a Report file is set; test flag before using it.
void krrpt(int& flag, int& unit, std::string& err) {
  char c = krrun.at(kRconReport);
  if (c == 'y') {
    flag = 1;
    unit = krruni.word(kRuniReportUnit);
  } else {
    flag = 0;
    if (c != 'n') reset_to_n(kRconReport, "E-Unexpected Report info in KRRCON(23:23)", true, "KRRPT ", err);
  }
}

void krswer(int flag) { krrun.at(kRconWriteError) = flag != 0 ? 'y' : 'n'; }

namespace {
// Ties the code that krscmp stores to the name krccmp returns; a code added to one must be added
// to the other.
struct Compiler {
  const char* code;
  const char* name;
};
// The sanitizer builds have codes of their own so that a run tells which
// build produced it.
constexpr Compiler kCompilers[] = {{"GC", "GCC"}, {"CL", "Clang"}, {"GS", "GCCsn"}, {"CS", "Clsan"}};
}  // namespace

// Clang defines __GNUC__ too, so it has to be tested before GCC, or a Clang build would be
// recorded as "GC".
void krscmp(std::string& /*err*/) {
#if defined(__clang__) && defined(__SANITIZE_ADDRESS__)
  const char* code = "CS";
#elif defined(__clang__)
  const char* code = "CL";
#elif defined(__GNUC__) && defined(__SANITIZE_ADDRESS__)
  const char* code = "GS";
#elif defined(__GNUC__)
  const char* code = "GC";
#else
  const char* code = "??";
#endif
  krrun.at(kRconCompiler) = code[0];
  krrun.at(kRconCompiler + 1) = code[1];
}

void krccmp(std::string& name, std::string& /*err*/) {
  std::string code = krrun.krrcon.substr(kRconCompiler - 1, 2);
  name = "??";
  for (const Compiler& c : kCompilers)
    if (code == c.code) name = c.name;
}

void krsprn(const std::string& name, std::string& err) {
  std::string n = kr::pad(name, 8);
  fbtrcs(n, "UPPER", err);
  // A failed conversion to upper case leaves the stored name as it was.
  if (iserr(err)) return peret("KRSPRN");
  // The replacement must be eight characters long, like the span it replaces from offset 29, or
  // the later positions would shift.
  krrun.krrcon.replace(kRconProgramName - 1, 8, n);
}

void krprn(std::string& name, std::size_t len) { name = kr::pad(krrun.krrcon.substr(kRconProgramName - 1, 8), len); }

void krspvi(int index) { krruni.word(kRuniVersionIndex) = index; }
// A negative word, such as the -1 of the reset, reads as index 1; 0 and above are returned as
// stored.
void krpvi(int& index) { index = krruni.word(kRuniVersionIndex) < 0 ? 1 : krruni.word(kRuniVersionIndex); }

void krstil(char action, char source, char& ch, int& i1, int& i2, int& count, std::string& err) {
  // Any source other than "n" means slot 2, without a check.
  const std::size_t slot = source == 'n' ? 1 : 2;
  krstil_t& s = krstil_state;
  switch (action) {
    case 'b':
      // Clears both slots, whatever the source.
      s.reset();
      break;
    case 's':
      // The count is not touched, so saving a position does not disturb the numbering.
      s.ch[slot] = ch;
      s.i1[slot] = i1;
      s.i2[slot] = i2;
      break;
    case 'i':
      // Counts first and then returns the result: the first "i" after "b" gives 1.
      count = ++s.count[slot];
      break;
    case '?':
      ch = s.ch[slot];
      i1 = s.i1[slot];
      i2 = s.i2[slot];
      count = s.count[slot];
      break;
    case 'L':
      // Leaves ch, i1 and i2 alone, for a caller that wants only the count.
      count = s.count[slot];
      break;
    default:
      internal_error(std::string("E-Unexpected ACTION= ") + action, "KRSTIL", err);
  }
}

}  // namespace services

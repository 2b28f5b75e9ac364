/*
 * Checks the run's settings, which are held as single letters at fixed positions of krrun and as
 * words of krruni, through the functions that set and read them. Letters are also written straight
 * into krrun, to bring a getter to a state its setter would not leave or to see what a setter
 * stored. Errors come back as text in the last argument, and calls expected to fail run inside
 * capture because they may also print. The last tests cover the program's name and version, the
 * state kept by krstil, and the lookup of constants by key.
 */
#include <gtest/gtest.h>

#include <functional>

#include "kr_test.h"
#include "services/constants.h"
#include "services/settings.h"

using krtest::capture;
using namespace services;

// Adds nothing to RunTest; it only gives these tests a suite name of their own.
class Settings : public krtest::RunTest {};

TEST_F(Settings, DefaultsAtTheStartOfARun) {
  std::string err;
  int v = -1;
  krrec(v, err);
  EXPECT_EQ(v, 1);
  krfprt(v, err);
  EXPECT_EQ(v, 1);
  krcmdf(v, err);
  EXPECT_EQ(v, 0);
  char letter = '?';
  int unit = 0;
  krlog(letter, unit, err);
  EXPECT_EQ(letter, 'n');
  krsti(letter, unit, err);
  EXPECT_EQ(letter, 'n');
  krefo(v, err);
  EXPECT_EQ(v, 1);
  kreci(v, err);
  EXPECT_EQ(v, 1);
  // The caller's string sets the width of the answer: five blanks go in, and "on" comes back
  // padded to five characters.
  std::string eha(5, ' ');
  kreha(eha, err);
  EXPECT_EQ(eha, "on   ");
  EXPECT_EQ(kristp(), 0);
  EXPECT_EQ(err, "");
  // Both words are read straight from krruni, not through a getter.
  EXPECT_EQ(krruni.word(kRuniStoredInputUnit), -1);
  EXPECT_EQ(krruni.word(kRuniStartYear), -1);
}

TEST_F(Settings, UnsetPositionsAreReportedByTheirGetters) {
  struct Case {
    int pos;
    std::function<void(std::string&)> get;
    const char* err;
    char after;  // the letter left in the position
  };
  // The letter 'x' means nothing to these getters. The first eight put 'n' in its place as they
  // report it, so a second call would find a valid letter; the last five report it and leave it
  // there.
  const Case cases[] = {
      {8, [](std::string& e) { int v; krsil(v, e); }, "E-Unexpected Report info in KRRCON(8:8)", 'n'},
      {1, [](std::string& e) { int v; krrec(v, e); }, "E-UNEXPECTED VALUE OF KRRCON(1:1)", 'n'},
      {9, [](std::string& e) { char l; int u; krsti(l, u, e); }, "E-Unexpected STI info in KRRCON(9:9)", 'n'},
      {11, [](std::string& e) { int f, u; krsif(f, u, e); }, "E-Unexpected SIF info in KRRCON(11:11)", 'n'},
      {23, [](std::string& e) { int f, u; krrpt(f, u, e); }, "E-Unexpected Report info in KRRCON(23:23)", 'n'},
      {19, [](std::string& e) { char l; int u; krlog(l, u, e); }, "E-Unexpected LOG info in KRRCON(19:19)", 'n'},
      {10, [](std::string& e) { int f; krtlf(f, e); }, "E-Unexpected Report info in KRRCON(10:10)", 'n'},
      {12, [](std::string& e) { int f, r; krclf(f, r, e); }, "E-Unexpected Report info in KRRCON(12:12)", 'n'},
      {7, [](std::string& e) { int v; krcmdf(v, e); }, "E-UNEXPECTED VALUE OF KRRCON(7:7)", 'x'},
      {15, [](std::string& e) { int v; krefo(v, e); }, "E-UNEXPECTED VALUE OF KRRCON(15:15)", 'x'},
      {17, [](std::string& e) { int v; kreci(v, e); }, "E-UNEXPECTED VALUE OF KRRCON(17:17)", 'x'},
      {5, [](std::string& e) { int v; krfprt(v, e); }, "E-UNEXPECTED VALUE OF KRRCON(5:5)", 'x'},
      {13, [](std::string& e) { std::string w(5, ' '); kreha(w, e); }, "E-UNEXPECTED VALUE OF KRRCON(13:13)", 'x'},
  };
  for (const Case& c : cases) {
    // Needed on each pass, since some getters leave the 'x' behind for the next case to find.
    reset_settings();
    krrun.at(c.pos) = 'x';
    std::string err;
    std::string out = capture([&] { c.get(err); });
    EXPECT_EQ(err, c.err) << c.pos;
    EXPECT_EQ(krrun.at(c.pos), c.after) << c.pos;
    // The getter prints a traceback line as well as setting the text, so the failure shows even if
    // the caller drops err.
    EXPECT_NE(out.find("(ERROR RETURN FROM ROUTINE: KR"), std::string::npos) << c.pos;
    // A pending error is not overwritten by the getters that reset the letter.
    if (c.after == 'n') {
      reset_settings();
      // The first call turned the letter into 'n', so the bad one has to be put back before the
      // getter can meet it again.
      krrun.at(c.pos) = 'x';
      std::string pending = "E-Earlier";
      capture([&] { c.get(pending); });
      EXPECT_EQ(pending, "E-Earlier") << c.pos;
    }
  }
}

TEST_F(Settings, SettersAndTheirRefusals) {
  std::string err;
  // The second argument counts only when the first is on: (1, 0) stores 'y', (1, 1) stores 'Y',
  // and (0, 1) stores plain 'n'.
  krsclf(1, 0);
  EXPECT_EQ(krrun.at(12), 'y');
  krsclf(1, 1);
  EXPECT_EQ(krrun.at(12), 'Y');
  krsclf(0, 1);
  EXPECT_EQ(krrun.at(12), 'n');

  krssti('a', 61, err);
  char l;
  int u;
  krsti(l, u, err);
  EXPECT_EQ(l, 'a');
  EXPECT_EQ(u, 61);
  capture([&] { krssti('z', 61, err); });
  EXPECT_EQ(err, "E-Unexpected ISSTI");

  err.clear();
  // The unit number is plausible; it is the letter 'q' that is refused.
  capture([&] { krslog(1, 62, 'q', err); });
  EXPECT_EQ(err, "E-Unexpected OUTCH");

  const struct {
    const char* word;
    const char* err;
    char letter;
  } eha[] = {{"off", "", 'n'}, {"local", "", 'l'}, {"on", "", 'y'}, {"of", "E-Unexpected EHA", 'y'},
             {"offish", "E-LEN(EHA) problem", 'y'}};
  // The order of the table matters, because a refused word must leave the letter of the last good
  // one: "on" stores 'y', and both "of" and "offish" then find it unchanged. "of" shows that a
  // shortened word is not accepted, while "offish", six characters long, is refused for its
  // length.
  for (const auto& c : eha) {
    err.clear();
    capture([&] { krseha(c.word, err); });
    EXPECT_EQ(err, c.err) << c.word;
    EXPECT_EQ(krrun.at(13), c.letter) << c.word;
  }
  err.clear();
  // One character short of the five that kreha accepts above, so it reports an error instead of
  // cutting the word.
  std::string shortbuf(4, ' ');
  capture([&] { kreha(shortbuf, err); });
  EXPECT_EQ(err, "E-LLEHA problem");
}

// Each flag setter writes the letter that its getter (or, where there is
// none, the position itself) reads back, for a zero and a nonzero flag.
TEST_F(Settings, FlagSettersAndTheirGetters) {
  // Adapts a getter that answers through a reference. Starting from -1 means that one which writes
  // nothing matches neither 0 nor 1.
  auto get = [](void (*g)(int&, std::string&)) {
    int v = -1;
    std::string err;
    g(v, err);
    EXPECT_EQ(err, "");
    return v;
  };
  struct Case {
    const char* name;
    std::function<void(int)> set;
    std::function<int()> read;  // 1 or 0 for the two letters of the position
  };
  const Case cases[] = {
      {"krsrec", krsrec, [&] { return get(krrec); }},
      {"krsfpr", krsfpr, [&] { return get(krfprt); }},
      {"krscmf", krscmf, [&] { return get(krcmdf); }},
      {"krssil", krssil, [&] { return get(krsil); }},
      {"krstlf", krstlf, [&] { return get(krtlf); }},
      {"krsefo", krsefo, [&] { return get(krefo); }},
      {"krseci", krseci, [&] { return get(kreci); }},
      {"krsstp", krsstp, [] { return kristp(); }},
      {"krsscc", krsscc, [] { return krrun.at(3) == 'c' ? 1 : krrun.at(3) == 'n' ? 0 : -1; }},
      {"krswer", krswer, [] { return krrun.at(25) == 'y' ? 1 : krrun.at(25) == 'n' ? 0 : -1; }},
      {"krssif", [](int f) { krssif(f, 63); },
       [] {
         // The unit counts only while the flag is on. An error, or a unit other than the 63 given
         // to the setter, turns into -1 and fails the comparison with 0 or 1.
         int f = -1, u = 0;
         std::string err;
         krsif(f, u, err);
         return err.empty() && (f == 0 || u == 63) ? f : -1;
       }},
      {"krsrpt", [](int f) { krsrpt(f, 64); },
       [] {
         int f = -1, u = 0;
         std::string err;
         krrpt(f, u, err);
         return err.empty() && (f == 0 || u == 64) ? f : -1;
       }},
  };
  for (const Case& c : cases) {
    // The 7 shows that a nonzero flag is stored as plain "on" and reads back as 1. The second 0
    // shows that the setter can also switch off what it had switched on.
    for (int flag : {0, 7, 0, 1}) {
      c.set(flag);
      EXPECT_EQ(c.read(), flag != 0 ? 1 : 0) << c.name << " flag " << flag;
    }
  }
  EXPECT_EQ(krapn(), ' ');
  krsapn('T');
  EXPECT_EQ(krapn(), 'T');
}

TEST_F(Settings, ProgramNameVersionAndCompiler) {
  std::string err;
  // The name is stored in capitals and krprn pads it to the length asked for: six letters in a
  // field of 8 gain two blanks.
  krsprn("fxprog", err);
  std::string name;
  krprn(name, 8);
  EXPECT_EQ(name, "FXPROG  ");
  // Thirteen letters are cut to the first eight, so a field of 10 still ends in two blanks.
  krsprn("ledoraprogram", err);
  krprn(name, 10);
  EXPECT_EQ(name, "LEDORAPR  ");
  int v = 0;
  krpvi(v);
  EXPECT_EQ(v, 1);
  krspvi(34000);
  krpvi(v);
  EXPECT_EQ(v, 34000);
  krscmp(err);
  std::string cname;
  krccmp(cname, err);
  EXPECT_NE(cname, "??");
  EXPECT_LE(cname.size(), 5u);
  krrun.at(27) = 'Q';
  krccmp(cname, err);
  EXPECT_EQ(cname, "??");
  EXPECT_EQ(err, "");
}

TEST_F(Settings, InputSourceState) {
  std::string err;
  char c = ' ';
  int a = 0, b = 0, n = 0;
  // With 'i', the letter 'n' raises the count and 'u' lowers it: two calls bring n to 2, and the
  // next brings it back to 1.
  krstil('i', 'n', c, a, b, n, err);
  krstil('i', 'n', c, a, b, n, err);
  EXPECT_EQ(n, 2);
  krstil('i', 'u', c, a, b, n, err);
  EXPECT_EQ(n, 1);
  c = 'q';
  a = 4;
  b = 5;
  krstil('s', 'u', c, a, b, n, err);
  // Blanked so that the 'q' seen after the '?' call must have come from what 's' stored. Neither
  // storing nor asking moves the count from 1.
  c = ' ';
  krstil('?', 'u', c, a, b, n, err);
  EXPECT_EQ(c, 'q');
  EXPECT_EQ(a, 4);
  EXPECT_EQ(n, 1);
  krstil('b', 'n', c, a, b, n, err);
  krstil('L', 'n', c, a, b, n, err);
  EXPECT_EQ(n, 0);
  // The count is already 0 here, and the call leaves it at 0 without an error.
  krstil('L', 'u', c, a, b, n, err);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(err, "");
  capture([&] { krstil('z', 'n', c, a, b, n, err); });
  EXPECT_EQ(err, "E-Unexpected ACTION= z");
}

TEST_F(Settings, Constants) {
  struct Case {
    const char* key;
    int value;
  };
  // Every answer is an integer, so the directory separator comes back as its character code.
  const Case cases[] = {{"ff", 12},        {"mmrli", 8000}, {"mmrlr", 8000},      {"mmrlch", 30000},
                        {"mmrdr", 200},    {"tab", 9},      {"page width", 80},   {"page length", 58},
                        {"chprl", 4},      {"chpi", 4},     {"machf", 6},         {"mxrecl", 32000},
                        {"max read length", 512},           {"case-sensitive file names", 1},
                        {"ctrlz", 26},     {"dirsep", '/'}};
  for (const Case& c : cases) {
    std::string err;
    int v = -1;
    krbnf1(c.key, v, err);
    EXPECT_EQ(v, c.value) << c.key;
    EXPECT_EQ(err, "") << c.key;
  }
  std::string err;
  int v = 0;
  // The same words in small letters are a valid key in the table above, so keys are matched with
  // regard to case.
  capture([&] { krbnf1("PAGE WIDTH", v, err); });
  EXPECT_EQ(err, "E-Unexpected key");

  err.clear();
  std::string text(5, ' ');
  int len = 0;
  // The text is cut to the caller's five characters, but len reports the full ten digits, which
  // lets a caller notice the cut.
  krbnfc("max int", text, len, err);
  EXPECT_EQ(text, "21474");
  EXPECT_EQ(len, 10);
  text.assign(3, ' ');
  krbnfc("npch", text, len, err);
  // A single character with code 1, padded with blanks to the caller's three; len counts only the
  // character itself.
  EXPECT_EQ(text, std::string("\x01  ", 3));
  EXPECT_EQ(len, 1);
  EXPECT_EQ(err, "");
  std::string out = capture([&] { krbnfc("xyz", text, len, err); });
  EXPECT_EQ(err, "E-Unexpected key");
  EXPECT_NE(out.find(" Unexpected KEY 'xyz'."), std::string::npos);
  // An unknown key is reported and returned as an error, without the fatal stop of the message
  // formatter.
  EXPECT_EQ(out.find("A fatal error"), std::string::npos);
}

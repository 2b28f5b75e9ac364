// The Command file held in memory statement by statement, and the integer,
// real and character work arrays that a routine holds for the length of one
// call.
#pragma once

#include <string>

#include "services/kr_types.h"

namespace tables {

// Statement k runs from cmch(cmst(k)) to cmch(cmen(k)); cmst(k) is made
// negative once the statement has been processed.
struct krcm_t {
  int MMCM = 0, MMCMCH = 0;
  int ncmst = 0;  // statements found by the Command-file reader
  bool allocated = false;
  kr::Vec1<int> cmst, cmen;
  kr::Vec1<char> cmch;
  void reset() { *this = krcm_t{}; }
};
extern krcm_t krcm;

struct kriwk_t {
  int size = 0;
  bool allocated = false;
  kr::Vec1<int> iwork;
  void reset() { *this = kriwk_t{}; }
};
extern kriwk_t kriwk;

struct krrwk_t {
  int size = 0;
  bool allocated = false;
  kr::Vec1<float> rwork;
  void reset() { *this = krrwk_t{}; }
};
extern krrwk_t krrwk;

// Elements of cwork are 1024 characters.
struct krcwk_t {
  int size = 0;
  bool allocated = false;
  kr::Vec1<std::string> cwork;
  void reset() { *this = krcwk_t{}; }
};
extern krcwk_t krcwk;

// Action "p" or "d"; nlines statements and nchars characters.
void kralcm(char action, int nlines, int nchars, std::string& err);
void kraiw(int n, std::string& err);
void krdiw(std::string& err);
void krarw(int n, std::string& err);
void krdrw(std::string& err);
void kracw(int n, std::string& err);
void krdcw(std::string& err);

}  // namespace tables

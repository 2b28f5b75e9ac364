// The integer, real and character work arrays that the header transfer holds
// for the length of one call.
#pragma once

#include <string>

#include "services/kr_types.h"
#include "services/run_state.h"

namespace header_array {

struct kriwk_t {
  int size = 0;
  bool allocated = false;
  kr::Vec1<int> iwork;
  void reset() { services::reset_to_start(*this); }
};
extern kriwk_t kriwk;

struct krrwk_t {
  int size = 0;
  bool allocated = false;
  kr::Vec1<float> rwork;
  void reset() { services::reset_to_start(*this); }
};
extern krrwk_t krrwk;

// Elements of cwork are 1024 characters.
struct krcwk_t {
  int size = 0;
  bool allocated = false;
  kr::Vec1<std::string> cwork;
  void reset() { services::reset_to_start(*this); }
};
extern krcwk_t krcwk;

// Allocate (n elements) and free each work array.
void kraiw(int n, std::string& err);
void krdiw(std::string& err);
void krarw(int n, std::string& err);
void krdrw(std::string& err);
void kracw(int n, std::string& err);
void krdcw(std::string& err);

}  // namespace header_array

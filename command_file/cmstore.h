// The Command-file statement store: every statement of the Command file in
// its one-line stored form, one after another in one character array, with
// the first and last position of each statement. A negative start marks a
// statement that a consumer has taken.
#pragma once

#include <cstdint>
#include <string>

#include "services/kr_types.h"

namespace command_file {

struct krcm_t {
  kr::Vec1<char> cmch;          // characters of all statements, capacity MMCMCH
  kr::Vec1<std::int32_t> cmst;  // first position of each statement, capacity MMCM
  kr::Vec1<std::int32_t> cmen;  // last position of each statement
  std::int32_t MMCM = 0;
  std::int32_t MMCMCH = 0;
  std::int32_t NCM = 0;  // statements stored
  bool allocated = false;
  void reset() { *this = krcm_t{}; }
};
extern krcm_t krcm;

// Action "p" allocates the store at the given numbers of statements and
// characters; "d" frees it and allocates it again (values are lost).
void kralcm(char action, int statements, int characters, krcm_t& cm, std::string& err);

// Statement n as a text (from |cmst(n)| to cmen(n)).
std::string cm_statement(const krcm_t& cm, int n);

}  // namespace command_file

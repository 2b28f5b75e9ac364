// Module verbal_description: the verbal description of a simulation, lines
// of 79 characters, stored with the results on the Solution file.
#pragma once

#include <string>

#include "services/kr_types.h"
#include "services/run_state.h"

namespace tables {

struct verbal_description_t {
  kr::Vec1<std::string> desc;  // NUMDES lines of 79 characters
  int NUMDES = 0;              // lines allocated
  int CURNUM = 0;              // lines filled
  void reset() { services::reset_to_start(*this); }
};
extern verbal_description_t verbal_description;

}  // namespace tables

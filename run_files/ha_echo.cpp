#include "run_files/ha_echo.h"

#include <new>

#include "services/errors.h"
#include "services/kr_types.h"
#include "services/settings.h"

namespace run_files {

HaEchoOff::HaEchoOff(std::string& err) : saved_(5, ' ') {
  services::kreha(saved_, err);
  if (services::iserr(err)) return;
  services::krseha("off", err);
  active_ = !services::iserr(err);
}

void HaEchoOff::restore(std::string& err) {
  if (!active_) return;
  active_ = false;
  services::krseha(std::string(kr::rtrim(saved_)), err);
}

HaEchoOff::~HaEchoOff() {
  // After an error the setting is still put back; a second failure cannot
  // be reported here and leaves the echo off.
  std::string e;
  try {
    restore(e);
  } catch (const std::bad_alloc&) {
    // The run is ending for want of memory: the echo stays off.
  }
}

}  // namespace run_files

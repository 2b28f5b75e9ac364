// The echo of Header Array writes switched off while a writer of whole
// files works, and put back as it was when the writer returns.
#pragma once

#include <string>

namespace run_files {

class HaEchoOff {
 public:
  // Saves the setting and switches the echo off; a failure leaves err set
  // (and nothing to put back).
  explicit HaEchoOff(std::string& err);
  // Puts the saved setting back now; err is set when that fails.
  void restore(std::string& err);
  // Puts the setting back when the guard goes (a failure then is not reported).
  ~HaEchoOff();
  HaEchoOff(const HaEchoOff&) = delete;
  HaEchoOff& operator=(const HaEchoOff&) = delete;

 private:
  std::string saved_;
  bool active_ = false;
};

}  // namespace run_files

// Clock and dates: date and time texts for banners, logs and file stamps,
// month names and numbers, day numbers, the elapsed-time clock of the run and
// a random-number pair.
#pragma once

#include <random>
#include <string>
#include <string_view>

#include "services/run_state.h"

namespace services {

// State of the clock services.
struct krclck_t {
  int read = 0;        // 1 once krcpu has read the clock
  std::mt19937 gen{};  // generator of krrand, re-seeded by krsrnd
  void reset() { services::reset_to_start(*this); }
};
extern krclck_t krclck;

// Date text "DD-MON-YYYY" (11 characters) of today.
void krdate(std::string& text, std::string& err);
// Time text "HH:MM:SS" (8 characters) of now.
void krtime(std::string& text);
// "at HH:MM:SS on DD-MON-YYYY" in a field of text.size() characters (at least 40).
void krtdc(std::string& text, std::string& err);
// Month name "JAN".."DEC" of a two-character month number "01".."12".
void krmnth(std::string_view number, std::string& name, std::string& err);
// Month number 1..12 of a month name "JAN".."DEC" (capitals, exact); found 0
// and number untouched for any other text.
void krcmn(std::string_view name, int& number, int& found);
// Day of the year of a date (year of two or four digits); a month outside
// 1..12 gives 0.
int krdno(int month, int day, int year);
// Four-digit year of a two-digit one.
int kryno(int yy);
// Seconds since midnight at the start of the day on which the run started
// (/krruni/ kRuniStartDay and kRuniStartYear).
void krcpu(float& seconds, std::string& err);
// krcpu for a given clock reading: month, day, two-digit year and hundredths
// of a second since midnight.
void krcpu_at(int month, int day, int yy, long long hundredths, float& seconds, std::string& err);
// A random real r*low + (1-r)*high, r uniform on [0, 1).
float krrand(float low, float high);
// Re-seeds the generator when flag is nonzero (the first argument is not read).
void krsrnd(int unused, int flag);

}  // namespace services

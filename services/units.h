// The unit table: unit numbers 51 to 290 handed out on request, each with a
// six-character description, a record width and a temporary-copy mark.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace services {

constexpr int kFirstUnit = 51;
constexpr int kLastUnit = 290;
constexpr int kUnitSlots = 240;

struct krunits_t {
  std::array<int, kUnitSlots + 1> inuse{};                // 1-based slots
  std::array<std::string, kUnitSlots + 1> desc{};         // 6 characters
  std::array<int, kUnitSlots + 1> width{};
  std::array<char, kUnitSlots + 1> tempcopy{};
  krunits_t() { reset(); }
  void reset() {
    inuse.fill(0);
    desc.fill(std::string(6, ' '));
    width.fill(80);
    tempcopy.fill('?');
  }
};
extern krunits_t krunits;

// The table itself; `unit` is in and out, `desc` in for "new", out for "desc"
// and "tempc?".
void kruni2(std::string_view action, int& unit, std::string& desc, std::string& err);
// What most callers use: as kruni2 with a blank description.
void krunit(std::string_view action, int& unit, std::string& err);
// Tells which file is open on `unit`: "(" + text + " 'name'.)" to the
// terminal (dest 0) or, as "! " comment lines, to the unit dest.
void kriefn(int dest, int unit, std::string_view text, std::string& err);
// The same note for a file known by its name (one no longer open).
void krienm(int dest, std::string_view name, std::string_view text, std::string& err);

}  // namespace services

/*
 * Packs statements end to end into one character array and records the 1-based first and last
 * position of each; an empty statement ends one position before it starts.
 */
#include "cm_store.h"

#include <algorithm>

namespace krtest {

void fill_store(tables::krcm_t& cm, const std::vector<std::string>& statements) {
  int chars = 0;
  for (const auto& s : statements) chars += int(s.size());
  cm.reset();
  cm.MMCM = int(statements.size());
  cm.MMCMCH = chars;
  cm.cmst.assign(statements.size(), 0);
  cm.cmen.assign(statements.size(), 0);
  cm.cmch.assign(std::size_t(chars), ' ');
  cm.allocated = true;
  int pos = 1;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    // For "AB" and "C" the starts are 1 and 3 and the ends 2 and 3.
    cm.cmst(long(i) + 1) = pos;
    for (char c : statements[i]) cm.cmch(pos++) = c;
    cm.cmen(long(i) + 1) = pos - 1;
  }
  cm.ncmst = int(statements.size());
}

}  // namespace krtest

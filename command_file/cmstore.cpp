/*
 * Allocates the arrays of the statement store and gives back single statements as text. Both
 * routines work on the store passed to them, so krcm need not be the one used.
 */
#include "command_file/cmstore.h"

#include <new>

#include "services/errors.h"

namespace command_file {

krcm_t krcm;

void kralcm(char action, int statements, int characters, krcm_t& cm, std::string& err) {
  using namespace services;
  if (action != 'p' && action != 'd') {
    seterr(err, "E-Unexpected ACTION");
    krpger(0);
    return peretm("KRALCM", err);
  }
  // Only 'p' refuses a store already allocated; 'd' goes on and replaces its contents with blanks
  // and zeros.
  if (action == 'p' && cm.allocated) {
    kraerr(1, err);
    return peret("KRALCM");
  }
  if (statements < 0) statements = 0;
  if (characters < 0) characters = 0;
  try {
    cm.cmch.clear();
    cm.cmst.clear();
    cm.cmen.clear();
    cm.cmch.assign(std::size_t(characters), ' ');
    cm.cmst.assign(std::size_t(statements), 0);
    cm.cmen.assign(std::size_t(statements), 0);
  } catch (const std::bad_alloc&) {
    cm.allocated = false;
    kraerr(1, err);
    return peret("KRALCM");
  }
  cm.MMCM = statements;
  cm.MMCMCH = characters;
  cm.allocated = true;
}

std::string cm_statement(const krcm_t& cm, int n) {
  std::string s;
  int st = cm.cmst(n) < 0 ? -cm.cmst(n) : cm.cmst(n);
  // Both ends are included: start -5 and end 8 give the four characters 5 to 8.
  for (int i = st; i <= cm.cmen(n); ++i) s.push_back(cm.cmch(i));
  return s;
}

}  // namespace command_file

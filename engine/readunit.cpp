/*
 * Delegates logical-file switches to the opener held in ReadUnit.
 */
#include "engine/readunit.h"

#include "services/errors.h"
#include "services/message.h"

namespace engine {

void use_file(int lfn, ReadUnit& ru, std::string& err) {
  // With none open, lfn 0 also returns here, even without an opener.
  if (lfn == ru.file) return;
  if (!ru.open_file) {
    services::seterr(err, "E-No logical-file opener");
    services::krpger(0);
    return;
  }
  ru.open_file(lfn, ru, err);
}

}  // namespace engine

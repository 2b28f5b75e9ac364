/*
 * Defines the solve layer's shared words and forwards equation-name requests when possible.
 */
#include "sparse/shared.h"

namespace sparse {

dxwens_t dxwens;
fxsin1_t fxsin1;
fxeqnm_t fxeqnm;

void kreqn1(int eq, std::string& text, int& length, std::string& err) {
  if (fxeqnm.kreqn1 != nullptr) fxeqnm.kreqn1(eq, text, length, err);
}

}  // namespace sparse

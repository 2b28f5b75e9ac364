#include "sparse/shared.h"

namespace sparse {

dxwens_t dxwens;
fxsin1_t fxsin1;

void kreqn1(int /*eq*/, std::string& /*text*/, int& /*length*/, std::string& /*err*/) {}

}  // namespace sparse

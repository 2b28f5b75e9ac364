// The statements of the `ledora` program as data.
#pragma once

#include "models/description/model_desc.h"

namespace models {

// Views of a data base of regional value flows and trade: national accounts, trade and tax-rate views, balance checks and marks of negative values.
const ModelDesc& ledora_desc();

}  // namespace models

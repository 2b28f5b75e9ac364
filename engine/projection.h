// Projection mappings: an integer coefficient over a product set that gives,
// for each element of the product, the element number of one of its two
// factor sets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The projection-mapping record: the mapping coefficient, the product set,
// its first factor (varying fastest in the product), its second factor,
// and the factor onto which the mapping projects.
struct ProjectionRecord {
  int coef = 0, prods = 0, first = 0, second = 0, target = 0;
};
// The bytes of the record as the statement unit holds it (4 blanks first).
std::vector<unsigned char> projection_record_bytes(const ProjectionRecord& r);

// Executes one projection-mapping statement read from `unit`: caller "fx"
// (a generated program: kind record "pm" first, values through the
// program's storage) or "pv" (values in the run-time integer stores). due:
// the statement's own action for this pass.
void fxpmp(std::string_view caller, int unit, int due, std::string& err);

}  // namespace engine

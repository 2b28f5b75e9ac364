/*
 * Prints a run of reals by handing it to kroare with default RunLabels; the one-element set tables
 * only fill the arguments that kroare requires.
 */
#include "text_output/krtoar.h"

#include <span>

#include "services/errors.h"
#include "text_output/tx_write.h"

namespace text_output {

void krtoar(char dest, int unit, int arsize, const float* values, int start, int count, int stride,
            std::string& err) {
  // No labels: one-element dummy set tables.
  static const std::string names[1] = {std::string(12, ' ')};
  static const int elad[1] = {1};
  SetTable sets{std::span<const std::string>(names, 1), " ", std::span<const int>(elad, 1),
                std::span<const std::string>(names, 1)};
  // A negative arsize becomes an empty span; cast directly to std::size_t it would be a huge
  // length.
  kroare(dest, unit, std::span<const float>(values, std::size_t(arsize < 0 ? 0 : arsize)), start, count, stride,
         RunLabels{}, sets, err);
  if (services::iserr(err)) services::peret("KRTOAR");
}

}  // namespace text_output

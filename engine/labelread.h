// Reading a real coefficient from a Header Array file with a check of the
// set and element labelling stored with it (check-on-read), and reading a
// real array back from the direct-access coefficient work file.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "header_array/ha_common.h"
#include "header_array/ha_get.h"
#include "header_array/ha_labels.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace engine {

// What the model expects of the labelling of the array read: the
// coefficient's name, its arguments with their set numbers, and for each
// argument 0 (the whole set) or k (the READ fixes it to the k-th element).
// The set tables are the model's (names, sizes, known-elements letters,
// first-element positions; the element names of the element store).
struct ExpectedLabels {
  std::string coef_name = std::string(12, ' ');
  int ndim = 0;
  std::array<int, 7> setno{};
  std::array<int, 7> elno{};
  const tables::pvinc5_t* sets = &tables::pvinc5;
  const tables::pvinc3_t* elements = &tables::pvinc3;
};

// The check-on-read letters of a READ, one for each thing compared. sets,
// elements, coefficients (the coefficient's name): "f" a difference is
// fatal, "w" (or "y") a warning, "n" not compared; exact: "y" also compares
// fixed elements and sets of one element, and the number of arguments.
struct CheckOnRead {
  char sets = 'n';
  char elements = 'n';
  char coefficients = 'n';
  char exact = 'n';
  bool operator==(const CheckOnRead&) const = default;
};

// The letters that turn every comparison off.
inline constexpr CheckOnRead kNoCheckOnRead{};

// Compares the labelling read from the file (`got`, as the label reader
// returns it) with what the model expects, as the check-on-read letters
// settings say. agree is 1 when nothing reportable was found. The error
// text is unchanged when all agrees or every mismatch is switched off; a
// warning leaves "W-Check-on-read warning (see KRD-3, section 4.4)"
// (counted); a fatal mismatch leaves "E:Check-on-read fatal error" with the
// traceback.
void fxcse(const CheckOnRead& settings, std::string_view header, const ExpectedLabels& want,
           const header_array::LabelsIn& got, int& agree, std::string& err);

// Reads the whole real array at the header into the work vector from
// position `start` (counts receives its dimensions; nconsider as for the
// reader), then checks its labelling unless settings are kNoCheckOnRead.
// labels is the caller's label buffer: its element list (and list_name) is
// the room for the element names read from the file.
void fxgtrv(int unit, std::string_view header, std::span<float> work, std::string_view work_name, int start,
            header_array::Dims7& counts, int nconsider, std::string& long_name, int echo,
            const CheckOnRead& settings, const ExpectedLabels& want, header_array::LabelsIn& labels,
            std::string& err);

// Reads the block of sizes E of the real array at the header into the
// destination a (declared extents D) from the first indices F, through the
// work vector from wstart where the stored shape needs it (asked of
// work_for only then), then the same check as fxgtrv.
void fxgr7c(int unit, std::string_view header, std::span<float> a, const header_array::Dims7& D,
            const header_array::Dims7& F, const header_array::Dims7& E, int echo, std::string& long_name,
            const header_array::WorkFor& work_for, int wstart, const CheckOnRead& settings,
            const ExpectedLabels& want, header_array::LabelsIn& labels, std::string& err);

// Reads a real array at record `rec` of the direct-access coefficient work
// file into a (declared extents D) from the first indices F; the sizes
// found must be the expected ones ("E-Sizes not as expected").
void r7rdc(int unit, int rec, const header_array::Dims7& D, std::span<float> a, const header_array::Dims7& F,
           const header_array::Dims7& expected, std::string& err);

}  // namespace engine

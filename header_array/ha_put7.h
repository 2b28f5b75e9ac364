// Writer of real arrays of up to seven dimensions, with or without set and
// element labels, stored "FULL" or "SPSE" by the sparse rule.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "header_array/ha_common.h"
#include "header_array/ha_labels.h"
#include "services/run_state.h"

namespace header_array {

// The sparse-writing and sparse-echo switches of the run (set by the
// Command-file statements "WHS" and "ESH" and the basic options "whs" and
// "esh"). They live here, below the option readers that set them.
struct ha_sparse_switches_t {
  int whs = 0;  // write Header arrays sparsely when the values allow (off unless asked for)
  int esh = 0;  // echo sparse header reads and writes
  void reset() { services::reset_to_start(*this); }
};
extern ha_sparse_switches_t ha_sparse_switches;

// Writes the block (first indices F, counts d) of a (declared extents D).
// labels non-null: "RE" with a label record; null: "RL". Every argument is
// checked before the header record is written.
void put7re(int unit, std::string_view header, std::span<const float> a, const Dims7& D, const Dims7& F,
            const Dims7& d, const LabelsOut* labels, std::string_view long_name, int max_rec, int echo,
            std::string& err);
// put7re for a whole array of counts d held as its entries: positions
// (1-based, column-major, strictly increasing) and values, zeros allowed.
// Written exactly as put7re writes the same values: "SPSE" from the
// non-zero entries when the sparse rule says so, otherwise "FULL" record by
// record from the entries, never holding the whole array.
void put7re_entries(int unit, std::string_view header, const Dims7& d, const LabelsOut* labels,
                    std::string_view long_name, int max_rec, int echo, std::span<const int> pos,
                    std::span<const float> val, std::string& err);
// put7re without labels ("RL").
void put7r(int unit, std::string_view header, std::span<const float> a, const Dims7& D, const Dims7& F,
           const Dims7& d, std::string_view long_name, int max_rec, int echo, std::string& err);

}  // namespace header_array

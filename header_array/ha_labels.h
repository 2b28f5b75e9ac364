// The set and element labels of "RE" arrays: the label record and the
// element-name records that follow it, read and written.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "header_array/ha_common.h"

namespace header_array {

// The label values of an "RE" array as read, and the element list built
// from them. Per-dimension entries have room for `capacity` dimensions.
struct LabelsIn {
  int flag_dim = 0, acdim = 0, nkset = 0, nelt = 0, flag_elements = 0;
  std::string coef_name = std::string(12, ' ');
  std::vector<std::string> single_names;  // 12 characters each
  std::vector<std::string> set_names;     // 12 characters each
  std::vector<int> dim_set;
  std::string codes;                      // one character per dimension
  std::vector<int> per_dim;
  std::vector<int> first_elt;
  int sets_read = 0;
  std::vector<int> set_sizes_read;
  int tpstel = 0;
  // The element list (12-character names) and its name for capacity reports.
  std::vector<std::string> list;
  std::string list_name = "MMELEM";
  // Clears the values and gives every per-dimension entry `capacity` room.
  void reset(int capacity = 7);
};

// Replaces a stored logical by 1 when its lowest-order byte is not zero and
// by 0 otherwise.
void krclog(std::int32_t& value);

// The worker. mode "t": NKSET only; "b": passes over the NKSET groups;
// "T": the whole label record and TPSTEL; "B": the element-name records into
// the element list, using the values of an earlier "T" read. sizes are the
// expected counts of the dimensions (at least 7 entries).
void rdhse(int unit, std::span<const int> sizes, char mode, LabelsIn& L, int capacity, std::string& err);
// "T" with the store flag on, "t" with it off.
void rdhset(int unit, std::span<const int> sizes, int store, LabelsIn& L, int capacity, std::string& err);
// "B" with the store flag on, "b" with it off.
void rdhseb(int unit, std::span<const int> sizes, int store, LabelsIn& L, int capacity, std::string& err);
// rdhset then rdhseb: the whole label part of an "RE" array.
void rdhase(int unit, std::span<const int> sizes, int store, LabelsIn& L, int capacity, std::string& err);

// Writing: the set and element labels of an "RE" array, one entry per
// dimension 1 .. ACDIM in set_names, codes, per_dim and elad.
struct LabelsOut {
  int flag_dim = 0;
  int acdim = 0;
  std::string coef_name;                  // 12 characters
  int flag_elements = 0;
  std::span<const std::string> set_names;
  std::string_view codes;                 // "k", "e" or "u" per dimension
  std::span<const int> per_dim;
  std::span<const int> elad;              // position in `elements` per dimension
  std::span<const std::string> elements;  // the element-name list
};

// The label checks made before anything of an array is written; marks the
// "k" dimensions that open a new set and collects the single-element names.
// False with err set.
bool check_labels(const LabelsOut& L, const Dims7& d, std::vector<int>& marked, std::vector<std::string>& singles,
                  std::string& err);
// The label record and one group of element names per marked dimension; a
// failure ends with the traceback line of the writer `name` (with the Error
// text of a write the system refused). False then.
bool write_labels(int unit, const LabelsOut& L, const Dims7& d, const std::vector<int>& marked,
                  const std::vector<std::string>& singles, std::string_view name, std::string& err);

}  // namespace header_array

// Duplicate headers: two arrays on one Header Array file whose headers are
// equal apart from case. New files are checked when they are closed and kept
// or deleted by the run's policy (KRRCON(16:16): "d" delete and fail, "k"
// keep and fail, "w" warn, "i" as "w"); KRRCON(18:18) says whether any file
// had duplicates ("y"/"n").
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace header_array {

// What krdphs keeps between calls: the first file found with duplicates.
struct krdphs_t {
  std::string first_file;  // blank until the first file is recorded
  void reset() { first_file.clear(); }
};
extern krdphs_t krdphs_state;

// Closes a Header Array file that this run wrote: status "delete" (any case)
// closes and deletes it at once; any other status checks it for duplicate
// headers first.
void clnwhf(int unit, std::string_view status, std::string& err);

// Reports duplicates among the first `count` headers of list (positions
// counted from 1); nodup 1 when there are none. The list holds `capacity`
// entries.
void duphd(int capacity, int count, std::span<const std::string> list, int& nodup, std::string& err);

// The policy and the occurred flag:
//   's' set the policy (and the flag, unless `occurred` is blank);
//   'o' a file on `unit` has duplicates: flag := occurred, policy returned,
//       "E-Duplicate headers" under policy "d" or "k";
//   '?' return the policy and the flag;
//   'm' end of run: the closing warning when duplicates were met under "w"/"i".
void krdphs(char action, char& policy, char& occurred, int unit, std::string& err);

}  // namespace header_array

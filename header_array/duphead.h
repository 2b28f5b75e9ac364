// Duplicate headers: two arrays on one Header Array file whose headers are
// equal apart from case. New files are checked when they are closed and kept
// or deleted by the run's policy (KRRCON(16:16): "d" delete and fail, "k"
// keep and fail, "w" warn, "i" as "w"); KRRCON(18:18) says whether any file
// had duplicates ("y"/"n").
#pragma once

// The policy itself is a run setting: services::krdphs (settings.h).

#include <span>
#include <string>
#include <string_view>

namespace header_array {

// Closes a Header Array file that this run wrote: status "delete" (any case)
// closes and deletes it at once; any other status checks it for duplicate
// headers first.
void clnwhf(int unit, std::string_view status, std::string& err);

// Reports duplicates among the first `count` headers of list (positions
// counted from 1); nodup 1 when there are none. The list holds `capacity`
// entries.
void duphd(int capacity, int count, std::span<const std::string> list, int& nodup, std::string& err);


}  // namespace header_array

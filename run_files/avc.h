// The AVC file: for every coefficient held in memory that is not a
// post-simulation one, the average of its value before the simulation (on
// the SLC file) and after it (on the UDC file), under the same header
// ("0001" ...). Written once, after the SLC and UDC files are complete and
// the AVC file has received its tables; the model tables are those of
// tables::pvinc1, pvinc5 and pvinc3.
#pragma once

#include <string>
#include <string_view>

namespace run_files {

// udc_name and slc_name: the files to reopen; avc_unit: the AVC file, open;
// last_coef: the last coefficient number which may have values. The AVC
// file is closed (kept) at the end.
void fxwavc(std::string_view udc_name, std::string_view slc_name, int avc_unit, int last_coef, std::string& err);

}  // namespace run_files

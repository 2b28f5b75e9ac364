// The records of a READ, WRITE or DISPLAY statement read back from their
// bytes (which run_files/stmt_records.h writes), before any field is checked
// against the tables.
#pragma once

#include <string>
#include <vector>

#include "run_files/stmt_records.h"

namespace engine::rwd {

// What a record's reader found: the record whole, cut short, or with its
// count of arguments outside 0 to 7 (nothing after the count is read).
enum class RecordRead { whole, cut_short, bad_count };

// The mapping record; the length of the long name that the EXS file adds
// is not read. False when the bytes are not a whole record.
bool mapping_record_parse(const std::vector<unsigned char>& bytes, run_files::RwdMappingRecord& r);
// The main record; the letter after the label is not read.
RecordRead main_record_parse(const std::vector<unsigned char>& bytes, run_files::RwdMainRecord& r);
// The long name of `width` characters (none when width is not positive).
bool long_name_record_parse(const std::vector<unsigned char>& bytes, int width, std::string& name);
// The argument record of a statement of form actp ('c' or 'S') over nind
// arguments (0 to 7); at most 60 steps are listed, whatever the count.
bool argument_record_parse(const std::vector<unsigned char>& bytes, char actp, int nind,
                           run_files::RwdArgumentRecord& r);

}  // namespace engine::rwd

// One whole record of a direct-access scratch file: the element-name file
// (12-character records, one an element) and the token list kept on a file
// (4-character records). The record length is the length of the buffer.
#pragma once

#include <string>

namespace extra_statements {

// Reads record rec into buf (whose length is the record length). A record
// that does not exist, or that lies inside the file but was never written,
// is a read failure.
void fbgtrc(int unit, int rec, std::string& buf, std::string& err);
// Writes buf as record rec; a record beyond the end extends the file.
void fbptrc(int unit, int rec, const std::string& buf, std::string& err);

}  // namespace extra_statements

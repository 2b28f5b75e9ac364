// Record layouts of unformatted sequential files, read and written as bytes
// through the record layer.
//
// Fixed-marker layout (the own layout of every build this code knows): each
// record is a 4-byte little-endian length, the data, and the length again.
// Variable-marker layout (the foreign one): a file mark 253, then each record
// is a leading marker of 1 to 4 bytes, the data, and a trailing marker of 1
// to 4 bytes written backwards (see wr_lse).
//
// Layout codes of the converter: "lah" the variable-marker layout, "fuj" the
// fixed-marker layout; "laq" and "fuq" only test whether a file has that
// layout.
#pragma once

#include <string>
#include <string_view>

namespace services {

// A file of another record layout, read or written as bytes (the record
// layer's read_bytes and write_bytes) on a unit taken from the unit table and
// connected as an unformatted file; status is that of the last transfer.
struct ByteStream {
  int unit = 0;
  int status = 0;
};

// Writes a variable-marker layout marker for value: action "s" a leading
// marker (bytes in order), "e" a trailing marker (bytes reversed); extra
// returns the count of extra bytes (0 to 3).
void wr_lse(ByteStream& s, std::string_view action, long long value, int& extra, std::string& err);
// Reads a leading marker: length, extra byte count, eof 1 when the file ends
// before the marker's first byte. short_marker is 1 when the file ends inside
// the marker (the file is not of this layout).
void get_rl(ByteStream& s, long long& length, int& extra, int& eof, int& short_marker, std::string& err);

// Tests ("laq", "fuq"; output code " ") or converts ("lah", "fuj") the file
// inname; done 1 when the routine reached its end without an error, result 1
// when the test found the layout or the conversion copied the whole file.
void krtclf(std::string_view incode, std::string_view inname, std::string_view outcode, std::string_view outname,
            int quiet, int& done, int& result, std::string& err);

// The opener's failure codes for a file of the other record layout, which
// krlahtbf gives: a variable-marker file met by a fixed-marker build, and a
// fixed-marker file met by a variable-marker build.
inline constexpr int kVariableMarkerFile = 22;
inline constexpr int kFixedMarkerFile = 21;
// Before an old unformatted file is opened: when testing is on, code becomes
// kVariableMarkerFile or kFixedMarkerFile when the file is of that layout.
// A file that is there but could not be opened for the test is not tested:
// open_status (when given) gets the I/O status, for the opener to report.
void krlahtbf(std::string_view name, int& code, std::string& err, int* open_status = nullptr);
// The conversion hook of the opener: newname is the name to open, converted
// 1 when it is a converted temporary copy; open_status as for krlahtbf.
void krcvbf(std::string_view name, int& converted, std::string& newname, std::string& err,
            int* open_status = nullptr);
// Converts a file of the foreign layout into a temporary copy. The file is
// one the opener takes for a run (its first record is a header record): a
// record shorter than any of a Header Array file
// (fio::kLeastHeaderArrayRecord), or two header records in a row, is
// damage, refused at the first one with the lines of report_damaged_file;
// krtclf copies records of any length.
void krlahcvb(std::string_view name, int report, int& converted, std::string& newname, std::string& err,
              int* open_status = nullptr);
// A new temporary file name: the temporary directory, "g", the day of the
// year in three digits, a counter in four digits, and the suffix.
void krlahtmn(std::string_view suffix, std::string& name, std::string& err);

// The record-layout family of the build: 'f' for builds whose own layout is
// the fixed-marker layout, '?' for a build code of no known family.
char own_layout_family();

// Forgets what the tests of a layout found, so that a new run in the same
// process reads every file it tests.
void forget_layout_tests();

}  // namespace services

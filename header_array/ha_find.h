// Finding and positioning headers on Header Array files: searches with one
// wrap, header lists, descriptor records, passing over record groups, the
// file style, and the header and long-name checks of the writers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/fio.h"

namespace header_array {

// The records of the file on the unit as the index made by the searches
// holds them (where each begins and ends, and its first 64 bytes) while the
// file is unchanged; null when there is none (none is made here).
const std::vector<services::fio::RecordStart>* indexed_records(int unit);
// Lists the records of the named files at once (on helper threads while
// cores are free) and keeps each whole listing by the file's content, so that
// the first search of a file the run then opens unchanged needs no listing
// of its own. Names that do not lead to a readable file are passed over;
// nothing is reported and no unit is touched.
void list_ahead(const std::vector<std::string>& names);
// Forgets the record listings kept of the files met (by unit and by content).
void forget_record_listings();

// Searches from the current position for the header record, case-blind,
// wrapping once; found 1 leaves the file after it, found 0 rewinds.
void ps4bfs(int unit, std::string_view header, int& found, std::string& err);
// ps4bfs, then backspaces so that the header record is read next.
void ps4bfsbs(int unit, std::string_view header, int& found, std::string& err);
// Searches for a record that begins with the text, compared exactly.
void psfils(int unit, std::string_view text, int& found, std::string& err);
// Searches for a record that begins with the text, optionally case-blind,
// optionally reporting absence as an error; text_found gets the record's text.
void psfil2(int unit, std::string_view text, int ignore_case, int report, int& found, std::string& text_found,
            std::string& err);
// Lists the headers of the whole file in file order (count only when
// count_only is 1); the list must hold `capacity` entries.
void lsthd2(int unit, int count_only, int capacity, std::string_view capacity_name, std::span<std::string> list,
            int& count, std::string& err);
// Reads and checks the descriptor record at the current position; dims
// receives min(NDIM, capacity) dimensions and must hold `capacity`.
// read_status (when given) gets the I/O status of a read that failed (its
// failure reported as ever), 0 when none did: a caller that takes a
// failure as no error of its own can tell the run's lack of memory.
void rdr2ha(int unit, std::string& type, std::string& storage, int capacity, int& ndim, std::span<int> dims,
            std::string& long_name, std::string& err, int* read_status = nullptr);
// Reads the descriptor record at the current position and backspaces;
// size is the number of strings ("1C") or the product of the dimensions.
void hahmd0(int unit, std::int64_t& size, std::string& err);
// ps4bfs + hahmd0; absence is an error.
void hahmd1(int unit, std::string_view header, std::int64_t& size, std::string& err);
// How many strings of the "1C" array at the header, at most count, the
// rest of the file can hold at their length; the file is left at the
// array's descriptor record. A caller sizes its room by this, so that a
// damaged count never sizes memory (getcvc reports it). A descriptor of
// another kind leaves count as it is, for the reader to report; -1 with
// err set when the header is absent, the system fails the read of the
// descriptor, or the file's size or position cannot be told.
std::int64_t strings_backed(int unit, std::string_view header, std::int64_t count, std::string& err);
// Finds a "1C", "2I" or "2R" array and returns its descriptor; backspaces.
// read_status as for rdr2ha, for the reads of the search as well.
void fndarr(int unit, std::string_view header, std::string& type, int& dim1, int& dim2, std::string& long_name,
            int& found, std::string& err, int* read_status = nullptr);
// Passes over record groups whose records begin with the countdown NREC.
void skar(int unit, int groups, std::string& err);
// Passes over record groups whose records begin with the leading text and NREC.
void skarb(int unit, int groups, std::string_view lead, std::string& err);
// Reads the first record of a plain-style group (its count) and passes over
// the rest of the group.
void rhmd1(int unit, int lead_flag, int& count, std::string& err);
// Finds a header on a file of either style ("ha" or "4b") and returns the
// array's size; -1 when absent.
void rhmdv2(int unit, std::string_view style, std::string_view header, int report, int& found,
            std::int64_t& count, std::string& err);
// Tells the file style from XXWT, then rhmdv2 with reporting on.
void rhmd1h(int unit, std::string_view header, std::int64_t& count, std::string& err);
// The start of every reader at a header: the header must be 4 characters
// ("E-UNEXPECTED HEADER LENGTH", with the internal-error notice when
// `notice` is 1) and present ("There is no header ... on the file.",
// "E-HEADER NOT FOUND"); the file is left after the header record. False
// with err set and the traceback of `name` written.
bool find_at_header(int unit, std::string_view header, int notice, std::string_view name, std::string& err);
// A fault in what a file holds (a record, a count or a type that the file's
// own description or the format does not allow): the file's fault, not the
// program's, so no internal-error notice. Names the file on the unit and the
// header whose array holds the fault (`header`, or when that is blank the
// last header before the unit's position, as the record index of the unit
// tells it), then sets the Error text to `text` and writes the traceback of
// `name`.
void content_fault(int unit, std::string_view header, std::string_view text, std::string_view name,
                   std::string& err);
// The same without the traceback, for a reporter whose caller writes it.
void report_content_fault(int unit, std::string_view header, std::string_view text, std::string& err);
// Checks a header and a long name before an array is written; out_name gets
// the long name blank-padded or cut to 70 characters (then "W-Long name
// truncated").
void ckhln(std::string_view header, std::string_view long_name, std::string& out_name, std::string& err);

}  // namespace header_array

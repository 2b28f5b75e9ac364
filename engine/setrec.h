// The records of a SET statement on the statement unit, the look-ahead at
// them, and the builders of the elements of ranked and product sets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "run_files/stmt_records.h"
#include "services/kr_types.h"

namespace engine {

// The SET record; its bytes are set_record_bytes (run_files/stmt_records.h).
using SetRecord = run_files::SetRecord;

// The report of a failed read of a statement file's record, of status
// `status` from fio::read_record (negative at the end of the file): with
// read_error (when not empty) as the error text of a read error, though a
// lack of memory keeps its own, and the traceback line of `name`.
void read_failed(int unit, int status, std::string_view read_error, std::string_view name, std::string& err);
// Reads the next record of a statement file; an end of file or a read error
// is reported (read_failed).
bool read_stmt_record(int unit, std::vector<unsigned char>& rec, std::string_view read_error, std::string_view name,
                      std::string& err);
// A kind record read back (its bytes are kind_record_bytes in
// run_files/stmt_records.h): its two letters, and in the second form the
// statement number after them; false when the bytes are not a whole record.
bool kind_record_parse(const std::vector<unsigned char>& bytes, std::string& kind);
bool kind_record_parse(const std::vector<unsigned char>& bytes, std::string& kind, int& stno);
// Reads a statement-kind record (four blanks and two letters); a kind other
// than `kind` is the internal error bad_kind.
bool read_kind_record(int unit, std::string_view kind, std::string_view bad_kind, std::string_view read_error,
                      std::string_view name, std::string& err);

// The SET record read back: false when the bytes are not a whole record.
bool set_record_parse(const std::vector<unsigned char>& bytes, SetRecord& r);

// Reads the kind record (caller "fx": four blanks and the kind, which must
// be "st") or nothing (caller "pv"); "E-Expected ST" on another kind.
void read_set_kind(std::string_view caller, int unit, std::string_view name, std::string& err);
// Reads one SET record from the unit.
void read_set_record(int unit, SetRecord& r, std::string_view name, std::string& err);

// Looks ahead at the SET statement on the unit: the set number and the
// coefficient numbers of the size, first and last element, then backspaces
// over what it read (two records for caller "fx", one for "pv").
void fxrsti(std::string_view caller, int unit, int& setno, int& szcn, int& iscn, int& iecn, std::string& err);

// Ranked set: the n elements of the source set (first at position src in the
// element store) written from position dst in the order of the values,
// largest first when desc is nonzero.
void fxstrnk(int n, int desc, int src, int dst, kr::Vec1<std::string>& stel, const kr::Vec1<float>& values,
             std::string& err);

// Product set: the na*nb names "first_second" (first set fastest) written
// from position adp, each part cut or tagged so that the name fits in 12
// characters. distinct 0 with the first clashing pair (names and element
// numbers) when two names are equal ignoring case; all names are written
// either way. Only the element store in memory is served (scratch unit 0).
void fxelpr(int scratch, kr::Vec1<std::string>& stel, std::string_view name1, std::string_view name2, int ad1,
            int ad2, int adp, int na, int nb, int& distinct, std::string& el1, std::string& el2, int& i1, int& j1,
            std::string& err);

// Set s is in the set table.
bool set_in_table(int s);
// The size of set s, 0 while it is unsized.
int set_size(int s);
// Set s is in the table and its names lie inside the element store
// (internal errors "E-Unexpected set number", "E-Unexpected ELAD" under name).
bool set_names_ok(int s, std::string_view name, std::string& err);
// The case-folded names of set s, each to its first position within the set.
std::unordered_map<std::string, int> element_index(int s);

// A name in the case-folded form used as a hash key (upper case, trailing
// blanks cut).
std::string fold_key(std::string_view name);

}  // namespace engine

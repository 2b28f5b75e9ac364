// Reading integer, character and real arrays at a header: find the header,
// check the descriptor against what the caller expects and has room for,
// read the data records, cross-check and echo.
#pragma once

#include <functional>

#include <span>
#include <string>
#include <string_view>

#include "header_array/ha_common.h"
#include "header_array/ha_labels.h"

namespace header_array {

// Integer matrices and character strings.
// The whole integer matrix at the header into v from start, column after
// column, with its rows and columns.
void getivn(int unit, std::string_view header, std::span<int> v, int start, int& rows, int& cols,
            std::string& long_name, std::string& err);
// The integer matrix at the header, of exactly erows x ecols, into the
// declared drows x dcols matrix m from row frow and column fcol.
void getisc(int unit, std::string_view header, std::span<int> m, int drows, int dcols, int frow, int fcol, int erows,
            int ecols, std::string& long_name, std::string& err);
// The same for a whole matrix placed from row and column 1.
void getimc(int unit, std::string_view header, std::span<int> m, int drows, int dcols, int erows, int ecols,
            std::string& long_name, std::string& err);
// nexp strings of length lexp at the header into v from start, checked
// against what the file holds.
void getcvc(int unit, std::string_view header, std::span<std::string> v, int elen, int start, int nexp, int lexp,
            std::string& long_name, std::string& err);
// Every string at the header into v from start, with their number and length.
void getcvn(int unit, std::string_view header, std::span<std::string> v, int elen, int start, int& n, int& len,
            std::string& long_name, std::string& err);

// Real arrays: the whole stored array into a vector from `start`.
// grvdet finds the header and reads the descriptor (and for "RE" the label
// record); grvdeb reads the data. store selects whether labels are kept.
void grvdet(int unit, std::string_view header, Dims7& counts, int nconsider, std::string& long_name, LabelsIn& L,
            int store, std::string& type, std::string& storage, std::string& err);
void grvdeb(int unit, std::string_view header, std::span<float> v, std::string_view vname, int start,
            const Dims7& counts, int nconsider, LabelsIn& L, int store, std::string_view type,
            std::string_view storage, int echo, std::string& err);
// Both steps: the whole stored array and its labels.
void grvade(int unit, std::string_view header, std::span<float> v, std::string_view vname, int start, Dims7& counts,
            int nconsider, std::string& long_name, LabelsIn& L, int echo, std::string& err);
// The same for callers that keep no labels.
void gtrvad(int unit, std::string_view header, std::span<float> v, std::string_view vname, int start, Dims7& counts,
            int nconsider, std::string& long_name, int echo, std::string& err);
// A stored array whose counts the caller expects (E) into the block at first
// indices F of a (declared extents D), through the work vector from wstart
// when the stored shape differs only in dimensions of size 1.
void fgr7ce(int unit, std::string_view header, std::span<float> a, const Dims7& D, const Dims7& F, const Dims7& E,
            int echo, std::string& long_name, int store, LabelsIn& L, std::span<float> work, int wstart,
            std::string& err);
// The same with the work vector asked for only when the stored shape needs
// it, once the array's descriptor is read: work_for gets the number of
// elements wanted (from wstart on) and gives the vector, or sets err.
using WorkFor = std::function<std::span<float>(std::int64_t need, std::string& err)>;
void fgr7ce(int unit, std::string_view header, std::span<float> a, const Dims7& D, const Dims7& F, const Dims7& E,
            int echo, std::string& long_name, int store, LabelsIn& L, const WorkFor& work_for, int wstart,
            std::string& err);
// The first fgr7ce (work vector given) for callers that keep no labels.
void fgtr7c(int unit, std::string_view header, std::span<float> a, const Dims7& D, const Dims7& F, const Dims7& E,
            int echo, std::string& long_name, std::span<float> work, int wstart, std::string& err);
// The sparse layout into a vector from `start` (counts from the descriptor).
void rd7rs1(int unit, std::span<float> v, const Dims7& counts, int start, Dims7& out, std::string& err);

}  // namespace header_array

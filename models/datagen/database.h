// A balanced example data base of regional value flows and trade, made from
// a seed: every flow is a whole number, so that the accounting identities
// hold exactly (market clearing of imports, margins on each route and in
// total, taxes as differences of agents' and market values, income less
// spending and saving zero in every region).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace models::datagen {

struct Sizes {
  int regions = 3, traded = 5, margins = 1, cgds = 1, endowments = 3;
};

// The largest size of each kind. Names stay within 12 characters. Up to
// about 60 of each, every flow and every sum of flows stays below 2^24, so
// the balance checks come out exactly zero; the larger sizes serve the
// benchmarks, where they hold up to rounding.
inline constexpr int kMaxSize = 250;

// Refuses sizes the data base cannot be made with ("E-" text, else empty).
std::string check_sizes(const Sizes& z);

// An array over named sets, column-major (first index fastest).
struct Array {
  std::vector<std::string> sets;
  std::vector<int> dims;
  std::vector<double> v;
  // Empty, or over the named sets with their extents, every value zero.
  Array() = default;
  Array(std::vector<std::string> set_names, std::vector<int> extents);
  double& at(std::initializer_list<int> idx);  // 0-based indices
  // The value at 0-based indices.
  double at(std::initializer_list<int> idx) const;
};

struct DataBase {
  // Element names of the sets whose elements are data (REG, TRAD_COMM,
  // MARG_COMM, CGDS_COMM, ENDW_COMM) by set name.
  std::map<std::string, std::vector<std::string>> elements;
  // Flows by header (the headers of the data files, and VOM, the output
  // values at market prices the percentage changes are taken from).
  std::map<std::string, Array> arrays;
};

// The data base of the seed. updated: the same flows moved by a second
// stream of growth rates (the data base after a simulation), balanced the
// same way. A stop asked for from outside (services::stop_signal) ends the
// making early, with the data base unfinished.
DataBase make_database(const Sizes& z, std::uint64_t seed, bool updated);

// The element names of the sets as the data base gives them.
std::vector<std::string> set_elements(const Sizes& z, const std::string& set);

}  // namespace models::datagen

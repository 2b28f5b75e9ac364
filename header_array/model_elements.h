// Set element headers of model files: which sets have known elements
// (ELST), the element names (per set "E001"... in the "4b" style, and STEL
// in both), their start positions (ELAD); and the readers of them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "header_array/model_sets.h"

namespace header_array {

// stel holds the element names (12 characters each; its size is MMEL);
// stelst one letter per set ('k' known, 'u' not).
void wrstel(int unit, std::string_view wtype, int numst, std::span<const int> ssz, std::span<const char> stelst,
            std::span<const std::string> stel, const PostSim& ps, std::span<const char> stpostsim, int write_elad,
            std::span<const int> elad, std::string& err);

// Reads the element information back into the set table; done is 1 when
// the element names were read, nread their number.
void rdste2(int unit, int given, std::string_view rtype, std::string_view size_name, int& numst,
            std::span<const int> ssz, std::span<int> elad, int& elad_found, int& done, std::span<char> stelst,
            std::span<std::string> stel, std::string_view mmel_name, int& nread, std::string& err);

// Counts the element names a model file holds.
void krhmel(int unit, int numst, std::span<const int> ssz, int& found, std::span<char> stelst, int& nel,
            std::string& err);

}  // namespace header_array

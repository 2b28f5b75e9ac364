// Variable and component-list headers of model files: variable names and
// numbers of components, their arguments and labels, condensed/backsolved
// letters, and lists of components as a pair of headers; in the "ha" or the
// "4b" style of the set headers.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace header_array {

// The variable headers of a model file in the style wtype: names and numbers
// of components (VARS, VNCP).
// kind: 'c' condensed only, 'b' condensed and backsolved, '?' not stated.
void wrvars(int unit, std::string_view wtype, char kind, int numvc, std::span<const std::string> vcnam,
            std::span<const int> ncp, std::string& err);
// The arguments of each variable and their labelling (VCNA, VCAR, VCLB).
void wrvcal(int unit, std::string_view wtype, char kind, int numvc, std::span<const int> vcnind,
            std::span<const int> vcstn, std::span<const std::string> vclb, std::string& err);
// Whether each listed variable is condensed ('c') or backsolved ('b') (VCST).
void wrvcst(int unit, std::string_view wtype, int numbvc, std::span<const char> vcstat, std::string& err);
// A component list: list 1 (n1 entries, one per variable) at the header,
// list 2 (n2 entries) at the header's first three characters and "L".
void wrptr(int unit, std::string_view header, std::string_view wtype, std::string_view long_name, int n1,
           std::span<const int> list1, int n2, std::span<const int> list2, std::string& err);

// Reads names and numbers of components; maxncp gets the largest.
void rdvars(int unit, int given, std::string_view rtype, std::string_view size_name, int& maxncp, int& numvc,
            std::span<std::string> vcnam, std::span<int> ncp, std::string& err);
// Reads a component list of nvar variables with ncp components each and
// checks it; n2 gets the number of list-2 entries.
void rptrd(int unit, std::string_view header, int given, std::string_view rtype, int nvar, std::span<const int> ncp,
           std::span<int> list1, int& n2, std::span<int> list2, std::string_view size_name, std::string& err);

}  // namespace header_array

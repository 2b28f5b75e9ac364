// Set and subset headers of model files: set names, sizes and labels, set
// types and subset mappings, in the "ha" style (Header Array arrays) or the
// "4b" style (a record holding the header, then blocked value records).
// Post-simulation sets and subsets can be left out, the rest renumbered.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace header_array {

// The post-simulation switches of a model-file writer: both must be on for
// the flags to be looked at.
struct PostSim {
  int known = 0;     // the post-simulation flags are known
  int leave_out = 0; // leave out post-simulation sets and subsets
};

// Writes STNM, SSZ/STSZ and STLB for sets 1..numst (the spans' sizes are
// the declared sizes; stpostsim holds one 'y'/'n' per set).
void wrsts(int unit, std::string_view wtype, int numst, std::span<const std::string> stnm, std::span<const int> ssz,
           std::span<const std::string> stlb, const PostSim& ps, std::span<const char> stpostsim, std::string& err);

// Writes STTP and the subset headers (SSLS, SSBS, SSIO, SSMS, SSMP or SSI1,
// SSMP) for subsets 1..numss with mapping values 1..nssmp.
void wrssmp(int unit, std::string_view wtype, int numss, std::span<const int> ssltsn, std::span<const int> ssbgsn,
            std::span<const int> ssios, std::span<const int> ssmpst, int numst, std::span<const char> sttp,
            std::span<const int> ssz, int nssmp, std::span<const int> ssmp, const PostSim& ps,
            std::span<const char> stpostsim, std::span<const char> sspostsim, std::string& err);

// Reads the set names, sizes and labels back (rtype used when given is 1,
// else the file's style). found is 1 when all three were read.
void rdsts(int unit, int given, std::string_view rtype, std::string_view size_name, int& found, int& numst,
           std::span<std::string> stnm, std::span<int> ssz, std::span<std::string> stlb, std::string& err);

// The post-simulation flags examined (only when both switches are on):
// counts of kept sets and subsets, and whether anything is left out.
struct PostSimKept {
  bool filter = false;
  int sets = 0, subsets = 0;
};
bool examine_postsim(std::string_view routine, const PostSim& ps, int numst, std::span<const char> stpostsim,
                     int numss, std::span<const char> sspostsim, bool with_subsets, PostSimKept& k,
                     std::string& err);

// The write-type check shared by the model-file writers: "ha", or "4b" with
// the record lengths of integer and character blocks fetched.
bool model_write_type(std::string_view wtype, int& mmrli, int& mmrlch, std::string& err);
// The style of a model file to read: rtype when given is 1, else the one
// its XXWT names.
std::string model_read_style(int unit, int given, std::string_view rtype, std::string& err);
// A "4b" record holding only the header.
bool write_4b_header(int unit, std::string_view header, std::string& err);
// The internal-error report: notice, error line and traceback.
void model_internal(std::string_view routine, std::string_view text, std::string& err);

}  // namespace header_array

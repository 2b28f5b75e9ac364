#include "extra_statements/lookups.h"

#include <unordered_map>
#include <vector>

#include "services/errors.h"
#include "services/words.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"

namespace extra_statements {

using services::iserr;
using services::peret;

namespace {
char flag_of(const kr::Vec1<char>& flags, int k) { return k > 0 && k <= flags.size() ? flags(k) : 'n'; }
}  // namespace

void fbsstp(int set, char& flag) { flag = flag_of(tables::pvinc5.stpostsim, set); }
void fbsssp(int rel, char& flag) { flag = flag_of(tables::pvinc5.sspostsim, rel); }
void fbscsp(int coef, char& flag) { flag = flag_of(tables::pvinc1.cspostsim, coef); }

void fbsmst(std::string_view name, const RepCtx& ctx, const NameTable& sets, int store, int storepos,
            kr::Vec1<int>& storearr, char postsim, int& set, std::string& err) {
  set = 0;
  int found = 0, index = 0;
  services::gicfd(name, sets.capacity, *sets.names, 1, sets.count, found, index, err);
  if (iserr(err)) return peret("FBSMST");
  if (found == 0) {
    fbsme2(fbsdi.line, fbsdi.pos, ctx, err);
    if (iserr(err)) return peret("FBSMST");
    xsmsg(" Unknown set.", "\\x", "\\x", "", "", "", 0, 0, err);
    if (iserr(err)) return peret("FBSMST");
    if (store != 0) storearr(storepos) = -1;
    return;
  }
  set = index;
  if (store != 0) storearr(storepos) = set;
  if (postsim == 'y') return;
  if (postsim != 'n')
    return xs_internal(err, std::string("E-Unexpected value of CurrentPostsim:") + postsim, "FBSMST");
  char flag = 'n';
  fbsstp(set, flag);
  if (flag != 'y') return;
  fbsme2(fbsdi.line, fbsdi.pos, ctx, err);
  if (iserr(err)) return peret("FBSMST");
  xsmsg(" This set \"%t\" is a Postsim one, so is", "  only allowed in Postsim statements.", "\\x",
        (*sets.names)(set), "", "", 0, 0, err);
  if (iserr(err)) return peret("FBSMST");
}

void fbsmcv(std::string_view name, int& found, char& kind, int& number, const NameTable& coefs,
            const NameTable& vars, char& flag, std::string& err) {
  flag = ' ';
  kind = ' ';
  number = 0;
  int index = 0;
  services::gicfd(name, coefs.capacity, *coefs.names, 1, coefs.count, found, index, err);
  if (iserr(err)) return peret("FBSMCV");
  if (found != 0) {
    kind = 'c';
    number = index;
    fbscsp(number, flag);
    return;
  }
  services::gicfd(name, vars.capacity, *vars.names, 1, vars.count, found, index, err);
  if (iserr(err)) return peret("FBSMCV");
  if (found != 0) {
    kind = 'v';
    number = index;
  }
}

namespace {

// The depth-first walk over chains of relations that start at set a and
// visit no set twice. The relations leaving each set are listed once, in
// relation order, so each step looks only at the relations of one set; the
// order of the walk is that of a scan of all relations from the lowest.
class ChainWalk {
 public:
  ChainWalk(int a, int skip, int nrel, const kr::Vec1<int>& lt, const kr::Vec1<int>& bg)
      : a_(a), lt_(lt), bg_(bg) {
    for (int r = 1; r <= nrel; ++r) {
      if (skip != 0) {
        char flag = 'n';
        fbsssp(r, flag);
        if (flag == 'y') continue;
      }
      from_[lt(r)].push_back(r);
    }
  }

  // The next chain (fbsmns): found 1 with the path one longer or its top
  // replaced, found 0 when every chain has been seen.
  void next(int& curlev, int capacity, std::string_view capname, int base, kr::Vec1<int>& path, int& found,
            std::string& err) {
    found = 0;
    if (from_.empty()) return;
    // Extend the chain from its end.
    const int end = curlev == 0 ? a_ : bg_(path(base + curlev));
    if (const auto* list = leaving(end)) {
      for (std::size_t k = 0; k < list->size(); ++k) {
        const int r = (*list)[k];
        if (!allowed(r)) continue;
        ++curlev;
        services::incpar(base + curlev, capacity, capname, err);
        if (iserr(err)) return peret("FBSMNS");
        if (path.size() < base + curlev) path.resize(std::size_t(base + curlev), 0);
        path(base + curlev) = r;
        on_path_[lt_(r)] += 1;
        pos_.push_back(k);
        found = 1;
        return;
      }
    }
    // Backtrack: the next sibling of the top, one level down when none is left.
    while (curlev > 0) {
      const int t = path(base + curlev);
      on_path_[lt_(t)] -= 1;
      const auto* list = leaving(lt_(t));
      for (std::size_t k = pos_.back() + 1; k < list->size(); ++k) {
        const int r = (*list)[k];
        if (!allowed(r)) continue;
        path(base + curlev) = r;
        on_path_[lt_(r)] += 1;
        pos_.back() = k;
        found = 1;
        return;
      }
      pos_.pop_back();
      --curlev;
    }
  }

 private:
  const std::vector<int>* leaving(int set) const {
    auto it = from_.find(set);
    return it == from_.end() ? nullptr : &it->second;
  }
  // Relation r may take the next place of the path: its containing set is
  // neither a nor the subset of a relation below that place.
  bool allowed(int r) const {
    const int b = bg_(r);
    if (b == a_) return false;
    auto it = on_path_.find(b);
    return it == on_path_.end() || it->second == 0;
  }

  int a_;
  const kr::Vec1<int>& lt_;
  const kr::Vec1<int>& bg_;
  std::unordered_map<int, std::vector<int>> from_;
  std::unordered_map<int, int> on_path_;  // subsets of the relations on the path
  std::vector<std::size_t> pos_;          // place of each path relation in its list
};

}  // namespace

void fbsmis(int a, int b, int skip, int nrel, const kr::Vec1<int>& ssltsn, const kr::Vec1<int>& ssbgsn, int& is,
            int& depth, int capacity, std::string_view capname, int base, kr::Vec1<int>& path, std::string& err) {
  is = 0;
  depth = 0;
  if (a == b) {
    is = 1;
    return;
  }
  ChainWalk walk(a, skip, nrel, ssltsn, ssbgsn);
  int curlev = 0;
  while (true) {
    int found = 0;
    walk.next(curlev, capacity, capname, base, path, found, err);
    if (iserr(err)) return peret("FBSMIS");
    if (found == 0) return;
    if (ssbgsn(path(base + curlev)) == b) {
      is = 1;
      depth = curlev;
      return;
    }
  }
}

}  // namespace extra_statements

/*
 * Turns a variable name and a parsed argument list into component numbers appended to a list.
 * clcmpa resolves each argument first, either to a fixed position in the declared set or to a
 * chain of subset relations found by fbsmis. It then counts through all combinations, and clcma1
 * carries each counter up its chain to a position in the declared set. Nothing is appended until
 * every argument is resolved, so a refused list leaves the output as it was.
 */
#include "command_file/argcomp.h"

#include <deque>

#include "services/errors.h"
#include "services/message.h"
#include "services/settings.h"
#include "services/words.h"

namespace command_file {

using namespace services;

// The search is breadth first, so chain is a shortest path. For g equal to s the chain is empty,
// and clcma1 then returns its position unchanged.
bool fbsmis(const SetTable& t, int g, int s, std::vector<int>& chain) {
  chain.clear();
  if (g == s) return true;
  // Breadth first over the relations, from g upwards; via(set) is the
  // relation by which the set was first reached.
  std::vector<int> via(std::size_t(t.nsets) + 1, 0);
  std::deque<int> todo{g};
  // -1 marks the start as reached without naming a relation; 0 means not reached yet.
  via[std::size_t(g)] = -1;
  while (!todo.empty()) {
    const int at = todo.front();
    todo.pop_front();
    for (int r = 1; r <= t.nrel; ++r) {
      const int up = t.big(r);
      // Sets already reached are passed over, so the search ends even when relations form a cycle.
      if (t.little(r) != at || up < 1 || up > t.nsets || via[std::size_t(up)] != 0) continue;
      via[std::size_t(up)] = r;
      if (up == s) {
        // Walks back from s to g, inserting at the front so that the chain reads upwards. With
        // relation 4 leading from g to a set and relation 7 from there to s, 7 goes in first and 4
        // before it: {4, 7}.
        for (int set = s; set != g; set = t.little(via[std::size_t(set)])) chain.insert(chain.begin(), via[std::size_t(set)]);
        return true;
      }
      todo.push_back(up);
    }
  }
  return false;
}

int clcma1(const SetTable& t, int i, const std::vector<int>& chain, std::string& err) {
  int pos = i;
  for (int r : chain) {
    if (r < 1 || r > t.nrel) {
      internal_error("E-Bad LEVEL", "CLCMA1", err);
      return 0;
    }
    if (pos < 1 || pos > t.size(t.little(r))) {
      internal_error("E-Bad POS1", "CLCMA1", err);
      return 0;
    }
    // Position 2 becomes 5 under a relation of kind 'i' with offset 3, and map(12) under another
    // kind with mapstart 10. The check before this line keeps the map index within the entries of
    // the smaller set.
    pos = t.kind(r) == 'i' ? pos + t.offset(r) : t.map(t.mapstart(r) + pos);
    if (pos < 1 || pos > t.size(t.big(r))) {
      internal_error(t.kind(r) == 'i' ? "E-Bad SSIOS POS" : "E-Bad SSMP POS", "CLCMA1", err);
      return 0;
    }
  }
  return pos;
}

void clcmpa(std::string_view name, const ArgList& a, const SetTable& t, const ChoiceVars& vars, const VarArgs& args,
            CompList& out, const kr::Vec1<std::string>* alt_names, int& success, std::string& err) {
  success = 0;
  // The work vectors below and the krparg call are all sized for 7 arguments.
  if (a.nargs > 7) return internal_error("E-XMMARG too small", "CLCMPA", err);
  auto refuse = [&] {
    int rec = 0;
    krrec(rec, err);
    if (iserr(err)) return peret("CLCMPA");
    if (rec) return;
    seterr(err, "E-Unexpected input in non-recovery mode");
    peretm("CLCMPA", err);
  };
  int found = 0, v = 0;
  gicfd(name, vars.numvc, vars.names, 1, vars.numvc, found, v, err);
  if (!iserr(err) && found == 0 && alt_names != nullptr) {
    // The index found here is used as a variable number, so alt_names must stand in the same order
    // as vars.names.
    gicfd(name, int(alt_names->size()), *alt_names, 1, int(alt_names->size()), found, v, err);
  }
  if (iserr(err)) return peret("CLCMPA");
  if (found == 0) {
    krto1("\\n Unknown variable '%t'.", name, 0, err);
    return iserr(err) ? peret("CLCMPA") : refuse();
  }
  const std::string vname(kr::rtrim(vars.names(v)));
  const int n = args.nargs(v);
  if (a.nargs != n) {
    krtog('t', 0, "\\n Expected %i arguments for variable '%t',", " but found %i.", "\\x", vname, "", "", n, a.nargs,
          0.0f, 0.0f, err);
    return iserr(err) ? peret("CLCMPA") : refuse();
  }
  // Per argument: how many values it runs over and how each maps into the
  // declared set.
  kr::Vec1<int> declared(7, 1), runs(7, 1), idx(7, 1), counter(7, 1), fixed(7, 0);
  std::vector<std::vector<int>> chains(7);
  for (int k = 1; k <= n; ++k) {
    const int s = args.argsets(args.argstart(v) + k);
    declared(k) = t.size(s);
    const std::string sname(kr::rtrim(t.names(s)));
    const int g = a.sets(k);
    // clas stores a negative set number for an element followed by ":" and a set, a form not
    // accepted here.
    if (g < 0) return internal_error("E-Unexpected ARG value", "CLCMPA", err);
    if (g > 0) {
      if (!fbsmis(t, g, s, chains[std::size_t(k - 1)])) {
        krtog('t', 0, "\\n Argument number %i of variable '%t' is '%t'.",
              "\\n  This is not a subset of the required set '%t'.", "\\x", vname, kr::rtrim(t.names(g)), sname, k, 0,
              0.0f, 0.0f, err);
        return iserr(err) ? peret("CLCMPA") : refuse();
      }
      runs(k) = t.size(g);
      continue;
    }
    int in = 0, e = 0;
    gicfd(a.elements(k), int(t.elements.size()), t.elements, t.elstart(s) + 1, t.size(s), in, e, err);
    if (iserr(err)) return peret("CLCMPA");
    if (in == 0) {
      const std::string quoted = "\"" + std::string(kr::rtrim(a.elements(k))) + "\"";
      krtog('t', 0, "\\n Argument number %i of variable '%t' is '%t'.",
            "\\n  This is not an element of the required set '%t'.", "\\x", vname, quoted, sname, k, 0, 0.0f, 0.0f,
            err);
      return iserr(err) ? peret("CLCMPA") : refuse();
    }
    // gicfd gives a number within the whole element table: with elstart 20, element 23 is position
    // 3 of the set. runs(k) stays 1, so this argument never varies.
    fixed(k) = e - t.elstart(s);
  }
  // Every combination, the first argument innermost.
  long long last = 0;
  out.sorted = out.count == 0 ? 1 : out.sorted;
  for (;;) {
    for (int k = 1; k <= n; ++k) {
      // Positions start at 1, so a fixed value of 0 marks an argument that is a set.
      idx(k) = fixed(k) != 0 ? fixed(k) : clcma1(t, counter(k), chains[std::size_t(k - 1)], err);
      if (iserr(err)) return peret("CLCMPA");
    }
    const long long comp = krparg('f', 7, n, declared, idx, err);
    if (iserr(err)) return peret("CLCMPA");
    incpar(out.offset + out.count + 1, out.capacity, out.capname, err);
    if (iserr(err)) return peret("CLCMPA");
    if (out.count > 0 && comp <= last) out.sorted = 0;
    out.list(out.offset + ++out.count) = int(comp);
    last = comp;
    // Steps the counters like an odometer. With runs 2 and 3 they go (1,1), (2,1), (1,2), (2,2),
    // (1,3), (2,3), after which k passes n and the loop ends. A variable without arguments gets
    // one pass.
    int k = 1;
    while (k <= n && counter(k) == runs(k)) counter(k++) = 1;
    if (k > n) break;
    ++counter(k);
  }
  success = 1;
}

}  // namespace command_file

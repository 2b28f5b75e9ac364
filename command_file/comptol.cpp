/*
 * Sets the two tolerances of each complementarity from Command file statements, falling back to a
 * default. Statements are taken kind by kind; those with a name write straight into the model's
 * table, while those without one are kept aside as general values. Flags record what has been set,
 * both to refuse conflicts and to tell the last step which entries still need a general value.
 * That step has to follow all statements, so that a general value never replaces a named one,
 * whatever their order in the file.
 */
#include "command_file/comptol.h"

#include <array>
#include <cstdlib>
#include <new>
#include <vector>

#include "command_file/access.h"
#include "services/alloc.h"
#include "services/conversions.h"
#include "services/errors.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "tables/stores.h"

namespace command_file {

using namespace services;
using tables::krcm_t;

namespace {

constexpr float kDefault = 0.00002f;

// Which tolerances of one entry are set: expression, variable, and both by
// a "tolerance" statement.
struct Flags {
  // Slot 0 of the flags stands for statements without a name, slot k for complementarity k.
  bool expr = false, var = false, both = false;
};

enum class Kind { both, expr, var };

struct Statement {
  const char* key;
  const char* word;  // the kind as it stands in the statement
  Kind kind;
};
// The order matters: the search goes through this table from the top, so a conflict between
// "tolerance" and a narrower kind is reported at the narrower statement, wherever the two stand in
// the file.
constexpr std::array<Statement, 3> kStatements = {{
    {"complementarity tolerance =", "tolerance", Kind::both},
    {"complementarity expression_tolerance =", "expression_tolerance", Kind::expr},
    {"complementarity variable_tolerance =", "variable_tolerance", Kind::var},
}};

// The absolute position of the first character of the word that ends just
// before offset endoff of statement n.
int word_position(const krcm_t& cm, int n, int endoff, const std::string& word) {
  // The sign of cmst is dropped, as only its size is the position. With cmst(n) = -100, endoff =
  // 30 and a word of 3 characters, the word starts at 100 + 30 - 3 - 1 = 126.
  return std::abs(cm.cmst(n)) + endoff - int(word.size()) - 1;
}

// Refuses statement n, marking the character at position `at`.
void refuse(const krcm_t& cm, int n, int at, std::string_view tmpl, std::string_view text, std::string_view errtext,
            std::string& err) {
  cmsep("sm", n, at, cm, err);
  if (iserr(err)) return peret("FXCPBT");
  krto1(tmpl, text, 0, err);
  if (iserr(err)) return peret("FXCPBT");
  seterr(err, errtext);
  peretm("FXCPBT", err);
}

// One statement: its value and, when named, the complementarity it names.
void apply(const Statement& s, int n, krcm_t& cm, std::vector<Flags>& flags, float& t, float& e, float& v,
           std::string& err) {
  tables::pvcomp_t& pc = tables::pvcomp;
  std::string word;
  int end = 0;
  cmgnwc(word, n, 1, end, 3, cm, err);
  if (iserr(err)) return peret("FXCPBT");
  int valid = 0;
  float value = 0.0f;
  krchtr(word, valid, value, err);
  if (iserr(err)) return peret("FXCPBT");
  if (valid == 0)
    return refuse(cm, n, word_position(cm, n, end, word), "%t", " Expected real value for complementarity tolerance",
                  "E-real value complementarity tolerance not valid", err);
  std::string name;
  cmgnwc(name, n, 1, end, 4, cm, err);
  if (iserr(err)) return peret("FXCPBT");
  int k = 0;
  // A ";" in place of the name leaves k at 0, which selects the general slot below.
  if (name != ";") {
    for (int i = 1; i <= pc.MMCP && k == 0; ++i) {
      int eq = 0;
      icceq2(name, pc.cpchar(i).substr(3, 20), eq, err);
      if (eq != 0) k = i;
    }
    if (k == 0)
      return refuse(cm, n, word_position(cm, n, end, name), " Complementarity name \"%t\" not in model", name,
                    "E-Complementarity name not found", err);
  }
  Flags& f = flags[std::size_t(k)];
  // Expression and variable statements can stand side by side for one slot, but "tolerance" needs
  // both still unset and then blocks both. Named and general statements use different slots and so
  // do not conflict.
  const bool free = s.kind == Kind::expr ? !f.expr && !f.both
                    : s.kind == Kind::var ? !f.var && !f.both
                                          : !f.expr && !f.var && !f.both;
  if (!free) {
    std::string what = s.word;
    if (k != 0) what += " for complementarity " + name;
    if (what.size() > 50) what.resize(50);
    return refuse(cm, n, std::abs(cm.cmst(n)), " Complementarity %t has already been set.", what,
                  "E-conflict in setting complementarity tolerance", err);
  }
  switch (s.kind) {
    case Kind::expr:
      f.expr = true;
      (k != 0 ? pc.cpeactol(k) : e) = value;
      break;
    case Kind::var:
      f.var = true;
      (k != 0 ? pc.cpbactol(k) : v) = value;
      break;
    case Kind::both:
      f.expr = f.var = f.both = true;
      if (k != 0) {
        pc.cpeactol(k) = pc.cpbactol(k) = value;
      } else {
        // All three general values are set together, so the fallbacks in fxcpbt find nothing left
        // to fill.
        t = e = v = value;
      }
      break;
  }
}

}  // namespace

void fxcpbt(int cmf, krcm_t& cm, std::string& err) {
  tables::pvcomp_t& pc = tables::pvcomp;
  const int count = pc.MMCP;
  if (cmf == 0) {
    for (int k = 1; k <= count; ++k) pc.cpeactol(k) = pc.cpbactol(k) = kDefault;
    return;
  }
  std::vector<Flags> flags;
  try {
    flags.assign(std::size_t(count) + 1, Flags{});
  } catch (const std::bad_alloc&) {
    return alloc_failed(kStatNoMemory, "FXCPBT", err);
  }
  float t = 0.0f, e = 0.0f, v = 0.0f;
  // All "tolerance" statements first, then the expression ones, then the
  // variable ones.
  for (const Statement& s : kStatements) {
    // Takes the statements of one kind until no unprocessed one is left. Named values are written
    // at once, so an error in a later statement leaves the earlier ones in the table.
    for (;;) {
      int n = 0;
      cmgnck(s.key, n, cm, err);
      if (iserr(err)) return peret("FXCPBT");
      if (n == 0) break;
      apply(s, n, cm, flags, t, e, v, err);
      if (iserr(err)) return;
    }
  }
  const Flags& general = flags[0];
  // A general "expression_tolerance" of 0.001 and a "variable_tolerance" of 0.01 for
  // complementarity 2 give e = 0.001 and v = 0.00002: every expression tolerance becomes 0.001,
  // and every variable tolerance except the second becomes 0.00002.
  if (!general.both) t = kDefault;
  if (!general.expr) e = t;
  if (!general.var) v = t;
  for (int k = 1; k <= count; ++k) {
    const Flags& f = flags[std::size_t(k)];
    if (!f.expr && !f.both) pc.cpeactol(k) = e;
    if (!f.var && !f.both) pc.cpbactol(k) = v;
  }
}

}  // namespace command_file

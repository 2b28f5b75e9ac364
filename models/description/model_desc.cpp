/*
 * Turns a model description into the writer's model in two passes. to_ax_model first runs check,
 * which walks the statements with a running count for each kind of object and stops at the first
 * fault through refuse; only a description that passes is copied, table by table and then
 * statement by statement. The copy indexes the tables without testing the numbers again, so a new
 * kind of reference needs its test in check. The lookups at the end search the same tables by
 * name.
 */
#include "models/description/model_desc.h"

#include <string_view>

#include "services/errors.h"

namespace models {

namespace {

using run_files::AxModel;
using run_files::AxStatement;

// Returns false so that check can report and leave in one statement. A no of 0 leaves the
// statement number out of the text, for faults in the tables.
bool refuse(int no, std::string_view what, std::string& err) {
  services::seterr(err, (no > 0 ? "E-Model description, statement " + std::to_string(no) + ": "
                                  : std::string("E-Model description: ")) +
                            std::string(what));
  return false;
}

int count(std::size_t n) { return int(n); }

// The checks of to_ax_model, statement by statement.
bool check(const ModelDesc& d, std::string& err) {
  const int nfl = count(d.files.size()), nst = count(d.sets.size()), nss = count(d.subsets.size()),
            ncs = count(d.coefficients.size());
  for (const auto& s : d.sets) {
    if ((s.how == SetHow::complement || s.how == SetHow::union_of) &&
        (s.set1 < 1 || s.set1 > nst || s.set2 < 1 || s.set2 > nst))
      return refuse(0, std::string("operand of set ") + s.name, err);
    if (s.how == SetHow::read && (s.file < 1 || s.file > nfl || !*s.header))
      return refuse(0, std::string("file of set ") + s.name, err);
  }
  for (const auto& s : d.subsets)
    if (s.small < 1 || s.small > nst || s.big < 1 || s.big > nst) return refuse(0, "subset set", err);
  for (const auto& c : d.coefficients)
    for (int k : c.sets)
      if (k < 1 || k > nst) return refuse(0, std::string("argument set of ") + c.name, err);
  if (d.range.coef < 0 || d.range.coef > ncs) return refuse(0, "range-checked coefficient", err);
  // Declarations come in the order of their numbers; a set, subset or
  // coefficient is used only after it is declared.
  int nfile = 0, nset = 0, nsub = 0, ncoef = 0, nroutine = 0;
  for (int i = 0; i < count(d.statements.size()); ++i) {
    const StmtDesc& s = d.statements[std::size_t(i)];
    if (s.no != i + 1) return refuse(i + 1, "out of order (numbered " + std::to_string(s.no) + ")", err);
    switch (s.kind) {
      case Kind::file:
        // The count goes up before the comparison, so the third file statement must declare file
        // 3; a skipped, repeated or swapped number fails. From then on nfile is the highest file
        // declared so far, and later statements are held to it. Sets, subsets and coefficients
        // work the same way.
        if (s.obj != ++nfile || s.obj > nfl) return refuse(s.no, "file not declared in order", err);
        break;
      case Kind::set: {
        if (s.obj != ++nset || s.obj > nst) return refuse(s.no, "set not declared in order", err);
        const SetDesc& t = d.sets[std::size_t(s.obj - 1)];
        // Operands must be numbered below the set itself, so set 5 may be built from sets 1 to 4
        // but not from itself. nset already counts this set, which is why s.obj is compared and
        // not nset.
        if ((t.how == SetHow::read && t.file > nfile) ||
            ((t.how == SetHow::complement || t.how == SetHow::union_of) && (t.set1 >= s.obj || t.set2 >= s.obj)))
          return refuse(s.no, "set defined from a later one", err);
        break;
      }
      case Kind::subset: {
        if (s.obj != ++nsub || s.obj > nss) return refuse(s.no, "subset not declared in order", err);
        const SubsetDesc& q = d.subsets[std::size_t(s.obj - 1)];
        if (q.small > nset || q.big > nset) return refuse(s.no, "subset of a set not yet declared", err);
        break;
      }
      case Kind::coefficient:
        if (s.obj != ++ncoef || s.obj > ncs) return refuse(s.no, "coefficient not declared in order", err);
        for (int k : d.coefficients[std::size_t(s.obj - 1)].sets)
          if (k > nset) return refuse(s.no, "argument set not yet declared", err);
        break;
      case Kind::read:
      case Kind::write: {
        if (s.obj < 1 || s.obj > ncoef) return refuse(s.no, "coefficient not declared", err);
        if (s.file < 1 || s.file > nfile || !*s.header) return refuse(s.no, "file or header", err);
        const std::string_view type = d.files[std::size_t(s.file - 1)].type;
        // The two sides must agree: a READ needs type "old" and a WRITE any other type. A READ of
        // a "new" file gives true against false and is refused; a WRITE to an "old" one gives
        // false against true.
        if ((s.kind == Kind::read) != (type == "old")) return refuse(s.no, "file of the wrong type", err);
        break;
      }
      case Kind::display:
        if (s.obj < 1 || s.obj > ncoef) return refuse(s.no, "coefficient not declared", err);
        break;
      case Kind::formula:
        if (s.obj < 1 || s.obj > ncoef) return refuse(s.no, "target not declared", err);
        if (s.routine != ++nroutine) return refuse(s.no, "formula routine out of order", err);
        if (s.step < 1) return refuse(s.no, "formula without a sequencer step", err);
        // ncoef counts the declarations up to this statement, so a coefficient declared further
        // down is refused although its number lies within the table.
        for (int k : s.rhs)
          if (k < 1 || k > ncoef) return refuse(s.no, "right-hand side not declared", err);
        break;
      case Kind::zerodivide:
        if (s.zd_word != 3 && s.zd_word != 4) return refuse(s.no, "zero-divide word", err);
        break;
    }
    // A zero-divide statement is codeless only with step 0. With any other step it falls under the
    // second test, like the executable kinds, where a negative step is refused.
    const bool codeless = s.kind == Kind::file || s.kind == Kind::coefficient ||
                          (s.kind == Kind::zerodivide && s.step == 0);
    if (codeless && s.step != 0) return refuse(s.no, "a declaration has no sequencer step", err);
    if (!codeless && s.step < 1) return refuse(s.no, "no sequencer step", err);
  }
  // No count can have passed its table, since the cases above refuse larger numbers, so a
  // difference here means entries that no statement declares.
  if (nfile != nfl || nset != nst || nsub != nss || ncoef != ncs)
    return refuse(count(d.statements.size()), "an object never declared", err);
  return true;
}

// Complement and union leave szst, and the other two cases leave setcnd and the operand numbers,
// at the values an AxSetRecord starts with. Both the set table and the set statement take their
// elst from here, so the two agree.
run_files::AxSetRecord set_record(const SetDesc& t) {
  run_files::AxSetRecord r;
  switch (t.how) {
    case SetHow::read:
      r.szst = 'e';
      r.elst = 'r';
      break;
    case SetHow::fixed:
      r.szst = 'f';
      r.elst = 'f';
      break;
    case SetHow::complement:
      r.elst = 'C';
      r.setcnd = 'c';
      r.set1 = t.set1;
      r.set2 = t.set2;
      break;
    case SetHow::union_of:
      r.elst = 'U';
      r.setcnd = 'u';
      r.set1 = t.set1;
      r.set2 = t.set2;
      break;
  }
  return r;
}

}  // namespace

const char* kind_code(Kind k) {
  switch (k) {
    case Kind::file: return "fl";
    case Kind::set: return "st";
    case Kind::subset: return "ss";
    case Kind::coefficient: return "cs";
    case Kind::read: return "rd";
    case Kind::write: return "wr";
    case Kind::display: return "ds";
    case Kind::formula: return "fm";
    case Kind::zerodivide: return "zd";
  }
  return "  ";
}

AxModel to_ax_model(const ModelDesc& d, const std::string& created, std::string& err) {
  AxModel m;
  // On a fault the caller gets a model still at its starting values, and has to look at err to
  // tell.
  if (!check(d, err)) return m;
  m.info_file = std::string(d.name) + ".inf";
  m.created = created;
  m.L[run_files::kAxExtraStatements] = true;  // extra statements allowed
  for (const auto& f : d.files) {
    run_files::AxFile a;
    a.lname = f.name;
    a.type = f.type;
    a.form = f.form;
    // A new text file that names no output order is written in row order;
    // an extra statement that writes to it takes its order from here.
    if (a.type == "new" && a.form == 't') a.too = "row";
    m.files.push_back(a);
  }
  for (const auto& s : d.sets) {
    run_files::AxSet a;
    a.name = s.name;
    a.label = s.label;
    a.elst = set_record(s).elst;
    a.elements = s.elements;
    if (s.how == SetHow::read) {
      a.elhd = s.header;
      a.elfn = s.file;
    }
    m.sets.push_back(a);
  }
  for (const auto& s : d.subsets) {
    run_files::AxSubset a;
    a.small = s.small;
    a.big = s.big;
    m.subsets.push_back(a);
  }
  for (int i = 0; i < count(d.coefficients.size()); ++i) {
    const CoefDesc& c = d.coefficients[std::size_t(i)];
    run_files::AxCoefficient a;
    a.name = c.name;
    a.sets = c.sets;
    a.label = c.label;
    // i counts from 0 and coefficient numbers from 1, so a range.coef of 3 marks the entry with i
    // = 2; 0 matches nothing.
    if (i + 1 == d.range.coef) a.vrst = "s";
    m.coefficients.push_back(a);
  }
  for (const auto& s : d.statements) {
    AxStatement a;
    a.kind = kind_code(s.kind);
    switch (s.kind) {
      case Kind::set:
        a.setno = s.obj;
        a.set = set_record(d.sets[std::size_t(s.obj - 1)]);
        break;
      case Kind::subset:
        a.subset = s.obj;
        a.sskind = 'e';
        break;
      case Kind::read:
      case Kind::write:
      case Kind::display: {
        const CoefDesc& c = d.coefficients[std::size_t(s.obj - 1)];
        run_files::AxRwd& r = a.rwd;
        r.csno = s.obj;
        r.argset = c.sets;
        r.labtxt = c.label;
        if (s.kind == Kind::display) {
          r.form = ' ';
          m.L[run_files::kAxDisplays] = true;
        } else {
          r.flno = s.file;
          r.form = d.files[std::size_t(s.file - 1)].form;
          r.head = s.header;
          r.updhead = s.header;
          r.longname = s.longname;
          if (s.kind == Kind::write) m.L[run_files::kAxWrites] = true;
        }
        break;
      }
      case Kind::formula:
        // The target, then each coefficient of the right-hand side once.
        a.objects.push_back(s.obj);
        a.objects.insert(a.objects.end(), s.rhs.begin(), s.rhs.end());
        break;
      // File, coefficient and zero-divide statements carry only their kind code. They are still
      // pushed, so that a statement's place in m.statements stays its number less one.
      default:
        break;
    }
    m.statements.push_back(a);
  }
  if (d.range.coef > 0) {
    run_files::AxRangeCheck r;
    r.after = count(d.statements.size());
    r.op = d.range.op;
    r.bound = d.range.bound;
    r.csno = d.range.coef;
    m.range_checks.push_back(r);
  }
  return m;
}

namespace {
// Compares the text and not the pointers, because name is a std::string; upper and lower case
// differ. The first match wins where a name stands twice. Position 0 gives 1, which leaves 0 free
// for a name not found.
template <class T>
int number_of(const std::vector<T>& v, const std::string& name) {
  for (std::size_t i = 0; i < v.size(); ++i)
    if (name == v[i].name) return int(i) + 1;
  return 0;
}
}  // namespace

int coef_number(const ModelDesc& d, const std::string& name) { return number_of(d.coefficients, name); }
int set_number(const ModelDesc& d, const std::string& name) { return number_of(d.sets, name); }
int file_number(const ModelDesc& d, const std::string& name) { return number_of(d.files, name); }

}  // namespace models

/*
 * Turns the tokens of one checked statement back into the records that go on the work file. A
 * state machine walks the tokens from the begin operator to the end operator and collects object,
 * arguments, indices, file and header. The arguments are then matched with the sets they run over,
 * which settles the record form, and last the records are built in memory and written together.
 * Because writing comes last, tokens that fail a check leave nothing on the unit. The token order
 * expected here is the one fbsrwd produces, so the two must change together.
 */
#include "extra_statements/writerecord.h"

#include <array>
#include <cstdlib>
#include <vector>

#include "extra_statements/arguments.h"
#include "extra_statements/lookups.h"
#include "extra_statements/toklist.h"
#include "run_files/stmt_records.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/message.h"
#include "services/strings.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"

namespace extra_statements {

using services::iserr;
using services::peretm;
using services::peret;

namespace {

constexpr std::string_view kName = "FBCD3T";
constexpr int kMaxMaps = 60;  // subset maps of one statement ("MXSSDN")
// A file number that was not filled in. The value itself goes to the file, in nwflno of a DISPLAY
// without quantifiers.
constexpr int kNoFile = -2456;

}  // namespace

void fbcd3t(int stno, int unit, std::string_view kind, int first, char postsim, std::string_view label,
            const TokenList& tl, std::string& err) {
  const auto& c = tables::pvinc1;
  const auto& t = tables::pvinc5;
  if (kind != "wr" && kind != "ds") return xs_internal(err, "E-Unexpected type", kName);
  const bool write = kind == "wr";
  auto fail = [&](std::string_view text) { xs_internal(err, text, kName); };

  int objno = 0;
  char form = ' ', mapping = 'i';
  bool write_var = false, disp_var = false, type_seen = false, map_seen = false;
  int nargs = 0;
  std::array<char, kMaxArgs> argkind{};
  std::array<int, kMaxArgs> argval{}, elset{};
  int nactive = 0, open = 0;
  std::array<int, kMaxArgs> actno{}, actset{};
  int fileno = kNoFile, field7 = kNoFile;
  char filekind = '?';
  std::string header(4, ' '), longname(70, ' ');
  int lnlen = 1;

  const ConstructTables ct{t.NUMST, &t.szub, &t.stelst, &t.stnm, &c.csnind, &c.vcnind};
  std::vector<int> mpnum, mpoff;
  int pos = first;
  Construct k;
  auto read = [&]() {
    fbnxt2(tl.unit, tl.tk, tl.count, pos, k, mpnum, mpoff, 0, "MMMPSK", ct, err);
    if (iserr(err)) peret(kName);
    return !iserr(err);
  };
  auto is_op = [&](std::string_view w) { return k.kind == "op" && kr::rtrim(k.text) == w; };
  // A type or mapping operator of a WRITE; false after an internal error.
  auto type_or_mapping = [&]() {
    const std::string w(kr::rtrim(k.text));
    // The first such operator is taken as the type and the next as the mapping, so "vv" then "in"
    // writes a variable with mapping left at 'i'. Only "vv" changes what is recorded here; a set
    // shows later by its object number below 1.
    if (!type_seen) {
      if (w != "vv" && w != "rv" && w != "st" && w != "as") {
        fail("E-Unexpected TKOP for type of write: " + w);
        return false;
      }
      type_seen = true;
      if (w == "vv") write_var = true;
      return true;
    }
    if (w != "in" && w != "el") {
      fail("E-Unexpected TKOP for WRMAPC: " + w);
      return false;
    }
    map_seen = true;
    if (w == "el") mapping = 'c';
    return true;
  };
  auto take_arguments = [&]() {
    nargs = k.nargs;
    // Too many arguments would overrun the fixed arrays; nothing is copied, and the test after the
    // loop refuses the statement by nargs.
    if (nargs > kMaxArgs) return;
    for (int i = 0; i < nargs; ++i) {
      const auto a = std::size_t(i);
      argkind[a] = k.argtype[a];
      argval[a] = k.argnum[a];
      elset[a] = argkind[a] == 'e' ? k.elset[a] : 0;
    }
  };
  // The end of the quantifiers (or the number token without any).
  auto after_object = [&](int& state) {
    // A WRITE still has a file name to come, whereas a DISPLAY can only be at its end operator.
    // field7 turns from -2456 to 0 just for a DISPLAY whose quantifiers have been closed.
    if (write) {
      state = 5;
    } else {
      fileno = 0;
      if (open == 0 && nactive > 0) field7 = 0;
      if (nactive > 0) filekind = ' ';
      state = 8;
    }
  };

  int state = 0;
  bool hold = false;
  while (state != 9) {
    // A held token is looked at again in the new state; state 1 uses this to choose between a
    // whole array and one with arguments without using up the token.
    if (!hold && !read()) return;
    hold = false;
    switch (state) {
      case 0:
        if (!is_op(write ? "BWRIT" : "BDISP")) return fail("E-Expected begin operator");
        state = 1;
        break;
      case 1:
        if (k.kind == "ar") {
          form = 's';
          state = 2;
          hold = true;
        } else if (is_op("ALL") || k.kind == "rv" || k.kind == "vv") {
          // A displayed variable with arguments and no quantifiers comes as
          // "vv", as it does with quantifiers.
          if (k.kind == "vv" && write && !type_seen) return fail("E-Unexpected XIGTP/WRTYPEREC");
          form = 'c';
          state = 3;
          hold = true;
        } else if (write && k.kind == "op" && (!type_seen || !map_seen)) {
          if (!type_or_mapping()) return;
        } else {
          services::krto1("TKTP=\"%t\"", k.kind, 0, err);
          return fail("E-Expected AR, CS or ALL");
        }
        break;
      case 2: {
        if (k.kind != "ar") return fail("E-Expecting an array name");
        objno = k.value;
        // fbsrwd marks a displayed variable without arguments by a minus sign: -3 is variable 3.
        // In a WRITE the same -3 is set 3, so the sign is left alone there.
        if (objno < 0 && !write) {
          objno = -objno;
          disp_var = true;
        }
        if (objno > 0) {
          nargs = (write_var || disp_var) ? c.vcnind(objno) : c.csnind(objno);
          for (int i = 0; i < nargs && i < kMaxArgs; ++i) argkind[std::size_t(i)] = 'i';
        }
        if (!write) field7 = kNoFile;
        after_object(state);
        break;
      }
      case 3:
        if (is_op("ALL")) {
          // Index numbers must differ, because the search for an argument's index further down
          // goes by number alone.
          for (int i = 0; i < nactive; ++i)
            if (actno[std::size_t(i)] == k.value) return fail("E-Index is already active");
          if (nactive >= kMaxArgs) return fail("E-TPINSK too large");
          actno[std::size_t(nactive)] = k.value;
          actset[std::size_t(nactive)] = k.set;
          ++nactive;
          ++open;
        } else if (write && k.kind == "op" && (!type_seen || !map_seen)) {
          // The type and mapping operators follow the ALL tokens, so they turn up here when there
          // are quantifiers and in state 1 when there are none.
          if (!type_or_mapping()) return;
        } else if (k.kind == "rv" || (k.kind == "vv" && (write ? write_var : true))) {
          objno = k.value;
          if (!write && k.kind == "vv") disp_var = true;
          if (write && !(type_seen && map_seen))
            return fail("E-Expect WRTYPEREC and WRMPACREC true for complicated write");
          if (objno < 1) return fail("E-Expect CSNO > 0");
          take_arguments();
          // Closing operators are expected only for quantifiers: two ALL tokens make open 2, and
          // state 4 brings it to 0 over two tokens before the file name is read.
          if (open > 0)
            state = 4;
          else
            after_object(state);
        }
        break;
      case 4:
        if (open == 0) return fail("E-No operators on the stack");
        if (--open == 0) after_object(state);
        break;
      case 5:
        if (k.kind != "ln") return fail("E-Expecting a logical file name");
        fileno = k.value;
        // Only a Header Array file is followed by a header and a long name token. Numbers below 1
        // get kind 't', and they and the other files go straight to the end operator.
        if (fileno > 0 && fileno <= t.NUMFL && t.flfm(fileno) == 'h') {
          filekind = 'h';
          state = 6;
        } else {
          if (fileno > t.NUMFL) return fail("E-Expecting a logical file name");
          filekind = fileno < 1 ? 't' : t.flfm(fileno);
          state = 8;
        }
        field7 = fileno;
        break;
      case 6:
        if (k.kind != "hd") return fail("E-Expecting a header");
        header = kr::pad(k.text, 4);
        state = 7;
        break;
      case 7:
        if (k.kind != "lg") return fail("E-Expecting long name");
        longname = kr::pad(kr::rtrim(k.text), 70);
        lnlen = services::fbsll(longname);
        if (lnlen < 1) lnlen = 1;
        state = 8;
        break;
      case 8:
        if (!is_op(write ? "EWRIT" : "EDISP")) return fail("E-Expected end operator");
        state = 9;
        break;
      default:
        return fail("E-UNEXPECTED STATE");
    }
  }

  const bool var = write_var || disp_var;
  if (nargs > kMaxArgs) return fail("E-Cannot handle more than 7 arguments");
  std::array<int, kMaxArgs> argset{}, mapcount{}, ssarg{};
  if (objno > 0)
    for (int i = 0; i < nargs; ++i)
      argset[std::size_t(i)] = var ? c.vcstn(c.vcstnp(objno) + i) : c.csstn(c.csstnp(objno) + i);
  const int skip = postsim == 'y' ? 0 : 1;
  kr::Vec1<int> maps(kMaxMaps, 0);
  int nmaps = 0;
  if (form == 'c') {
    // An element given in a one-element subset of its argument's set runs
    // as an index over that subset.
    for (int i = 0; i < nargs; ++i) {
      const auto a = std::size_t(i);
      if (argkind[a] != 'e' || elset[a] == argset[a]) continue;
      const int s = elset[a];
      // A given element is about to be replaced by an index, which comes to the same thing only
      // when the set has just that one element; so size 1 and element number 1 are required.
      if (s < 1 || s > t.NUMST || t.stelst(s) != 'f' || t.szub(s) != 1 || argval[a] != 1)
        return fail("E - FBSCEN check failed");
      int is = 0, depth = 0;
      kr::Vec1<int> path(200, 0);
      fbsmis(s, argset[a], skip, t.NUMSS, t.ssltsn, t.ssbgsn, is, depth, 200, "MSSDE2 decared locally in FBCD3T", 0,
             path, err);
      if (iserr(err)) return peret(kName);
      if (is == 0) return fail("E - FBSCEN check - not a subset");
      if (nactive >= kMaxArgs) return fail("E-TPINSK too large");
      // The new index takes a number above those in use. With index 1 on the first argument and
      // such an element as the second, the element becomes index 2 over its subset, and the loop
      // below then sees a set unlike the argument's and selects form 'S'.
      int top = 0;
      for (int j = 0; j < nactive; ++j) top = std::max(top, actno[std::size_t(j)]);
      for (int j = 0; j < nargs; ++j)
        if (argkind[std::size_t(j)] == 'i') top = std::max(top, argval[std::size_t(j)]);
      actno[std::size_t(nactive)] = top + 1;
      actset[std::size_t(nactive)] = s;
      ++nactive;
      argkind[a] = 'i';
      argval[a] = top + 1;
    }
    std::array<int, kMaxArgs> idxset{};
    bool subsets = false;
    for (int i = 0; i < nargs; ++i) {
      const auto a = std::size_t(i);
      ssarg[a] = argset[a];
      if (argkind[a] == 'e') continue;
      if (argkind[a] != 'i') return fail("E-Unexpected value of INEL(I)");
      int at = -1;
      for (int j = 0; j < nactive; ++j)
        if (actno[std::size_t(j)] == argval[a]) at = j;
      if (at < 0) return fail("E-Index not active");
      idxset[a] = actset[std::size_t(at)];
      if (idxset[a] != argset[a]) subsets = true;
    }
    if (subsets) {
      form = 'S';
      for (int i = 0; i < nargs; ++i) {
        const auto a = std::size_t(i);
        if (argkind[a] == 'e') continue;
        ssarg[a] = idxset[a];
        int is = 0, depth = 0;
        fbsmis(idxset[a], argset[a], skip, t.NUMSS, t.ssltsn, t.ssbgsn, is, depth, kMaxMaps, "MXSSDN", nmaps, maps,
               err);
        if (iserr(err)) return peret(kName);
        if (is == 0) return fail("E-Expect subset");
        const char tp = t.sttp(idxset[a]);
        if (tp != 'n' && tp != 'i') return fail("E-Unexpected STTP");
        // fbsmis is given nmaps as the place to go on from, so the maps of all arguments share one
        // list. Depths 2 and 1 use entries 1 to 2 and 3, and nmaps ends at 3. The count is stored
        // negative for an index set of type 'i'.
        mapcount[a] = tp == 'i' ? -depth : depth;
        nmaps += depth;
      }
    }
  }
  if (write && form != 's' && !var && objno > 0 && c.cstp(objno) == 'i' && nargs > 2)
    return fail("E-Only simple write of int coeff of dim 3 plus allowed");
  const bool mapped = write && !var && objno > 0 && c.csmpdm(objno) > 0;
  if (mapping == 'c' && !mapped) return fail("E-WRMAP problem");
  // A write of all sets has no type or mapping operators among its tokens and is let through by
  // its header.
  if (write && header != "xXaS" && !(type_seen && map_seen)) return fail("E-Expect WRTYPEREC,WRMAPCREC for write");

  namespace fio = services::fio;
  using namespace run_files;
  // The group opens with "3t"; the kind record carries the statement number
  // as in the Auxiliary file.
  std::vector<std::vector<unsigned char>> recs{kind_record_bytes("3t"), kind_record_bytes(mapped ? "wm" : kind, stno)};
  if (!write) fileno = 0;
  if (mapped)
    recs.push_back(rwd_mapping_record_bytes({.mpform = mapping, .csno = objno, .mpname = c.csnam(objno),
                                             .mpdom = c.csmpdm(objno), .mpcod = c.csmpcd(objno), .lnlen = lnlen}));
  {
    const bool set = objno < 1;
    // A write of all sets has object number -1, which is also minus the
    // number of the first set: the header "xXaS" that only a write of all
    // sets carries tells the two apart.
    const bool all_sets = set && objno == -1 && header == "xXaS";
    const bool file = !set && fileno >= 1;
    // A displayed variable goes out under its negative number, which the record needs because
    // isvar is set for a WRITE only.
    RwdMainRecord r{.actp = form, .csno = set || !disp_var ? objno : -objno};
    if (!set) {
      r.nind = nargs;
      r.argset = argset;
    }
    r.flno = fileno;
    // The file number as it stood before the kind record: a WRITE's own
    // (-1 the terminal); for a DISPLAY -2456 without quantifiers, else 0.
    // The reader uses it only for a READ or an update-mode WRITE.
    r.nwflno = write ? fileno : field7;
    r.form = filekind;
    r.head = r.updhead = header;
    r.lnlen = lnlen;
    r.cstp = set ? (all_sets ? 'S' : 's') : var ? 'r' : c.cstp(objno);
    r.csow = !set && !var && c.csow(objno) != 0;
    r.objname = set ? (all_sets ? std::string() : t.stnm(-objno)) : var ? c.vcnam(objno) : c.csnam(objno);
    r.updmod = false;
    r.firstact = 'y';
    r.txoo = file ? t.fltoo(fileno) : std::string("???");
    r.txsep = file ? t.flspsp(fileno) : ' ';
    r.readno = 0;
    r.rd1st = set ? 'n' : ' ';
    r.labtxt = set ? std::string() : std::string(label);
    r.postsim = postsim == 'y' ? 'y' : 'n';
    r.isvar = write_var;
    r.hdopt = ' ';
    recs.push_back(rwd_main_record_bytes(r));
  }
  if (write) recs.push_back(rwd_long_name_record_bytes(longname, lnlen));
  if (form == 'c' || form == 'S') {
    RwdArgumentRecord r{.actp = form};
    for (int i = 0; i < nargs; ++i) {
      const auto a = std::size_t(i);
      // An index is recorded as 0 and an element by its number, so an index followed by element 4
      // gives 0, 4. Elements turned into indices above count as indices.
      r.ieint.push_back(argkind[a] == 'e' ? argval[a] : 0);
      if (form == 'S') {
        r.ssarg.push_back(ssarg[a]);
        r.nssmap.push_back(mapcount[a]);
      }
    }
    if (form == 'S') {
      r.nmaps = nmaps;
      for (int m = 1; m <= nmaps; ++m) r.sslist.push_back(maps(m));
    }
    recs.push_back(rwd_argument_record_bytes(r));
  }
  for (const auto& b : recs) {
    // The order of the group is fixed: "3t", kind, mapping if there is one, main record, long name
    // for a WRITE, arguments. A write error stops at once, with the records before it already on
    // the unit.
    const int status = fio::write_record(unit, b);
    if (status != 0) {
      services::krwerr(unit, status, err);
      return peretm(kName, err);
    }
  }
}

}  // namespace extra_statements

// READ, WRITE and DISPLAY statements run from Auxiliary files written by
// the run-files writer: a small model, its tables loaded the way a run loads
// them, its sets as the SET statements of the preliminary pass leave them,
// the program's coefficients in a map reached through the copy procedures,
// and the data files in a temporary directory.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../run_files/ax_fixture.h"
#include "engine/rwdexec.h"
#include "engine/storage.h"
#include "header_array/ha_get.h"
#include "header_array/ha_labels.h"
#include "header_array/ha_put7.h"
#include "lifecycle/openfile.h"
#include "run_files/ax_writer.h"
#include "run_files/nondata.h"
#include "services/constants.h"
#include "services/files.h"
#include "services/fio.h"
#include "services/units.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/sizing.h"
#include "tables/stores.h"

namespace rwdtest {

using run_files::AxModel;
using run_files::AxStatement;

// The program's coefficients by number.
inline std::map<int, std::vector<float>> reals;
inline std::map<int, std::vector<int>> ints;

inline void ctri(int, const kr::Vec1<int>&, int csno, std::span<float> r, std::span<int> i, std::string& err) {
  if (auto it = reals.find(csno); it != reals.end()) {
    std::copy(it->second.begin(), it->second.end(), r.begin());
  } else if (auto jt = ints.find(csno); jt != ints.end()) {
    std::copy(jt->second.begin(), jt->second.end(), i.begin());
  } else {
    err = "E-Unexpected CSNO";
  }
}

inline void ritc(int, const kr::Vec1<int>&, int csno, std::span<float> r, std::span<int> i, std::string& err) {
  if (auto it = reals.find(csno); it != reals.end()) {
    std::copy_n(r.begin(), it->second.size(), it->second.begin());
  } else if (auto jt = ints.find(csno); jt != ints.end()) {
    std::copy_n(i.begin(), jt->second.size(), jt->second.begin());
  } else {
    err = "E-Unexpected CSNO";
  }
}

// A real coefficient in place, for a program that says where it keeps them.
inline std::span<float> where(const kr::Vec1<int>&, int csno) {
  auto it = reals.find(csno);
  if (it == reals.end()) return {};
  return {it->second.data(), it->second.size()};
}

// Files: 1 INPUT (Header Array, old), 2 OUTPUT (Header Array, new),
// 3 TEXTOUT (text, new), 4 TEXTIN (text, old).
// Sets: 1 COM (food, manu, serv), 2 REG (north, south), 3 SUB (manu, serv),
// a subset of COM, 4 ONE (only).
// Coefficients: 1 V(COM,REG) real, "Value flows"; 2 W(COM) real, no label;
// 3 N(COM,REG) integer; 4 N3(COM,REG,REG) integer; 5 M(SUB) integer, a
// mapping from SUB to REG; 6 S real scalar.
inline AxModel base_model() {
  AxModel m;
  m.created = "at 10:11:12 on 14-DEC-2026";
  m.info_file = "rwd.inf";
  m.L[run_files::kAxDisplays] = m.L[run_files::kAxWrites] = m.L[run_files::kAxExtraStatements] = true;
  auto file = [](const char* name, const char* type, char form) {
    run_files::AxFile f;
    f.lname = name;
    f.type = type;
    f.form = form;
    return f;
  };
  m.files = {file("INPUT", "old", 'h'), file("OUTPUT", "new", 'h'), file("TEXTOUT", "new", 't'),
             file("TEXTIN", "old", 't')};
  auto set = [](const char* name, std::vector<std::string> el, const char* label) {
    run_files::AxSet s;
    s.name = name;
    s.elst = 'f';
    s.elements = std::move(el);
    s.label = label;
    return s;
  };
  m.sets = {set("COM", {"food", "manu", "serv"}, "Commodities"), set("REG", {"north", "south"}, "Regions"),
            set("SUB", {"manu", "serv"}, "Some commodities"), set("ONE", {"only"}, "")};
  m.subsets.resize(1);
  m.subsets[0].small = 3;
  m.subsets[0].big = 1;
  auto coef = [](const char* name, std::vector<int> sets, char type, const char* label) {
    run_files::AxCoefficient c;
    c.name = name;
    c.sets = std::move(sets);
    c.type = type;
    c.label = label;
    return c;
  };
  m.coefficients = {coef("V", {1, 2}, 'r', "Value flows"), coef("W", {1}, 'r', ""), coef("N", {1, 2}, 'i', ""),
                    coef("N3", {1, 2, 2}, 'i', ""), coef("M", {3}, 'i', ""), coef("S", {}, 'r', "")};
  m.coefficients[4].mpdm = 3;
  m.coefficients[4].mpcd = 2;
  return m;
}

// A READ, WRITE or DISPLAY statement of coefficient csno over argsets.
inline AxStatement stmt(const char* kind, int csno, std::vector<int> argsets, int flno, const char* head,
                        char cstp = 'r') {
  AxStatement s;
  s.kind = kind;
  s.rwd.csno = csno;
  s.rwd.argset = std::move(argsets);
  s.rwd.flno = flno;
  s.rwd.head = head;
  s.rwd.updhead = head;
  s.rwd.cstp = cstp;
  s.rwd.form = flno == 3 || flno == 4 || flno == -1 ? 't' : 'h';
  return s;
}

// A model of the base tables with these statements.
inline AxModel with(std::vector<AxStatement> statements) {
  AxModel m = base_model();
  m.statements = std::move(statements);
  return m;
}

// The statement with arguments fixed at these elements (0: the whole set).
inline AxStatement fixed(AxStatement s, std::vector<int> ieint) {
  s.rwd.actp = 'c';
  s.rwd.ieint = std::move(ieint);
  return s;
}

// A statement of V over (SUB, REG): the first argument through the map of
// subset 1.
inline AxStatement over_sub(AxStatement s) {
  s.rwd.actp = 'S';
  s.rwd.ieint = {0, 0};
  s.rwd.ssarg = {3, 2};
  s.rwd.nssmap = {1, 0};
  s.rwd.sslist = {1};
  return s;
}

// The WRITE of the mapping M (coefficient 5) from SUB to REG, as names, to
// the Header Array output at "MAPP".
inline AxStatement mapping_write() {
  AxStatement map = stmt("wr", 5, {3}, 2, "MAPP", 'i');
  map.rwd.mapping = true;
  map.rwd.mpform = 'c';
  map.rwd.mpname = "M";
  map.rwd.mpdom = 3;
  map.rwd.mpcod = 2;
  return map;
}

class RwdTest : public axtest::AxTest {
 protected:
  void SetUp() override {
    axtest::AxTest::SetUp();
    reals.clear();
    ints.clear();
    reals[1] = {1, 2, 3, 4, 5, 6};
    reals[2] = {7, 8, 9};
    ints[3] = {1, 2, 3, 4, 5, 6};
    ints[4] = std::vector<int>(12, 0);
    for (int k = 0; k < 12; ++k) ints[4][std::size_t(k)] = k + 1;
    ints[5] = {2, 1};
    reals[6] = {42};
    std::string err;
    services::krbnf1("mmrlr", run.ha_rec, err);
    ASSERT_EQ(err, "");
  }
  // Writes the Auxiliary files of m, loads them, executes the SET
  // statements by hand (every set gets its fixed elements), marks every
  // statement to be done, names the data files and puts the statement file
  // just after "BCBC".
  void load_model(const AxModel& m) {
    // The test's storage, registered again after a restart of the run.
    engine::fxstor.ctri = ctri;
    engine::fxstor.ritc = ritc;
    std::string err;
    const std::string root = dir.file("rwd");
    run_files::write_aux_files(m, root, err);
    ASSERT_EQ(err, "");
    if (patch) {
      std::vector<std::string> recs = axtest::records_of(root + ".axs");
      patch(recs);
      axtest::write_records(root + ".axs", recs);
    }
    axtest::Loaded L = axtest::load(root);
    ASSERT_EQ(L.err, "") << L.out;
    tables::pvinc5_t& t = tables::pvinc5;
    int total = 0;
    for (const auto& s : m.sets) total += int(s.elements.size());
    tables::allel('p', total > 0 ? total : 1, err);
    ASSERT_EQ(err, "");
    int at = 0;
    for (int s = 1; s <= int(m.sets.size()); ++s) {
      const auto& el = m.sets[std::size_t(s - 1)].elements;
      t.ssz(s) = int(el.size());
      t.elad(s) = at + 1;
      t.stelst(s) = 'k';
      for (const auto& e : el) tables::pvinc3.stel(++at) = kr::pad(e, 12);
    }
    tables::pvinc3.TPSTEL = at;
    // Subset maps as the SUBSET statements leave them: the position of each
    // element of the small set in the big one.
    int maps = 0;
    for (const auto& ss : m.subsets) maps += int(m.sets[std::size_t(ss.small - 1)].elements.size());
    tables::allssm('p', maps > 0 ? maps : 1, err);
    ASSERT_EQ(err, "");
    int pos = 0;
    for (int k = 1; k <= int(m.subsets.size()); ++k) {
      const auto& ss = m.subsets[std::size_t(k - 1)];
      const auto& small = m.sets[std::size_t(ss.small - 1)].elements;
      const auto& big = m.sets[std::size_t(ss.big - 1)].elements;
      t.ssmpst(k) = pos + 1;
      t.ssios(k) = 0;
      for (const auto& e : small) tables::pvinc6.ssmp(++pos) = int(std::find(big.begin(), big.end(), e) - big.begin()) + 1;
    }
    for (int i = 1; i <= t.NUMIG; ++i) t.doig(i) = 'y';
    for (int f = 1; f <= int(m.files.size()); ++f)
      t.afn(f, 1) = kr::pad(dir.file(std::string(kr::rtrim(m.files[std::size_t(f - 1)].lname)) + (f == 3 || f == 4 ? ".txt" : ".har")), 512);
    // The new files exist, as the opening of the data files leaves them.
    for (int f = 1; f <= int(m.files.size()); ++f) {
      if (m.files[std::size_t(f - 1)].type != "new") continue;
      int unit = 0, ok = 0;
      services::krunit("new", unit, err);
      krtest::capture([&] { lifecycle::opflpn(unit, file_name(f), "new", f == 2 ? "header" : "formatted", ok, err); });
      ASSERT_EQ(ok, 1);
      services::fio::close(unit);
      services::krunit("end", unit, err);
    }
    std::string buf(4, ' ');
    services::posfil(L.u.axs, "BCBC", buf, err);
    ASSERT_EQ(err, "");
    run.stunit = L.u.axs;
    run.numfl = int(m.files.size());
    services::krunit("new", run.rdunit, err);
    services::krunit("new", run.wrunit, err);
    ASSERT_EQ(err, "");
    tables::fxprei.prelim = true;
  }

  // Changes the records of the statement file before it is loaded.
  std::function<void(std::vector<std::string>&)> patch;

  // The first pass of the first subinterval, where READs act and check the
  // labels on the file and WRITEs to files act.
  void first_pass() {
    tables::fxprei.prelim = false;
    tables::fxprei.didpre = true;
    pass.fstpas = true;
    pass.pass = 1;
  }

  static std::string file_name(int f) { return std::string(kr::rtrim(tables::pvinc5.afn(f, 1))); }

  // Runs count statements as a generated program; the error text.
  std::string exec(int count = 1) {
    std::string err;
    out = krtest::capture([&] { engine::fxscrs("fx", count, run, pass, open, iswr, wrno, err); });
    return err;
  }

  // Closes the data files so that their contents can be looked at.
  void close_data() {
    services::fio::close(run.rdunit);
    services::fio::close(run.wrunit);
    open = engine::OpenFiles{};
  }

  // A real array of the file by header: its values, long name and labels.
  struct Array {
    std::vector<float> v;
    header_array::Dims7 n{};
    std::string lname;
    header_array::LabelsIn labels;
    std::string err;
  };
  Array read_real(const std::string& name, const std::string& header) {
    Array a;
    int unit = 0;
    services::krunit("new", unit, a.err);
    int ok = 0;
    lifecycle::opflpn(unit, name, "old", "header", ok, a.err);
    a.v.assign(100, 0.0f);
    a.labels.reset(7);
    a.labels.list.assign(50, std::string(12, ' '));
    a.lname = std::string(70, ' ');
    krtest::capture([&] {
      header_array::grvade(unit, header, a.v, "V", 1, a.n, 7, a.lname, a.labels, 0, a.err);
    });
    services::fio::close(unit);
    services::krunit("end", unit, a.err);
    return a;
  }

  // Writes a labelled real array at a header of a new Header Array file.
  void write_real(const std::string& name, const std::string& header, const std::vector<float>& v,
                  const header_array::Dims7& d, const std::string& lname) {
    std::string err;
    int unit = 0, ok = 0;
    services::krunit("new", unit, err);
    lifecycle::opflpn(unit, name, "new", "header", ok, err);
    krtest::capture([&] {
      header_array::put7r(unit, header, v, d, {1, 1, 1, 1, 1, 1, 1}, d, lname, 1024, 0, err);
    });
    ASSERT_EQ(err, "");
    services::fio::close(unit);
    services::krunit("end", unit, err);
  }

  // A real array with set and element labels: one set per argument with
  // its elements.
  struct Labelled {
    std::string header;
    std::vector<float> v;
    std::vector<std::pair<std::string, std::vector<std::string>>> sets;
    std::string lname;
    std::string coef;
  };
  // A new Header Array file of labelled arrays.
  void write_labelled(const std::string& name, const std::vector<Labelled>& arrays) {
    std::string err;
    int unit = 0, ok = 0;
    services::krunit("new", unit, err);
    lifecycle::opflpn(unit, name, "new", "header", ok, err);
    ASSERT_EQ(ok, 1);
    for (const Labelled& a : arrays) {
      header_array::Dims7 d{1, 1, 1, 1, 1, 1, 1};
      std::vector<std::string> names, elements;
      std::string codes;
      std::vector<int> per, elad;
      for (std::size_t i = 0; i < a.sets.size(); ++i) {
        d[i] = int(a.sets[i].second.size());
        names.push_back(kr::pad(a.sets[i].first, 12));
        codes += 'k';
        per.push_back(d[i]);
        elad.push_back(int(elements.size()) + 1);
        for (const auto& e : a.sets[i].second) elements.push_back(kr::pad(e, 12));
      }
      header_array::LabelsOut L;
      L.flag_dim = 1;
      L.acdim = int(a.sets.size());
      L.coef_name = kr::pad(a.coef, 12);
      L.flag_elements = 1;
      L.set_names = names;
      L.codes = codes;
      L.per_dim = per;
      L.elad = elad;
      L.elements = elements;
      krtest::capture([&] {
        header_array::put7re(unit, a.header, a.v, d, {1, 1, 1, 1, 1, 1, 1}, d, &L, a.lname, 1024, 0, err);
      });
      ASSERT_EQ(err, "");
    }
    services::fio::close(unit);
    services::krunit("end", unit, err);
  }

  engine::RwdRun run;
  engine::RwdPass pass;
  engine::OpenFiles open;
  bool iswr = false;
  int wrno = 0;
  std::string out;
};

}  // namespace rwdtest

// A clean run state for each engine test, a small coefficient storage that
// the engine reaches through the registered copy procedures, a set table
// built from a list of sets, and statement files written record by record.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/setexec.h"
#include "engine/setrec.h"
#include "engine/storage.h"
#include "kr_test.h"
#include "run_files/stmt_records.h"
#include "services/fio.h"
#include "tables/fxincp.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/reset.h"
#include "tables/sizing.h"
#include "tables/stores.h"

using krtest::has;

namespace enginetest {

// The program's coefficients: values by number (reals or integers by the
// coefficient table's type letter).
inline std::map<int, std::vector<float>> real_coefs;
inline std::map<int, std::vector<int>> int_coefs;

inline void test_ctri(int, const kr::Vec1<int>&, int csno, std::span<float> r, std::span<int> i, std::string& err) {
  if (auto it = real_coefs.find(csno); it != real_coefs.end()) {
    for (std::size_t k = 0; k < it->second.size(); ++k) r[k] = it->second[k];
  } else if (auto jt = int_coefs.find(csno); jt != int_coefs.end()) {
    for (std::size_t k = 0; k < jt->second.size(); ++k) i[k] = jt->second[k];
  } else {
    err = "E-Unexpected CSNO";
  }
}

// A set of the table: name, maximum size, type and whether its elements are
// known; size and elements when it is already executed.
struct SetSpec {
  std::string name;
  int szub = 0;
  char type = 'n';
  std::vector<std::string> elements = {};
  bool sized = false;
  bool known = true;  // the set's elements are known ('k')
};

class EngineTest : public krtest::RunTest {
 protected:
  void SetUp() override {
    krtest::RunTest::SetUp();
    engine::fxstor.ctri = test_ctri;
    real_coefs.clear();
    int_coefs.clear();
  }

  // The set table of a generated program in its preliminary pass. Sets with
  // elements given are placed one after the other in the element store.
  void make_sets(const std::vector<SetSpec>& sets) {
    std::string err;
    tables::reset_tables();
    tables::allst('p', int(sets.size()), err);
    tables::allel('p', 4, err);
    tables::allfl(2, err);
    ASSERT_EQ(err, "");
    tables::pvinc5_t& t = tables::pvinc5;
    t.NUMST = int(sets.size());
    tables::fxprei.prelim = true;
    tables::fxtpei.runtel = true;
    tables::fxtpei.pgd = true;
    tables::fxtpsi.pgd = true;
    for (int s = 1; s <= t.NUMST; ++s) {
      const SetSpec& p = sets[std::size_t(s - 1)];
      t.stnm(s) = kr::pad(p.name, 12);
      t.szub(s) = p.szub;
      t.sttp(s) = p.type;
      t.stelst(s) = p.known ? 'k' : ' ';
      if (!p.sized) continue;
      const int n = int(p.elements.size());
      t.ssz(s) = n;
      t.szub(s) = n;
      t.elad(s) = tables::pvinc3.TPSTEL + 1;
      tables::pvinc3.TPSTEL += n;
      tables::fxincp(tables::pvinc3.TPSTEL, tables::pvinc3.MMEL, "MMEL", err);
      ASSERT_EQ(err, "");
      for (int k = 0; k < n; ++k) tables::pvinc3.stel(t.elad(s) + k) = kr::pad(p.elements[std::size_t(k)], 12);
    }
  }

  static std::vector<std::string> elements_of(int s) {
    const tables::pvinc5_t& t = tables::pvinc5;
    std::vector<std::string> out;
    for (int k = 0; k < t.ssz(s); ++k) out.emplace_back(kr::rtrim(tables::pvinc3.stel(t.elad(s) + k)));
    return out;
  }

  // Writes records to a fresh statement file and opens it for reading on
  // unit 60.
  int records_file(const std::vector<std::vector<unsigned char>>& recs) {
    services::fio::close(60);
    services::fio::OpenSpec s;
    s.name = dir_.file("stmts.axs");
    s.form = services::fio::Form::unformatted;
    s.status = "replace";
    EXPECT_EQ(services::fio::open(60, s), 0);
    for (const auto& r : recs) services::fio::write_record(60, r);
    services::fio::rewind(60);
    return 60;
  }

  static std::vector<unsigned char> kind_record(const char* kind) { return run_files::kind_record_bytes(kind); }

  // The records of SET statements (with their kind records for a generated
  // program), opened for reading on unit 60.
  int statement_file(const std::vector<engine::SetRecord>& recs, bool with_kind = true) {
    std::vector<std::vector<unsigned char>> all;
    for (const engine::SetRecord& r : recs) {
      if (with_kind) all.push_back(kind_record("st"));
      all.push_back(run_files::set_record_bytes(r));
    }
    return records_file(all);
  }

  // Runs one SET statement of a generated program; the error text.
  std::string run_set(const engine::SetRecord& r, engine::ReadUnit* rf = nullptr, bool strict = true,
                      bool fstpas = true) {
    const int unit = statement_file({r});
    engine::ReadUnit none;
    std::string err;
    int setno = r.setno;
    output_ = krtest::capture([&] { engine::fxst("fx", unit, setno, fstpas, strict, rf ? *rf : none, err); });
    services::fio::close(60);
    return err;
  }

  krtest::TempDir dir_;
  std::string output_;
};

// Opens an unformatted file (a Header Array file) on a unit; the status of
// the opening.
inline int open_unformatted(int unit, const std::string& path, const char* status) {
  services::fio::OpenSpec s;
  s.name = path;
  s.form = services::fio::Form::unformatted;
  s.status = status;
  return services::fio::open(unit, s);
}

// A SET record with the fields most sets use.
inline engine::SetRecord set_rec(int setno, const std::string& name, int szub0, char setcnd, char elst, int set1 = 0,
                                 int set2 = 0) {
  engine::SetRecord r;
  r.setno = setno;
  r.setnm = name;
  r.szub0 = szub0;
  r.setcnd = setcnd;
  r.elst = elst;
  r.set1 = set1;
  r.set2 = set2;
  r.szst = 'f';
  return r;
}

}  // namespace enginetest

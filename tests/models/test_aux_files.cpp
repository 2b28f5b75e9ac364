// The Auxiliary files of both programs, as the build writes them and as the
// writer makes them again, read back by the readers of a run.
#include "../run_files/ax_fixture.h"
#include "models/decomp/decomp_desc.h"
#include "models/ledora/ledora_desc.h"
#include "run_files/ax_writer.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"
#include "tables/reset.h"

namespace modeltest {
namespace {

using axtest::AxTest;
using axtest::Loaded;

struct Expect {
  const char* program;
  const models::ModelDesc& (*desc)();
  int numig, ncsrig, numcs, numst, numss, numfl, numrd, numwr, numds, ncsstn;
  int range_coef;
  int fixed_set, fixed_elad;  // the first set of fixed elements and its position (1)
  int last_fixed, last_elad;  // the last one and the position of its first element
};

const Expect kExpect[] = {
    {"ledora", models::ledora_desc, 320, 389, 82, 22, 10, 5, 24, 57, 2, 182, 13, 7, 1, 22, 30},
    {"decomp", models::decomp_desc, 411, 386, 134, 23, 13, 5, 98, 23, 0, 296, 129, 7, 1, 22, 42},
};

class ModelAuxFiles : public AxTest {
 protected:
  void check(const Expect& e, const Loaded& L) {
    ASSERT_EQ(L.err, "") << L.out;
    const auto& h = L.h;
    EXPECT_EQ(h.XSVN, 55);
    EXPECT_EQ(h.NUMIG, e.numig);
    EXPECT_EQ(h.NCSRIG, e.ncsrig);
    EXPECT_EQ(h.NUMCS, e.numcs);
    EXPECT_EQ(h.NUMST, e.numst);
    EXPECT_EQ(h.NUMSS, e.numss);
    EXPECT_EQ(h.NUMFL, e.numfl);
    EXPECT_EQ(h.NUMRD, e.numrd);
    EXPECT_EQ(h.NUMWR, e.numwr);
    EXPECT_EQ(h.NUMDS, e.numds);
    EXPECT_EQ(h.NCSSTN, e.ncsstn);
    EXPECT_EQ(h.DSTODO, e.numds);
    EXPECT_EQ(h.WRTODO, e.numwr);
    EXPECT_EQ(h.NUMVC + h.NUMEQ + h.NUMTR + h.NUMCP + h.NUMAS, 0);
    EXPECT_EQ(kr::rtrim(h.infofile), std::string(e.program) + ".inf");
    const auto& s = tables::pvinc5;
    const auto& c = tables::pvinc1;
    // Every statement's kind and object list as the description gives them.
    const auto& d = e.desc();
    int pos = 1;
    for (const auto& st : d.statements) {
      ASSERT_EQ(s.igtp(st.no), models::kind_code(st.kind)) << st.no;
      std::vector<int> objs;
      if (st.kind == models::Kind::formula) {
        objs.push_back(st.obj);
        objs.insert(objs.end(), st.rhs.begin(), st.rhs.end());
      } else if (st.kind == models::Kind::read || st.kind == models::Kind::write ||
                 st.kind == models::Kind::display) {
        objs.push_back(st.obj);
      }
      ASSERT_EQ(s.ncsrig(st.no), int(objs.size())) << st.no;
      for (int k : objs) EXPECT_EQ(s.csrig(pos++), k) << st.no;
    }
    for (int k = 1; k <= e.numcs; ++k) {
      const auto& cd = d.coefficients[std::size_t(k - 1)];
      EXPECT_EQ(kr::rtrim(c.csnam(k)), cd.name);
      EXPECT_EQ(c.csnind(k), int(cd.sets.size())) << cd.name;
      for (std::size_t a = 0; a < cd.sets.size(); ++a) EXPECT_EQ(c.csstn(c.csstnp(k) + int(a)), cd.sets[a]);
      EXPECT_EQ(c.csvrp(k), k == e.range_coef ? 1 : 0) << k;
    }
    EXPECT_EQ(c.TPCR, 1);
    EXPECT_EQ(c.csvrst(1), 's');
    EXPECT_EQ(s.elad(e.fixed_set), e.fixed_elad);
    EXPECT_EQ(s.elad(e.last_fixed), e.last_elad);
    // Each set's element status says how its elements come: fixed by the
    // model, read, or made as a complement or union at run time; never 'u'
    // (no elements), which would leave them unnamed in every output.
    for (int k = 1; k <= e.numst; ++k) {
      const models::SetHow how = d.sets[std::size_t(k - 1)].how;
      const char want = how == models::SetHow::fixed        ? 'f'
                        : how == models::SetHow::read       ? 'r'
                        : how == models::SetHow::complement ? 'C'
                                                            : 'U';
      EXPECT_EQ(s.stelst(k), want) << d.sets[std::size_t(k - 1)].name;
    }
    EXPECT_EQ(s.stelhd(1), "H1  ");
    EXPECT_EQ(s.stelfn(1), 1);
    for (int f = 1; f <= e.numfl; ++f) {
      const auto& fd = d.files[std::size_t(f - 1)];
      EXPECT_EQ(kr::rtrim(s.fllnam(f)), fd.name);
      // A new text file of the model is written in row order (an extra
      // statement writing to it takes that order); other files have none.
      const bool new_text = std::string(fd.type) == "new" && fd.form == 't';
      EXPECT_EQ(kr::rtrim(s.fltoo(f)), new_text ? "row" : "") << fd.name;
    }
  }
};

TEST_F(ModelAuxFiles, TheBuildsFilesReadBack) {
  for (const auto& e : kExpect) {
    SCOPED_TRACE(e.program);
    axtest::restart_run();
    tables::reset_tables();
    run_files::fxaxs.reset();
    const std::string root = std::string(KR_MODELS_DIR) + "/" + e.program + "/" + e.program;
    check(e, axtest::load(root));
  }
}

TEST_F(ModelAuxFiles, WrittenAgainTheyReadBackWithTheirCreationTime) {
  for (const auto& e : kExpect) {
    SCOPED_TRACE(e.program);
    axtest::restart_run();
    tables::reset_tables();
    run_files::fxaxs.reset();
    std::string err;
    const auto m = models::to_ax_model(e.desc(), "at 09:08:07 on 14-DEC-2026", err);
    ASSERT_EQ(err, "");
    run_files::write_aux_files(m, e.program, err);
    ASSERT_EQ(err, "");
    const Loaded L = axtest::load(e.program);
    check(e, L);
    EXPECT_EQ(kr::rtrim(L.h.dtxt), "at 09:08:07 on 14-DEC-2026");
    EXPECT_EQ(L.time, L.h.dtxt);
  }
}

}  // namespace
}  // namespace modeltest

// The record groups of xwrite and xdisplay statements on the EXS work file,
// byte for byte, and read back by the statement engine's record reader.
#include <string>
#include <vector>

#include "engine/rwdwork.h"
#include "extra_statements/writerecord.h"
#include "extra_statements/writestmt.h"
#include "rwd_model.h"
#include "services/fio.h"
#include "tables/pvinc5.h"

namespace {

using namespace extra_statements;
using krtest::framed;
using xstest::i4;

class WriteRecords : public xstest::RwdModel {
 protected:
  // Checks the statement (it must be accepted) and returns its record group.
  std::string group(const std::string& text, std::string& err) {
    const std::string kind = text.rfind("xdisplay", 0) == 0 ? "ds" : "wr";
    active.count = 0;
    int eoi = 0, ndisp = 0;
    RwdResult r;
    const auto c = check_statement(text, [&] { fbsrwd(kind, eoi, ctx, indices, active, tl, ndisp, r, err); });
    EXPECT_EQ(c.out, "") << text;
    EXPECT_TRUE(pflgl.noerr) << text;
    err.clear();
    return exs_bytes([&](int unit) { fbcd3t(1, unit, kind, r.first, r.postsim, r.label, tl, err); });
  }
  // The group read back by the executor's reader.
  engine::rwd::Statement read_back(const std::string& bytes, std::string& err) {
    krtest::TempDir dir;
    krtest::write_file(dir.file("x.exs"), bytes);
    const int unit = open_unformatted("x.exs", "old");
    std::vector<unsigned char> head;
    EXPECT_EQ(services::fio::read_record(unit, head), 0);
    EXPECT_EQ(std::string(head.begin(), head.end()), "    3t");
    engine::rwd::Statement s;
    EXPECT_TRUE(engine::rwd::read_statement(unit, tables::pvinc5.NUMFL, s, err)) << err;
    services::fio::close(unit);
    return s;
  }
  static std::string pad(const std::string& s, std::size_t n) { return kr::pad(s, n); }
  // The body record's fields after the argument sets, as a WRITE or DISPLAY
  // of a coefficient gives them.
  static std::string tail(int file, int file2, char kind, const std::string& hd, int lnlen, char type,
                          const std::string& name, const std::string& too, char sep, const std::string& label,
                          char ps, bool var) {
    return i4(file) + i4(file2) + std::string(1, kind) + hd + hd + i4(lnlen) + std::string(1, type) + i4(0) +
           pad(name, 15) + i4(0) + "y" + too + std::string(1, sep) + i4(0) + " " + pad(label, 80) +
           std::string(1, ps) + i4(var ? 1 : 0) + " ";
  }
};

TEST_F(WriteRecords, WholeCoefficientToAHeaderArrayFile) {
  std::string err;
  const std::string b = group("xwrite X to file OUT header \"AB1\" longname \"the x\" #lab# ;", err);
  EXPECT_EQ(err, "");
  const std::string expect = framed("    3t") + framed("    wr" + i4(1)) +
                             framed("    s" + i4(1) + i4(2) + i4(1) + i4(2) +
                                    tail(1, 1, 'h', "AB1 ", 5, 'r', "X", "row", ' ', "lab", 'n', false)) +
                             framed("    the x");
  EXPECT_EQ(b, expect);
  const auto s = read_back(b, err);
  EXPECT_EQ(s.igtype, "wr");
  EXPECT_EQ(s.csno, 1);
  EXPECT_EQ(s.actp, 's');
  EXPECT_EQ(s.head, "AB1 ");
  EXPECT_EQ(kr::rtrim(s.longname), "the x");
  EXPECT_EQ(kr::rtrim(s.labtxt), "lab");
}

TEST_F(WriteRecords, DisplayWithoutAndWithQuantifier) {
  std::string err;
  std::string b = group("xdisplay S0 ;", err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(b, framed("    3t") + framed("    ds" + i4(1)) +
                   framed("    s" + i4(10) + i4(0) +
                          tail(0, -2456, '?', "    ", 1, 'r', "S0", "???", ' ', "", 'n', false)));
  // The reader takes the unused file of updated data as it stands.
  EXPECT_EQ(read_back(b, err).nwflno, -2456);
  EXPECT_EQ(err, "");
  // Where the field is used (a READ) a negative file stays refused.
  std::string rd = b;
  rd.replace(rd.find("    ds"), 6, "    rd");
  {
    krtest::TempDir dir;
    krtest::write_file(dir.file("x.exs"), rd);
    const int unit = open_unformatted("x.exs", "old");
    std::vector<unsigned char> head;
    EXPECT_EQ(services::fio::read_record(unit, head), 0);
    engine::rwd::Statement s;
    krtest::capture([&] { EXPECT_FALSE(engine::rwd::read_statement(unit, tables::pvinc5.NUMFL, s, err)); });
    services::fio::close(unit);
  }
  EXPECT_EQ(err, "E-Unexpected NWFLNO");
  err.clear();
  b = group("xdisplay (all,r,REG) X(\"mfg\",r) ;", err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(b, framed("    3t") + framed("    ds" + i4(1)) +
                   framed("    c" + i4(1) + i4(2) + i4(1) + i4(2) +
                          tail(0, 0, ' ', "    ", 1, 'r', "X", "???", ' ', "", 'n', false)) +
                   framed("    " + i4(2) + i4(0) + i4(0)));
  const auto s = read_back(b, err);
  EXPECT_EQ(s.igtype, "ds");
  EXPECT_EQ(s.actp, 'c');
  EXPECT_EQ(s.ieint[0], 2);
  EXPECT_EQ(s.ieint[1], 0);
}

TEST_F(WriteRecords, TerminalMappingAllSetsAndSubsetMaps) {
  std::string err;
  // To the terminal: file -1, kind 't', "???".
  std::string b = group("xwrite S0 to terminal ;", err);
  EXPECT_EQ(b, framed("    3t") + framed("    wr" + i4(1)) +
                   framed("    s" + i4(10) + i4(0) +
                          tail(-1, -1, 't', "    ", 1, 'r', "S0", "???", ' ', "", 'n', false)) +
                   framed("     "));
  EXPECT_EQ(read_back(b, err).flno, -1);
  // A set mapping: kind "wm" and the mapping record.
  b = group("xwrite (by_elements) MAP to file OUT header \"MP\" ;", err);
  EXPECT_EQ(err, "");
  const std::string head =
      framed("    3t") + framed("    wm" + i4(1)) + framed("    c" + i4(2) + pad("MAP", 12) + i4(1) + i4(2) + i4(1));
  EXPECT_EQ(b.substr(0, head.size()), head);
  engine::rwd::Statement s = read_back(b, err);
  EXPECT_TRUE(s.mapping);
  EXPECT_EQ(s.mpform, 'c');
  EXPECT_EQ(s.mpcod, 2);
  // The group of a WRITE of sets (object number -1) to Header Array file
  // `file` at header `hd`: set type, set name, blank label, "???" and "n".
  auto sets_group = [](int file, const std::string& hd, char type, const std::string& name) {
    return framed("    3t") + framed("    wr" + i4(1)) +
           framed("    s" + i4(-1) + i4(0) + i4(file) + i4(file) + "h" + hd + hd + i4(1) + std::string(1, type) + i4(0) +
                  pad(name, 15) + i4(0) + "y???" + " " + i4(0) + "n" + pad("", 80) + "n" + i4(0) + " ") +
           framed("     ");
  };
  // All sets: type 'S' and a blank name.
  b = group("xwrite (allsets) to file OUT2 #ignored# ;", err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(b, sets_group(4, "xXaS", 'S', ""));
  EXPECT_EQ(read_back(b, err).csno, -1);
  // Set 1 alone has the object number -1 too; its own header tells it from
  // a write of all sets.
  b = group("xwrite (set) COM to file OUT header \"COM\" ;", err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(b, sets_group(1, "COM ", 's', "COM"));
  s = read_back(b, err);
  EXPECT_EQ(s.csno, -1);
  EXPECT_EQ(s.cstp, 's');
  EXPECT_EQ(kr::rtrim(s.objname), "COM");
  // An index over a subset of the argument's set: form 'S' with its maps.
  b = group("xwrite (all,s,SUBC) (all,r,REG) X(s,r) to file TXT ;", err);
  EXPECT_EQ(err, "");
  s = read_back(b, err);
  EXPECT_EQ(s.actp, 'S');
  EXPECT_EQ(s.ssarg[0], 3);
  EXPECT_EQ(s.ssarg[1], 2);
  EXPECT_EQ(s.nssmap[0], 1);
  EXPECT_EQ(s.nssmap[1], 0);
  EXPECT_EQ(s.mxmpsk, 1);
  EXPECT_TRUE(krtest::has(b, framed("    " + i4(0) + i4(0) + i4(3) + i4(2) + i4(1) + i4(0) + i4(1) + i4(1) + i4(0))));
  EXPECT_EQ(s.txoo, "col");
  EXPECT_EQ(s.txsep, ',');
}

TEST_F(WriteRecords, VariablesAreRecordedAsVariables) {
  std::string err;
  fbsdc2.block = 'y';
  // A displayed variable with arguments and no quantifiers.
  std::string b = group("xdisplay v(\"mfg\") ;", err);
  EXPECT_EQ(err, "");
  engine::rwd::Statement s = read_back(b, err);
  EXPECT_EQ(s.csno, -1);
  EXPECT_EQ(s.actp, 'c');
  EXPECT_EQ(s.ieint[0], 2);
  EXPECT_EQ(kr::rtrim(s.objname), "v");
  EXPECT_EQ(s.cstp, 'r');
  // A written variable.
  b = group("xwrite (all,c,COM) v(c) to file TXT ;", err);
  EXPECT_EQ(err, "");
  s = read_back(b, err);
  EXPECT_TRUE(s.isvar);
  EXPECT_EQ(s.csno, 1);
  EXPECT_EQ(s.actp, 'c');
  // A Postsim statement carries its mark.
  EXPECT_TRUE(krtest::has(b, pad("", 80) + "y" + i4(1)));
}

TEST_F(WriteRecords, InconsistentTokensAreInternalErrors) {
  std::string err;
  tl.count = 0;
  int n = 0;
  fbttk1(0, tl.capacity, "MMREC", tl.tk, 1, "op", 0, "BDISP", n, err);
  tl.count += n;
  fbttk1(0, tl.capacity, "MMREC", tl.tk, tl.count + 1, "rv", 1, "", n, err);
  tl.count += n;
  fbttk1(0, tl.capacity, "MMREC", tl.tk, tl.count + 1, "el", 1, "", n, err);
  tl.count += n;
  fbttk1(0, tl.capacity, "MMREC", tl.tk, tl.count + 1, "st", 3, "", n, err);  // SUBC, not one element
  tl.count += n;
  fbttk1(0, tl.capacity, "MMREC", tl.tk, tl.count + 1, "in", 1, "", n, err);
  tl.count += n;
  fbttk1(0, tl.capacity, "MMREC", tl.tk, tl.count + 1, "op", 0, "EDISP", n, err);
  tl.count += n;
  ASSERT_EQ(err, "");
  krtest::capture([&] { exs_bytes([&](int unit) { fbcd3t(1, unit, "ds", 1, 'n', "", tl, err); }); });
  EXPECT_EQ(err.substr(0, 23), "E - FBSCEN check failed");
  err.clear();
  krtest::capture([&] { exs_bytes([&](int unit) { fbcd3t(1, unit, "wr", 1, 'n', "", tl, err); }); });
  EXPECT_EQ(err.substr(0, 25), "E-Expected begin operator");
}

}  // namespace

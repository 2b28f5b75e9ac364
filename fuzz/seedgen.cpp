// Writes the seed corpora of the fuzz targets with the project's own writers:
//   kr_fuzz_seedgen <corpus directory>
// gives <dir>/<target>/<seed> for every target. Run by hand when a layout
// changes; the corpora are kept in the repository.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common.h"
#include "extra_statements/checker.h"
#include "extra_statements/quantifiers.h"
#include "extra_statements/tokens.h"
#include "extra_statements/writerecord.h"
#include "extra_statements/writestmt.h"
#include "header_array/ha_put7.h"
#include "header_array/ha_special.h"
#include "header_array/ha_write2d.h"
#include "header_array/model_elements.h"
#include "header_array/model_ident.h"
#include "header_array/model_sets.h"
#include "header_array/model_text.h"
#include "header_array/model_vars.h"
#include "lifecycle/openfile.h"
#include "models/decomp/decomp_desc.h"
#include "run_files/ax_writer.h"
#include "run_files/stmt_records.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/layout.h"
#include "small_model.h"
#include "whole_run.h"
#include "tables/krcm.h"
#include "tables/pvinc5.h"

namespace fs = std::filesystem;
namespace ha = header_array;

namespace {

// Corpus directory, set by main before the first seed is made; put builds its paths from it.
fs::path out_root;
// Seeds that went wrong, counted by check and written; a count above zero makes main return 1.
int failures = 0;

// Reads in binary mode so that record bytes come back unchanged. A file that cannot be opened
// gives an empty string and no error.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates the directory of the target when it is missing and replaces a seed of the same name, so
// names have to be unique within a target.
void put(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(out_root / target);
  std::ofstream(out_root / target / name, std::ios::binary) << bytes;
}

// Counts a failure and returns, so one bad seed does not keep the later ones from being made.
void check(const std::string& what, const std::string& err) {
  if (services::iserr(err)) {
    std::fprintf(stderr, "seed %s: %s\n", what.c_str(), err.c_str());
    ++failures;
  }
}

// Opens a new unformatted file on a unit, lets f write it, closes it and
// returns its bytes.
template <class F>
std::string written(const std::string& name, F f) {
  int unit = krfuzz::new_unit();
  services::fio::OpenSpec s;
  s.name = name;
  s.form = services::fio::Form::unformatted;
  s.status = "replace";
  if (services::fio::open(unit, s) != 0) {
    ++failures;
    return {};
  }
  // f must write through the unit it is given. The file is closed before slurp opens it by name,
  // since output still held by the unit would be missing from the returned bytes.
  f(unit);
  services::fio::close(unit);
  return slurp(name);
}

// Every type and storage of Header Array arrays, and the same file in the
// other record layout.
void header_array_seeds() {
  krfuzz::reset_all();
  std::string err;
  const std::string b = written("all.har", [&](int u) {
    const std::vector<int> ints = {1, -2, 3, 4, 5, 6};
    const std::vector<float> reals = {1.5f, 2.5f, -3.0f, 4.0f, 5.0f, 6.25f};
    const std::vector<std::string> strs = {"alpha", "beta "};
    // Forty values, the 5 by 8 of dsp, of which only two are not zero; the RLSP array is written
    // from them, in contrast to the six nonzero reals of RLFU.
    std::vector<float> sparse(40, 0.0f);
    sparse[7] = 3.0f;
    sparse[31] = -1.0f;
    // Seven dimensions are always given and the unused ones are 1, so the product stays the number
    // of values: 2 * 3 = 6 for reals and 5 * 8 = 40 for sparse.
    const ha::Dims7 one = {1, 1, 1, 1, 1, 1, 1}, d3 = {2, 3, 1, 1, 1, 1, 1}, dsp = {5, 8, 1, 1, 1, 1, 1};
    const std::vector<std::string> set_names = {"REG", "COM"};
    const std::vector<std::string> elements = {"north", "south", "food", "mfg", "svc"};
    // The starts in elad count from 1 into elements: REG has north and south at 1 and 2, so COM
    // starts at 3. The set sizes 2 and 3 match the two dimensions of d3.
    const std::vector<int> per_dim = {11, 22}, elad = {1, 3};
    ha::LabelsOut L;
    L.flag_dim = 1;
    L.acdim = 2;
    L.coef_name = "COEF";
    L.flag_elements = 1;
    L.set_names = set_names;
    L.codes = "kk";
    L.per_dim = per_dim;
    L.elad = elad;
    L.elements = elements;
    ha::putiv(u, "INTS", ints, 1, 2, 3, "integers", err);
    ha::putcv(u, "STRS", strs, 5, 1, 2, 5, "strings", err);
    ha::putrv(u, "REAL", reals, 1, 3, 2, "reals", err);
    ha::put7r(u, "RLFU", reals, d3, one, d3, "full", 8000, 0, err);
    ha::put7re(u, "RELB", reals, d3, one, d3, &L, "labelled", 8000, 0, err);
    ha::put7r(u, "RLSP", sparse, dsp, one, dsp, "sparse", 8000, 0, err);
  });
  check("header array", err);
  put("header_array", "all.har", b);
  int done = 0, result = 0;
  // The layout target converts from "lah" to "fuj"; this call goes the other way, so its result is
  // a file which that target has to convert back.
  services::krtclf("fuj", "all.har", "lah", "all.lah", 1, done, result, err);
  check("other layout", err);
  // The converted copy is read only when the converter reports a result, so that no seed is made
  // from an all.lah that was not written.
  if (result == 1) {
    put("header_array", "all_other_layout.har", slurp("all.lah"));
    put("layout", "all_other_layout.bin", slurp("all.lah"));
  }
  put("layout", "all.har", b);
}

// Model files in both write styles: identification, sets, elements,
// variables, a closure list and carried text lines.
void model_file_seeds() {
  for (const char* style : {"ha", "4b"}) {
    krfuzz::reset_all();
    std::string err;
    const std::string b = written(std::string("m_") + style + ".sl4", [&](int u) {
      std::string st = style;
      ha::krflwt("wr", u, st, err);
      ha::wmodel(u, style, "SMALL", 3, "small model", err);
      const std::vector<std::string> stnm = {"REG", "COM"}, stlb = {"regions", "commodities"};
      // Sizes, starts and stel have to agree: REG takes elements 1 and 2, so COM starts at 1 + 2 =
      // 3 and its three elements end at 5, the length of stel.
      const std::vector<int> ssz = {2, 3}, elad = {1, 3};
      const std::vector<char> post = {'n', 'n'}, stelst = {'k', 'k'};
      std::vector<std::string> stel = {"north", "south", "food", "mfg", "svc"};
      for (auto& e : stel) e = kr::pad(e, 12);
      ha::wrsts(u, style, 2, stnm, ssz, stlb, ha::PostSim{}, post, err);
      ha::wrstel(u, style, 2, ssz, stelst, stel, ha::PostSim{}, post, 1, elad, err);
      const std::vector<std::string> vcnam = {"p", "q"};
      const std::vector<int> ncp = {2, 3};
      ha::wrvars(u, style, 'c', 2, vcnam, ncp, err);
      // The first list of each pair counts the entries per variable, the second holds the
      // component numbers. OREX has 1 entry for p (2) and 2 for q (1, 3); ORND has 1 for p (1) and
      // 1 for q (2). Together they cover the 2 + 3 components of ncp once each.
      const std::vector<int> list1 = {1, 2}, list2 = {2, 1, 3}, list3 = {1, 1}, list4 = {1, 2};
      ha::wrptr(u, "OREX", style, "exogenous", 2, list1, 3, list2, err);
      ha::wrptr(u, "ORND", style, "endogenous", 2, list3, 2, list4, err);
      // The stream is a temporary that ends with this statement, so the text is flushed and the
      // file closed before the open below reads it.
      std::ofstream("cmd.txt") << "file input = in.har ;\nmethod = euler ;\n";
      int tu = krfuzz::new_unit();
      services::fio::OpenSpec ts;
      ts.name = "cmd.txt";
      ts.status = "old";
      if (services::fio::open(tu, ts) == 0) {
        int found = 0, nlines = 0;
        // The mode has to fit the style the rest of the file is written in; the model file target
        // reads the CMDF lines back with "hatot" and "4btot".
        ha::krdt4b(std::string(style) == "ha" ? "ttoha" : "tto4b", tu, u, 0, "CMDF", found, nlines, err);
        services::fio::close(tu);
      }
    });
    check(std::string("model file ") + style, err);
    put("model_files", std::string("model_") + style + ".sl4", b);
  }
}

// Text data files of every type and order.
void text_data_seeds() {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"reals_row", "3 2 real row_order header \"ABCD\" longname \"two by three\" ;\n1 2\n3 4\n5 6\n"},
      {"reals_col", "2 3 real col_order ;\n1.5 2.5\n3 4\n5e1 -6\n"},
      {"reals_sso", "2 2 real spreadsheet ;\n1,2\n3,4\n"},
      {"repeats", "4 real ;\n4*0.5\n"},
      {"integers", "2 3 integer row_order ;\n1 2 3\n4 5 6\n"},
      {"comments", "! a comment line\n\n2 integer ;\n7 ! seven\n8\n3 real coefficient X(COM) ;\n1 2 3\n"},
      {"strings", "2 strings length 5 header \"NAME\" ;\nnorth\nsouth\n"},
  };
  // The text data target takes its first byte as a switch for krsrec and the rest as the file; a
  // zero byte gives krsrec(0). It is built with std::string(1, '\0') because a literal that begins
  // with a zero byte would convert to an empty string.
  for (const auto& [name, text] : files) put("text_data", name + ".txt", std::string(1, '\0') + text);
}

// Answers: integers, a list with repeats, a letter, free text.
void answer_seeds() {
  // The leading bytes 0, 1 and 2 tell the three seeds apart. They are joined on as separate
  // strings, because "\0" directly followed by 7 in one literal would be read as the single octal
  // escape \07.
  put("answers", "plain.sti", std::string(1, '\0') + "7\n3\n12\ny\n1 2 3 4\n2*5 6,7 8\nsome text\n1,2,3\n");
  put("answers", "recovery.sti", std::string(1, '\1') + "x\n-9\n99\nz\nq\n1 2\n3 4\n5 6 7 8 9\nfree\n4,5\n");
  put("answers", "comments.sti", std::string(1, '\2') + "! comment\n5 ! five\n0\n3\nN\n4*1\n1 2 3 4 5\n");
}

// Command files: the examples of both programs and one with options.
void command_file_seeds(const fs::path& root) {
  // The examples are read from the source tree at generation time, so a changed example reaches
  // the corpus only when the seeds are made again.
  for (const char* prog : {"ledora", "decomp"}) {
    const std::string text = slurp(root / "examples" / prog / "run.cmf");
    put("command_file", std::string(prog) + ".cmf", text);
  }
  put("command_file", "options.cmf",
      "! options\nauxiliary files = run ;\nfile input = in.har ;\nfile output = <cmf>.out ;\n"
      "debug options = 1 130 ;\nstart with mmnz = 1000 ;\nlog file = yes ;\n"
      "check-on-read elements = warn ;\nverbal description = a run\n of the model ;\n");
  // Each name used is either in the small model (COM, SUBC) or declared by an earlier statement
  // (NEW, BOTH), so the statements cannot be reordered freely.
  put("extra_statements", "sets.cmf",
      "xset NEW (a, b, c) ;\nxset BOTH = COM + NEW ;\nxsubset SUBC is subset of COM ;\nxset DIF = COM - SUBC ;\n"
      "xset YEARS (y1 - y5) ;\nxsubset NEW is subset of BOTH ;\n");
  // X, MAP, OUT and IN are names of the small model, so make_model has to keep them for these
  // statements to get past name lookup. The set PS stands between the begin and end statements to
  // be met inside a post-simulation part.
  put("extra_statements", "files.cmf",
      "xfile (new) EXTRA ;\nxfile (new, text) TXT2 ;\nxwrite X to file OUT header \"AB\" longname \"the x\" ;\n"
      "xwrite (all,c,COM) MAP(c) to file OUT header \"MP\" ;\nxdisplay X ;\nxtransfer \"HEAD\" from file IN to file OUT ;\n"
      "xtransfer unread from file IN to file OUT ;\nxpostsim (begin) ;\nxset PS (p1) ;\nxpostsim (end) ;\n");
}

// The Auxiliary files of the smaller program, as the build writes them,
// behind the length of the Statement file.
void aux_seeds() {
  krfuzz::reset_all();
  std::string err;
  const run_files::AxModel m = models::to_ax_model(models::decomp_desc(), "", err);
  // The files are written only from a model that was built without an error; check then reports a
  // failure of either step through the same err.
  if (!services::iserr(err)) run_files::write_aux_files(m, "decomp", err);
  check("auxiliary files", err);
  const std::string axs = slurp("decomp.axs"), axt = slurp("decomp.axt");
  const std::uint32_t n = std::uint32_t(axs.size());
  // The length goes in front as four bytes, lowest first, and marks where the first file ends and
  // the second begins: 300 bytes would give 2c 01 00 00 in hexadecimal.
  std::string b{char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff), char((n >> 24) & 0xff)};
  put("aux_files", "decomp.axst", b + axs + axt);
}

// A BCV file of three sets and one subset.
void bcv_seeds() {
  krfuzz::reset_all();
  std::string err;
  const std::string b = written("m.bcv", [&](int u) {
    std::string style = "ha";
    ha::krflwt("wr", u, style, err);
    ha::putiv(u, "VRNO", std::vector<int>{2}, 1, 1, 1, "version", err);
    // The sizes 2, 3 and 1 fix the arrays further down: STEL has 2 + 3 + 1 = 6 elements and ELAD
    // starts the sets at 1, 3 and 6. A changed size has to be carried into both.
    ha::putiv(u, "SZUB", std::vector<int>{2, 3, 1}, 1, 3, 1, "upper bounds", err);
    ha::putiv(u, "SSZ ", std::vector<int>{2, 3, 1}, 1, 3, 1, "sizes", err);
    ha::putiv(u, "SIST", std::vector<int>{0, 0, 0}, 1, 3, 1, "starts", err);
    ha::putcv(u, "STNM", std::vector<std::string>{"REG", "COM", "SUB"}, 12, 1, 3, 12, "names", err);
    ha::putcv(u, "STTP", std::vector<std::string>{"n", "n", "n"}, 1, 1, 3, 1, "types", err);
    // The subset arrays describe SUB (set 3) within COM (set 2). Its one element c2 is the second
    // element of COM, hence the map value 2, and its part of the map starts at 1.
    ha::putiv(u, "SSMP", std::vector<int>{2}, 1, 1, 1, "maps", err);
    ha::putiv(u, "SSIO", std::vector<int>{0}, 1, 1, 1, "offsets", err);
    ha::putiv(u, "SSMS", std::vector<int>{1}, 1, 1, 1, "map starts", err);
    ha::putiv(u, "SSLS", std::vector<int>{3}, 1, 1, 1, "small sets", err);
    ha::putiv(u, "SSBS", std::vector<int>{2}, 1, 1, 1, "big sets", err);
    ha::putcv(u, "ELST", std::vector<std::string>{"k", "k", "k"}, 1, 1, 3, 1, "known", err);
    ha::putcv(u, "STEL", std::vector<std::string>{"r1", "r2", "c1", "c2", "c3", "c2"}, 12, 1, 6, 12, "STEL array",
              err);
    ha::putiv(u, "ELAD", std::vector<int>{1, 3, 6}, 1, 3, 1, "ELAD array", err);
  });
  check("bcv", err);
  put("bcv", "three_sets.bcv", b);
}

// EXS records: a SET record and the record groups of WRITE and DISPLAY
// statements of the small model, as the checking pass writes them.
void exs_seeds() {
  krfuzz::reset_all();
  std::string err;
  std::ofstream("x.cmf") << "xwrite X to file OUT header \"AB\" ;\n"
                            "xwrite (all,c,COM) MAP(c) to file OUT header \"MP\" ;\nxdisplay X ;\n";
  // The Command file is read before the tables are sized. The arguments of make_model are those of
  // the EXS records target, so the indices written here meet tables of the same size when they are
  // read back.
  if (!krfuzz::read_command_file("x.cmf") || !krfuzz::make_model(4, 4, 10, 2, 4, 2, err)) {
    // read_command_file is not given err, so it can fail and leave err empty; the fixed text makes
    // check count that case too.
    check("exs", err.empty() ? "E-exs seeds" : err);
    return;
  }
  using namespace extra_statements;
  tables::krcm_t& cm = tables::krcm;
  IndexTable indices;
  indices.capacity = 20;
  ActiveIndices active;
  active.capacity = 7;
  TokenList tl;
  tl.capacity = 400;
  tl.tk = TokenArray(400, "    ");
  RepCtx ctx;
  ctx.cm = &cm;
  ctx.cmf = true;
  pflgl.semchk = true;
  const std::string b = written("seed.exs", [&](int u) {
    // The record describes set 1 of the small model, COM with 3 elements, so its set number and
    // size fit the tables of the reader.
    run_files::SetRecord sr;
    sr.setno = 1;
    sr.setnm = kr::pad("COM", 12);
    sr.szub0 = 3;
    sr.elhd = "    ";
    sr.istem = "      ";
    // The kind record goes first, since the reader chooses by it how to read what follows.
    services::fio::write_record(u, run_files::kind_record_bytes("st"));
    services::fio::write_record(u, run_files::set_record_bytes(sr));
    for (int n = 1; n <= cm.ncmst; ++n) {
      ctx.stmt = n;
      // The scanner is set just before the first character of statement n, and the keyword is
      // taken off so that fbsrwd starts behind it.
      fbsdi.pos = cm.cmst(n) - 1;
      fbsdl.valid = true;
      Token keyword;
      fbsnt2(keyword, ctx, err);
      // The kind follows from the position in x.cmf, where the third statement is the xdisplay;
      // adding or moving a statement there means changing this test.
      const std::string kind = n == 3 ? "ds" : "wr";
      // active and tl are shared by the three statements, so their counts go back to zero;
      // otherwise indices and tokens of the previous statement would run into this one.
      active.count = 0;
      tl.count = 0;
      int eoi = 0, ndisp = 0;
      RwdResult r;
      fbsrwd(kind, eoi, ctx, indices, active, tl, ndisp, r, err);
      // A refusal can show in the noerr flag while err holds no error, so both are tested and a
      // text is supplied for that case. The return leaves the lambda, not just the loop, so no
      // "dn" record follows.
      if (!pflgl.noerr || services::iserr(err)) {
        check("exs statement " + std::to_string(n), services::iserr(err) ? err : "E-refused");
        return;
      }
      // The records are made from what fbsrwd left in r and tl, so this call has to come after the
      // check and before tl is reset for the next statement.
      fbcd3t(n, u, kind, r.first, r.postsim, r.label, tl, err);
    }
    // The EXS records target stops at this kind, so it has to be the last record.
    services::fio::write_record(u, run_files::kind_record_bytes("dn"));
  });
  check("exs", err);
  put("exs_records", "set_write_display.exs", b);
}

// Whole runs: each program's example (its command line, Command file and
// data files), the example with extra statements, and one with more keys on
// the command line.
void run_seeds(const fs::path& root) {
  // One text per program, in the order of the loop below, which picks it by k; a program added to
  // the loop needs its own entry here. The statements use set, coefficient and file names of that
  // program.
  const std::string extra[] = {
      "xfile (new) XTRA \"xtra.har\" ;\n"
      "xset FLOWS # trade flows # (exports, imports) ;\n"
      "xsubset FLOWS is subset of GDPEXPITEM ;\n"
      "xset DOMEST # domestic items # = GDPEXPITEM - FLOWS ;\n"
      "xwrite (all,r,REG)(all,p,FLOWS) GDPEXP(r,p) to file XTRA header \"XFLO\" ;\n"
      "xwrite VKB to file XTRA header \"XVKB\" longname \"Capital stock\" ;\n"
      "xdisplay (all,r,REG) GDPEXP(r,\"privexp\") ;\n"
      "xtransfer \"VST\" from file BASEDATA to file XTRA ;\n",
      "xfile (new) XTRA \"xtra.har\" ;\n"
      "xset SOME (alloc, endw) ;\n"
      "xsubset SOME is subset of WELFCOMP ;\n"
      "xwrite (all,r,REG)(all,p,SOME) WELFARE(r,p) to file XTRA header \"XWEL\" ;\n"
      "xdisplay WELFARE ;\n"
      "xtransfer \"PCGD\" from file DECOMP to file XTRA ;\n"
      "xtransfer unread from file UPDDATA to file XTRA ;\n"};
  int k = 0;
  for (const char* prog : {"ledora", "decomp"}) {
    const std::string target = std::string("run_") + prog;
    krfuzz::RunInput in;
    in.args = {"-cmf", "run.cmf"};
    for (const auto& e : fs::directory_iterator(root / "examples" / prog))
      in.files.emplace_back(e.path().filename().string(), slurp(e.path()));
    // A directory is listed in no fixed order; sorting by name gives the same seed bytes on each
    // run over the same files.
    std::sort(in.files.begin(), in.files.end());
    put(target, "example.run", krfuzz::run_input_bytes(in));
    // The variants are made from copies, so the statements added to x do not get into the seed
    // with more keys.
    krfuzz::RunInput x = in;
    for (auto& [name, bytes] : x.files)
      if (name == "run.cmf") bytes += extra[k];
    put(target, "extra.run", krfuzz::run_input_bytes(x));
    krfuzz::RunInput keys = in;
    // Replaces the whole argument list, so the Command file has to be named again.
    keys.args = {"-cmf", "run.cmf", "-nosim", "-deb=1"};
    put(target, "keys.run", krfuzz::run_input_bytes(keys));
    ++k;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Two arguments are needed: the examples are read below the first and the seeds written below
  // the second.
  if (argc != 3) {
    std::fprintf(stderr, "E-Usage: kr_fuzz_seedgen <source root> <corpus directory>\n");
    return 1;
  }
  // Both paths are made absolute before anything else runs, so they stay right if the working
  // directory changes later; the seed functions write their own work files under relative names.
  const fs::path root = fs::absolute(argv[1]);
  out_root = fs::absolute(argv[2]);
  krfuzz::init();
  header_array_seeds();
  model_file_seeds();
  text_data_seeds();
  answer_seeds();
  command_file_seeds(root);
  aux_seeds();
  bcv_seeds();
  exs_seeds();
  run_seeds(root);
  krfuzz::reset_all();
  if (failures != 0) std::fprintf(stderr, "%d seeds failed\n", failures);
  return failures == 0 ? 0 : 1;
}

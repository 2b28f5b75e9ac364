// The statement templates: every template read through the real reader,
// with abbreviations, case, "=" and ";" as words, "*" and "..." words, and
// the exactly-one-alternative rule.
#include <string>
#include <vector>

#include "cmf_fixture.h"
#include "command_file/templates.h"
#include "kr_test.h"

namespace {

using cftest::read_cmf;

// Each test builds a Command file as text, runs it through read_cmf, and compares what the reader
// stored or reported. gtest constructs a new fixture object for every TEST_F, so the tests here
// share only the constant tables.
class Templates : public krtest::RunTest {
 protected:
  // As a member it is created before the test body starts and destroyed after it ends, so it
  // covers every read_cmf call a test makes.
  krtest::TempDir dir;
};

// One row pairs a statement as typed with its stored form. Rows are filled by position, so the
// order of the fields matters.
struct Case {
  // Counts from 1, so the row at index i must carry i + 1.
  int tpl;               // template number the statement belongs to
  // Must be one complete statement ending in ";", because the rows are joined into a single file
  // and the reader ends a statement at that mark, not at the line end.
  const char* typed;     // as the user typed it
  // Fixed words take the template's spelling and case, while words of the user's own stay as
  // typed. Single blanks separate the words, even around "=" and ";" typed without any: "fil
  // input=base.har;" becomes "file input = base.har ;". Whether "y" is stored as yes or YES also
  // depends on the template.
  const char* stored;    // as the store holds it
};

// One statement for every template, in table order.
const std::vector<Case> kEveryTemplate = {
    {1, "EQU FI = model.eq4 ;", "equations file = model.eq4 ;"},
    {2, "sol file = \"my run.sl4\" ;", "solution file = \"my run.sl4\" ;"},
    {3, "exo x y(com,reg) ;", "exogenous x y(com,reg) ;"},
    {4, "endo p_x ;", "endogenous p_x ;"},
    {5, "res en ;", "rest endogenous ;"},
    {6, "USE Env file base ;", "use environment file base ;"},
    {7, "take closure from sol file a.sl4 ;", "take closure from solution file a.sl4 ;"},
    {8, "modi clo fr l fi a ;", "modify closure from lu file a ;"},
    {9, "swap x = y ;", "swap x = y ;"},
    {10, "cum endog p ;", "cumulatively-retained endogenous p ;"},
    {11, "sho x = uniform 1 ;", "shock x = uniform 1 ;"},
    {12, "HAR par = 0.1 ;", "Harwell parameter = 0.1 ;"},
    {13, "save env file base ;", "save environment file base ;"},
    {14, "verbal description = one line ;", "verbal description = one line ;"},
    {15, "meth = gr ;", "method = GRAGG ;"},
    {16, "ste = 2 4 6 ;", "steps = 2 4 6 ;"},
    {17, "ssl = none ;", "SSL = NONE ;"},
    {18, "sup = l ;", "SUP = last ;"},
    {19, "disp dec = 3 ;", "display decimals = 3 ;"},
    {20, "extrap acc file = y ;", "extrapolation accuracy file = yes ;"},
    {21, "fil input=base.har;", "file input = base.har ;"},
    {22, "upd ter x ;", "updated terminal x ;"},
    {23, "inter ex hist = h.har ;", "intermediate extra hist = h.har ;"},
    {24, "mode = m ;", "model = m ;"},
    {25, "vers = 2 ;", "version = 2 ;"},
    {26, "ident = a b c ;", "identifier = a b c ;"},
    {27, "xac p ;", "XAC-retained p ;"},
    {28, "LOG fi = a.log ;", "log file = a.log ;"},
    {29, "sim = n ;", "simulation = no ;"},
    {30, "cpu = no ;", "CPU = NO ;"},
    {31, "eaa = NO ;", "EAA = NO ;"},
    {32, "nrp = n ;", "NRP = NO ;"},
    {33, "neq = y ;", "NEQ = yes ;"},
    {34, "nds = Y ;", "NDS = yes ;"},
    {35, "nwr = ye ;", "NWR = yes ;"},
    {36, "nud = yes ;", "NUD = yes ;"},
    {37, "nir = y ;", "NIR = yes ;"},
    {38, "iz1 = y ;", "IZ1 = yes ;"},
    {39, "kz2 = y ;", "KZ2 = yes ;"},
    {40, "dws = y ;", "DWS = yes ;"},
    {41, "rqf = 4 ;", "RQF = 4 ;"},
    {42, "twc = y ;", "TWC = yes ;"},
    {43, "nwe = y ;", "NWE = yes ;"},
    {44, "subi = 3 ;", "subintervals = 3 ;"},
    {45, "aux files = m ;", "Auxiliary files = m ;"},
    {46, "bcv file = b ;", "BCV file = b ;"},
    {47, "NSC = y ;", "NSC = yes ;"},
    {48, "dpn = y ;", "DPN = yes ;"},
    {49, "d1c = y ;", "D1C = yes ;"},
    {50, "doi = y ;", "DOI = yes ;"},
    {51, "nel = y ;", "NEL = yes ;"},
    {52, "nse = y ;", "NSE = yes ;"},
    {53, "m28 = y ;", "M28 = yes ;"},
    {54, "xw (all,c,COM) x(c) to file out ;", "xwrite (all,c,COM) x(c) to file out ;"},
    {55, "xd x ;", "xdisplay x ;"},
    {56, "xf (new) out ;", "xfile (new) out ;"},
    {57, "xse s (a, b) ;", "xset s (a, b) ;"},
    {58, "xsu s is subset of t ;", "xsubset s is subset of t ;"},
    {59, "nas = y ;", "NAS = yes ;"},
    {60, "nwt = y ;", "NWT = yes ;"},
    {61, "sui = y ;", "SUI = yes ;"},
    {62, "autom acc = y ;", "automatic accuracy = yes ;"},
    {63, "ac fig = 4 ;", "accuracy figures = 4 ;"},
    {64, "min sub len = 0.001 ;", "minimum subinterval length = 0.001 ;"},
    {65, "rang test init val = b ;", "range test initial values = BOTH ;"},
    {66, "sc equ = y ;", "scale equations = yes ;"},
    {67, "stat to sh var with none exo are ok = y ;",
     "statements to shock variable with none exogenous are ok = yes ;"},
    {68, "deb opt = 6 26 ;", "debug options = 6 26 ;"},
    {69, "le res = n ;", "levels results = no ;"},
    {70, "clo inf file = c.txt ;", "closure information file = c.txt ;"},
    {71, "svi file = s ;", "SVI file = s ;"},
    {72, "star with mmnz = 100 ;", "start with mmnz = 100 ;"},
    {73, "che ex = w ;", "check-on-read exact = warn ;"},
    {74, "ash x = 1 ;", "ashock x = 1 ;"},
    {75, "assert = w ;", "assertions = warn ;"},
    {76, "subt p = t ;", "subtotal p = t ;"},
    {77, "SLC sys = y ;", "slc system_coefficients = YES ;"},
    {78, "xtr H fr fi a to u b ;", "xtransfer H from file a to updated b ;"},
    {79, "ts x = 1 ;", "tshock x = 1 ;"},
    {80, "dup head = w ;", "duplicate headers = warn ;"},
    {81, "rand = n ;", "randomize = no ;"},
    {82, "se el re st = fen ;", "set elements read style = FENRO ;"},
    {83, "co tol = 1e-6 ;", "complementarity tolerance = 1e-6 ;"},
    {84, "auto_ = n ;", "auto_shocks = no ;"},
    {85, "cvl fi = c ;", "CVL file = c ;"},
    {86, "udc file = u ;", "UDC file = u ;"},
    {87, "avc file = a ;", "AVC file = a ;"},
    {88, "pe x = 1 ;", "percent_change x = 1 ;"},
    {89, "stru sing sol mod equ = y ;", "structurally singular solve modified equations = yes ;"},
    {90, "initialis coef = x ;", "initialise coefficients = x ;"},
    {91, "shar = yes ;", "share_memory = yes ;"},
    {92, "mar piv in ma48 = y ;", "Markowitz pivots in MA48 = yes ;"},
    {93, "ma48 compress = fa ;", "ma48 compress = fast ;"},
    {94, "newt sh = 0.5 ;", "Newton shock = 0.5 ;"},
    {95, "rep newton min = 1 ;", "report Newton min_error = 1 ;"},
    {96, "xp x ;", "xpostsim x ;"},
    {97, "arith prob = w ;", "arithmetic problems = warn ;"},
    {98, "lu dec tr = y ;", "LU decompose transpose = yes ;"},
    {99, "post = n ;", "postsim = no ;"},
    {100, "whs = y ;", "WHS = YES ;"},
    {101, "esh = y ;", "ESH = yes ;"},
};

TEST_F(Templates, EveryTemplateStoresItsSpelling) {
  // A template added to or removed from the table without its row here stops the test at this
  // point, before a file is built.
  ASSERT_EQ(kEveryTemplate.size(), std::size_t(command_file::kNumTemplates));
  std::string text;
  for (std::size_t i = 0; i < kEveryTemplate.size(); ++i) {
    // Keeps the rows in table order, so that a failure below names the right template: the row at
    // index 14 must say 15, the method statement.
    ASSERT_EQ(kEveryTemplate[i].tpl, int(i) + 1);
    // All the statements go into one file, one to a line, so the result for row i is expected at
    // statements[i].
    text += std::string(kEveryTemplate[i].typed) + "\n";
  }
  auto r = read_cmf(text);
  // Statement errors are collected over the whole file, so a single refused row sets this error.
  // The output is printed because its %% lines show which words were refused.
  ASSERT_EQ(r.store_err, "") << r.store_out;
  // Guards the indexing below: a statement lost or split in two would shift every later row
  // against its expected text.
  ASSERT_EQ(r.statements.size(), kEveryTemplate.size());
  for (std::size_t i = 0; i < kEveryTemplate.size(); ++i)
    EXPECT_EQ(r.statements[i], kEveryTemplate[i].stored) << "template " << kEveryTemplate[i].tpl;
}

// Checks the table itself, without the reader, under both values of the switch.
TEST_F(Templates, TableIsPaddedAndMethodFormFollowsSwitch) {
  kr::Vec1<std::string> table;
  command_file::build_templates(0, table);
  ASSERT_EQ(table.size(), command_file::kNumTemplates);
  for (const auto& t : table) {
    // Entries are filled out with blanks to one fixed length, which is why the comparisons below
    // trim them first.
    EXPECT_EQ(t.size(), std::size_t(command_file::kTemplateLength));
    EXPECT_EQ(kr::rtrim(t).back(), ';');
  }
  // The table counts from 1, so this is the template of row 15 above. The capitals of GRAGG are
  // what the store receives, so "meth = gr ;" is stored as "method = GRAGG ;".
  EXPECT_EQ(kr::rtrim(table(15)), "method = johansen|euler|midpoint|GRAGG|newton ;");
  // The same table is filled again, so the check below also shows that a second build replaces the
  // earlier form.
  command_file::build_templates(1, table);
  EXPECT_EQ(kr::rtrim(table(15)), "method = johansen|euler|midpoint|GRAGG|newton|path ;");
}

struct Refused {
  const char* typed;
  // Passed to read_cmf as its second argument. With 0 the method template has no "path"
  // alternative, which is why "method = path ;" is among the refused rows.
  int method_path;
  // Compared literally, with both percent signs and the leading blanks. An abbreviation that fits
  // several keywords is reported as ambiguous, but a value that does not settle on one alternative
  // is reported as unexpected input: "ma48 compress = f ;" is refused that way, while "fa" is
  // taken as fast.
  const char* report;  // the %% line of the storing pass
};

// Statements the templates refuse, each with the line that reports it.
const std::vector<Refused> kRefused = {
    {"exogenus x ;", 0, "  %% Unknown keyword 'exogenus'"},
    {"ex x ;", 0, "  %% Ambiguous keyword 'ex'"},
    {"s = 1 ;", 0, "  %% Ambiguous keyword 's'"},
    {"sub x ;", 0, "  %% Ambiguous keyword 'sub'"},
    {"initiali coefficients = x ;", 0, "  %% Unknown keyword 'initiali'"},
    {"ma48 compress = f ;", 0, "  %% Unexpected input 'f'"},
    {"method = path ;", 0, "  %% Unexpected input 'path'"},
    {"set elements read style = f ;", 0, "  %% Unexpected input 'f'"},
    {"cpu = maybe ;", 0, "  %% Unexpected input 'maybe'"},
    {"cpu yes ;", 0, "  %% Unexpected input 'yes'"},
    {"cpu = yess ;", 0, "  %% Unexpected input 'yess'"},
    {"model = a b ;", 0, "  %% Unexpected input 'b'"},
    {"log file = ; x ;", 0, "  %% Ambiguous keyword 'x'"},
};

TEST_F(Templates, RefusedStatementsAreReported) {
  for (const auto& c : kRefused) {
    // Each row gets a file of its own. In a shared file the errors would be collected together,
    // and one row's report could satisfy the check of another.
    auto r = read_cmf(std::string(c.typed) + "\n", c.method_path);
    SCOPED_TRACE(c.typed);
    // The counting pass leaves statement errors to the storing pass, so a refused statement must
    // still come through it without an error.
    EXPECT_EQ(r.count_err, "");
    EXPECT_EQ(r.store_err, "E-Error in command file input");
    // The added line end makes the match run to the end of the reported line, so extra text after
    // the quoted word would fail.
    EXPECT_NE(r.store_out.find(std::string(c.report) + "\n"), std::string::npos) << r.store_out;
  }
}

TEST_F(Templates, SwitchedMethodAndEarlyEndsAreAccepted) {
  // The switch is 1 here, so "pa" can be completed to "path", the alternative refused above under
  // 0.
  auto r = read_cmf("method = pa ;\n", 1);
  ASSERT_EQ(r.store_err, "") << r.store_out;
  EXPECT_EQ(r.statements, std::vector<std::string>{"method = path ;"});

  // A statement may end right after its keyword: "exogenous ;" and "file ;" are stored as they
  // stand. The other two choose between alternative words inside one template: "INITIALIZ" reaches
  // the letter where initialize parts from initialise, whereas "initiali" above stops short of it
  // and is unknown, and "upd" selects updated where row 65 selects initial.
  r = read_cmf("exogenous ;\nfile ;\nINITIALIZ c = x ;\nrange test upd values = b ;\n");
  ASSERT_EQ(r.store_err, "") << r.store_out;
  EXPECT_EQ(r.statements, (std::vector<std::string>{"exogenous ;", "file ;", "initialize coefficients = x ;",
                                                    "range test updated values = BOTH ;"}));
}

}  // namespace

/*
 * Settles the names of the updated and intermediate versions of a run's data files and tests them
 * by creating the files. name_versions drives it: first the final updated versions, row by row,
 * then, if a simulation is requested, the intermediate ones. Names live in tables::pvinc5.afn, a
 * row per logical file plus extra rows after NUMFL; column 1 is the original, 2 the final version,
 * 3 to 9 the intermediate ones. Statements are read into the table before the rows that use them,
 * and the intermediate stems default to the final names, so the order of the phases matters.
 */
#include "run_files/versions.h"

#include "command_file/access.h"
#include "command_file/stmtnames.h"
#include "run_files/filenames.h"
#include "lifecycle/askname.h"
#include "services/debugopt.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/input.h"
#include "services/message.h"
#include "lifecycle/openfile.h"
#include "services/names.h"
#include "services/settings.h"
#include "services/strings.h"
#include "services/words.h"
#include "tables/krcm.h"
#include "tables/pvinc5.h"
#include "tables/stores.h"

namespace run_files {

using namespace services;
using namespace lifecycle;

namespace {

bool blank(std::string_view s) { return kr::rtrim(s).empty(); }

void fail_here(std::string_view text, std::string& err) {
  seterr(err, text);
  peretm("FXOADF", err);
}

bool old_or_wuv(int k) {
  const std::string_view ty = kr::rtrim(tables::pvinc5.fltyp(k));
  return ty == "old" || ty == "wuv";
}

// A "wuv" row counts as updated whatever its fludst says.
bool updated(int k) {
  auto& t = tables::pvinc5;
  return t.fludst(k) == 'y' || kr::rtrim(t.fltyp(k)) == "wuv";
}

// A version created with status "new" would remove an existing file of its
// name: it must not be an original file that this run reads.
void not_an_original(int k, std::string_view name, int cs, std::string& err) {
  auto& t = tables::pvinc5;
  for (int i = 1; i <= t.NUMFL; ++i) {
    // Rows that are unused, not of type "old" or still without an original name cannot clash.
    if (t.flsm(i) == 0 || kr::rtrim(t.fltyp(i)) != "old" || blank(t.afn(i, 1))) continue;
    if (!one_data_file(name, t.afn(i, 1), cs)) continue;
    // Row k may be an extra row past NUMFL, which has no logical name to show; an empty one is
    // printed for it.
    krto2("\\n \\%\\% The same name has been given for files with", "\\n  logical names '%t' and '%t'.",
          k <= t.NUMFL ? t.fllnam(k) : std::string(), t.fllnam(i), 0, 0, err);
    if (!iserr(err))
      krto1(" You must change one of these since one is for\\n%s", "  an existing file and the other for a new file.",
            0, err);
    if (iserr(err)) return peret("FXOADF");
    return fail_here("E-File name conflict", err);
  }
}

command_file::CmfStem stem_of(const VersionContext& c) { return command_file::CmfStem{c.repok, c.cmroot}; }

// The name a statement gives for `what` (the updated version of a logical
// file, say), as the run reads it, or refused.
std::string read_name(const command_file::GivenName& given, std::string_view what, std::string& err) {
  // The name is returned even when it has been refused, so a caller must test err before using it.
  command_file::refuse_given_name(given, what, err);
  return given.name;
}

// What a statement names for logical file i: `which` version of it.
std::string version_of(std::string_view which, int i) {
  return "the " + std::string(which) + " of logical file '" + std::string(kr::rtrim(tables::pvinc5.fllnam(i))) + "'";
}

// Takes a name statement "keywrd = name ;" (value word valword) that names
// the file `what` into name; found 0 when the statement is absent.
void name_statement(std::string_view keywrd, int valword, std::string_view what, const VersionContext& c, int& found,
                    std::string& name, std::string& err) {
  // valword counts the keyword's words and the "=": in "updated terminal data = x ;" the name is
  // word 5, in "updated formula initial data = x ;" word 6.
  const command_file::NameStatement s =
      command_file::take_name_statement(keywrd, valword, stem_of(c), tables::krcm, err);
  found = s.found ? 1 : 0;
  // Clearing first means that an absent statement or an error in taking it leaves an empty name,
  // not the caller's old one.
  name.clear();
  if (!iserr(err) && s.found) name = read_name(s.name, what, err);
  if (iserr(err)) return peret("FXOADF");
}

// This is information only: the run goes on, and the caller drops the name itself.
void not_needed(std::string_view p1, std::string_view p2, std::string_view what, std::string_view statement,
                std::string_view lname, std::string& err) {
  krto2(p1, p2, lname, what, 0, 0, err);
  if (!iserr(err)) krto2(" [Thus a statement of the form", statement, lname, "in your Command file", 0, 0, err);
  if (iserr(err)) peret("FXOADF");
}

void put_advice(std::string_view statement, std::string_view lname, std::string& err) {
  krtog('t', 0, " (Put a statement of the form", statement, "\\n in your Command file.)", lname, "", "", 0, 0, 0.0f,
        0.0f, err);
}

// Takes the "updated file" statements one at a time until none is left (n is 0) and stores each
// name in column 2 of row i, the logical file it speaks of. It runs before final_row, which reads
// the names from there.
void updated_file_statements(const VersionContext& c, std::string& err) {
  auto& t = tables::pvinc5;
  auto& cm = tables::krcm;
  for (;;) {
    int n = 0, endoff = 0, i = 0;
    next_file_statement("updated file", 2, n, i, endoff, err);
    if (iserr(err) || n == 0) return;
    std::string name;
    // Marks the offending statement before the message, so that the user sees which one is meant,
    // then sets the error.
    auto refuse = [&](std::string_view p1, std::string_view p2, std::string_view text, std::string_view e) {
      mark_statement(n, err);
      if (!iserr(err)) krto2(p1, p2, text, "", 0, 0, err);
      if (iserr(err)) return peret("FXOADF");
      fail_here(e, err);
    };
    if (kr::rtrim(t.fltyp(i)) == "new")
      return refuse("\\n \\%\\% Logical file '%t' is a NEW file so must not", "\\n  produce updated version of it.",
                    t.fllnam(i), "E-Do not update NEW file");
    // Column 2 doubles as the record of what has been given: a name already there means a second
    // statement for the same file.
    if (!blank(t.afn(i, 2)))
      return refuse_repeat(n, "updated", t.fllnam(i), "E-Updated file name specified twice", err);
    // endoff is handed from call to call as the statement is read from left to right, so "=", name
    // and ";" must be taken in this order.
    command_file::cmexwd("=", 1, endoff, 3, n, cm, err);
    if (!iserr(err)) command_file::cmgnwc(name, n, 1, endoff, 4, cm, err);
    if (!iserr(err)) command_file::cmexwd(";", 1, endoff, 5, n, cm, err);
    if (!iserr(err))
      name = read_name(command_file::given_name(name, stem_of(c)), version_of("updated version", i), err);
    if (iserr(err)) return peret("FXOADF");
    t.afn(i, 2) = kr::pad(name, kMaxFileName);
    if (t.fludst(i) != 'y' && kr::rtrim(t.fltyp(i)) != "wuv") {
      not_needed("\\n \\%\\% For information only. Nothing read from logical file",
                 " '%t' is\\n  updated so an updated version of %s.", "this file will not be produced",
                 "\\n  \"updated file %t = ... ;\"\\n is not needed %s.]", t.fllnam(i), err);
      if (iserr(err)) return;
      // The unneeded name is blanked again, since the comparison of final names would otherwise
      // report a clash with a file that is not produced.
      t.afn(i, 2) = std::string(kMaxFileName, ' ');
    }
  }
}

// One row of the final updated versions; retry is set when the name clashed
// and the user is to give it again.
void final_row(int k, DataFilePlan& plan, const VersionContext& c, bool& retry, std::string& err) {
  auto& t = tables::pvinc5;
  const int wrun = dfunits.wrun;
  retry = false;
  // The rows come in a fixed order: model files, then terminal data, then formula initial data.
  // With NUMFL 3 and both extras, row 4 is the terminal's and row 5 the formula's; without
  // terminal data the formula's row is 4.
  const bool model = k <= t.NUMFL;
  const bool fid = plan.formula_initial_data != 0 && k == t.NUMFL + plan.terminal_data + 1;
  const bool term = !model && !fid;
  std::string name;
  if (model) {
    // Unused files, files of other types and files with nothing updated get no final version.
    if (t.flsm(k) == 0 || !old_or_wuv(k) || !updated(k)) return;
    const std::size_t l = kr::rtrim(t.fllnam(k)).size();
    krto1("\\n UPDATED VERSION OF DATA FILE WITH LOGICAL NAME '%t'", t.fllnam(k), 0, err);
    // The 50 is the heading's fixed text with its leading blank and the two quotes, so the
    // underline ends under the closing quote, unless c.underline is shorter.
    if (!iserr(err)) krto1("%t", c.underline.substr(0, std::min(c.underline.size(), l + 50)), 0, err);
    if (iserr(err)) return peret("FXOADF");
    if (c.from_cmf != 0 && blank(t.afn(k, 2))) {
      krto2("\\n \\%\\% No name has been given to ", "updated data file with logical name '%t'.", t.fllnam(k), "",
            0, 0, err);
      if (!iserr(err)) put_advice("\\n  \"updated file %t = <file_name> ;\"", t.fllnam(k), err);
      if (iserr(err)) return peret("FXOADF");
      return fail_here("E-One updated data file not named", err);
    }
    name = kr::rtrim(t.afn(k, 2));
  } else if (term) {
    const bool upd = t.fludst(k) == 'y';
    if (upd) {
      krto1("\\n FILE TO CONTAIN UPDATED VERSIONS OF DATA\\n%s", "  READ INITIALLY FROM THE TERMINAL", 0, err);
      if (iserr(err)) return peret("FXOADF");
    }
    if (c.from_cmf != 0) {
      int found = 0;
      // The statement is looked for even when no terminal data is updated, so that one given
      // needlessly is taken and reported instead of being passed over.
      name_statement("updated terminal data =", 5, "the updated terminal data", c, found, name, err);
      if (iserr(err)) return;
      if (found != 0 && !upd) {
        krto2("\\n \\%\\% For information only. Nothing read from the terminal",
              " is updated\\n  so an updated version of %s.", "terminal data will not be produced", "", 0, 0, err);
        if (!iserr(err))
          krto2(" [Thus a statement of the form", "\\n  \"updated terminal data = <file_name> ;\"\\n %s.]",
                "is not needed in your Command file", "", 0, 0, err);
        if (iserr(err)) return peret("FXOADF");
        // An empty name leaves column 2 blank, which keeps the row out of later comparisons.
        name.clear();
      }
      if (found == 0 && upd) {
        krto2("\\n \\%\\% No name has been given to the ", "file to hold updated versions of\\n%s.",
              "   data read initially from the terminal.", "", 0, 0, err);
        if (!iserr(err)) put_advice("\\n  \"updated terminal data = <file_name> ;\"", "", err);
        if (iserr(err)) return peret("FXOADF");
        return fail_here("E-Updated terminal data file not named", err);
      }
      t.afn(k, 2) = kr::pad(name, kMaxFileName);
    }
    // This return comes after the statement has been dealt with; without updated terminal data
    // there is no file to test.
    if (!upd) return;
  } else {
    krto1("\\n FILE TO CONTAIN UPDATED VERSIONS OF DATA\\n%s", "  SET INITIALLY VIA FORMULA(INITIAL)s", 0, err);
    if (iserr(err)) return peret("FXOADF");
    if (c.from_cmf != 0) {
      int found = 0;
      name_statement("updated formula initial data =", 6, "the updated formula initial data", c, found, name, err);
      if (iserr(err)) return;
      if (found == 0) {
        // When Postsim values are needed the file gets a name of its own instead of an error: root
        // "sim" gives "sim-suifil.ud0", no root gives "KRXXX.ud0".
        if (tables::psimmod1.postsim_values_needed) {
          name = c.cmroot.empty() ? "KRXXX.ud0" : c.cmroot + "-suifil.ud0";
        } else {
          krto2("\\n \\%\\% No name has been given to the ", "file to hold updated versions of\\n%s.",
                "   data set initially via FORMULA(INITIAL)s.", "", 0, 0, err);
          if (!iserr(err)) put_advice("\\n  \"updated formula initial data = <file_name> ;\"", "", err);
          if (iserr(err)) return peret("FXOADF");
          return fail_here("E-Updated formula initial data file not named", err);
        }
      }
      // The formula row keeps its name in the plan and not in the table, so the steps below that
      // use afn or afs leave it out.
      plan.fid_name = kr::pad(name, kMaxFileName);
    }
  }

  // The creation test on the write unit.
  const bool header = (model && t.flfm(k) == 'h') || fid;
  const char* type = header ? "header" : "formatted";
  int ok = 0;
  // With a Command file the name is known and tested directly; otherwise opfile obtains it from
  // the user, and the check for original files runs inside that call.
  if (c.from_cmf != 0) {
    if (!fid) fxcfn(t.MMNFL, t.afn, k, 2, err);
    if (iserr(err)) return peret("FXOADF");
    // This has to come before opflpn, because opening with status "new" could remove the original
    // data.
    not_an_original(k, name, c.case_sensitive, err);
    if (iserr(err)) return;
    opflpn(wrun, name, "new", type, ok, err);
  } else {
    std::string actual(kMaxFileName, ' ');
    // A typed name is refused as a name from the Command file is, before
    // its opening could remove the original file; the refusal writes the
    // traceback line.
    bool refused = false;
    const NameCheck check = noting_refusal(
        [&](std::string_view typed, std::string& e) { not_an_original(k, typed, c.case_sensitive, e); }, refused);
    opfile(wrun, "new", type, check, actual, ok, err);
    if (ok == 1) (fid ? plan.fid_name : t.afn(k, 2)) = kr::pad(kr::rtrim(actual), kMaxFileName);
    // A refusal has already written its traceback line, so this plain return keeps peret below
    // from adding another.
    if (refused) return;
  }
  if (iserr(err)) return peret("FXOADF");
  if (ok != 1) return fail_here("E-Unable to open updated data file", err);
  // The status is 'w' while the file is open on the write unit and goes back to 'n' once it is
  // closed.
  if (!fid) t.afs(k, 2) = 'w';
  if (c.report != 0 && (!fid || plan.formula_initial_copy != 0)) {
    report_data_file(c.report_unit, header, "updated", model ? t.fllnam(k) : std::string(), "", wrun, err);
    if (iserr(err)) return peret("FXOADF");
  }
  // A model file's final version stays on disk (empty) until the simulation
  // writes it; the versions of the extra rows are removed again.
  clseq(wrun, model ? "keep" : "delete", err);
  if (iserr(err)) return peret("FXOADF");
  // The comparison below works on column 2, where this row has no entry.
  if (fid) return;
  t.afs(k, 2) = 'n';
  // Looking at earlier rows is enough, as a later row makes the same comparison with this one when
  // its turn comes.
  for (int i = 1; i < k; ++i) {
    if (blank(t.afn(i, 2)) || blank(t.afn(k, 2))) continue;
    if (!one_data_file(t.afn(i, 2), t.afn(k, 2), c.case_sensitive)) continue;
    krto2("\\n \\%\\% Names for %s", "\\n  be different for different logical files.", "updated data files must", "",
          0, 0, err);
    if (!iserr(err))
      krtog('t', 0, " But you have used the same name ", "'%t'\\n  for logical files '%t'", " and '%t'.",
            kr::rtrim(t.afn(k, 2)), t.fllnam(i), k <= t.NUMFL ? t.fllnam(k) : std::string(), 0, 0, 0.0f, 0.0f, err);
    if (iserr(err)) return peret("FXOADF");
    if (c.recovery != 0) {
      krto(" Please enter your answer again.", err);
      if (iserr(err)) return peret("FXOADF");
      // The caller runs the whole row again, so the new answer passes through all the tests.
      retry = true;
      return;
    }
    krto1(" Please re-run the program and choose %s", "different names for one of these.", 0, err);
    if (iserr(err)) return peret("FXOADF");
    return fail_here("E-Update file name problem", err);
  }
}

// Tells which of columns 3 to 9 intermediate_row tries out for a row. With nmstsl 3, one
// subinterval, no automatic accuracy and no gragg versions, a model row tests 5, 6 and 7. Two
// subintervals add column 8 but not 9, unless it is the extra row and Postsim values are needed.
// Column 5 is tested for the extra row in any case, and column 8 too when Postsim values are
// needed.
bool tested(int j, bool extra, const DataFilePlan& p) {
  const bool psim = tables::psimmod1.postsim_values_needed;
  switch (j) {
    case 3:
    case 4:
      return p.gragg_versions != 0;
    case 5:
      return extra || p.nmstsl != 1;
    case 6:
      return p.nmstsl != 1;
    case 7:
      return p.nmstsl != 1 && p.nmstsl != 2;
    case 8:
      return p.automatic_accuracy != 0 || p.subintervals != 1 || (extra && psim);
    default:
      if (extra && psim) return p.automatic_accuracy != 0 || p.subintervals != 1;
      return p.automatic_accuracy != 0 || (p.subintervals != 1 && p.subintervals != 2);
  }
}

// Collects the stems given in "intermediate file" statements. A stem waits in column 3 of its row
// until intermediate_row picks it up and puts the full name in its place.
void intermediate_statements(const VersionContext& c, std::string& err) {
  auto& t = tables::pvinc5;
  auto& cm = tables::krcm;
  for (;;) {
    int n = 0, endoff = 0, i = 0;
    next_file_statement("intermediate file", 2, n, i, endoff, err);
    if (iserr(err) || n == 0) return;
    std::string stem;
    // Column 3 must be blank at the start, since a name in it is taken as a sign of an earlier
    // statement for this file.
    if (!blank(t.afn(i, 3)))
      return refuse_repeat(n, "intermediate", t.fllnam(i), "E-Intermediate file name specified twice", err);
    command_file::cmgnwc(stem, n, 1, endoff, 4, cm, err);
    if (!iserr(err))
      stem = read_name(command_file::given_name(stem, stem_of(c)), version_of("intermediate versions", i), err);
    if (iserr(err)) return peret("FXOADF");
    t.afn(i, 3) = kr::pad(stem, kMaxFileName);
  }
}

// The intermediate versions of one row (model row or the extra row).
void intermediate_row(int k, bool extra, int first_text, DataFilePlan& plan, const VersionContext& c,
                      std::string& err) {
  auto& t = tables::pvinc5;
  const int wrun = dfunits.wrun;
  if (!extra) {
    if (t.flsm(k) == 0 || !old_or_wuv(k)) return;
    if (!updated(k)) {
      // Starting from existing Equations and BCV files with several subintervals or automatic
      // accuracy is refused if a file has nothing updated.
      if (plan.usoebc != 0 && (plan.automatic_accuracy != 0 || plan.subintervals > 1)) {
        krto2("\\n \\%\\% Nothing on data file with logical name '%t' is %s.",
              "\\n Consequently, at present you cannot carry out this", t.fllnam(k), "updated", 0, 0, err);
        if (!iserr(err))
          krto1("  simulation starting from existing Equations and BCV files.\\n Please re-run this starting from "
                "the original data\\n%s",
                "  files (rather than from the Equations/BCV files).", 0, err);
        if (iserr(err)) return peret("FXOADF");
        return fail_here("E-Must start from original data", err);
      }
      // Data that does not change needs no files of its own: columns 8 and 9 point to the
      // original, and nothing is created.
      t.afn(k, 8) = t.afn(k, 1);
      t.afn(k, 9) = t.afn(k, 1);
      return;
    }
  }
  // The default stem is the final name without its suffix. The extra row has several possible
  // sources and takes the first that applies: terminal data, formula initial data, then the first
  // text file. It stays empty when no final versions are made.
  std::string dflt;
  if (plan.final_updates != 0) {
    if (!extra)
      dflt = stem_of_final(t.afn(k, 2), c.suffix_len);
    else if (plan.terminal_data != 0)
      dflt = stem_of_final(t.afn(t.NUMFL + 1, 2), c.suffix_len);
    else if (plan.formula_initial_data != 0)
      dflt = stem_of_final(plan.fid_name, c.suffix_len);
    else if (first_text > 0)
      dflt = stem_of_final(t.afn(first_text, 2), c.suffix_len);
  }
  // The given stem is copied before the loop, because the loop overwrites column 3 with a full
  // name and a second pass must not read that back as a stem.
  std::string from_statement;
  if (!extra) {
    from_statement = kr::rtrim(t.afn(k, 3));
  } else if (c.from_cmf != 0) {
    int found = 0;
    name_statement("intermediate extra data =", 5, "the intermediate extra data", c, found, from_statement, err);
    if (iserr(err)) return;
  }
  for (;;) {
    std::string stem;
    if (c.from_cmf != 0) {
      // The order of preference is the statement's stem, the default from the final name, then a
      // made-up one: "KRXXX" for the extra row, a numbered one for a model file.
      if (!from_statement.empty())
        stem = from_statement;
      else if (!dflt.empty())
        stem = dflt;
      else if (extra)
        stem = "KRXXX";
      else
        row_stem(k, stem, err);
      if (iserr(err)) return peret("FXOADF");
      if (stem.empty() || stem[0] == ' ') return fail_here("E-first character cannot be part of file name", err);
    } else {
      krto("\\n Name of file to use for intermediate updated versions", err);
      if (!iserr(err)) {
        if (extra)
          krto("   of extra data. (No suffix is necessary.)", err);
        else
          krto1("   of data file with logical name '%t'.", t.fllnam(k), 0, err);
      }
      if (!iserr(err) && !dflt.empty()) {
        krto(" Enter carriage-return to use the name:", err);
        if (!iserr(err)) krto1("   '%t'", dflt, 0, err);
      }
      std::string answer(kMaxFileName, ' ');
      if (!iserr(err)) krincs(answer, err);
      if (iserr(err)) return peret("FXOADF");
      // An empty answer accepts the default; if there is none, the stem is empty and the test
      // below rejects it.
      stem = blank(answer) ? dflt : std::string(kr::rtrim(answer));
      if (stem.empty() || stem[0] == ' ') {
        krto1("\\n The first character of your answer cannot %s", "be part of a file name.", 0, err);
        if (iserr(err)) return peret("FXOADF");
        if (c.recovery == 0) return fail_here("E-Unexpected input in non-recovery mode", err);
        krto(" Please enter your answer again.", err);
        if (iserr(err)) return peret("FXOADF");
        continue;
      }
    }
    // The suffix is counted in, as the full name has to fit the table's width.
    if (stem.size() + std::size_t(c.suffix_len) > kMaxFileName) {
      krto1("\\n \\%\\% The name '%t' is too long for a file name.", stem, 0, err);
      if (iserr(err)) return peret("FXOADF");
      return fail_here("E-File name too long", err);
    }
    // All seven names are filled in, including those that are not tested below.
    for (int j = 3; j <= 9; ++j) t.afn(k, j) = kr::pad(version_name(stem, c, j), kMaxFileName);

    bool again = false;
    // Comparing column 3 stands for the other columns: names of one column share their suffix, so
    // they are the same file when the stems are.
    for (int i = 1; i < k && !again; ++i) {
      if (blank(t.afn(i, 3)) || !one_data_file(t.afn(i, 3), t.afn(k, 3), c.case_sensitive)) continue;
      krto2("\\n \\%\\% Names excluding suffix for %s", "\\n  be different for different logical files.",
            "updated data files must", "", 0, 0, err);
      if (!iserr(err))
        krtog('t', 0, " But you have used the same name excluding ", "suffix '%t'\\n  for logical files '%t'",
              " and '%t'.", stem, t.fllnam(i), extra ? std::string() : t.fllnam(k), 0, 0, 0.0f, 0.0f, err);
      if (iserr(err)) return peret("FXOADF");
      if (c.recovery == 0) {
        krto1(" Please re-run the program and choose %s", "different names for one of these.", 0, err);
        if (iserr(err)) return peret("FXOADF");
        return fail_here("E-Intermediate file name problem", err);
      }
      krto(" Please enter your answer again.", err);
      if (iserr(err)) return peret("FXOADF");
      again = true;
    }
    if (again) continue;

    // The files are created and deleted one after another on the same unit: this shows that the
    // names can be used and leaves nothing on disk.
    for (int j = 3; j <= 9 && !again; ++j) {
      if (!tested(j, extra, plan)) continue;
      fxcfn(t.MMNFL, t.afn, k, j, err);
      if (iserr(err)) return peret("FXOADF");
      // As for the final versions, the check for original files must precede the opening.
      not_an_original(k, t.afn(k, j), c.case_sensitive, err);
      if (iserr(err)) return;
      int ok = 0;
      opflpn(wrun, kr::rtrim(t.afn(k, j)), "new", "unformatted", ok, err);
      if (iserr(err)) return peret("FXOADF");
      if (ok != 1) {
        int yes = 0;
        krto1("\\n Unable to open one of the intermediate %s", "update files.", 0, err);
        if (!iserr(err)) krdfnm(yes, err);
        if (iserr(err)) return peret("FXOADF");
        if (yes == 0) return fail_here("E-File not opened", err);
        // Forgetting the statement's stem makes the next pass use the default or made-up one
        // instead of failing on the same name again.
        from_statement.clear();
        again = true;
        break;
      }
      if (debug_on(kDebugTempUpdateNote)) {
        if (extra)
          krto1("Will be using extra temp update file\\n   %t", t.afn(k, j), 0, err);
        else
          krto2("Associated with logical file \"%t\",", "  will be using temp update file\\n   %t", t.fllnam(k),
                t.afn(k, j), 0, 0, err);
        if (iserr(err)) return peret("FXOADF");
      }
      t.afs(k, j) = 'w';
      clseq(wrun, "delete", err);
      if (iserr(err)) return peret("FXOADF");
      t.afs(k, j) = 'n';
    }
    if (!again) return;
  }
}

}  // namespace

// The suffix is picked by column number, so c.suffix must have an entry at index j; the calls here
// use 3 to 9. Trailing blanks of the stem are dropped first, or they would end up inside the name.
std::string version_name(std::string_view stem, const VersionContext& c, int j) {
  return std::string(kr::rtrim(stem)) + c.suffix[std::size_t(j)];
}

// Makes a five-character stem in which the row number replaces the end of "KRXXX": row 7 gives
// "KRXX7", row 12 "KRX12", row 1234 "K1234". At least the K remains, so a number of five digits is
// an error and stem is left as it was.
void row_stem(int k, std::string& stem, std::string& err) {
  const std::string digits = itoc(k);
  if (digits.size() > 4) {
    seterr(err, "E-LCHINT too large");
    krpger(0);
    return peretm("FXOADF", err);
  }
  stem = std::string("KRXXX").substr(0, 5 - digits.size()) + digits;
}

// Cuts by length alone, without looking at what is cut: with suffix_len 4, "out.upd" becomes
// "out". A name no longer than the suffix, or a negative length, gives an empty string, which the
// caller takes as no default.
std::string stem_of_final(std::string_view final_name, int suffix_len) {
  const std::string_view sig = kr::rtrim(final_name);
  if (suffix_len < 0 || sig.size() <= std::size_t(suffix_len)) return std::string();
  return std::string(sig.substr(0, sig.size() - std::size_t(suffix_len)));
}

// A caller must test err afterwards. The plan is changed too: the name for formula initial data is
// stored in it.
void name_versions(DataFilePlan& plan, const VersionContext& c, std::string& err) {
  auto& t = tables::pvinc5;
  if (plan.final_updates != 0) {
    if (c.from_cmf != 0) {
      updated_file_statements(c, err);
      if (iserr(err)) return;
    }
    const int last = t.NUMFL + plan.terminal_data + plan.formula_initial_data;
    // The extra rows share the table with the model's, so the last one is checked against its size
    // before a row is handled.
    tstlei(last, t.MMNFL, "E 1 110", err);
    if (iserr(err)) return peret("FXOADF");
    for (int k = 1; k <= last; ++k) {
      bool retry = true;
      // final_row clears retry on entry and sets it again when a name clashes and the user may
      // answer anew, so a row normally runs once.
      while (retry) {
        final_row(k, plan, c, retry, err);
        if (iserr(err)) return;
      }
    }
  }
  if (plan.simulation_requested == 0) return;

  int echo = 0;
  krefo(echo, err);
  if (iserr(err)) return peret("FXOADF");
  // From here on a way out has to pass krsefo(1). That is why the steps below test err and fall
  // through to the end instead of returning.
  krsefo(0);
  int first_text = 0;
  // Finds the first text file in use of type "old" or "wuv"; 0 means there is none. It can call
  // for the extra row and lend it a default stem.
  for (int k = 1; k <= t.NUMFL && first_text == 0; ++k)
    if (t.flsm(k) != 0 && t.flfm(k) == 't' && old_or_wuv(k)) first_text = k;
  bool extra_row = false;
  if (plan.extra_data != 0 || first_text != 0) {
    // The extra row is needed when there is more than one solution or step, or when terminal,
    // formula or text data has to be carried. A text file alone is enough.
    extra_row = plan.nmstsl > 1 || plan.terminal_data != 0 || plan.formula_initial_data != 0 || first_text != 0 ||
                (plan.gragg_versions != 0 && kr::rtrim(plan.method) == "gragg") ||
                (!plan.step_counts.empty() && plan.step_counts[0] > 1);
    if (extra_row) tstlei(t.NUMFL + 1, t.MMNFL, "E 1 430", err);
    if (iserr(err)) {
      krsefo(1);
      return peret("FXOADF");
    }
  }
  // The stems must be in column 3 before the rows are handled.
  if (!iserr(err) && c.from_cmf != 0) intermediate_statements(c, err);
  for (int k = 1; k <= t.NUMFL && !iserr(err); ++k) intermediate_row(k, false, first_text, plan, c, err);
  // The extra row comes last, so its stem is compared with those of all the model files. It uses
  // row NUMFL + 1, whose column 2 may already hold the final name for terminal data.
  if (!iserr(err) && extra_row) intermediate_row(t.NUMFL + 1, true, first_text, plan, c, err);
  krsefo(1);
}

}  // namespace run_files

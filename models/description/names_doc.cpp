/*
 * Builds one Markdown text by appending to a single string: names_doc writes the fixed opening,
 * then for each program the tables of files, sets and coefficients. The tables turn numbers into
 * names through set_name and file_name, which give "?" for a number outside its table, so a
 * description that was never checked still yields a text. The coefficient table gathers sources
 * and uses from the statements, since a coefficient's own entry holds neither. Each table ends in
 * a blank line, on which the trimming at the end of names_doc relies.
 */
#include "models/description/names_doc.h"

#include <cstddef>
#include <string>

namespace models {

namespace {

// A name as code in a table cell.
std::string code(const std::string& name) { return "`" + name + "`"; }

// Text in a table cell: a "|" would end the cell.
std::string cell(const std::string& text) {
  // The bar gets a backslash before it, so a|b comes out as a\|b. Other characters pass unchanged,
  // so the text must hold no line end, which would break the table row.
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

std::string set_name(const ModelDesc& d, int k) {
  return k >= 1 && k <= int(d.sets.size()) ? d.sets[std::size_t(k - 1)].name : "?";
}

std::string file_name(const ModelDesc& d, int k) {
  return k >= 1 && k <= int(d.files.size()) ? d.files[std::size_t(k - 1)].name : "?";
}

// "`FILE` "HEAD"": where a READ or WRITE statement reads or writes.
std::string place(const ModelDesc& d, const StmtDesc& s) {
  return code(file_name(d, s.file)) + " \"" + s.header + "\"";
}

// Two places come out as one cell with "; " between them; an empty list gives an empty cell.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "; ") + p;
  return out;
}

void files_table(const ModelDesc& d, std::string& out) {
  out += "### Logical files\n\n";
  out += "| name | kind | what it holds |\n|---|---|---|\n";
  for (const auto& f : d.files) {
    // Any type but "new" counts as input, and any form but 't' as a Header Array file.
    const std::string dir = std::string(f.type) == "new" ? "output" : "input";
    const std::string form = f.form == 't' ? "text" : "Header Array";
    out += "| " + code(f.name) + " | " + dir + ", " + form + " | " + cell(f.label) + " |\n";
  }
  out += "\n";
}

void sets_table(const ModelDesc& d, std::string& out) {
  out += "### Sets\n\n";
  out += "| name | elements | subset of | meaning |\n|---|---|---|---|\n";
  for (std::size_t i = 0; i < d.sets.size(); ++i) {
    const SetDesc& s = d.sets[i];
    std::string elements;
    switch (s.how) {
      case SetHow::read:
        elements = "read from " + code(file_name(d, s.file)) + " header \"" + s.header + "\"";
        break;
      case SetHow::fixed:
        for (const auto& e : s.elements) elements += (elements.empty() ? "" : ", ") + e;
        elements = "(" + elements + ")";
        break;
      case SetHow::complement:
        elements = code(set_name(d, s.set1)) + " - " + code(set_name(d, s.set2));
        break;
      case SetHow::union_of:
        elements = code(set_name(d, s.set1)) + " union " + code(set_name(d, s.set2));
        break;
    }
    std::string bigger;
    // q.small is a set number from 1 while i counts from 0. A set may be the small one of several
    // subsets; its bigger sets are then listed in the order of d.subsets.
    for (const auto& q : d.subsets)
      if (q.small == int(i + 1)) bigger += (bigger.empty() ? "" : ", ") + code(set_name(d, q.big));
    out += "| " + code(s.name) + " | " + cell(elements) + " | " + bigger + " | " + cell(s.label) + " |\n";
  }
  out += "\n";
}

void coefficients_table(const ModelDesc& d, std::string& out) {
  out += "### Coefficients\n\n";
  out += "| name | dimensions | meaning | read from | written to |\n|---|---|---|---|---|\n";
  for (std::size_t i = 0; i < d.coefficients.size(); ++i) {
    const CoefDesc& c = d.coefficients[i];
    const int no = int(i + 1);
    std::string dims;
    for (int k : c.sets) dims += (dims.empty() ? "" : ", ") + code(set_name(d, k));
    if (dims.empty()) dims = "one number";
    std::vector<std::string> from, to;
    bool formula = false;
    for (const auto& s : d.statements) {
      // obj is numbered apart for sets, files and coefficients, so the statement of set 3 passes
      // this test for coefficient 3 as well; the kind tests below keep such statements out of the
      // row.
      if (s.obj != no) continue;
      if (s.kind == Kind::read) from.push_back(place(d, s));
      if (s.kind == Kind::formula) formula = true;
      if (s.kind == Kind::write) to.push_back(place(d, s));
      if (s.kind == Kind::display) to.push_back("Display file");
    }
    // Added once however many formulas compute the coefficient, and after the READ places whatever
    // the order of the statements.
    if (formula) from.push_back("formula");
    out += "| " + code(c.name) + " | " + dims + " | " + cell(c.label) + " | " + joined(from) + " | " + joined(to) +
           " |\n";
  }
  out += "\n";
  if (d.range.coef >= 1 && d.range.coef <= int(d.coefficients.size()))
    out += "The range test of initial values checks that every value of " +
           code(d.coefficients[std::size_t(d.range.coef - 1)].name) + " is " + d.range.op + " " + d.range.bound +
           ".\n\n";
}

}  // namespace

std::string names_doc(const std::vector<const ModelDesc*>& programs) {
  std::string out =
      "# Files, sets and coefficients of the programs\n"
      "\n"
      "<!-- Written from the model descriptions by the build's tool; edit the descriptions, not this file. -->\n"
      "\n"
      "This file is written from the model descriptions in `models/` by\n"
      "`cmake --build build --target coefficients_doc`; a test fails when it no\n"
      "longer matches them. Extra statements in a Command file (README.md) may\n"
      "name every logical file, set and coefficient below, and every element of\n"
      "a set in double quotes: for a set read from a file, a name the data base\n"
      "holds at its header; for a complement or union, a name of the sets it is\n"
      "made of. The outputs name the elements of every set as the run read or\n"
      "made them (the Display file, text files, the labels of each Header Array\n"
      "array), and the labels stored with each array read are compared with\n"
      "them (`check-on-read` in README.md). \"read from\" names the\n"
      "logical file and header of a READ, or \"formula\" for a coefficient the\n"
      "program computes; \"written to\" the logical file and header of each\n"
      "WRITE, and the Display file for each DISPLAY of the program itself. The\n"
      "actual file of each logical file is given by a `file NAME = actual-name ;`\n"
      "statement of the Command file.\n"
      "\n";
  for (const ModelDesc* d : programs) {
    out += "## " + std::string(d->name) + "\n\n";
    files_table(*d, out);
    sets_table(*d, out);
    coefficients_table(*d, out);
  }
  // The text ends in two line ends here, after a program's last table or range sentence, or after
  // the opening when no program is given. Dropping one leaves the last line closed with no blank
  // line after it.
  out.pop_back();  // one line end at the end of the file
  return out;
}

}  // namespace models

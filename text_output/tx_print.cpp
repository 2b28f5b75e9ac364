// The print-table writer: column blocks, page checks, row labels, number
// lines, totals and collapsed runs of identical rows.
#include "text_output/tx_print.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "header_array/ha_common.h"
#include "services/constants.h"
#include "services/edit.h"
#include "services/errors.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/strings.h"
#include "text_output/tx_place.h"

namespace text_output {

using namespace services;

namespace {

// Prints a matrix of reals or integers as a paged table with headings, labels, optional names and
// totals. The entry function checks the array bounds and hands over to a Printer, which cuts the
// columns into blocks and goes through the rows of one block after another. Before a row is
// written the page check decides on page ends and headings; a row equal to the one before it is
// held back and released later, as a single message or as ordinary rows. The page number and the
// lines used come from the caller's settings and are stored back at the end, so tables can follow
// one another on a page.
constexpr int kLabel = 17;     // width of the row label area
constexpr int kMaxBlock = 100;  // numbers on one printed line
constexpr int kLineMax = 200;

// One block of columns: columns c0..c1 (none when totals-only) and whether
// it shows the row-totals column.
struct Block {
  int c0 = 0, c1 = -1;
  bool tot = false, totonly = false;
};

// A value of a number line: a real or an integer (totals of integers in 64
// bits).
struct Cell {
  // The member that matches the data type is filled and the other stays 0, so code that adds both
  // does no harm.
  double r = 0.0;
  std::int64_t i = 0;
};

void line_out(int unit, std::string_view text, std::string& err) {
  krtog('u', unit, "%t", "\\x", "\\x", text, "", "", 0, 0, 0.0f, 0.0f, err);
}
void blank_out(int unit, std::string& err) { krtog('u', unit, " ", "\\x", "\\x", "", "", "", 0, 0, 0.0f, 0.0f, err); }

// The whole working state of one table.
class Printer {
 public:
  // References are kept, not copies: corrected settings, the user's answer and a switched-off
  // bottom heading reach the caller's objects.
  Printer(const PrintData& d, PrintState& st, PrintHeadings& h, const PrintNames& nm, int unit, std::string& err)
      : d_(d), st_(st), h_(h), nm_(nm), unit_(unit), err_(err) {}
  void run();

 private:
  const PrintData& d_;
  PrintState& st_;
  PrintHeadings& h_;
  const PrintNames& nm_;
  int unit_;
  std::string& err_;

  // kind_ decides the totals: 1 row and column totals, 2 none, 3 just the row totals and the
  // matrix total, 4 column totals, 5 row totals. T_ is the shortest run of held-back rows that is
  // replaced by a message, with 0 for no collapsing.
  int kind_ = 1, w_ = 10, dec_ = 0, T_ = 2, a_ = 0, b_ = 0, rem_ = 0;
  // The range of reals a number line writes in fixed form (the rest in the
  // general form), from the width and decimals of the table.
  float big_ = 0.0f, small_ = 0.0f;
  // U_ counts lines used against the limit S_, so code that writes lines must also raise U_. M_ is
  // the minimum number of rows to keep together.
  int S_ = 0, U_ = 0, M_ = 2, counter_ = 0, brk_ = 0;  // brk: 0 none, 1 now, 2 end of table
  // open_ says that a page has been started and may need its bottom heading; titles_ asks for the
  // full title once.
  bool open_ = false, titles_ = false;
  // r0_ and rl_ are array rows; roff_ and coff_ turn array positions into printed labels.
  int r0_ = 0, rl_ = 0, roff_ = 0, coff_ = 0;
  char ff_ = '\f';
  Block blk_;
  std::string names_;
  std::vector<Cell> cells_;  // the values of the row being written

  bool real() const { return d_.dtype == 'r'; }
  double value(int i, int j) const {
    return real() ? double(d_.r[std::size_t((j - 1) * std::int64_t(d_.rd1) + i - 1)])
                  : double(d_.iv[std::size_t((j - 1) * std::int64_t(d_.id1) + i - 1)]);
  }
  std::int64_t ivalue(int i, int j) const { return d_.iv[std::size_t((j - 1) * std::int64_t(d_.id1) + i - 1)]; }
  bool row_names() const {
    return nm_.wanted != 0 && nm_.rowset > 0 && nm_.rowbad == 0 && std::size_t(nm_.rowset) <= nm_.stelst.size() &&
           nm_.stelst[std::size_t(nm_.rowset - 1)] == 'k';
  }
  bool col_names() const {
    return nm_.wanted != 0 && nm_.colset > 0 && nm_.colbad == 0 && std::size_t(nm_.colset) <= nm_.stelst.size() &&
           nm_.stelst[std::size_t(nm_.colset - 1)] == 'k';
  }
  // Set and element numbers are 1-based: a set starting at place 5 has element 1 in stel[4]. A
  // place outside the lists gives an empty name, not an error.
  std::string element(int set, int e) const {
    if (std::size_t(set) > nm_.elad.size()) return "";
    const std::int64_t at = std::int64_t(nm_.elad[std::size_t(set - 1)]) + e - 1;
    if (at < 1 || at > std::int64_t(nm_.stel.size())) return "";
    return nm_.stel[std::size_t(at - 1)];
  }
  Cell row_total(int i) const;
  std::string row_label(int label);
  bool number_line(const std::string& label, const std::vector<Cell>& cells);
  bool headings();
  bool check(int cur);
  bool print_row(int i);
  bool release(int lastp, int upto, int checkrow, int& printed);
  bool block_totals(const std::vector<Cell>& coltot, Cell& matrix);
};

Cell Printer::row_total(int i) const {
  Cell c;
  for (int j = d_.col1; j < d_.col1 + d_.cols; ++j) {
    if (real()) {
      c.r += value(i, j);
    } else {
      c.i += ivalue(i, j);
    }
  }
  return c;
}

std::string Printer::row_label(int label) {
  if (label < 1) {
    services::internal_error("E-ROWINT problem", "WR2DRS", err_);
    return "";
  }
  std::string t(kLabel, ' ');
  if (row_names()) {
    std::string digits = label < 1000 ? edit::iw(label, 3) : itoc(label);
    t.replace(1, digits.size(), digits);
    // Label 7 takes 3 places from offset 1, so the name starts at offset 5 and has exactly 17 - 5
    // = 12 places. Label 1000 takes 4, leaving 11, and a full 12-character name is then cut by
    // krptcs.
    const std::size_t from = digits.size() + 2;  // the name from position digits + 3
    if (from < kLabel) {
      std::string field(kLabel - from, ' ');
      krptcs("l", element(nm_.rowset, label).substr(0, 12), field, err_);
      if (iserr(err_)) {
        peret("WR2DRS");
        return "";
      }
      t.replace(from, field.size(), field);
    }
    if (t.size() > kLabel) t.resize(kLabel);
  } else {
    t.replace(5, 5, edit::iw(label, 5));
  }
  return t;
}

bool Printer::number_line(const std::string& label, const std::vector<Cell>& cells) {
  if (w_ + 1 >= 41) {
    services::internal_error("E-VALWID problem", "WR2D1R", err_);
    return false;
  }
  // Room for the whole line at once: the label, then each value and its mark.
  std::string line;
  line.reserve(std::size_t(kLabel) + cells.size() * std::size_t(std::max(w_ + 1, 12)));
  line.append(kr::pad(label, kLabel));
  for (const Cell& c : cells) {
    if (real()) {
      const float x = float(c.r);
      std::string t = (x > small_ && x < big_) ? edit::fw(x, w_, dec_) : edit::gw(x, w_, dec_);
      std::string sep = " ";
      // An exact zero is marked with "*": in the separator when there are no decimals, otherwise
      // in place of the last character. The line length stays the same either way.
      if (x == 0.0f) {
        if (dec_ == 0) {
          sep = "*";
        } else {
          t.back() = '*';
        }
      }
      line += t;
      line += sep;
    } else {
      // 11 places hold any 32-bit integer with its sign; run() sets w_ to the same number so that
      // headings line up.
      line += edit::iw(c.i, 11);
      line += ' ';
    }
  }
  if (int(line.size()) > kLineMax) {
    services::internal_error("E-TMPLIN too short", "WR2D1R", err_);
    return false;
  }
  line_out(unit_, line, err_);
  if (iserr(err_)) {
    peret("WR2D1R");
    return false;
  }
  return true;
}

// The two lines of column headings of the current block, and the names line.
bool Printer::headings() {
  std::string l1, l2;
  // A column heading is a_ blanks, 4 places for the label and b_ blanks, together w_ + 1, the same
  // as a value and its mark. For w_ 10 that is 3 + 4 + 4 = 11.
  const auto label4 = [&](int j) { return edit::iw(j + coff_, 4); };
  if (blk_.totonly) {
    l1 = std::string(std::size_t(kLabel + a_), ' ') + "ROW";
    l2 = kr::pad("  ROW", kLabel) + std::string(std::size_t(a_), ' ') + "TOTALS";
  } else {
    l1 = kr::pad("  COLUMN", kLabel);
    for (int j = blk_.c0; j <= blk_.c1; ++j)
      l1 += std::string(std::size_t(a_), ' ') + label4(j) + std::string(std::size_t(b_), ' ');
    if (blk_.tot) {
      l1 += std::string(std::size_t(a_), ' ') + "ROW";
      l2 = kr::pad("  ROW", kLabel) + std::string(std::size_t((blk_.c1 - blk_.c0 + 1) * (w_ + 1) + a_), ' ') +
           "TOTALS";
    } else {
      l2 = "  ROW";
    }
  }
  line_out(unit_, l1.substr(0, kLineMax), err_);
  if (!iserr(err_)) line_out(unit_, l2.substr(0, kLineMax), err_);
  U_ += 2;
  if (!iserr(err_) && !kr::rtrim(names_).empty()) {
    line_out(unit_, names_, err_);
    U_ += 1;
  }
  return !iserr(err_);
}

// The page check before row cur: page ends, new pages and what frames the
// rows. False on an error or when the user asked to finish.
bool Printer::check(int cur) {
  st_.answer = 'c';
  // t is the number of title lines to leave out: none while the full title is due, st_.k for later
  // blocks and pages.
  const int t = titles_ ? 0 : st_.k;
  if (brk_ == 0) {
    if (cur == r0_) {
      // The first row of a block needs room for the title, the headings and some rows. With S_ 60,
      // M_ 2, 4 title lines and a names line, U_ 51 stays on the page (59 > 59 fails) and U_ 52
      // starts a new one.
      const int hn = kr::rtrim(names_).empty() ? 0 : 1;
      if (U_ + (h_.ntitle - t) + hn + 3 > S_ - M_ + 1) brk_ = 1;
    } else if (rl_ - cur < S_ - U_) {
    } else if (U_ >= S_ - M_ && rl_ - (cur + S_ - U_) < M_) {
      // Breaks early so that the next page does not get just a few rows. With S_ 50, M_ 3, U_ 48,
      // cur 10 and rl_ 13, two lines are free for four rows; 13 - (10 + 2) = 1 is below 3, so all
      // four move on. The branch before this one has already let through the case where the
      // remaining rows fit.
      brk_ = 1;
    } else if (U_ >= S_) {
      brk_ = 1;
    }
  }
  // Most rows need nothing more: no page ends before them and no heading.
  if (brk_ == 0 && cur != r0_) return true;
  // Heading lines first..last of a set, with "%1" the page number, "%2" the
  // label of the row, "%3" empty, "%4" and "%5" the labels of the block's
  // first and last columns.
  const auto heading_lines = [&](std::span<const std::string> lines, int first, int last) {
    const bool cols = !blk_.totonly;
    const std::array<std::string, 5> refs{itoc(counter_), itoc(cur + roff_), "",
                                          cols ? itoc(blk_.c0 + coff_) : "", cols ? itoc(blk_.c1 + coff_) : ""};
    std::array<int, 5> lens{};
    std::transform(refs.begin(), refs.end(), lens.begin(), [](const std::string& r) { return int(r.size()); });
    wrparl(unit_, lines, first, last, refs, int(refs.size()), lens, st_.page.width, err_);
  };
  if (brk_ != 0) {
    if (open_ && h_.nbottom > 0) {
      int n = 1;
      // On a file, blank lines fill the page down to the bottom heading: S_ 50 and U_ 48 give 4, a
      // full page gives 2. The terminal gets one.
      if (unit_ != 0) n = std::max(S_ - U_ + 1, 0) + 1;
      for (int i = 0; i < n && !iserr(err_); ++i) blank_out(unit_, err_);
      if (!iserr(err_)) heading_lines(h_.bottom, 1, h_.nbottom);
      if (iserr(err_)) return peret("CHKNPG"), false;
    }
    if (brk_ == 2) {
      U_ = S_;
      return true;
    }
    // Raised after the bottom heading and before the top one, so each shows the number of its own
    // page.
    ++counter_;
    if (unit_ == 0) {
      if (st_.pause != 0) {
        std::string a(1, ' ');
        krpaus(a, err_);
        if (iserr(err_)) return peret("CHKNPG"), false;
        if (a[0] == 'f' || a[0] == 'F') {
          st_.answer = 'f';
          return false;
        }
        if (a[0] == 'n' || a[0] == 'N') {
          // "n" means no more stops: the pause and the bottom headings are switched off in the
          // caller's objects too, not just for this table.
          st_.answer = 'n';
          st_.pause = 0;
          h_.nbottom = 0;
        }
      } else {
        blank_out(0, err_);
      }
    } else {
      krtog('f', unit_, "%s", "\\x", "\\x", std::string(1, ff_), "", "", 0, 0, 0.0f, 0.0f, err_);
    }
    open_ = true;
    if (!iserr(err_) && h_.ntop > 0) heading_lines(h_.top, 1, h_.ntop);
    if (iserr(err_)) return peret("CHKNPG"), false;
    U_ = h_.ntop;
  }
  if (brk_ == 0 && cur != r0_) return true;
  if (t < h_.ntitle) {
    blank_out(unit_, err_);
    if (!iserr(err_)) heading_lines(h_.title, t + 1, h_.ntitle);
    if (iserr(err_)) return peret("CHKNPG"), false;
    U_ += h_.ntitle - t + 1;
    titles_ = false;
  }
  // brk_ is left at 1 after a new page; run() needs it to print the row even if it repeats the one
  // above, and clears it afterwards.
  blank_out(unit_, err_);
  U_ += 1;
  if (iserr(err_) || !headings()) return peret("CHKNPG"), false;
  return true;
}

bool Printer::print_row(int i) {
  const std::string label = row_label(i + roff_);
  if (iserr(err_)) return false;
  cells_.clear();
  if (!blk_.totonly)
    for (int j = blk_.c0; j <= blk_.c1; ++j) cells_.push_back(real() ? Cell{value(i, j), 0} : Cell{0, ivalue(i, j)});
  if (blk_.tot || blk_.totonly) cells_.push_back(row_total(i));
  if (!number_line(label, cells_)) return false;
  U_ += 1;
  return true;
}

// Releases the rows lastp+1..upto held back as equal to row lastp: one line
// for a run of T or more, else each row with a page check between them.
bool Printer::release(int lastp, int upto, int checkrow, int& printed) {
  const int n = upto - lastp;
  if (n <= 0) return true;
  // With T_ 2, last printed row 4 and rows 5 to 7 held back, n is 3 and one line says that the
  // next 3 rows are identical with row 4. A single held-back row is below T_ and is printed.
  if (T_ > 0 && n >= T_) {
    krtog('u', unit_, "%s %i %s %i.", "\\x", "\\x", "                      NEXT", "ROWS ARE IDENTICAL WITH ROW", "", n,
          lastp + roff_, 0.0f, 0.0f, err_);
    if (iserr(err_)) return false;
    U_ += 1;
    return true;
  }
  for (int i = lastp + 1; i <= upto; ++i) {
    // The first row needs no check because run() has just made one for this position. brk_ must be
    // cleared after a check, or the next one would start another page.
    if (i > lastp + 1) {
      if (!check(checkrow)) return false;
      brk_ = 0;
    }
    if (!print_row(i)) return false;
    printed = i;
  }
  return true;
}

bool Printer::block_totals(const std::vector<Cell>& coltot, Cell& matrix) {
  const bool colkind = kind_ == 1 || kind_ == 4;
  if (colkind && !blk_.totonly) {
    std::vector<Cell> cells = coltot;
    // matrix adds up over the column blocks, so it is complete when the last block, the one with
    // the row totals, writes it.
    for (const Cell& c : coltot) {
      matrix.r = double(float(matrix.r) + float(c.r));
      matrix.i += c.i;
    }
    if (blk_.tot) cells.push_back(matrix);
    line_out(unit_, "   COLUMN", err_);
    if (iserr(err_) || !number_line("   TOTALS", cells)) return false;
    U_ += 3;
  } else if (blk_.totonly && (kind_ == 1 || kind_ == 3)) {
    line_out(unit_, "   MATRIX", err_);
    if (iserr(err_) || !number_line("   TOTAL", {matrix})) return false;
    U_ += 3;
  }
  return true;
}

void Printer::run() {
  PageSettings& pg = st_.page;
  pg.length = std::max(pg.length, 15);
  pg.width = std::max(pg.width, 40);
  pg.counter = std::max(pg.counter, 0);
  if (pg.mode < 0 || pg.mode > 3) pg.mode = 0;
  pg.lines_used = std::clamp(pg.lines_used, 0, pg.length);
  pg.min_rows = std::max(pg.min_rows, 2);
  LayoutSettings& lay = st_.layout;
  // The kind is replaced while printing, and Restore puts the caller's value back on whatever path
  // the function returns.
  const int caller_kind = lay.kind;
  if (lay.kind < 1 || lay.kind > 5) lay.kind = 1;
  lay.first_row = std::max(lay.first_row, 1);
  lay.first_col = std::max(lay.first_col, 1);
  lay.spare = 1;
  FormatSettings& fm = st_.format;
  fm.width = std::max(fm.width, 3);
  fm.decimals = std::max(fm.decimals, 0);
  if (fm.spare_style != 1 && fm.spare_style != 2) fm.spare_style = 1;
  if (fm.identical_rows < 0) fm.identical_rows = 2;
  if (fm.spare_switch != 0 && fm.spare_switch != 1) fm.spare_switch = 1;
  kind_ = lay.kind;
  // Totals over one row or one column would repeat the values and are dropped. A 1 x 1 array of
  // kind 1 becomes 5 here and 2 on the next line, so it prints no totals.
  if (d_.rows == 1) kind_ = kind_ == 1 ? 5 : kind_ == 4 ? 2 : kind_;
  if (d_.cols == 1) kind_ = kind_ == 1 ? 4 : kind_ == 5 ? 2 : kind_;
  struct Restore {
    LayoutSettings& lay;
    int kind;
    ~Restore() { lay.kind = kind; }
  } restore{lay, caller_kind};
  S_ = pg.length - h_.ntop - h_.nbottom - 2;
  M_ = pg.min_rows;
  if (S_ < h_.ntitle + M_) {
    st_.pstat = "E-Page length too small";
    seterr(err_, st_.pstat);
    return peretm("WR2DMT", err_);
  }
  int ff = 12;
  krbnf1("ff", ff, err_);
  if (iserr(err_)) return peret("WR2DMT");
  ff_ = char(ff);
  dec_ = fm.decimals;
  T_ = fm.identical_rows;
  w_ = real() ? std::max({fm.width, 6, dec_ + 6}) : 11;
  // Limits for the fixed form: w_ 10 and dec_ 3 give big_ 10^6 - 1 = 999999 and small_ about
  // -99999.9, one digit less to leave room for the sign.
  big_ = float(std::pow(10.0, w_ - dec_ - 1) - 1.0);
  small_ = -(big_ * 0.1f);
  a_ = (w_ - 3) / 2;
  b_ = std::max(w_ - 3 - a_, 0);
  const int nc = (pg.width - kLabel) / (w_ + 1);
  if (nc < 1) return services::internal_error("E-Page width too small for one column", "WR2DMT", err_);
  const bool rowtot = kind_ == 1 || kind_ == 5;
  // With row totals, one extra place is reserved for the totals column if the page allows it.
  const int bs = kind_ == 3 ? 1 : rowtot ? std::min(d_.cols + 1, nc) : std::min(d_.cols, nc);
  if (bs > kMaxBlock) {
    incpar(bs, kMaxBlock, "MMNC", err_);
    return peret("WR2DMT");
  }
  // The column blocks.
  std::vector<Block> blocks;
  const int c1 = d_.col1, cl = d_.col1 + d_.cols - 1;
  if (kind_ == 3) {
    blocks.push_back(Block{0, -1, false, true});
  } else if (rowtot) {
    // Full blocks come first and the remainder shares its block with the totals. For bs 5, 7
    // columns give 1-5 and 6-7 with totals; 10 columns leave no remainder, so the totals get a
    // block of their own.
    rem_ = d_.cols % bs;
    int c = c1;
    for (; c + bs - 1 <= cl; c += bs) blocks.push_back(Block{c, c + bs - 1, false, false});
    if (rem_ > 0) {
      blocks.push_back(Block{cl - rem_ + 1, cl, true, false});
    } else {
      blocks.push_back(Block{0, -1, false, true});
    }
  } else {
    for (int c = c1; c <= cl; c += bs) blocks.push_back(Block{c, std::min(c + bs - 1, cl), false, false});
  }
  counter_ = pg.counter;
  U_ = pg.lines_used;
  // Modes 1 and 3 start on a new page; open_ false then also keeps the first check from writing a
  // bottom heading for a page this table did not start.
  open_ = !(pg.mode == 1 || pg.mode == 3);
  brk_ = open_ ? 0 : 1;
  titles_ = st_.titleflag != 0;
  r0_ = d_.row1;
  rl_ = d_.row1 + d_.rows - 1;
  // Array row 5 with first_row 1 gives -4, so it is printed as row 1.
  roff_ = lay.first_row - d_.row1;
  coff_ = lay.first_col - d_.col1;
  Cell matrix;
  // Kind 3 has no column blocks from which block_totals could add up the matrix total, so it is
  // summed here.
  if (kind_ == 3) {
    double s = 0;
    std::int64_t si = 0;
    for (int j = c1; j <= cl; ++j)
      for (int i = r0_; i <= rl_; ++i) {
        if (real()) {
          s += value(i, j);
        } else {
          si += ivalue(i, j);
        }
      }
    matrix = Cell{double(float(s)), si};
  }
  bool stopped = false;
  for (const Block& b : blocks) {
    blk_ = b;
    names_.clear();
    if (col_names() && !b.totonly) {
      names_ = kr::pad(row_names() ? " No. Name" : " No.", kLabel);
      for (int j = b.c0; j <= b.c1; ++j) {
        std::string f(std::size_t(w_ + 1), ' ');
        krptcs("c", element(nm_.colset, j - d_.col1 + 1), f, err_);
        if (iserr(err_)) return peret("WR2DMT");
        names_ += f;
      }
    }
    const bool showtot = b.tot || b.totonly;
    int lastp = r0_ - 1;
    Cell prevtot, tot;
    for (int cur = r0_; cur <= rl_; ++cur) {
      prevtot = tot;
      if (showtot) tot = row_total(cur);
      // The check also runs for rows that turn out to be held back. False without an error means
      // that the user asked to finish.
      if (!check(cur)) {
        if (iserr(err_)) return peret("WR2DMT");
        stopped = true;
        break;
      }
      bool now = brk_ == 1 || cur == r0_ || T_ == 0;
      if (now) {
        brk_ = 0;
      } else {
        // Comparing with the row just before is enough: held-back rows form an unbroken chain of
        // equal rows back to lastp. Totals are compared first because a difference there saves the
        // column loop.
        bool equal = true;
        if (showtot) equal = real() ? tot.r == prevtot.r : tot.i == prevtot.i;
        if (equal && !b.totonly)
          for (int j = b.c0; j <= b.c1 && equal; ++j)
            equal = real() ? value(cur, j) == value(cur - 1, j) : ivalue(cur, j) == ivalue(cur - 1, j);
        if (equal) continue;
      }
      int printed = lastp;
      // Held-back rows must go out before cur, or the rows would be printed out of order.
      if (!release(lastp, cur - 1, cur, printed)) {
        if (iserr(err_)) return peret("WR2DMT");
        stopped = true;
        break;
      }
      if (!print_row(cur)) return peret("WR2DMT");
      lastp = cur;
    }
    if (stopped) break;
    int printed = lastp;
    // Rows still held back at the end of the block have no differing row to release them, so it is
    // done here, before the totals.
    if (!release(lastp, rl_, rl_, printed)) {
      if (iserr(err_)) return peret("WR2DMT");
      stopped = true;
      break;
    }
    std::vector<Cell> coltot;
    if ((kind_ == 1 || kind_ == 4) && !b.totonly) {
      for (int j = b.c0; j <= b.c1; ++j) {
        Cell c;
        for (int i = r0_; i <= rl_; ++i) {
          if (real()) {
            c.r += value(i, j);
          } else {
            c.i += ivalue(i, j);
          }
        }
        c.r = double(float(c.r));
        coltot.push_back(c);
      }
    }
    if (!block_totals(coltot, matrix)) return peret("WR2DMT");
  }
  if (!stopped && (pg.mode == 2 || pg.mode == 3)) {
    // brk_ 2 makes the check write the bottom heading of the open page and set U_ to S_ without
    // starting another page, so a following table finds the page full.
    brk_ = 2;
    if (!check(rl_)) return peret("WR2DMT");
  }
  pg.counter = counter_;
  pg.lines_used = U_;
}

}  // namespace

void wr2dmt(const PrintData& d, PrintState& st, PrintHeadings& h, const PrintNames& nm, int unit, std::string& err) {
  if (d.dtype != 'r' && d.dtype != 'i') return services::internal_error("E-Unexpected DTYPE", "WR2DMT", err);
  const bool r = d.dtype == 'r';
  auto fail = [&](std::string_view text) {
    seterr(err, text);
    peretm("WR2DMT", err);
  };
  // Both pairs of declared sizes are tested whatever the type, so the array not in use needs sizes
  // of at least 1 as well.
  if (d.rd1 < 1 || d.rd2 < 1 || d.id1 < 1 || d.id2 < 1) return fail("E - Array dimensions non positive");
  if (d.rows < 0 || d.cols < 0) return fail("E - Sub array dimensions non positive");
  if (d.row1 < 1 || d.col1 < 1) return fail("E - Start positions non positive");
  const std::int64_t lastr = std::int64_t(d.row1) + d.rows - 1, lastc = std::int64_t(d.col1) + d.cols - 1;
  // With the whole declared matrix inside the span, the accessors of Printer can index it without
  // further tests.
  if (r && (lastr > d.rd1 || lastc > d.rd2 || std::int64_t(d.rd1) * d.rd2 > std::int64_t(d.r.size())))
    return services::internal_error("E - End positions outside real array bounds", "WR2DMT", err);
  if (!r && (lastr > d.id1 || lastc > d.id2 || std::int64_t(d.id1) * d.id2 > std::int64_t(d.iv.size())))
    return services::internal_error("E - End positions outside integer array bounds", "WR2DMT", err);
  // An empty array is not an error: a message is written and the page settings stay as they were.
  if (d.rows == 0 || d.cols == 0) {
    krtog('u', unit, "\\n\\n %s%s\\n", "\\x", "\\x", "This array has a zero dimension and hence", " contains no data.", "",
          0, 0, 0.0f, 0.0f, err);
    if (iserr(err)) peret("WR2DMT");
    return;
  }
  Printer(d, st, h, nm, unit, err).run();
}

}  // namespace text_output

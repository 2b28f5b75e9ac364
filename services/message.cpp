/*
 * Expands message templates into text and sends the lines to the terminal, to a unit, or to both.
 * krtog scans the template pieces from left to right and turns each run of plain text, escape or
 * placeholder into an item. Pass::place adds the item to the current line or wraps first, and
 * write_line sends a full line to krtow and remembers whether it was a comment, so that its
 * continuation is marked as one too. Errors travel in the caller's err, to which Pass holds a
 * pointer. krto, krto1 and krto2 are terminal calls of krtog; the warning count at the end is
 * separate and lives in krruni.
 */
#include "services/message.h"

#include "services/constants.h"
#include "services/edit.h"
#include "services/errors.h"
#include "services/kr_types.h"
#include "services/output.h"
#include "services/run_end.h"
#include "services/settings.h"
#include "services/strings.h"

namespace services {

namespace {

// Each text argument is cut to this many characters before use, without notice, even where the
// output is wider.
constexpr std::size_t kBuf = 1000;

// The mark counts in the first column, or in the second after a blank; a "!" further right leaves
// the line ordinary text.
bool is_comment(std::string_view l) { return (!l.empty() && l[0] == '!') || l.rfind(" !", 0) == 0; }

// The state of one pass of the formatter over the template.
struct Pass {
  char dest;  // destination letter given to krtow for this pass
  int unit;
  char kind;
  // Line width in characters: 79 for the terminal, else the unit's width. It must be set before
  // place is called.
  std::size_t w;
  std::string line;
  std::size_t bp = 0;         // preferred break point (0: none)
  bool comment = false;       // the last written line was a comment line
  bool last_nl = false;       // the last thing in the template was "\n"
  bool real_escape = false;   // the template held an escape other than \x, \b
  std::string* err;

  // An error that fate_goes_on accepts counts as success, so the rest of the message is still
  // written; false makes krtog return through peret.
  bool emit(std::string_view l) {
    krtow(dest, unit, kind, l, *err);
    return !iserr(*err) || fate_goes_on(*err);
  }
  bool write_line(std::string_view l) {
    if (!emit(l)) return false;
    comment = is_comment(l);
    return true;
  }

  // Tries the cheapest fit first: the current line, then a break at bp, then a new line, then
  // cutting the item. With w 10, line "abc defg", bp 4 and item "hijk", 8 + 4 exceeds 10, so "abc
  // " is written and the line becomes "defghijk". False means a write failed.
  bool place(std::string item) {
    last_nl = false;
    if (line.size() + item.size() <= w) {
      line += item;
      return true;
    }
    if (bp > 0) {
      std::string first = line.substr(0, bp);
      std::string rest = line.substr(bp);
      if (!write_line(first)) return false;
      line = (comment ? " !" : "") + rest;
      bp = 0;
      if (line.size() + item.size() <= w) {
        line += item;
        return true;
      }
    }
    bool wrote = false;
    if (!line.empty()) {
      if (!write_line(line)) return false;
      wrote = true;
    }
    line.clear();
    bp = 0;
    // comment may still describe a line written before this call, so wrote is needed: an item that
    // starts on an empty line gets no mark.
    if (wrote && comment) item = "!" + item;
    if (item.size() <= w) {
      line = item;
      return true;
    }
    // Cut an item longer than a line at a blank in the second half of each piece.
    std::size_t s = 0;
    bool cmode = false;
    // In comment mode the "!" takes one column, so a piece carries one character less of the item
    // and s advances by that smaller count.
    while (item.size() - s + (cmode ? 1 : 0) > w) {
      std::size_t len = w;
      // With w 10 and s 0, q runs from 9 down to 5: a blank at 7 gives a piece of 8 characters,
      // and no blank there gives a full 10.
      for (std::size_t q = s + w - 1; q >= s + w / 2; --q) {
        if (q < item.size() && item[q] == ' ') {
          len = q - s + 1;
          break;
        }
        // q is unsigned: with s 0 and w 1 the lower bound is 0, and stepping below it would wrap
        // round instead of ending the loop.
        if (q == 0) break;
      }
      std::string piece;
      if (cmode) {
        piece = "!" + item.substr(s, len - 1);
        s += len - 1;
      } else {
        piece = item.substr(s, len);
        s += len;
      }
      if (!write_line(piece)) return false;
      cmode = comment;
    }
    line = (cmode ? "!" : "") + item.substr(s);
    return true;
  }
};

// Template error: the line built so far, the notice, the traceback.
void template_error(Pass& p, std::string_view text, std::string& err) {
  if (!p.line.empty()) krtowe(p.dest == 'f' || (p.dest == 'u' && p.unit != 0) ? 'f' : 't', p.unit, p.kind, p.line);
  else if (p.last_nl) krtowe(p.dest == 'f' || (p.dest == 'u' && p.unit != 0) ? 'f' : 't', p.unit, p.kind, "");
  internal_error(text, "KRTOG ", err);
}

}  // namespace

void krtog(char dest, int unit, std::string_view p1, std::string_view p2, std::string_view p3,
           std::string_view t1, std::string_view t2, std::string_view t3, int i1, int i2, float r1,
           float r2, std::string& err) {
  if (iserr(err)) {
    krtowe('t', 0, 'x', "");
    krtowe('t', 0, 'x', "(Stopping because KRTOG called in a fatal error situation.)");
    krtowe('t', 0, 'x', err);
    end_run("E-Fatal error at start of KRTOG");
  }
  // One text as a line of a file, the most common call by far (every line
  // of a table): when it fits the unit's width it is written as it is,
  // which is what the formatter below makes of it.
  if (dest == 'u' && unit != 0 && p1 == "%t" && p2 == "\\x" && p3 == "\\x") {
    int width = 0;
    krwide(unit, width, err);
    if (iserr(err)) return peret("KRTOG ");
    std::string_view item = kr::trimmed1(t1.substr(0, kBuf));
    if (item.empty()) item = " ";
    // A longer text or a width below 1 falls through to the loop below, which wraps the one and
    // reports the other.
    if (width >= 1 && item.size() <= std::size_t(width)) {
      krtow('f', unit, 'a', item, err);
      if (iserr(err)) peret("KRTOG ");
      return;
    }
  }
  const std::string_view pieces[3] = {p1, p2, p3};
  const std::string_view texts[3] = {t1.substr(0, kBuf), t2.substr(0, kBuf), t3.substr(0, kBuf)};
  const int ints[2] = {i1, i2};
  const float reals[2] = {r1, r2};
  const int npass = dest == 'b' ? 2 : 1;

  for (int pass = 1; pass <= npass; ++pass) {
    Pass p;
    p.err = &err;
    p.unit = unit;
    const bool terminal = dest == 't' || (dest == 'u' && unit == 0) || (dest == 'b' && pass == 1);
    // Tested in the first pass, before anything is written, so the message does not appear on the
    // terminal alone.
    if (dest == 'b' && unit == 0) {
      p.dest = 't';
      p.kind = 'x';
      return template_error(p, "E Unit number = 0 for 'b' output in KRTOG", err);
    }
    if (terminal) {
      p.dest = 't';
      p.kind = 'x';
      p.w = 79;
    } else {
      p.dest = 'f';
      p.kind = 'a';
      int width = 0;
      krwide(unit, width, err);
      if (iserr(err)) return peret("KRTOG ");
      if (width < 1) return template_error(p, "E Output width not positive integer", err);
      p.w = std::size_t(width);
    }
    // The counters run on across the three pieces and restart with each pass, so both outputs of
    // "b" show the same values. "%t" and "%s" share nt: a "%t" followed by a "%s" takes t1, then
    // t2.
    int ni = 0, nr = 0, nt = 0;
    for (std::string_view piece : pieces) {
      // An unused piece must therefore be passed as "\\x", which adds nothing.
      if (piece.empty()) return template_error(p, "E Zero length piece of template", err);
      std::size_t s = 0;
      while (s < piece.size()) {
        const char c = piece[s];
        std::string item;
        if (c == '\\') {
          if (s + 1 >= piece.size()) return template_error(p, "E Missing escape character", err);
          const char e = piece[s + 1];
          s += 2;
          switch (e) {
            case 'x':
              continue;
            case 'b':
              // On an empty line this gives 0, which means no break point.
              p.bp = p.line.size();
              continue;
            case 'n':
              p.real_escape = true;
              // Written even when empty, so a template starting with "\\n" begins with a blank
              // line.
              if (!p.write_line(p.line)) return peret("KRTOG ");
              p.line.clear();
              p.bp = 0;
              p.last_nl = true;
              continue;
            case 'f': {
              p.real_escape = true;
              p.last_nl = false;
              if (!p.line.empty() && !p.write_line(p.line)) return peret("KRTOG ");
              p.line.clear();
              p.bp = 0;
              int ff = 12;
              // Errors of krbnf1 go to priv and are dropped, so they do not end the message.
              std::string priv;
              krbnf1("ff", ff, priv);
              krtow(p.dest, unit, 'a', std::string(1, char(ff)), err);
              if (iserr(err)) return peret("KRTOG ");
              continue;
            }
            case 't': {
              p.real_escape = true;
              int tab = 9;
              std::string priv;
              krbnf1("tab", tab, priv);
              item = std::string(1, char(tab));
              break;
            }
            case '\\':
              p.real_escape = true;
              item = "\\";
              break;
            case '%':
              p.real_escape = true;
              item = "%";
              break;
            default:
              return template_error(p, "E Error in escape character", err);
          }
        } else if (c == '%') {
          if (s + 1 >= piece.size()) return template_error(p, "E Missing percent character", err);
          const char e = piece[s + 1];
          s += 2;
          switch (e) {
            case 'i':
              if (ni >= 2) return template_error(p, "E - Too many integer strings", err);
              item = itoc(ints[ni++]);
              break;
            case 'r': {
              if (nr >= 2) return template_error(p, "E - Too many real strings", err);
              std::string f = edit::gw(double(reals[nr++]), 15, 8, 2, 1);
              std::string_view v = kr::rtrim(f);
              std::size_t lead = v.find_first_not_of(' ');
              if (lead == std::string_view::npos) return template_error(p, "E - Real string all blank", err);
              item = std::string(v.substr(lead));
              break;
            }
            case 't':
              if (nt >= 3) return template_error(p, "E -Too many character strings", err);
              item = std::string(kr::trimmed1(texts[nt++]));
              // A blank text still prints one blank; "%s" instead keeps the text as given, and an
              // empty one adds nothing.
              if (item.empty()) item = " ";
              break;
            case 's':
              if (nt >= 3) return template_error(p, "E -Too many character strings", err);
              item = std::string(texts[nt++]);
              break;
            default:
              return template_error(p, "E - Error in percent character", err);
          }
        } else {
          // A plain run up to the next escape or placeholder is one item, so wrapping moves it
          // whole unless it is longer than a line.
          std::size_t next = piece.find_first_of("\\%", s);
          if (next == std::string_view::npos) next = piece.size();
          item = std::string(piece.substr(s, next - s));
          s = next;
        }
        if (item.empty()) continue;
        if (!p.place(std::move(item))) return peret("KRTOG ");
      }
    }
    if (!p.line.empty()) {
      std::string l = p.line;
      // Keeps the tail of a wrapped comment a comment: after a line "! abc", a last line "def"
      // goes out as " !def".
      if (p.comment && !is_comment(l)) l = " !" + l;
      if (!p.write_line(l)) return peret("KRTOG ");
    } else if (p.last_nl || !p.real_escape) {
      if (!p.write_line("")) return peret("KRTOG ");
    }
  }
}

void krto(std::string_view tmpl, std::string& err) {
  krtog('t', 0, tmpl, "\\x", "\\x", "", "", "", 0, 0, 0.0f, 0.0f, err);
  if (iserr(err)) peret("KRTO  ");
}

void krto1(std::string_view tmpl, std::string_view text, int integer, std::string& err) {
  krtog('t', 0, tmpl, "\\x", "\\x", text, "", "", integer, 0, 0.0f, 0.0f, err);
  if (iserr(err)) peret("KRTO1 ");
}

void krto2(std::string_view p1, std::string_view p2, std::string_view text1, std::string_view text2,
           int integer1, int integer2, std::string& err) {
  krtog('t', 0, p1, p2, "\\x", text1, text2, "", integer1, integer2, 0.0f, 0.0f, err);
  if (iserr(err)) peret("KRTO2 ");
}

// count is input for "st" and "in" and output for "hm"; any other action changes nothing.
void krwrn(std::string_view action, int& count) {
  int& w = krruni.word(kRuniWarningCount);
  if (action == "st") w = count;
  else if (action == "in") w += count;
  else if (action == "hm") count = w;
}

void krwrn1() {
  // krwrn takes count by reference, so a variable is needed; "in" leaves it unchanged.
  int one = 1;
  krwrn("in", one);
}

}  // namespace services

// Text placement in fields, heading lines and the pause.
#include "text_output/tx_place.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "header_array/ha_common.h"
#include "services/errors.h"
#include "services/input.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/strings.h"

namespace text_output {

using namespace services;

// Places a text within a fixed-width field, and lays out heading lines that contain references and
// placed blocks. A heading line is worked through with a small stack of levels: an opening mark
// pushes a level with a buffer of its own, and when that stretch is used up the buffer is joined
// to the enclosing level at the left, centre or right. The bottom level becomes the output line.
// Widths must be limited to the buffer size before the layout starts, which the line writer does.
void krptcs(std::string_view posch, std::string_view text, std::string& field, std::string& err) {
  const std::size_t w = field.size();
  if (w <= 2) return services::internal_error("E-WIDTH too small", "KRPTCS", err);
  const std::size_t s = std::size_t(fbsll(text));
  if (s > w) {
    // The field keeps its width: with w 6 the text "ABCDEFGH" becomes "ABCD..".
    field = std::string(text.substr(0, w - 2)) + "..";
    return;
  }
  const std::string_view p = kr::rtrim(posch);
  if (p == "c") {
    // Integer division puts the odd blank on the right: w 10 and s 3 give c 3, leaving 4 blanks
    // after the text.
    const std::size_t c = (w - s) / 2;
    field.assign(w, ' ');
    field.replace(c, s, text.substr(0, s));
  } else if (p == "l") {
    field = kr::pad(text, w);
  } else if (p == "r") {
    field.assign(w, ' ');
    field.replace(w - s, s, text.substr(0, s));
  } else {
    services::internal_error("E-Unexpected POSCH", "KRPTCS", err);
  }
}

namespace {

constexpr int kLevelWidth = 200;

enum class Kind { none, left, centre, right };

// One level of the layout of a heading line: its buffer, the last column
// written, the right limit, the stretch of the heading line still to be
// read [pos, end) and the kind of block opened at the level below.
struct Level {
  std::string buf;
  int written = 0, limit = 0;
  std::size_t pos = 0, end = 0;
  Kind opened = Kind::none;
};

// Reads an optional sign and decimal digits (the whole text); false when the
// text is not such a number or leaves the integer range.
bool read_integer(std::string_view t, long& n) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  // A sign without digits is refused, and the length limit keeps the conversion to short texts.
  // Numbers that are still too large fall to the caller's comparison with nref.
  if (i == t.size() || t.size() > 11) return false;
  for (std::size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  n = std::strtol(std::string(t).c_str(), nullptr, 10);
  return true;
}

// Lays out one heading line of declared length line.size().
std::string layout(const std::string& h, std::span<const std::string> refs, int nref, std::span<const int> reflen,
                   int width) {
  const std::size_t L = h.size();
  const std::size_t sig = std::size_t(std::max(fbsll(h), 0));
  std::array<Level, 4> lv;
  for (Level& l : lv) {
    l.buf.assign(kLevelWidth, ' ');
    l.limit = width;
  }
  lv[0].end = L;
  int k = 0;
  // Appends text to the current level, as far as its limit.
  auto copy = [&](std::string_view t) {
    Level& l = lv[std::size_t(k)];
    for (char c : t) {
      if (l.written >= l.limit) break;
      l.buf[std::size_t(l.written++)] = c;
    }
  };
  // Copies h[from, to); a copy that reaches the line's end stops at its last
  // non-blank character.
  auto copy_range = [&](std::size_t from, std::size_t to) {
    if (to == L) to = std::max(from, std::min(to, sig));
    if (to > from) copy(std::string_view(h).substr(from, to - from));
  };
  for (;;) {
    Level& l = lv[std::size_t(k)];
    if (l.pos < l.end && l.written < l.limit) {
      const std::string_view rest = std::string_view(h).substr(l.pos, l.end - l.pos);
      std::size_t at = std::string_view::npos;
      char kind = 0;
      for (char c : {'L', 'C', 'R'}) {
        at = rest.find(std::string{'%', c, '('});
        if (at != std::string_view::npos) {
          kind = c;
          break;
        }
      }
      if (kind == 0) at = rest.find('%');
      if (at == std::string_view::npos) {
        copy_range(l.pos, l.end);
        l.pos = l.end;
        continue;
      }
      const std::size_t a = l.pos + at;
      if (kind != 0) {
        if (k == 3) {
          copy_range(l.pos, a + 3);
          l.pos = a + 3;
          continue;
        }
        // An opening and a closing mark take 3 characters each, so a shorter rest cannot hold a
        // block and is copied as plain text.
        if (l.end - a < 6) {
          copy_range(l.pos, l.end);
          l.pos = l.end;
          continue;
        }
        // The search stops at the first closing mark with the same letter, so a block cannot
        // contain another of its own kind; nested blocks need different letters.
        const std::size_t close = std::string_view(h).substr(0, l.end).find(std::string{'%', kind, ')'}, a + 3);
        if (close == std::string_view::npos) {
          copy_range(l.pos, a + 3);
          l.pos = a + 3;
          continue;
        }
        copy_range(l.pos, a);
        // The enclosing level is moved past the closing mark before the new level starts, so it
        // resumes there after the join.
        l.pos = close + 3;
        if (close == a + 3) continue;
        l.opened = kind == 'L' ? Kind::left : kind == 'C' ? Kind::centre : Kind::right;
        Level& n = lv[std::size_t(++k)];
        n.buf.assign(kLevelWidth, ' ');
        n.written = 0;
        n.limit = width;
        n.pos = a + 3;
        n.end = close;
        n.opened = Kind::none;
        continue;
      }
      // A reference "%n".
      if (a + 1 == l.end) {
        copy_range(l.pos, l.end);
        l.pos = l.end;
        continue;
      }
      if (h[a + 1] == ' ') {
        copy_range(l.pos, a + 2);
        l.pos = a + 2;
        continue;
      }
      // The number runs up to the next blank or the end of the level. That blank is not consumed
      // and is copied later, so "%1 of" keeps its space; "%1," is no number and its "%" stays as
      // text.
      std::size_t e = std::string_view(h).substr(0, l.end).find(' ', a + 1);
      if (e == std::string_view::npos) e = l.end;
      long n = 0;
      if (!read_integer(std::string_view(h).substr(a + 1, e - a - 1), n) || n < 1 || n > nref) {
        copy_range(l.pos, a + 1);
        l.pos = a + 1;
        continue;
      }
      copy_range(l.pos, a);
      const std::size_t r = std::size_t(n - 1);
      const int rl = r < reflen.size() ? reflen[r] : 0;
      if (rl >= 1 && r < refs.size()) copy(std::string_view(refs[r]).substr(0, std::size_t(rl)));
      l.pos = e;
      continue;
    }
    if (k == 0) break;
    // The level is done: join it to the enclosing one.
    Level& up = lv[std::size_t(k - 1)];
    const int len = l.written;
    if (up.opened == Kind::left) {
      const int last = std::min(up.written + len, up.limit);
      for (int c = up.written + 1; c <= last; ++c) up.buf[std::size_t(c - 1)] = l.buf[std::size_t(c - up.written - 1)];
      up.written = std::max(up.written, last);
    } else if (up.opened == Kind::centre) {
      // Centring uses the full width, not the space left: width 80 and len 10 give c0 35, columns
      // 36 to 45. up.written does not move, so later text continues after the earlier text and can
      // overwrite the block.
      const int c0 = std::max((width - len) / 2, 0);
      for (int c = 1; c <= len && c0 + c <= kLevelWidth; ++c) up.buf[std::size_t(c0 + c - 1)] = l.buf[std::size_t(c - 1)];
    } else {
      // The block ends at the current limit: limit 80 and len 10 give start 71, and the limit
      // drops to 70, which keeps later text and blocks to its left. If earlier text is in the way,
      // the block starts right after it and loses its tail.
      const int start = std::max(up.limit - len + 1, up.written + 1);
      if (start <= up.limit) {
        for (int c = start; c <= up.limit; ++c) up.buf[std::size_t(c - 1)] = l.buf[std::size_t(c - start)];
        up.limit = start - 1;
      }
    }
    up.opened = Kind::none;
    --k;
  }
  std::string line = lv[0].buf.substr(0, std::size_t(std::max(fbsll(lv[0].buf), 0)));
  if (line.size() > std::size_t(std::max(width - 1, 0))) line.resize(std::size_t(std::max(width - 1, 0)));
  return line;
}

}  // namespace

void wrparl(int unit, std::span<const std::string> lines, int first, int last, std::span<const std::string> refs,
            int nref, std::span<const int> reflen, int width, std::string& err) {
  // Both limits protect indexing in layout: the buffers hold kLevelWidth characters, and a
  // reference number up to nref must exist in refs and in reflen.
  width = std::min(width, kLevelWidth);
  nref = std::min(nref, int(std::min(refs.size(), reflen.size())));
  for (int i = std::max(first, 1); i <= last && i <= int(lines.size()); ++i) {
    const std::string line = layout(lines[std::size_t(i - 1)], refs, nref, reflen, width);
    krtog('u', unit, "%t", "\\x", "\\x", line, "", "", 0, 0, 0.0f, 0.0f, err);
    if (iserr(err)) return peret("WRPARL");
  }
}

void krpaus(std::string& answer, std::string& err) {
  krincs(answer, err);
  if (iserr(err)) peret("KRPAUS");
}

}  // namespace text_output

#include "services/layout.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "services/alloc.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/names.h"
#include "services/output.h"
#include "services/recent.h"
#include "services/settings.h"
#include "services/units.h"

namespace services {

namespace {

constexpr int kFileMark = 253;
constexpr long long kMaxVarValue = (1LL << 30) - 1;  // markers hold 30 bits
constexpr std::size_t kChunk = 65536;                // copy buffer

const char* const kNotVar = "This is not a variable-marker file";
const char* const kNotFixed = "This is not a fixed-marker file";

// Reads up to n bytes; returns the count read (less than n at end of file
// or on a read failure, told apart by the stream's status).
std::size_t read_bytes(ByteStream& s, unsigned char* p, std::size_t n) {
  std::size_t got = 0;
  s.status = fio::read_bytes(s.unit, p, n, got);
  return got;
}

// The report of a failed read from unit: a read of the input that found it
// changed by another program (fio::kChangedMeanwhile) says so and names it.
void read_failed(int unit, int status, std::string& err) {
  if (!report_changed_unit(unit, status, err)) krrerr(unit, status, err);
}

bool write_bytes(ByteStream& s, const unsigned char* p, std::size_t n) {
  s.status = fio::write_bytes(s.unit, p, n);
  return s.status == 0;
}

// Bytes between the current position and the end of the file; -1 with the
// I/O status in s.status when they cannot be told.
long long bytes_left(ByteStream& s) {
  std::int64_t pos = 0, size = 0;
  s.status = fio::tell(s.unit, pos);
  if (s.status == 0) s.status = fio::size_of(s.unit, size);
  if (s.status != 0) return -1;
  return (long long)(size - pos);
}

// A 4-byte little-endian signed length.
long long le32_value(const unsigned char* b) {
  return (long long)std::int32_t(std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
                                 (std::uint32_t(b[3]) << 24));
}

int marker_extra(long long v) {
  if (v <= 63) return 0;
  if (v <= 16383) return 1;
  if (v <= 4194303) return 2;
  return 3;
}

struct Streams {
  ByteStream in, out;
  bool in_unit = false, out_unit = false;
  bool in_open = false, out_open = false;
  bool out_created = false;
  std::string out_name;
};

// Closes both files and releases their units; a partial output is deleted.
// A close that fails is an error when none is pending (the input may not
// have been read as it stands, the output not written whole): the output
// then goes too, and false is returned.
bool finish(Streams& st, bool keep_output, std::string& err) {
  bool ok = true;
  auto failed = [&](int unit, int rc) {
    if (!iserr(err)) {
      close_failed(unit, rc, err);
      peretm("KRTCLF", err);
    }
    ok = false;
  };
  if (st.in_open) {
    if (const int rc = fio::close(st.in.unit); rc != 0) failed(st.in.unit, rc);
  }
  st.in_open = false;
  if (st.out_open) {
    const bool keep = keep_output && ok;
    if (const int rc = fio::close(st.out.unit, st.out_created && !keep); rc != 0) {
      failed(st.out.unit, rc);
      if (keep) fio::remove_file(st.out_name);
    }
  }
  st.out_open = false;
  std::string priv;
  if (st.in_unit) krunit("end", st.in.unit, priv);
  if (st.out_unit) krunit("end", st.out.unit, priv);
  return ok;
}

// Opens a file on the unit for its bytes as they stand: "old" (read only
// with read_only) or "new" (created exclusively); the I/O status.
int open_bytes(int unit, const std::string& name, const char* status, bool read_only) {
  fio::OpenSpec spec;
  spec.name = name;
  spec.form = fio::Form::unformatted;
  spec.status = status;
  spec.read_only = read_only;
  return fio::open(unit, spec);
}

void say(std::string_view tmpl, std::string_view text) {
  std::string priv;
  krto1(tmpl, text, 0, priv);
}

}  // namespace

char own_layout_family() {
  // Every compiler that the build code (KRRCON(27:28)) can name builds
  // programs that write the fixed-marker layout.
  std::string name, priv;
  krccmp(name, priv);
  return kr::rtrim(name) != "??" ? 'f' : '?';
}

void wr_lse(ByteStream& s, std::string_view action, long long value, int& extra, std::string& err) {
  std::string_view a = kr::rtrim(action);
  if ((a != "s" && a != "e") || value < 0 || value > kMaxVarValue) {
    seterr(err, value < 0 || value > kMaxVarValue ? "E-Record too long for the variable-marker layout"
                                                  : "E-Unexpected ACTION");
    krpger(0);
    return peretm("WR_LSE", err);
  }
  extra = marker_extra(value);
  const std::uint32_t v = std::uint32_t(value) * 4u + std::uint32_t(extra);
  std::array<unsigned char, 4> b{};
  const int n = extra + 1;
  for (int i = 0; i < n; ++i) {
    const unsigned char byte = (unsigned char)((v >> (8 * i)) & 0xffu);
    b[std::size_t(a == "s" ? i : n - 1 - i)] = byte;
  }
  if (!write_bytes(s, b.data(), std::size_t(n))) {
    krwerr(s.unit, s.status, err);
    return peretm("WR_LSE", err);
  }
}

void get_rl(ByteStream& s, long long& length, int& extra, int& eof, int& short_marker, std::string& err) {
  length = 0;
  extra = 0;
  eof = 0;
  short_marker = 0;
  unsigned char b[4] = {0, 0, 0, 0};
  if (read_bytes(s, b, 1) != 1) {
    if (s.status != 0) {
      read_failed(s.unit, s.status, err);
      return peretm("GET_RL", err);
    }
    eof = 1;
    return;
  }
  extra = b[0] % 4;
  if (read_bytes(s, b + 1, std::size_t(extra)) != std::size_t(extra)) {
    if (s.status != 0) {
      read_failed(s.unit, s.status, err);
      return peretm("GET_RL", err);
    }
    short_marker = 1;
    return;
  }
  std::uint32_t v = std::uint32_t(b[0] & 0xfcu);
  for (int i = 1; i <= extra; ++i) v += std::uint32_t(b[i]) << (8 * i);
  length = (long long)(v / 4u);
}

namespace {

// Opens a file that this run created exclusively (and so owns) for writing,
// emptied; never creates one. The I/O status.
int open_owned(int unit, const std::string& name) {
  if (const int rc = open_bytes(unit, name, "old", false); rc != 0) return rc;
  const int rc = fio::endfile(unit);
  if (rc != 0) fio::close(unit);
  return rc;
}

// One run of the converter, in steps: open the files, check the input's
// file mark, then copy record by record (leading marker, data, trailing
// marker) until the end of the file. A step that finds the input is not of
// its layout sets `reason`; a step that raises an error sets `failed`.
struct Conversion {
  bool test = false, var_in = false, var_out = false, owned_output = false;
  int quiet = 0;
  std::size_t least = 0;  // the shortest record the input's format holds
  std::size_t before = 0;  // the length of the record copied before (0: none)
  const char* not_this = nullptr;
  std::string in_name;
  Streams st;
  std::string reason;
  bool failed = false;   // an error was raised
  int open_status = 0;   // a test's input that is there but did not open
  bool first_was_mark = false;
  bool read_file = false;  // the input was opened and read
  int result = 0;
  std::string* err = nullptr;
  std::vector<unsigned char> buf;

  void fail_here(void (*report)(int, int, std::string&), const ByteStream& s) {
    report(s.unit, s.status, *err);
    peretm("KRTCLF", *err);
    failed = true;
  }
  void fail_below() {
    peret("KRTCLF");
    failed = true;
  }
  // A file that is there (or must be made) but cannot be opened: the
  // opening's report with its I/O status, also in a quiet test, since the
  // file's layout is then unknown.
  bool open_failed(std::string_view tmpl, const std::string& name, int status, const char* text) {
    say(tmpl, name);
    std::string priv;
    report_io_status(status, priv);
    seterr(*err, text);
    peretm("KRTCLF", *err);
    failed = true;
    return false;
  }

  // Units for both files, the input opened read only and, when converting,
  // the output created. False when the conversion cannot go on.
  bool open_files() {
    const int in_rc = open_bytes(st.in.unit, in_name, "old", true);
    st.in_open = in_rc == 0;
    read_file = st.in_open;
    if (!st.in_open) {
      // A test leaves the report to the opener that asked for it; a file
      // being converted was open a moment ago: its failure is an error.
      if (in_rc != ENOENT && test) open_status = in_rc;
      if (in_rc != ENOENT && !test)
        return open_failed("Unable to open old file \\b%t", in_name, in_rc, "E-Unable to open old file");
      if (!quiet) say("Unable to open old file \\b%t", in_name);
      return false;
    }
    if (test) return true;
    // The input is copied as the conversion first found it: a read after
    // another program changed it fails (a copy of two files' bytes would be
    // read as the input's values).
    fio::InputNote note;
    if (const int rc = fio::content_key(st.in.unit, note.key); rc != 0) {
      krrerr(st.in.unit, rc, *err);
      peretm("KRTCLF", *err);
      failed = true;
      return false;
    }
    fio::watch(st.in.unit, note);
    // The conversion never writes over its own input.
    if (one_file(in_name, st.out_name)) {
      internal_error("E-Conversion output is the input file", "KRTCLF", *err);
      failed = true;
      return false;
    }
    if (!owned_output && fio::exists(st.out_name) && fio::remove_file(st.out_name) != 0) {
      if (!quiet) say("Unable to delete existing version of file \\b%t", st.out_name);
      return false;
    }
    const int out_rc =
        owned_output ? open_owned(st.out.unit, st.out_name) : open_bytes(st.out.unit, st.out_name, "new", false);
    st.out_open = out_rc == 0;
    if (!st.out_open) {
      // Only a file of the name made meanwhile by someone else is not an
      // error: the file claimed for the copy must open.
      if (owned_output || out_rc != EEXIST)
        return open_failed("Unable to open new file \\b%t", st.out_name, out_rc, "E-Unable to open new file");
      if (!quiet) say("Unable to open new file \\b%t", st.out_name);
      return false;
    }
    st.out_created = true;
    return true;
  }

  // The file mark: written first on a variable-marker output, required first
  // on a variable-marker input; a fixed-marker input is only looked at (for
  // the hint when memory runs out) and read again from its start.
  bool file_mark() {
    unsigned char b = 0;
    if (var_out) {
      const unsigned char mark = kFileMark;
      if (!write_bytes(st.out, &mark, 1)) return fail_here(krwerr, st.out), false;
    }
    if (var_in) {
      if (read_bytes(st.in, &b, 1) != 1) {
        if (st.in.status != 0) return fail_here(read_failed, st.in), false;
        reason = kNotVar;
        return false;
      }
      if (b != kFileMark) {
        reason = kNotVar;
        return false;
      }
      return true;
    }
    if (read_bytes(st.in, &b, 1) == 1) first_was_mark = b == kFileMark;
    if (const int rc = fio::seek(st.in.unit, 0); rc != 0) {
      std::string priv;
      krto2("\\n Error rewinding unit %i. IOSTAT=%i.", "\\x", "", "", st.in.unit, rc, priv);
      seterr(*err, "E-Rewind error");
      peretm("KRTCLF", *err);
      failed = true;
      return false;
    }
    return true;
  }

  // The leading marker of the next record: its length L and extra byte count
  // e. False at the end of the file (a whole file, result 1 when converting)
  // or when the copy cannot go on.
  bool leading(long long& L, int& e) {
    if (var_in) {
      int eof = 0, short_marker = 0;
      get_rl(st.in, L, e, eof, short_marker, *err);
      if (iserr(*err)) return fail_below(), false;
      if (eof) {
        // The end of the file at a record boundary: a whole file copied, but
        // no first record to test.
        if (test) reason = not_this;
        else result = 1;
        return false;
      }
      if (short_marker) return reason = not_this, false;
      return true;
    }
    unsigned char b4[4];
    const std::size_t got = read_bytes(st.in, b4, 4);
    if (got == 0 && st.in.status == 0) {
      if (test) reason = not_this;
      else result = 1;
      return false;
    }
    if (got != 4) {
      if (st.in.status != 0) return fail_here(read_failed, st.in), false;
      reason = not_this;  // the file ends inside a length marker
      return false;
    }
    L = le32_value(b4);
    return true;
  }

  // A marker of the output layout for a record of length L: "s" leading,
  // "e" trailing (e_out: the extra bytes of the leading one).
  bool put_marker(std::string_view action, long long L, int& e_out) {
    if (var_out) {
      int e_new = 0;
      wr_lse(st.out, action, action == "s" ? L : L + 1 + e_out, e_new, *err);
      if (action == "s") e_out = e_new;
      if (iserr(*err)) return fail_below(), false;
      return true;
    }
    const std::uint32_t u = std::uint32_t(L);
    const unsigned char m[4] = {(unsigned char)(u & 0xff), (unsigned char)((u >> 8) & 0xff),
                                (unsigned char)((u >> 16) & 0xff), (unsigned char)((u >> 24) & 0xff)};
    if (!write_bytes(st.out, m, 4)) return fail_here(krwerr, st.out), false;
    return true;
  }

  // The L data bytes, copied in bounded pieces.
  bool copy_data(long long L) {
    if (buf.empty() && L > 0) {
      try {
        buf.resize(kChunk);
      } catch (const std::bad_alloc&) {
        if (!quiet && !var_in && first_was_mark) {
          krtowe('t', 0, 'x', "");
          krtowe('t', 0, 'x', " ?? Is the file being read in fact a variable-marker file");
          krtowe('t', 0, 'x', "  rather than a fixed-marker file ??");
          krtowe('t', 0, 'x', "");
        }
        alloc_failed(kStatNoMemory, "KRTCLF", *err);
        failed = true;
        return false;
      }
    }
    for (long long done_bytes = 0; done_bytes < L;) {
      const std::size_t n = std::size_t(std::min<long long>(L - done_bytes, (long long)kChunk));
      if (read_bytes(st.in, buf.data(), n) != n) {
        if (st.in.status != 0) return fail_here(read_failed, st.in), false;
        kreofe(st.in.unit, *err);
        peretm("KRTCLF", *err);
        failed = true;
        return false;
      }
      if (!write_bytes(st.out, buf.data(), n)) return fail_here(krwerr, st.out), false;
      done_bytes += (long long)n;
    }
    return true;
  }

  // The input's trailing marker must repeat the record's length.
  bool trailing(long long L, int e) {
    if (var_in) {
      const long long T = L + 1 + e;
      const int k = marker_extra(T) + 1;
      unsigned char t[4] = {0, 0, 0, 0};
      if (T > kMaxVarValue || read_bytes(st.in, t, std::size_t(k)) != std::size_t(k)) {
        if (st.in.status != 0) return fail_here(read_failed, st.in), false;
        return reason = not_this, false;
      }
      if (t[k - 1] % 4 + 1 != k) return reason = not_this, false;
      std::uint32_t v = std::uint32_t(t[k - 1] & 0xfcu);
      for (int i = 1; i < k; ++i) v += std::uint32_t(t[k - 1 - i]) << (8 * i);
      if ((long long)(v / 4u) - e - 1 != L) return reason = not_this, false;
      return true;
    }
    unsigned char b4[4];
    if (read_bytes(st.in, b4, 4) != 4) {
      if (st.in.status != 0) return fail_here(read_failed, st.in), false;
      return reason = not_this, false;
    }
    if (le32_value(b4) != L) return reason = not_this, false;
    return true;
  }

  // One record: false when the file ended or the copy stopped.
  bool record() {
    long long L = 0;
    int e = 0;
    if (!leading(L, e)) return false;
    if (test) {
      result = L == 4 ? 1 : 0;
      if (result == 0) reason = not_this;
      return false;
    }
    // A length that the rest of the file cannot hold: not this layout.
    const long long left = bytes_left(st.in);
    if (left < 0) return fail_here(read_failed, st.in), false;
    if (L < 0 || L > left) return reason = not_this, false;
    // A record the input's format never holds (shorter than any of it, or
    // of the shortest length twice in a row): the file is damaged, refused
    // at its first such record (a copy would go on to its end, and its
    // records would be refused when listed).
    if (fio::undersized(std::size_t(L), std::exchange(before, std::size_t(L)), least)) {
      report_damaged_file(st.in.unit, {}, kUndersizedRecordText, *err);
      peretm("KRTCLF", *err);
      failed = true;
      return false;
    }
    int e_out = 0;
    return put_marker("s", L, e_out) && copy_data(L) && trailing(L, e) && put_marker("e", L, e_out);
  }

  // A conversion is kept only when it copied the whole file and its last
  // bytes reached the disk.
  bool keep_output() {
    bool keep = !failed && result == 1;
    if (st.out_open && keep) {
      if (const int rc = fio::flush(st.out.unit); rc != 0) {
        krwerr(st.out.unit, rc, *err);
        peretm("KRTCLF", *err);
        failed = true;
        keep = false;
        result = 0;
      }
    }
    return keep;
  }
};

// What the tests of a layout found in the files they read, by the test and
// the file's content key: a test of a file that has not changed since gives
// the same answer without opening it again (a run tests its data files each
// time it turns to one of them). Only tests that read the file are kept, not
// ones that could not open it.
struct TestSeen {
  bool var_in = false;
  fio::ContentKey key;
  int result = 0;
  std::string reason;
};
Recent<TestSeen, 16>& tests_seen() {
  static Recent<TestSeen, 16> v;
  return v;
}

// The converter. With owned_output the output is a file this run created
// exclusively: it is written in place instead of being deleted and created
// again, so the name never becomes free for another run in between. A record
// that a format whose shortest record is `least` bytes never holds
// (fio::undersized) is damage (see krlahcvb).
void convert(std::string_view incode, std::string_view inname, std::string_view outcode, std::string_view outname,
             int quiet, bool owned_output, int& done, int& result, std::string& err, int* open_status = nullptr,
             std::size_t least = 0) {
  done = 0;
  result = 0;
  if (open_status) *open_status = 0;
  const std::string_view ic = kr::rtrim(incode), oc = kr::rtrim(outcode);
  Conversion c;
  c.test = ic == "laq" || ic == "fuq";
  if (!c.test && ic != "lah" && ic != "fuj") {
    return internal_error("E-Unexpected RDFLTP", "KRTCLF", err);
  }
  if (c.test ? !oc.empty() : (oc != "lah" && oc != "fuj")) {
    return internal_error("E-Unexpected WRFLTP", "KRTCLF", err);
  }
  c.var_in = ic == "laq" || ic == "lah";
  c.var_out = oc == "lah";
  c.not_this = c.var_in ? kNotVar : kNotFixed;
  c.in_name = std::string(kr::rtrim(inname));
  c.quiet = quiet;
  c.owned_output = owned_output;
  c.least = least;
  c.err = &err;
  c.st.out_name = std::string(kr::rtrim(outname));
  fio::ContentKey key;
  const bool keyed = c.test && fio::content_key_of(c.in_name, key) == 0;
  auto& seen = tests_seen();
  if (keyed) {
    if (const TestSeen* t = seen.find([&](const TestSeen& e) { return e.var_in == c.var_in && e.key == key; })) {
      done = 1;
      result = t->result;
      if (result == 0 && !quiet) say("\\n %t.\\n", kr::pad(t->reason, 80));
      return;
    }
  }
  krunit("new", c.st.in.unit, err);
  if (iserr(err)) return peret("KRTCLF");
  c.st.in_unit = true;
  if (!c.test) {
    krunit("new", c.st.out.unit, err);
    if (iserr(err)) {
      std::string priv;
      finish(c.st, true, priv);
      return peret("KRTCLF");
    }
    c.st.out_unit = true;
  }
  if (c.open_files() && c.file_mark()) {
    while (c.record()) {
    }
  }
  const bool keep = c.keep_output();
  if (!finish(c.st, keep, err)) {
    c.failed = true;
    c.result = 0;
  }
  result = c.result;
  if (open_status) *open_status = c.open_status;
  if (!c.failed) {
    done = 1;
    if (result == 0 && !quiet) say("\\n %t.\\n", kr::pad(c.reason, 80));
    if (keyed && c.read_file) seen.add({c.var_in, key, result, c.reason});
  }
}

// A new temporary file name (see krlahtmn); with keep the file created
// exclusively to claim the name stays, empty, for the caller.
void temp_name(std::string_view suffix, bool keep, std::string& name, std::string& err) {
  const std::string dir = temp_directory();
  const int day = krruni.word(kRuniStartDay);
  if (day < 1 || day > 366) {
    return internal_error("E-Unexpected DAYNO", "KRLAHTMN", err);
  }
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", day);
  const std::string stem = dir + "/g" + digits;
  const std::string suf(kr::rtrim(suffix));
  // The counter stops where its four digits end. Each name is created
  // exclusively, on a unit of its own, never over a file that appeared
  // meanwhile; only a name taken sends the search on.
  const bool fits = stem.size() + 4 + suf.size() <= kMaxFileName;
  const FreeName got = take_free_name(
      fits ? 9999 : 0, true,
      [&](int n) {
        char num[16];
        std::snprintf(num, sizeof num, "%04d", n);
        return stem + num + suf;
      },
      [&](const std::string& cand) {
        int unit = 0;
        krunit("new", unit, err);
        if (iserr(err)) return -1;
        fio::OpenSpec spec;
        spec.name = cand;
        spec.form = fio::Form::formatted;
        spec.status = "new";
        int rc = fio::open(unit, spec);
        if (rc == 0) rc = fio::close(unit, !keep);
        std::string priv;
        krunit("end", unit, priv);
        return rc;
      });
  if (iserr(err)) return peret("KRLAHTMN");
  if (got.status == 0) {
    name = got.name;
    return;
  }
  if (got.status != EEXIST) {
    std::string priv;
    say("Unable to open new file \\b%t", got.name);
    report_io_status(got.status, priv);
    seterr(err, "E-Unable to open new file");
    return peretm("KRLAHTMN", err);
  }
  internal_error("E-Cannot find new temporary file name", "KRLAHTMN", err);
}

}  // namespace

void forget_layout_tests() { tests_seen().clear(); }

void krtclf(std::string_view incode, std::string_view inname, std::string_view outcode, std::string_view outname,
            int quiet, int& done, int& result, std::string& err) {
  convert(incode, inname, outcode, outname, quiet, false, done, result, err);
}

void krlahtbf(std::string_view name, int& code, std::string& err, int* open_status) {
  if (open_status) *open_status = 0;
  int flag = 0;
  krtlf(flag, err);
  if (iserr(err)) return peret("KRLAHTBF");
  if (flag == 0) return;
  if (own_layout_family() != 'f') {
    return internal_error("E-Unexpected CMPILE", "KRLAHTBF", err);
  }
  int done = 0, result = 0;
  convert("laq", name, " ", " ", 1, false, done, result, err, open_status);
  if (iserr(err)) return peret("KRLAHTBF");
  if (done == 1 && result == 1) code = kVariableMarkerFile;
}

void krcvbf(std::string_view name, int& converted, std::string& newname, std::string& err, int* open_status) {
  converted = 0;
  if (open_status) *open_status = 0;
  if (kr::rtrim(name).size() > kMaxFileName) {
    return internal_error("E-CONVNM not long enough", "KRCVBF", err);
  }
  newname = std::string(kr::rtrim(name));
  if (own_layout_family() != 'f') return;
  int flag = 0, report = 0;
  krclf(flag, report, err);
  if (iserr(err)) return peret("KRCVBF");
  if (flag == 0) return;
  krlahcvb(name, report, converted, newname, err, open_status);
  if (iserr(err)) return peret("KRCVBF");
}

void krlahcvb(std::string_view name, int report, int& converted, std::string& newname, std::string& err,
              int* open_status) {
  converted = 0;
  if (open_status) *open_status = 0;
  const std::string_view given = kr::rtrim(name);
  if (given.size() > kMaxFileName) {
    return internal_error("E-CONVNM not long enough", "KRLAHCVB", err);
  }
  newname = std::string(given);
  int done = 0, result = 0;
  convert("laq", given, " ", " ", 1, false, done, result, err, open_status);
  if (iserr(err)) return peret("KRLAHCVB");
  if (done != 1 || result != 1) return;
  // The copy goes into the file that claimed the name, so that two runs
  // converting in one directory can never meet in one copy.
  std::string tmp;
  temp_name(".tmg", true, tmp, err);
  if (iserr(err)) return peret("KRLAHCVB");
  convert("lah", given, "fuj", tmp, 1, true, done, result, err, nullptr, fio::kLeastHeaderArrayRecord);
  if (done != 1 || result != 1 || iserr(err)) fio::remove_file(tmp);
  if (iserr(err)) return peret("KRLAHCVB");
  if (done != 1 || result != 1) return;
  converted = 1;
  newname = tmp;
  if (report) {
    std::string priv;
    krtog('t', 0, "[Converted variable-marker file \\b\"%t\" to fixed-marker file \\b\"%t\".]", "\\x", "\\x",
          given, tmp, "", 0, 0, 0.0f, 0.0f, priv);
  }
}

void krlahtmn(std::string_view suffix, std::string& name, std::string& err) {
  temp_name(suffix, false, name, err);
}

}  // namespace services

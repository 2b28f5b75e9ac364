// The file layer (the interface and its rules are in fio.h). The parts of
// this file, in order:
//
//   run buffers and connections   Spare, RunBuffer, Conn, the run and listing
//                                 sizes (kFirstFill .. kListHelperBytes),
//                                 units(): the unit table and what each
//                                 connection holds while a run is on.
//   what is known of each file    stamp_from, stamp_of, FileState, files(),
//                                 forget_notes, changed, note_record: the
//                                 generation of the last change through this
//                                 layer and the notes of the records written.
//   small helpers                 find, unformatted, file_size,
//                                 io_errno, key_from, look_at and
//                                 verify (the looks at a watched input after
//                                 its bytes are read), pwritev_all,
//                                 pwrite_all.
//   runs of reads and writes      run_position, write_collected, written,
//                                 write_out, settle, start_run, last_change,
//                                 place, take, pass, put, put_body,
//                                 truncate_here: reading ahead, collecting
//                                 writes and ending a run; direct_offset,
//                                 put32, get32.
//   opening                       write_out_all (at exit), open_once,
//                                 open: an opening with a lock asked for is
//                                 made again while the name no longer leads
//                                 to the file locked.
//   locks and closing             close_deleted, held_locks, held_here,
//                                 drop_lock, still_named, lock, close,
//                                 close_all, forget_file_notes; the tests'
//                                 hold points (hold, set_hold_hook).
//   questions by unit and name    connected, name_of, form_of, unit_of,
//                                 exists, inquire, remove_file.
//   lines of text files           write_line, line_stream, read_line,
//                                 read_line_head, read_text_line.
//   bytes, and records written    write_record, writing, reading,
//                                 read_bytes, write_bytes, size_of,
//                                 write_record_parts, write_record_pieces,
//                                 hold_bodies.
//   reading records               read_or_skip, read_record.
//   record listings               list_open_file, list_records: where each
//                                 record begins and its first bytes, from the
//                                 notes of a file this layer wrote or by
//                                 small reads that pass over long bodies.
//   planned reads                 read_planned (records whose lengths are
//                                 known: their bodies read straight into
//                                 their places by scattered reads),
//                                 read_record_into, skip_record, read_lead.
//   position                      tell, seek, generation.
//   content keys                  content_key, same_input, watch, unchanged,
//                                 open_for_writing, content_key_of: whether
//                                 a file is unchanged since it was last seen.
//   listing ahead                 list_files: several input files listed at
//                                 once, the largest here, others on helpers.
//   rewind, backspace, endfile    rewind, marker_at, back_over_record,
//                                 backspace, endfile, unwritten, flush.
//   direct access                 write_direct, read_direct, recl_of.
//   status texts                  message.
//   record fields                 RecWriter, RecReader: values of 4 bytes
//                                 and texts packed into and taken from a
//                                 record.

#include "services/fio.h"
#include "services/fio_faults.h"
#include "services/fio_parallel.h"
#include "services/names.h"
#include "services/pieces.h"
#include "services/run_state.h"
#include "services/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <span>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

namespace services::fio {

namespace {

// Memory of run buffers given back, kept for the next run: a buffer of a
// megabyte asked for anew is memory the kernel must map and clear again,
// page by page, each time. At most kSpareBuffers are kept, the largest.
// Never destroyed: buffers of units still open are given back after static
// objects are gone.
struct Spare {
  std::unique_ptr<unsigned char[]> p;
  std::size_t cap = 0;
};
constexpr std::size_t kSpareBuffers = 2;
std::vector<Spare>& spares() {
  static auto* v = new std::vector<Spare>;
  return *v;
}

// The bytes of a run: grows without clearing what it adds, since a read
// ahead overwrites them at once.
struct RunBuffer {
  std::unique_ptr<unsigned char[]> p;
  std::size_t cap = 0, n = 0;
  RunBuffer() = default;
  RunBuffer(RunBuffer&& o) noexcept
      : p(std::move(o.p)), cap(std::exchange(o.cap, 0)), n(std::exchange(o.n, 0)) {}
  RunBuffer& operator=(RunBuffer&& o) noexcept {
    release();
    p = std::move(o.p);
    cap = std::exchange(o.cap, 0);
    n = std::exchange(o.n, 0);
    return *this;
  }
  ~RunBuffer() { release(); }
  std::size_t size() const { return n; }
  bool empty() const { return n == 0; }
  unsigned char* data() { return p.get(); }
  void clear() { n = 0; }
  // The memory goes to the spares (or back to the allocator).
  void release() {
    n = 0;
    if (!p) return;
    std::vector<Spare>& s = spares();
    try {
      if (s.size() < kSpareBuffers) s.push_back({std::move(p), cap});
    } catch (const std::bad_alloc&) {
      // Not kept.
    }
    auto least = std::min_element(s.begin(), s.end(), [](const Spare& a, const Spare& b) { return a.cap < b.cap; });
    if (p && least != s.end() && least->cap < cap) std::swap(least->p, p), std::swap(least->cap, cap);
    p.reset();
    cap = 0;
  }
  // Room for m bytes in all, the content kept; false when out of memory. An
  // empty buffer takes the largest spare that is large enough.
  bool room(std::size_t m) {
    if (m <= cap) return true;
    if (n == 0) {
      std::vector<Spare>& s = spares();
      auto most = std::max_element(s.begin(), s.end(), [](const Spare& a, const Spare& b) { return a.cap < b.cap; });
      if (most != s.end() && most->cap >= m) {
        std::swap(most->p, p);
        std::swap(most->cap, cap);
        if (!most->p) s.erase(most);
        return true;
      }
    }
    try {
      std::unique_ptr<unsigned char[]> q(new unsigned char[m]);
      if (n) std::memcpy(q.get(), p.get(), n);
      p = std::move(q);
      cap = m;
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
};

struct Conn {
  std::string name;
  std::string where;  // absolute as opened (links not resolved), for deletion
  std::FILE* f = nullptr;
  Form form = Form::formatted;
  int recl = 0;
  char fill = '\0';
  bool read_only = false;
  // False while the position is known to be the end of the file, so that a
  // write need not look for data to cut off behind it.
  bool maybe_tail = true;
  // A read met the end of the file, or an end of file was written: a
  // backspace then stays where it is.
  bool after_eof = false;
  std::uint64_t gen = 0;  // see generation()
  std::uint64_t dev = 0, ino = 0;  // the file, as the system knows it
  // The file's size while nothing is written through the unit (-1: unknown),
  // and whether the last operation wrote (a read must then reposition first).
  long size = -1;
  bool wrote = false;
  // Records of unformatted files go through the connection's own buffer, not
  // the stream's (which is unbuffered for them): a run of reads fills it with
  // positioned reads that grow while the file is read on, a run of writes
  // collects records there and sends them in large positioned writes. While
  // a run is on, `base` + the bytes consumed (reading) or collected (writing)
  // is the unit's position and the stream is left where the run began; every
  // other operation first ends the run (settle), which writes out what is
  // collected and moves the stream to the run's position.
  enum class Run { none, reading, writing };
  Run run = Run::none;
  std::int64_t base = 0;           // file offset of buf[0]
  RunBuffer buf;                   // bytes read ahead, or collected to write
  std::size_t at = 0;              // reading: the next unread byte of buf
  std::size_t ahead = 0;           // reading: size of the next read ahead
  std::uint64_t read_at = 0;       // reading: the file's change (see files) when buf was read
  // Writing with bodies held (hold_bodies): a long record body stays in the
  // caller's memory until what is collected is written out; held[i] is n
  // bytes at p that come in the file before byte `at` of buf.
  struct Held {
    std::size_t at;
    const unsigned char* p;
    std::size_t n;
  };
  bool holding = false;
  std::vector<Held> held;
  std::size_t held_n = 0;  // their bytes in all
  // An input watched (see watch): the note it must keep, and whether a look
  // has found it changed (every read fails from then on).
  bool watched = false, gone = false;
  InputNote note;
  // A write the system refused when an operation other than a write, a
  // flush or a close wrote out what the unit held (a read, a repositioning,
  // a look at the file): its status, until the next flush or close reports
  // it (see kept_refusal).
  int refused = 0;
  // The first write the system refused on this unit since it was opened,
  // whatever operation met it and whether or not its caller reported it:
  // bytes the run wrote to the file that never reached it (see lost).
  int lost = 0;
  bool lost_told = false;  // a failed write of the unit has been reported
};

// Reads ahead start small after every repositioning, so that a search that
// reads one small record costs little, and double while the file is read on
// up to kMaxRun; writes collect up to kMaxRun before they go to the file.
constexpr std::size_t kFirstFill = std::size_t(16) << 10;
constexpr std::size_t kMaxRun = std::size_t(1) << 20;
// Bodies of at least kHoldMin bytes are held (hold_bodies), at most kMaxHeld
// of them before what is collected is written out by one gathering write.
constexpr std::size_t kHoldMin = std::size_t(4) << 10;
constexpr std::size_t kMaxHeld = 500;
// The windows of the record listing (see list_records): from kListNarrow
// up to kListWindow bytes; a record of kListLong bytes or more is passed
// over unread.
constexpr std::size_t kListWindow = std::size_t(256) << 10;
constexpr std::size_t kListNarrow = 512;
constexpr std::size_t kListLong = std::size_t(8) << 10;
// A file listed ahead with others (list_files) gets a helper thread of its
// own from this size on.
constexpr std::int64_t kListHelperBytes = std::int64_t(1) << 20;

std::uint64_t next_generation() {
  static std::uint64_t g = 0;
  return ++g;
}

std::map<int, Conn>& units() {
  static std::map<int, Conn> u;
  return u;
}

// The size and change times of a file as the system gives them.
FileStamp stamp_from(const struct stat& st) {
  return {std::int64_t(st.st_size), std::int64_t(st.st_mtim.tv_sec), std::int64_t(st.st_mtim.tv_nsec),
          std::int64_t(st.st_ctim.tv_sec), std::int64_t(st.st_ctim.tv_nsec)};
}
bool stamp_of(int fd, FileStamp& s) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  s = stamp_from(st);
  return true;
}

// What this layer knows of each file (device and inode) it has written.
// change: the generation of the last change made through it, on whatever
// unit (see content_key). The records written to a file that a connection
// made or emptied are noted as a listing would find them (with the first
// kNoteLead bytes of each), while nothing else has changed the file: every
// change through this layer other than a record written where the noted
// records end (or where one of them begins, cutting off the rest) ends the
// notes, and the file's stamp after the last write through the layer must
// still be the file's (no other program changed it since).
constexpr std::size_t kNoteLead = 64;
constexpr std::size_t kMostNotes = std::size_t(1) << 16;
struct FileState {
  std::uint64_t change = 0;
  bool noted = false;
  std::vector<RecordStart> notes;
  FileStamp stamp;
};
// Never destroyed: what is collected for writing is written out at the end
// of the process, after static objects are gone.
std::map<std::pair<std::uint64_t, std::uint64_t>, FileState>& files() {
  static auto* m = new std::map<std::pair<std::uint64_t, std::uint64_t>, FileState>;
  return *m;
}
FileState& state_of(const Conn& c) { return files()[{c.dev, c.ino}]; }

// The notes of the file end.
void forget_notes(FileState& f) {
  f.noted = false;
  std::vector<RecordStart>().swap(f.notes);
}

// The file on the connection is changed through it: a new generation,
// noted for the file.
void changed(Conn& c) {
  c.gen = next_generation();
  state_of(c).change = c.gen;
}

// A record of len bytes (head, then the body's pieces) written at pos.
void note_record(Conn& c, std::int64_t pos, std::size_t len, const std::vector<unsigned char>& head,
                 std::span<const Piece> body) {
  FileState& f = state_of(c);
  if (!f.noted) return;
  // A record written before the end cuts off what followed.
  while (!f.notes.empty() && f.notes.back().at >= pos) f.notes.pop_back();
  if ((f.notes.empty() ? 0 : f.notes.back().next) != pos || f.notes.size() >= kMostNotes) return forget_notes(f);
  try {
    RecordStart e;
    e.at = pos;
    e.next = pos + 8 + std::int64_t(len);
    const std::size_t lead = std::min(len, kNoteLead);
    e.lead.assign(reinterpret_cast<const char*>(head.data()), std::min(lead, head.size()));
    for (std::size_t k = 0; k < body.size() && e.lead.size() < lead; ++k)
      e.lead.append(reinterpret_cast<const char*>(body[k].p), std::min(lead - e.lead.size(), body[k].n));
    f.notes.push_back(std::move(e));
  } catch (const std::bad_alloc&) {
    forget_notes(f);  // the file is listed by reading it
  }
}

Conn* find(int unit) {
  auto it = units().find(unit);
  return it == units().end() ? nullptr : &it->second;
}

// The connection of an unformatted unit for an operation of this kind;
// null with rc set when there is none, the file is of another form, or the
// operation fails at once (a read of a watched input found changed).
Conn* unformatted(int unit, Op op, int& rc) {
  Conn* c = find(unit);
  rc = !c ? kNotConnected : c->form != Form::unformatted ? kWrongAccess : hit(op) ? EIO : 0;
  // A watched input found changed gives nothing more.
  if (rc == 0 && c->gone && op == Op::read) rc = kChangedMeanwhile;
  return rc ? nullptr : c;
}

long file_size(std::FILE* f) {
  struct stat st;
  if (fstat(fileno(f), &st) != 0) return -1;
  return long(st.st_size);
}

int io_errno() { return errno ? errno : EIO; }

// The content key of the file the system describes.
ContentKey key_from(const struct stat& st) {
  ContentKey key;
  key.dev = std::uint64_t(st.st_dev);
  key.ino = std::uint64_t(st.st_ino);
  key.stamp = stamp_from(st);
  const auto it = files().find({key.dev, key.ino});
  key.written = it == files().end() ? 0 : it->second.change;
  return key;
}

// A look at the file of the connection (fstat) into st. On a watched
// connection, the comparison of watch: kChangedMeanwhile, for good, once the
// file is no longer the input noted (what a reading run holds is dropped).
int look_at(Conn& c, struct stat& st) {
  if (c.gone) return kChangedMeanwhile;
  if (c.watched) hold("check", c.name);
  if (fstat(fileno(c.f), &st) != 0) return io_errno();
  if (!c.watched) return 0;
  if (same_input(c.note, InputNote{key_from(st)})) return 0;
  c.gone = true;
  if (c.run == Conn::Run::reading) {
    c.base += std::int64_t(c.at);
    c.buf.clear();
    c.at = 0;
  }
  return kChangedMeanwhile;
}

// After a read from the system on a watched connection: the look of watch
// (0 on any other connection).
int verify(Conn& c) {
  if (!c.watched) return 0;
  struct stat st;
  return look_at(c, st);
}

// Positioned transfers of a whole range (reads: pread_whole of
// fio_parallel.h). A gathering write of pieces at offset at: as many pieces
// a call as the system takes, calls repeated after a partial write.
int pwritev_all(int fd, std::vector<iovec>& v, std::int64_t at) {
  std::size_t i = 0;
  while (i < v.size()) {
    const int cnt = int(std::min<std::size_t>(v.size() - i, IOV_MAX));
    const ssize_t r = ::pwritev(fd, v.data() + i, cnt, off_t(at));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return r < 0 ? io_errno() : EIO;
    at += r;
    std::size_t done = std::size_t(r);
    while (i < v.size() && done >= v[i].iov_len) done -= v[i++].iov_len;
    if (done > 0) {
      v[i].iov_base = static_cast<char*>(v[i].iov_base) + done;
      v[i].iov_len -= done;
    }
  }
  return 0;
}

int pwrite_all(int fd, const unsigned char* p, std::size_t n, std::int64_t at) {
  for (std::size_t done = 0; done < n;) {
    const ssize_t r = ::pwrite(fd, p + done, n - done, off_t(at + std::int64_t(done)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return r < 0 ? io_errno() : EIO;
    done += std::size_t(r);
  }
  return 0;
}

// The unit's position during a run.
std::int64_t run_position(const Conn& c) {
  return c.base + std::int64_t(c.run == Conn::Run::writing ? c.buf.size() + c.held_n : c.at);
}

// Writes out the records collected by a writing run, with the bodies held
// among them; the run goes on.
int write_collected(Conn& c) {
  if (c.held.empty()) {
    const int rc = pwrite_all(fileno(c.f), c.buf.data(), c.buf.size(), c.base);
    c.base += std::int64_t(c.buf.size());
    c.buf.clear();
    return rc;
  }
  std::vector<iovec> v;
  bool gathered = true;
  try {
    v.reserve(2 * c.held.size() + 1);
  } catch (const std::bad_alloc&) {
    // Without room for the list, piece by piece: the bodies held lie in
    // memory their callers give back once this returns.
    gathered = false;
  }
  int rc = 0;
  std::int64_t at = c.base;
  const auto put_piece = [&](const unsigned char* p, std::size_t n) {
    if (gathered) {
      v.push_back({const_cast<unsigned char*>(p), n});
    } else if (rc == 0) {
      rc = pwrite_all(fileno(c.f), p, n, at);
      at += std::int64_t(n);
    }
  };
  std::size_t from = 0;
  for (const Conn::Held& h : c.held) {
    if (h.at > from) put_piece(c.buf.data() + from, h.at - from);
    put_piece(h.p, h.n);
    from = h.at;
  }
  if (c.buf.size() > from) put_piece(c.buf.data() + from, c.buf.size() - from);
  if (gathered) rc = pwritev_all(fileno(c.f), v, c.base);
  c.base += std::int64_t(c.buf.size() + c.held_n);
  c.buf.clear();
  c.held.clear();
  c.held_n = 0;
  return rc;
}

// After a write of status rc to the file of a writing run: the file has
// changed, and its notes keep the stamp it has now (none after a failure).
int written(Conn& c, int rc) {
  FileState& f = state_of(c);
  f.change = next_generation();
  if (rc != 0 || !stamp_of(fileno(c.f), f.stamp)) forget_notes(f);
  return rc;
}

// write_collected when anything is collected.
int write_out(Conn& c) {
  if (c.run != Conn::Run::writing || (c.buf.empty() && c.held.empty())) return 0;
  return written(c, write_collected(c));
}

// The status rc of a write (or of the writing out of what the unit held): a
// failure of the system is remembered as the unit's lost write (see lost).
int lose(Conn& c, int rc) {
  if (system_failure(rc) && c.lost == 0) c.lost = rc;
  return rc;
}

// The status rc of an operation other than a write, a flush or a close,
// which wrote out what the unit held first. A failure of the system there
// is a write refused, whose bytes are lost: it is kept for the next flush or
// close of the unit, which report it as the failed write it is (its caller
// may have taken it for a failed read or look, or passed over it).
int kept_refusal(Conn& c, int rc) {
  if (system_failure(rc) && c.refused == 0) c.refused = rc;
  return lose(c, rc);
}

// What the unit holds, written out before an operation that is not a
// write: the records a run of writes collected, and with `stream` what the
// stream's buffer holds of the lines or records written through it. A
// refusal is kept (kept_refusal).
int write_out_kept(Conn& c, bool stream) {
  if (int rc = write_out(c)) return kept_refusal(c, rc);
  if (stream && std::fflush(c.f) != 0) return kept_refusal(c, io_errno());
  return 0;
}

// The refusal kept (0: none), handed over once.
int take_refusal(Conn& c) { return std::exchange(c.refused, 0); }

// Ends a run: what is collected is written, the stream is moved to the
// run's position (unless it is closing) and the buffer is given back.
int settle(Conn& c, bool closing = false) {
  if (c.run == Conn::Run::none) return 0;
  const std::int64_t pos = run_position(c);
  int rc = write_out(c);
  c.run = Conn::Run::none;
  c.buf.release();
  c.at = 0;
  if (!closing && std::fseek(c.f, long(pos), SEEK_SET) != 0 && rc == 0) rc = io_errno();
  return rc;
}

// Starts a run at the stream's position (after settle).
int start_run(Conn& c, Conn::Run run) {
  const long pos = std::ftell(c.f);
  if (pos < 0) return io_errno();
  c.run = run;
  c.base = pos;
  c.buf.clear();
  c.at = 0;
  c.ahead = kFirstFill;
  return 0;
}

// The generation of the last change to the file of c made through this
// layer (0: none).
std::uint64_t last_change(const Conn& c) {
  const auto it = files().find({c.dev, c.ino});
  return it == files().end() ? 0 : it->second.change;
}

// Moves an unformatted unit to pos without a system call: what a writing
// run collected is written out, and a reading run starts at pos with
// nothing read ahead (the stream follows when the run ends). A reading run
// moved inside what it has read ahead keeps it, while nothing has changed
// the file through this layer since it was read.
int place(Conn& c, std::int64_t pos) {
  if (c.run == Conn::Run::reading && pos >= c.base && pos <= c.base + std::int64_t(c.buf.size()) &&
      c.read_at == last_change(c)) {
    c.at = std::size_t(pos - c.base);
    return 0;
  }
  const int rc = write_out_kept(c, false);
  c.run = Conn::Run::reading;
  c.base = pos;
  c.buf.clear();
  c.at = 0;
  c.ahead = kFirstFill;
  return rc;
}

// Reading run: copies the next n bytes of the file to p (fewer only at the
// end of the file: got tells). Large pieces go straight from the file to p.
int take(Conn& c, unsigned char* p, std::size_t n, std::size_t& got) {
  got = 0;
  while (got < n) {
    if (const std::size_t avail = c.buf.size() - c.at) {
      const std::size_t k = std::min(avail, n - got);
      std::memcpy(p + got, c.buf.data() + c.at, k);
      c.at += k;
      got += k;
      continue;
    }
    c.base += std::int64_t(c.at);
    c.buf.clear();
    c.at = 0;
    std::size_t r = 0;
    // A read cut short or failed may be the change of a watched input: it
    // is looked at first.
    if (n - got >= c.ahead) {
      const int rc = pread_whole(fileno(c.f), p + got, n - got, c.base, r);
      if (int v = verify(c)) return v;
      if (rc) return rc;
      c.base += std::int64_t(r);
      got += r;
      return 0;
    }
    if (!c.buf.room(c.ahead)) return ENOMEM;
    const int rc = pread_whole(fileno(c.f), c.buf.data(), c.ahead, c.base, r);
    c.buf.n = rc ? 0 : r;
    c.read_at = last_change(c);
    if (int v = verify(c)) return v;
    if (rc) return rc;
    if (r == 0) return 0;
    c.ahead = std::min(2 * c.ahead, kMaxRun);
  }
  return 0;
}

// Reading run: steps over the next n bytes.
void pass(Conn& c, std::size_t n) {
  const std::size_t avail = c.buf.size() - c.at;
  if (n <= avail) {
    c.at += n;
    return;
  }
  c.base += std::int64_t(c.buf.size() + (n - avail));
  c.buf.clear();
  c.at = 0;
}

// Writing run: adds n bytes after those collected.
int put(Conn& c, const unsigned char* p, std::size_t n) {
  if (c.buf.size() + n > kMaxRun)
    if (int rc = write_out(c)) return rc;
  if (n >= kMaxRun) {
    const int rc = pwrite_all(fileno(c.f), p, n, c.base);
    c.base += std::int64_t(n);
    return written(c, rc);
  }
  if (!c.buf.room(std::max(c.buf.size() + n, std::min(2 * c.buf.cap, kMaxRun)))) return ENOMEM;
  if (n) std::memcpy(c.buf.data() + c.buf.size(), p, n);
  c.buf.n += n;
  return 0;
}

// Writing run: adds a record body of n bytes, held in the caller's memory
// when bodies are held and it is long.
int put_body(Conn& c, const unsigned char* p, std::size_t n) {
  if (!c.holding || n < kHoldMin) return put(c, p, n);
  if (c.held.size() >= kMaxHeld)
    if (int rc = write_out(c)) return rc;
  c.held.push_back({c.buf.size(), p, n});
  c.held_n += n;
  return 0;
}

// Sequential writes replace whatever followed the current position.
int truncate_here(Conn& c) {
  c.after_eof = false;
  changed(c);
  c.size = -1;
  c.wrote = true;
  if (!c.maybe_tail) return 0;
  long pos = std::ftell(c.f);
  if (pos < 0) return errno ? errno : EIO;
  if (std::fflush(c.f) != 0) return io_errno();
  long size = file_size(c.f);
  if (size > pos && ftruncate(fileno(c.f), pos) != 0) return errno ? errno : EIO;
  // A positioning call between reading and writing, as stdio requires.
  std::fseek(c.f, pos, SEEK_SET);
  c.maybe_tail = false;
  return 0;
}

// Byte offset of direct-access record rec, or -1 when it cannot be addressed.
long direct_offset(long rec, int recl) {
  if (rec < 1 || recl <= 0 || rec - 1 > (LONG_MAX - recl) / recl) return -1;
  return (rec - 1) * long(recl);
}

void put32(unsigned char* p, std::uint32_t v) {
  p[0] = (unsigned char)(v & 0xff);
  p[1] = (unsigned char)((v >> 8) & 0xff);
  p[2] = (unsigned char)((v >> 16) & 0xff);
  p[3] = (unsigned char)((v >> 24) & 0xff);
}
std::uint32_t get32(const unsigned char* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

}  // namespace

namespace {
// What writing runs have collected reaches the files also when the process
// ends without closing its units, as a stream's buffer would.
void write_out_all() {
  for (auto& [u, c] : units()) write_out(c);
}
}  // namespace

namespace {
// Openings of a pipe written in place that find no reader, a moment apart,
// before the opening gives up.
constexpr int kReaderTries = 50;
constexpr auto kReaderWait = std::chrono::milliseconds(10);

// Whether the opening writes in place into an existing named pipe.
bool pipe_written(const OpenSpec& spec) {
  struct stat st;
  return spec.append && !spec.read_only && ::stat(spec.name.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Opens a pipe written in place for writing only, and only while a program
// reads it: opened for reading too, the run would be the pipe's only reader,
// its lines would go nowhere (and once the pipe was full, the run would wait
// for ever). A reader that is just opening the pipe is waited for a moment;
// then a pipe without one fails with ENXIO. A descriptor, or -1 and errno.
int open_pipe_writer(const std::string& name) {
  for (int tries = 1;; ++tries) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      // Written to as any file: a full pipe waits for its reader.
      const int flags = fcntl(fd, F_GETFL);
      if (flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != -1) return fd;
      const int e = errno;
      ::close(fd);
      errno = e;
      return -1;
    }
    if (errno != ENXIO || tries == kReaderTries) return -1;
    std::this_thread::sleep_for(kReaderWait);
  }
}

int remove_regular(const std::string& name, std::uint64_t dev, std::uint64_t ino, bool& removed);

// One opening of the file of spec on the unit, without its lock; made
// tells whether the opening made or emptied the file.
int open_once(int unit, const OpenSpec& spec, bool& made) {
  made = false;
  if (hit(Op::open)) return EIO;
  static const bool at_exit = std::atexit(write_out_all) == 0;
  (void)at_exit;
  errno = 0;
  bool exist = exists(spec.name);
  int flags = spec.read_only ? O_RDONLY : O_RDWR;
  if (spec.status == "old") {
    if (!exist) return ENOENT;
  } else if (spec.status == "new") {
    flags |= O_CREAT | O_EXCL;
  } else if (spec.status == "replace") {
    flags |= O_CREAT | O_TRUNC;
  } else {
    if (!exist) flags |= O_CREAT;
  }
  const bool pipe = exist && spec.status == "old" && pipe_written(spec);
  int fd = pipe ? open_pipe_writer(spec.name) : ::open(spec.name.c_str(), flags | O_CLOEXEC, 0666);
  int acc = pipe ? O_WRONLY : flags & O_ACCMODE;
  if (fd < 0 && !pipe && errno == EACCES && !spec.read_only && exist && spec.status != "replace") {
    fd = ::open(spec.name.c_str(), O_RDONLY | O_CLOEXEC);
    acc = O_RDONLY;
  }
  if (fd < 0) return errno ? errno : EIO;
  struct stat st;
  const bool known = fstat(fd, &st) == 0;
  if (known && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  std::FILE* f = fdopen(fd, acc == O_RDONLY ? "rb" : (acc == O_WRONLY ? "wb" : "r+b"));
  if (!f) {
    int e = errno;
    ::close(fd);
    return e ? e : EIO;
  }
  // Records of unformatted files are buffered by the connection itself (see
  // Conn); the stream only holds the position between runs.
  if (spec.form == Form::unformatted) std::setvbuf(f, nullptr, _IONBF, 0);
  try {
    Conn c;
    c.name = spec.name;
    std::error_code ec;
    c.where = std::filesystem::absolute(spec.name, ec).string();
    if (ec) c.where = spec.name;
    c.f = f;
    c.form = spec.form;
    c.recl = spec.recl;
    c.fill = spec.fill;
    c.read_only = (acc == O_RDONLY);
    c.maybe_tail = !(spec.status == "new" || spec.status == "replace" || !exist);
    if (spec.append) {
      std::fseek(f, 0, SEEK_END);
      c.maybe_tail = false;
    }
    if (known) {
      c.dev = std::uint64_t(st.st_dev);
      c.ino = std::uint64_t(st.st_ino);
    }
    // A file made or emptied by the opening is changed by it; the records
    // written to it from now on are noted.
    made = spec.status == "new" || spec.status == "replace" || !exist;
    if (made) {
      changed(c);
      FileState& fs = state_of(c);
      forget_notes(fs);
      if (known && spec.form == Form::unformatted) {
        fs.noted = true;
        fs.stamp = stamp_from(st);
      }
    } else {
      c.gen = next_generation();
    }
    units()[unit] = std::move(c);
  } catch (const std::bad_alloc&) {
    // No memory to connect the file: it is closed, and a file this opening
    // created is removed again (only while its name leads to it), so that a
    // run that ends for want of memory leaves behind no file it made and
    // never named.
    std::fclose(f);
    bool removed = false;
    if (known && (flags & O_CREAT) != 0 && !exist) remove_regular(spec.name, st.st_dev, st.st_ino, removed);
    throw;
  }
  return 0;
}

// Openings of a file made again after another run deleted it between the
// opening and the lock, before the opening gives up.
constexpr int kLockTries = 8;
}  // namespace

int open(int unit, const OpenSpec& spec) {
  if (unit < 1 || unit > 299) return kBadUnit;
  if (find(unit)) return kAlreadyConnected;
  for (int tries = 1;; ++tries) {
    bool made = false;
    int rc = open_once(unit, spec, made);
    // A file this opening made that is there no more, with another of its
    // name made since: another run has taken the name.
    if (rc == EEXIST && tries > 1) return kLockedElsewhere;
    if (rc != 0 || spec.lock == Lock::none) return rc;
    rc = lock(unit, spec.lock, spec.keep_lock);
    if (rc == 0) return 0;
    // The file opened is another run's, or no longer the one of its name:
    // let go of it (what was noted of a file this opening made goes with it)
    // and, in the second case, open the name again.
    Conn* c = find(unit);
    std::fclose(c->f);
    if (made) files().erase({c->dev, c->ino});
    units().erase(unit);
    if (rc != kMovedAway) return rc;
    if (tries == kLockTries) return kLockedElsewhere;
  }
}

namespace {
// Closing the last descriptor of a deleted file frees its pages and its
// blocks: for a large file that has reached the disk, milliseconds for every
// ten megabytes. A file deleted when it is closed (an old version of an
// output, say) keeps a descriptor through its removal, and a thread of its
// own closes it while the run goes on; whatever is still open at the end of
// the process the system closes. A thread the system or the memory cannot
// give leaves the close here.
constexpr std::int64_t kCloseAside = std::int64_t(1) << 20;
void close_deleted(int fd) noexcept {
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_size >= kCloseAside) {
    try {
      std::thread([fd] { ::close(fd); }).detach();
      return;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
  }
  ::close(fd);
}

// The locks the run holds on the files it made (see lock): the file, and a
// descriptor of the lock's own, so that the lock outlasts the unit's
// descriptor, which is closed and opened again while the file is written.
struct HeldLock {
  std::uint64_t dev = 0, ino = 0;
  int fd = -1;
};
std::vector<HeldLock>& held_locks() {
  static auto* v = new std::vector<HeldLock>;
  return *v;
}
bool held_here(std::uint64_t dev, std::uint64_t ino) {
  return std::any_of(held_locks().begin(), held_locks().end(),
                     [&](const HeldLock& h) { return h.dev == dev && h.ino == ino; });
}
// A file of the run deleted: its lock goes with it, its descriptor closed
// as a deleted file's is.
void drop_lock(std::uint64_t dev, std::uint64_t ino) {
  std::vector<HeldLock>& v = held_locks();
  for (auto it = v.begin(); it != v.end();) {
    if (it->dev == dev && it->ino == ino) {
      close_deleted(it->fd);
      it = v.erase(it);
    } else {
      ++it;
    }
  }
}

// Whether the name leads to the file (device and inode) now. A file whose
// identity is not known (0) is taken to be there.
bool still_named(const std::string& name, std::uint64_t dev, std::uint64_t ino) {
  if (ino == 0) return true;
  struct stat st;
  return ::stat(name.c_str(), &st) == 0 && std::uint64_t(st.st_dev) == dev && std::uint64_t(st.st_ino) == ino;
}

// The one removal of a file by this layer (a close that deletes, a removal
// by name): the name is deleted only when it leads to a regular file; a
// device, a pipe, a socket or a folder is never deleted (0, and `removed`
// stays false). With an identity (ino nonzero), only while the name still
// leads to that file: ENOENT otherwise, as for a name that leads nowhere.
// A file deleted is forgotten here with its lock.
int remove_regular(const std::string& name, std::uint64_t dev, std::uint64_t ino, bool& removed) {
  removed = false;
  struct stat st;
  const bool known = ::stat(name.c_str(), &st) == 0;
  if (ino != 0 && (!known || std::uint64_t(st.st_dev) != dev || std::uint64_t(st.st_ino) != ino)) return ENOENT;
  if (known && !S_ISREG(st.st_mode)) return 0;
  if (std::remove(name.c_str()) != 0) return errno ? errno : EIO;
  removed = true;
  if (known) {
    files().erase({std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)});
    drop_lock(std::uint64_t(st.st_dev), std::uint64_t(st.st_ino));
  }
  return 0;
}
}  // namespace

int lock(int unit, Lock how, bool keep) {
  Conn* c = find(unit);
  if (!c) return kNotConnected;
  if (how == Lock::none) return 0;
  const bool known = c->ino != 0;
  if (known && held_here(c->dev, c->ino)) return 0;
  hold("lock", c->name);
  const int fd = fileno(c->f);
  if (::flock(fd, (how == Lock::shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return kLockedElsewhere;
    // The system keeps no locks here: the file is taken as it is.
    return still_named(c->where, c->dev, c->ino) ? 0 : kMovedAway;
  }
  // A run deletes only a file whose lock it holds: a file deleted before
  // the lock was taken is another run's to replace, and not this run's.
  if (!still_named(c->where, c->dev, c->ino)) {
    ::flock(fd, LOCK_UN);
    return kMovedAway;
  }
  if (!keep || !known) return 0;
  // Without a descriptor of its own the lock lasts while the unit is open.
  const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return 0;
  try {
    held_locks().push_back({c->dev, c->ino, own});
  } catch (const std::bad_alloc&) {
    ::close(own);
  }
  return 0;
}

namespace {
// Deletes the file the connection opened, even when the current directory
// has changed since, never another file of the same name: only while its
// name still leads to it (one that another run removed, and perhaps made
// anew, is left to that run). A removal that fails is tried once more, so
// that the file does not stay behind; the first failure is the status.
int remove_opened(const Conn& c, bool& removed) {
  int rc = 0;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    // A device or a pipe written in place is kept (0, nothing removed).
    const int drc = hit(Op::del) ? EIO : remove_regular(c.where, c.dev, c.ino, removed);
    if (drc == 0) break;
    if (rc == 0) rc = drc;
    if (drc == ENOENT) break;  // nothing left to remove
  }
  return rc;
}
}  // namespace

int close(int unit, bool del) {
  Conn* c = find(unit);
  if (!c) return unit == 0 ? 0 : kNotConnected;
  int rc = settle(*c, true);
  if (const int kept = take_refusal(*c); rc == 0) rc = kept;
  const int held = del ? fcntl(fileno(c->f), F_DUPFD_CLOEXEC, 0) : -1;
  bool removed = false;
  if (std::fclose(c->f) != 0 && rc == 0) rc = errno ? errno : EIO;
  if (hit(Op::close) && rc == 0) rc = EIO;
  if (del) {
    hold("remove", c->name);
    if (const int drc = remove_opened(*c, removed); rc == 0) rc = drc;
  }
  if (held >= 0 && removed)
    close_deleted(held);
  else if (held >= 0)
    ::close(held);
  units().erase(unit);
  return rc;
}

int move_unit(int from, int to) {
  Conn* c = find(from);
  if (!c) return kNotConnected;
  if (find(to)) return kAlreadyConnected;
  if (to < 1 || to > 299) return kBadUnit;
  // The entry itself goes to the other key: nothing is allocated, so that
  // the move cannot fail half way for want of memory.
  auto entry = units().extract(from);
  entry.key() = to;
  units().insert(std::move(entry));
  return 0;
}

static_assert(std::is_nothrow_move_constructible_v<Conn>, "a connection leaves the table without a failure");

int discard(int unit) noexcept {
  const auto it = units().find(unit);
  if (unit == 0 || it == units().end()) return kNotConnected;
  // Out of the table first: whatever follows, no stream of a closed file
  // stays on the unit.
  Conn c = std::move(it->second);
  units().erase(it);
  std::fclose(c.f);
  bool removed = false;
  return remove_opened(c, removed);
}

void close_all() {
  std::fflush(stdout);
  for (auto& [u, c] : units()) {
    settle(c, true);
    std::fclose(c.f);
  }
  units().clear();
  for (const HeldLock& h : held_locks()) ::close(h.fd);
  held_locks().clear();
}

void forget_file_notes() { files().clear(); }

namespace {
HoldHook& hold_hook() {
  static HoldHook h = nullptr;
  return h;
}
}  // namespace

void set_hold_hook(HoldHook hook) { hold_hook() = hook; }

void hold(std::string_view point, std::string_view name) {
  if (HoldHook h = hold_hook()) return h(point, name);
  // "point name n" (n 1 when left out), read once for the process.
  struct Want {
    std::string point, name;
    long n = 1;
  };
  static const Want want = [] {
    Want w;
    const char* v = std::getenv("KR_HOLD");
    if (!v) return w;
    std::istringstream in(v);
    long n = 0;
    if (in >> w.point >> w.name >> n) w.n = n;
    return w;
  }();
  if (want.name.empty() || want.point != point || want.name != name) return;
  static long met = 0;
  if (++met != want.n) return;
  std::fflush(stdout);
  const std::string line = "KR_HOLD " + want.point + " " + want.name + "\n";
  (void)!::write(STDOUT_FILENO, line.data(), line.size());
  ::raise(SIGSTOP);
}

bool connected(int unit) { return unit == 0 || find(unit) != nullptr; }

bool name_of(int unit, std::string& name) {
  Conn* c = find(unit);
  if (!c) return false;
  name = c->name;
  return true;
}

Form form_of(int unit) {
  Conn* c = find(unit);
  return c ? c->form : Form::formatted;
}

int unit_of(std::string_view name) {
  // Names are compared here, not at each opening: lookups by name are rare.
  for (auto& [u, c] : units())
    if (one_file(c.where, name)) return u;
  return -1;
}

bool exists(std::string_view name) {
  struct stat st;
  return ::stat(std::string(name).c_str(), &st) == 0;
}

int inquire(std::string_view name, bool& there, int* absent) {
  struct stat st;
  there = ::stat(std::string(name).c_str(), &st) == 0;
  const int why = there ? 0 : errno;
  if (absent != nullptr) *absent = why == ENOENT || why == ENOTDIR ? why : 0;
  if (there || why == ENOENT || why == ENOTDIR) return 0;
  return why ? why : EIO;
}

int remove_file(std::string_view name) {
  if (hit(Op::del)) return EIO;
  bool removed = false;
  return remove_regular(std::string(name), 0, 0, removed);
}

namespace {
// The system's reason for the first write the terminal refused (0 while it
// has taken every line). From then on standard output is given up: no
// later line or flush is tried on it, so that its failure is met once.
int terminal_refused = 0;

// The descriptor that takes the terminal's place once it is given up:
// standard error, unless it leads to the terminal's own file (it would
// refuse as well) or it has refused a line itself; -1 then.
int stand_in = -1;

void choose_stand_in() {
  struct stat out {}, err {};
  stand_in = -1;
  if (::fstat(2, &err) != 0) return;
  if (::fstat(1, &out) == 0 && out.st_dev == err.st_dev && out.st_ino == err.st_ino) return;
  stand_in = 2;
}

// Writes all of `text` on the stand-in, without memory of its own; a
// refusal gives it up too.
void to_stand_in(std::string_view text) {
  std::size_t done = 0;
  while (stand_in >= 0 && done < text.size()) {
    const ssize_t n = ::write(stand_in, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) stand_in = -1;
    else done += std::size_t(n);
  }
}

void line_to_stand_in(std::string_view line) {
  to_stand_in(line);
  to_stand_in("\n");
}

// The status of the terminal after a write to it or a flush of it, with
// errno cleared before: 0 while standard output has taken every byte, else
// the system's reason for the write it refused (EPIPE, ENOSPC, ...; EIO when
// the system gave none). A write that a signal broke off (EINTR) is no
// refusal of the terminal: the stream is cleared for the lines after it,
// and the caller asks whether a stop is due.
int terminal_status() {
  if (!std::ferror(stdout)) return 0;
  const int why = errno ? errno : EIO;
  if (why == EINTR) {
    std::clearerr(stdout);
    return why;
  }
  // What the stream still holds is dropped, so that no flush tries it again.
  terminal_refused = why;
  choose_stand_in();
  __fpurge(stdout);
  return why;
}

// The last bytes written to the terminal that the stream still holds, not
// yet written out (as many as the stream's buffer holds, at most the room
// here): when the terminal refuses them they go to the stand-in, so that a
// line that was on its way (the report of a failure, say) is not lost. A
// buffer of its own, so that no write to the terminal takes memory.
struct Unsent {
  std::array<char, 1 << 16> bytes;
  std::size_t size = 0;
  // Keeps `text` after what is held, the oldest bytes given up for room.
  void add(std::string_view text) {
    if (text.size() >= bytes.size()) text = text.substr(text.size() - bytes.size());
    if (size + text.size() > bytes.size()) {
      const std::size_t drop = size + text.size() - bytes.size();
      mid_line = bytes[drop - 1] != '\n';
      std::memmove(bytes.data(), bytes.data() + drop, size - drop);
      size -= drop;
    }
    std::memcpy(bytes.data() + size, text.data(), text.size());
    size += text.size();
  }
  // Keeps only the last `pending` bytes: the stream has written out the rest.
  void keep_last(std::size_t pending) {
    if (pending >= size) return;
    mid_line = pending > 0 && bytes[size - pending - 1] != '\n';
    std::memmove(bytes.data(), bytes.data() + (size - pending), pending);
    size = pending;
  }
  // What is held from its first whole line on: the start of a line that
  // the stream wrote out in part is not said again.
  std::string_view held() const {
    std::string_view h(bytes.data(), size);
    if (mid_line) h.remove_prefix(h.find('\n') == std::string_view::npos ? h.size() : h.find('\n') + 1);
    return h;
  }
  void clear() {
    size = 0;
    mid_line = false;
  }
  bool mid_line = false;  // the first byte held is not the first of its line
} unsent;

// After a write to the terminal or a flush of it: what the stream still
// holds is kept while it takes its lines; once it has refused them, what it
// held goes to the stand-in.
int after_terminal_write() {
  const int status = terminal_status();
  if (status == 0) {
    unsent.keep_last(__fpending(stdout));
  } else if (status != EINTR) {
    to_stand_in(unsent.held());
    unsent.clear();
  }
  return status;
}

}  // namespace

int terminal_refusal() { return terminal_refused; }

bool terminal_hung_up() {
  struct stat st {};
  return terminal_refused == EIO && ::fstat(1, &st) == 0 && S_ISCHR(st.st_mode);
}

void forget_terminal_refusal() {
  terminal_refused = 0;
  stand_in = -1;
  unsent.clear();
  std::clearerr(stdout);
}

int write_line(int unit, std::string_view line) {
  if (unit == 0) {
    if (terminal_refused != 0) {
      line_to_stand_in(line);
      return terminal_refused;
    }
    errno = 0;
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    unsent.add(line);
    unsent.add("\n");
    return after_terminal_write();
  }
  Conn* c = find(unit);
  if (!c) return kNotConnected;
  if (c->form != Form::formatted) return kWrongAccess;
  if (hit(Op::write)) return lose(*c, EIO);
  if (int rc = truncate_here(*c)) return lose(*c, rc);
  forget_notes(state_of(*c));
  if (std::fwrite(line.data(), 1, line.size(), c->f) != line.size() || std::fputc('\n', c->f) == EOF)
    return lose(*c, errno ? errno : EIO);
  return 0;
}

namespace {
// The stream of a line read from the unit (0: standard input), made ready to
// read: 0, or the status of a failure.
int line_stream(int unit, std::FILE*& f) {
  f = stdin;
  if (unit == 0) return 0;
  Conn* c = find(unit);
  if (!c) return kNotConnected;
  if (c->form != Form::formatted) return kWrongAccess;
  if (hit(Op::read)) return EIO;
  f = c->f;
  // A stream that wrote must be positioned before it reads (which writes
  // out what it holds).
  if (c->wrote)
    if (int rc = write_out_kept(*c, true)) return rc;
  c->wrote = false;
  c->maybe_tail = true;
  return 0;
}

// The end of a line read that took no character: the end of the file (-1),
// or the status of a failed read.
int no_line(int unit, std::FILE* f) {
  if (std::ferror(f)) return errno ? errno : EIO;
  if (unit != 0) find(unit)->after_eof = true;
  return -1;
}

// Characters of a line passed over unkept, counted: true once a stop has
// been asked for from outside, looked at every 64 KiB of them.
struct PassOver {
  std::size_t n = 0;
  bool stopped() { return (++n & 0xffff) == 0 && stop_signal() != 0; }
};
}  // namespace

int read_line_head(int unit, std::string& head, std::size_t n, Rest rest) {
  head.clear();
  std::FILE* f = nullptr;
  if (int rc = line_stream(unit, f)) return rc;
  bool any = false;
  PassOver passed;
  for (int ch; (rest == Rest::pass || head.size() < n) && (ch = getc_unlocked(f)) != EOF;) {
    any = true;
    if (ch == '\n') break;
    if (head.size() >= n) {
      if (passed.stopped()) return EINTR;
      continue;
    }
    if (ch == '\r') {
      const int next = getc_unlocked(f);
      if (next != EOF) std::ungetc(next, f);
      if (next == '\n' || next == EOF) continue;  // the line end of a CRLF file
    }
    head.push_back(char(ch));
  }
  if (!any) return no_line(unit, f);
  if (std::ferror(f)) return errno ? errno : EIO;
  return 0;
}

int read_line(int unit, std::string& line) { return read_line_head(unit, line, SIZE_MAX); }

int read_text_line(int unit, std::string& line, const TextLine& shape, LineCut& cut) {
  line.clear();
  services::reset_to_start(cut);
  std::FILE* f = nullptr;
  if (int rc = line_stream(unit, f)) return rc;
  std::size_t raw = 0;      // characters read, the line end aside
  std::size_t pos = 0;      // positions as the text counts them
  std::size_t blanks = 0;   // blanks past the limit, of the text: trailing unless more text follows
  bool comment = false;     // inside the comment
  bool any = false;
  PassOver passed;
  // The character after a carriage return or a comment character, looked at
  // and put back.
  const auto peek = [f] {
    const int next = getc_unlocked(f);
    if (next != EOF) std::ungetc(next, f);
    return next;
  };
  const auto stop = [&](LineStop why, std::size_t text = 0, char last = 0) {
    cut.stop = why;
    cut.at = raw;
    cut.text = text;
    cut.last = last;
    return 0;
  };
  for (int ch; (ch = getc_unlocked(f)) != EOF;) {
    any = true;
    if (ch == '\n') break;
    if (ch == '\r') {
      const int next = peek();
      if (next == '\n' || next == EOF) continue;  // the line end of a CRLF file
    }
    ++raw;
    const bool kept = pos < shape.limit;
    if (ch == 0 && shape.zero_stops) {
      if (kept) line.push_back('\0');
      return stop(LineStop::zero);
    }
    // Past the limit a tab is a blank: white space, no text.
    const bool blank = ch == ' ' || (ch == '\t' && !kept);
    if (!kept && (comment || blank) && passed.stopped()) return EINTR;
    if (comment) {
      if (kept) {
        line.push_back(char(ch));
        ++pos;
      }
      continue;
    }
    if (blank) {
      if (kept) {
        line.push_back(' ');
        ++pos;
      } else {
        ++blanks;
      }
      continue;
    }
    const bool doubled = ch == shape.comment && peek() == shape.comment;
    if (ch == shape.comment && !doubled) {
      // The comment begins, within the limit or past it (after blanks or
      // not): what follows is no text.
      comment = true;
      if (kept) {
        line.push_back(char(ch));
        ++pos;
      }
      continue;
    }
    if (!kept) return stop(LineStop::text, pos + blanks + 1, char(ch));
    line.push_back(char(ch));
    if (doubled) {
      line.push_back(char(getc_unlocked(f)));
      ++raw;
    }
    ++pos;
  }
  if (!any) return no_line(unit, f);
  if (std::ferror(f)) return errno ? errno : EIO;
  return 0;
}

int write_record(int unit, const std::vector<unsigned char>& rec) { return write_record_parts(unit, rec, nullptr, 0); }

namespace {
// A write at the unit's position: a writing run, with what followed the
// position cut off first.
int writing(Conn& c) {
  if (c.run == Conn::Run::writing) return truncate_here(c);
  if (int rc = settle(c)) return rc;
  if (int rc = truncate_here(c)) return rc;
  return start_run(c, Conn::Run::writing);
}

// A read at the unit's position: a reading run.
int reading(Conn& c) {
  if (c.run != Conn::Run::reading) {
    if (int rc = settle(c)) return kept_refusal(c, rc);
    if (int rc = start_run(c, Conn::Run::reading)) return rc;
  }
  c.wrote = false;
  c.maybe_tail = true;
  return 0;
}
}  // namespace

int read_bytes(int unit, unsigned char* p, std::size_t n, std::size_t& got) {
  got = 0;
  int fail = 0;
  Conn* c = unformatted(unit, Op::read, fail);
  if (!c) return fail;
  if (int rc = reading(*c)) return rc;
  return take(*c, p, n, got);
}

int write_bytes(int unit, const unsigned char* p, std::size_t n) {
  int fail = 0;
  Conn* c = unformatted(unit, Op::write, fail);
  if (!c) return fail;
  if (int rc = writing(*c)) return lose(*c, rc);
  forget_notes(state_of(*c));
  return lose(*c, put(*c, p, n));
}

int size_of(int unit, std::int64_t& size) {
  Conn* c = find(unit);
  if (!c) return kNotConnected;
  if (hit(Op::read)) return EIO;
  if (c->watched) {
    // The input's size, while the file is still the input noted.
    if (int rc = verify(*c)) return rc;
    size = c->note.key.stamp.size;
    return 0;
  }
  if (int rc = write_out_kept(*c, c->run == Conn::Run::none)) return rc;
  const long s = file_size(c->f);
  if (s < 0) return io_errno();
  size = s;
  return 0;
}

int write_record_parts(int unit, const std::vector<unsigned char>& head, const unsigned char* body,
                       std::size_t body_n) {
  const Piece one{body, body_n};
  return write_record_pieces(unit, head, std::span<const Piece>(&one, 1));
}

int write_record_pieces(int unit, const std::vector<unsigned char>& head, std::span<const Piece> body) {
  Conn* c = find(unit);
  if (!c) return kNotConnected;
  if (c->form != Form::unformatted) return kWrongAccess;
  std::size_t len = head.size();
  if (len > 0x7fffffffu) return kRecordTooLong;
  for (const Piece& b : body) {
    if (b.n > 0x7fffffffu - len) return kRecordTooLong;
    len += b.n;
  }
  if (hit(Op::write)) return lose(*c, EIO);
  if (int rc = writing(*c)) return lose(*c, rc);
  const std::int64_t pos = run_position(*c);
  unsigned char m[4];
  put32(m, std::uint32_t(len));
  int rc = put(*c, m, 4);
  if (rc == 0) rc = put(*c, head.data(), head.size());
  for (std::size_t k = 0; rc == 0 && k < body.size(); ++k) rc = put_body(*c, body[k].p, body[k].n);
  if (rc == 0) rc = put(*c, m, 4);
  if (rc != 0) {
    forget_notes(state_of(*c));
    return lose(*c, rc);
  }
  note_record(*c, pos, len, head, body);
  return 0;
}

int hold_bodies(int unit, bool on) {
  Conn* c = find(unit);
  if (!c) return kNotConnected;
  const int rc = on ? 0 : lose(*c, write_out(*c));
  c->holding = on;
  return rc;
}

namespace {
// rec made n bytes long; false, rec unchanged, when the memory for it
// cannot be had.
bool sized(std::vector<unsigned char>& rec, std::size_t n) noexcept {
  try {
    rec.resize(n);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Reads the next record: with rec, its first `keep` bytes (all of it when
// shorter) into rec; with body, the body_n bytes after those straight into
// body (a record too short for both is stepped over and is kShortRecord);
// the rest is skipped.
int read_or_skip(int unit, std::vector<unsigned char>* rec, std::size_t keep = SIZE_MAX,
                 unsigned char* body = nullptr, std::size_t body_n = 0, std::size_t* whole = nullptr) {
  int fail = 0;
  Conn* c = unformatted(unit, Op::read, fail);
  if (!c) return fail;
  if (int rc = reading(*c)) return rc;
  unsigned char m[4];
  std::size_t n = 0;
  if (int rc = take(*c, m, 4, n)) return rc;
  if (n == 0) {
    c->after_eof = true;
    return -1;
  }
  if (n != 4) return kBadRecord;
  std::uint32_t len = get32(m);
  if (whole) *whole = len;
  const std::int64_t pos = run_position(*c);
  if (c->size < 0) c->size = file_size(c->f);
  long size = c->size;
  if (len > 0x7fffffffu || size < 0 || std::int64_t(len) + 4 > std::int64_t(size) - pos) return kBadRecord;
  if (body && std::size_t(len) < keep + body_n) {
    pass(*c, std::size_t(len) + 4);
    return kShortRecord;
  }
  const std::size_t take_n = rec ? std::min<std::size_t>(len, keep) : 0;
  if (rec) {
    if (!sized(*rec, take_n)) return ENOMEM;
    if (int rc = take(*c, rec->data(), take_n, n)) return rc;
    if (n != take_n) return kBadRecord;
  }
  const std::size_t took = take_n + (body ? body_n : 0);
  if (body && body_n) {
    if (int rc = take(*c, body, body_n, n)) return rc;
    if (n != body_n) return kBadRecord;
  }
  pass(*c, len - took);
  if (int rc = take(*c, m, 4, n)) return rc;
  if (n != 4 || get32(m) != len) return kBadRecord;
  return 0;
}
}  // namespace

int read_record(int unit, std::vector<unsigned char>& rec) { return read_or_skip(unit, &rec); }

bool undersized(std::size_t len, std::size_t before, std::size_t least) {
  return len < least || (least > 0 && len == least && before == least);
}

namespace {
// Records listed between two looks at a stop asked for from outside, when
// the listing may be given up.
constexpr std::size_t kListStopEvery = 512;

// The listing of list_records from the file open on fd, of size bytes, into
// buf (at least the wider window); touches nothing shared, so that several
// files can be listed at once. With stoppable set the listing is given up
// with EINTR once a stop has been asked for (a listing made ahead of need,
// which a run that is stopping does not need).
int list_open_file(int fd, std::int64_t size, std::size_t n, std::size_t least, unsigned char* buf,
                   std::vector<RecordStart>& out, bool stoppable = false) {
  // For each record: the trailing marker of the record before (none for the
  // first), this record's leading marker and first bytes. They are taken
  // from a window of the file read by one positioned read. A system call
  // costs about as much as copying ten kilobytes or so: the window grows
  // while the records are short, so that many short records come with one
  // read, and the body of a long record is passed over unread, the next
  // window starting at its end small again (its values are read by whoever
  // reads the record).
  const std::size_t wide = std::max<std::size_t>(kListWindow, 8 + n);
  const std::size_t narrow = std::max<std::size_t>(kListNarrow, 8 + n);
  std::int64_t wfrom = 0;
  std::size_t wgot = 0, span = narrow;
  bool have = false;
  std::int64_t at = 0;
  std::uint32_t before = 0;
  for (bool first = true;; first = false) {
    const std::size_t tail = first ? 0 : 4;
    const std::int64_t from = at - std::int64_t(tail);
    const std::size_t want = std::size_t(std::min<std::int64_t>(std::int64_t(tail + 4 + n), size - from));
    if (!have || from < wfrom || from + std::int64_t(want) > wfrom + std::int64_t(wgot)) {
      span = !have || before >= kListLong ? narrow : std::min(2 * span, wide);
      const std::size_t w = std::size_t(std::min<std::int64_t>(std::int64_t(span), size - from));
      have = true;
      wfrom = from;
      if (int rc = pread_whole(fd, buf, w, from, wgot)) return rc;
    }
    const unsigned char* p = buf + (from - wfrom);
    const std::size_t got = std::min<std::size_t>(want, std::size_t(wfrom + std::int64_t(wgot) - from));
    if (got < tail || (tail && get32(p) != before)) {
      out.pop_back();  // the record before has no sound end
      return kBadRecord;
    }
    if (at == size) return -1;
    if (got < tail + 4) return kBadRecord;
    const std::uint32_t len = get32(p + tail);
    if (len > 0x7fffffffu || std::int64_t(len) + 8 > size - at) return kBadRecord;
    if (undersized(len, before, least)) return kUndersizedRecord;
    RecordStart e;
    e.at = at;
    e.next = at + 8 + std::int64_t(len);
    const std::size_t keep = std::min<std::size_t>({std::size_t(len), n, got - tail - 4});
    e.lead.assign(reinterpret_cast<const char*>(p + tail + 4), keep);
    out.push_back(std::move(e));
    before = len;
    at = out.back().next;
    if (stoppable && out.size() % kListStopEvery == 0 && stop_signal() != 0) return EINTR;
  }
}

}  // namespace

int list_records(int unit, std::size_t n, std::vector<RecordStart>& out, std::size_t least) {
  out.clear();
  int fail = 0;
  Conn* c = unformatted(unit, Op::read, fail);
  if (!c) return fail;
  if (int rc = write_out_kept(*c, c->wrote)) return rc;
  const int fd = fileno(c->f);
  const long size = c->size >= 0 && !c->wrote ? c->size : file_size(c->f);
  if (size < 0) return errno ? errno : EIO;
  // A file whose records were all written through this layer and noted is
  // listed from the notes, when the file is still as the last write left it.
  if (const auto it = files().find({c->dev, c->ino}); it != files().end() && it->second.noted && n <= kNoteLead) {
    const FileState& f = it->second;
    FileStamp now;
    if (stamp_of(fd, now) && now == f.stamp && now.size == (f.notes.empty() ? 0 : f.notes.back().next)) {
      try {
        out.reserve(f.notes.size());
        std::size_t before = 0;
        for (const RecordStart& e : f.notes) {
          const std::size_t len = std::size_t(e.next - e.at - 8);
          if (undersized(len, before, least)) return kUndersizedRecord;
          before = len;
          out.push_back({e.at, e.next, e.lead.substr(0, n)});
        }
        return -1;
      } catch (const std::bad_alloc&) {
        out = {};  // listed by reading the file instead
      }
    }
  }
  RunBuffer buf;
  if (!buf.room(std::max<std::size_t>(kListWindow, 8 + n))) return ENOMEM;
  int st = ENOMEM;
  try {
    st = list_open_file(fd, size, n, least, buf.data(), out);
  } catch (const std::bad_alloc&) {
    out = {};  // no memory for the list: its memory goes back
  }
  if (const int rc = verify(*c)) {
    out.clear();
    return rc;
  }
  return st;
}

namespace {
// read_planned, whose lists of pieces and heads may find no memory.
int read_planned_lists(int unit, std::span<const PlannedRecord> plan, std::vector<unsigned char>& heads) {
  heads.clear();
  int fail = 0;
  Conn* c = unformatted(unit, Op::read, fail);
  if (!c) return fail;
  if (int rc = reading(*c)) return rc;
  // The markers and heads of all the records go to one frame buffer, the
  // bodies to their places: pieces in file order, neighbouring pieces of
  // the frame joined.
  std::size_t frame_n = 0;
  for (const PlannedRecord& r : plan) {
    if (r.head_n > 0x7fffffffu || r.body_n > 0x7fffffffu - r.head_n) return kBadRecord;
    frame_n += 8 + r.head_n;
  }
  std::vector<unsigned char> frame(frame_n);
  std::vector<iovec> pieces;
  auto add = [&](unsigned char* p, std::size_t n) {
    if (n == 0) return;
    if (!pieces.empty() && static_cast<unsigned char*>(pieces.back().iov_base) + pieces.back().iov_len == p)
      pieces.back().iov_len += n;
    else
      pieces.push_back({p, n});
  };
  std::size_t f = 0;
  for (const PlannedRecord& r : plan) {
    add(frame.data() + f, 4 + r.head_n);
    add(r.body, r.body_n);
    add(frame.data() + f + 4 + r.head_n, 4);
    f += 8 + r.head_n;
  }
  // What the run has read ahead first, then the rest straight from the file.
  std::size_t i = 0;
  while (i < pieces.size() && c->at < c->buf.size()) {
    iovec& v = pieces[i];
    const std::size_t k = std::min(v.iov_len, c->buf.size() - c->at);
    std::memcpy(v.iov_base, c->buf.data() + c->at, k);
    c->at += k;
    v.iov_base = static_cast<unsigned char*>(v.iov_base) + k;
    v.iov_len -= k;
    if (v.iov_len == 0) ++i;
  }
  c->base += std::int64_t(c->at);
  c->buf.clear();
  c->at = 0;
  c->ahead = kFirstFill;
  // A file that ends first may be a watched input changed: looked at first.
  const int read_st = read_pieces(fileno(c->f), std::span<iovec>(pieces).subspan(i), c->base, kFreeCores);
  if (int rc = verify(*c)) return rc;
  if (read_st != 0) return read_st;
  f = 0;
  for (const PlannedRecord& r : plan) {
    const std::uint32_t len = std::uint32_t(r.head_n + r.body_n);
    if (get32(frame.data() + f) != len || get32(frame.data() + f + 4 + r.head_n) != len) return kBadRecord;
    heads.insert(heads.end(), frame.data() + f + 4, frame.data() + f + 4 + r.head_n);
    f += 8 + r.head_n;
  }
  return 0;
}
}  // namespace

int read_planned(int unit, std::span<const PlannedRecord> plan, std::vector<unsigned char>& heads) {
  try {
    return read_planned_lists(unit, plan, heads);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
}

int read_record_into(int unit, std::size_t head_n, std::vector<unsigned char>& head, unsigned char* body,
                     std::size_t body_n) {
  static unsigned char none;
  return read_or_skip(unit, &head, head_n, body ? body : &none, body ? body_n : 0);
}

int skip_record(int unit) { return read_or_skip(unit, nullptr); }
int read_lead(int unit, std::size_t n, std::vector<unsigned char>& lead, std::size_t* length) {
  return read_or_skip(unit, &lead, n, nullptr, 0, length);
}

int tell(int unit, std::int64_t& pos) {
  Conn* c = find(unit);
  if (!c) return kNotConnected;
  if (c->run != Conn::Run::none) {
    pos = run_position(*c);
    return 0;
  }
  long p = std::ftell(c->f);
  if (p < 0) return errno ? errno : EIO;
  pos = p;
  return 0;
}

int seek(int unit, std::int64_t pos) {
  Conn* c = find(unit);
  if (!c) return kNotConnected;
  if (c->form == Form::unformatted) {
    if (pos < 0) return EINVAL;
    if (int rc = place(*c, pos)) return rc;
  } else {
    if (int rc = settle(*c)) return rc;
    if (int rc = write_out_kept(*c, true)) return rc;
    if (pos < 0 || std::fseek(c->f, long(pos), SEEK_SET) != 0) return errno ? errno : EIO;
  }
  c->maybe_tail = true;
  c->after_eof = false;
  return 0;
}

std::uint64_t generation(int unit) {
  Conn* c = find(unit);
  return c ? c->gen : 0;
}

int content_key(int unit, ContentKey& key) {
  Conn* c = find(unit);
  if (!c) return kNotConnected;
  if (int rc = write_out_kept(*c, c->wrote)) return rc;
  struct stat st;
  if (int rc = look_at(*c, st)) return rc;
  key = key_from(st);
  return 0;
}

bool same_input(const InputNote& then, const InputNote& now) {
  return then.key.dev == now.key.dev && then.key.ino == now.key.ino && then.key.stamp == now.key.stamp;
}

int watch(int unit, const InputNote& note) {
  Conn* c = find(unit);
  if (!c) return kNotConnected;
  c->watched = true;
  c->gone = false;
  c->note = note;
  if (!c->wrote) c->size = long(note.key.stamp.size);
  // What was learnt of the file before the note (what was read ahead, an
  // index of its records made by its callers) is learnt again, looked after.
  c->gen = next_generation();
  if (c->run == Conn::Run::reading) {
    c->base += std::int64_t(c->at);
    c->buf.clear();
    c->at = 0;
    c->ahead = kFirstFill;
  }
  return 0;
}

int unchanged(int unit) {
  Conn* c = find(unit);
  if (!c) return kNotConnected;
  return verify(*c);
}

namespace {
// Whether a unit of this process has the file of the key open for writing
// (it may then have changed it without the system showing it yet).
bool open_for_writing(const ContentKey& key) {
  for (const auto& [u, c] : units())
    if (!c.read_only && c.dev == key.dev && c.ino == key.ino) return true;
  return false;
}
}  // namespace

int content_key_of(std::string_view name, ContentKey& key) {
  struct stat st;
  if (::stat(std::string(name).c_str(), &st) != 0) return io_errno();
  key = key_from(st);
  return open_for_writing(key) ? EBUSY : 0;
}

void list_files(std::vector<NamedListing>& files, std::size_t n, std::size_t least) {
  // Each file is opened and its key taken here; the listings themselves
  // touch nothing shared and run at once, the first here and the others on
  // helper threads while cores are free.
  std::vector<int> fds;
  std::vector<std::size_t> todo;
  try {
    fds.assign(files.size(), -1);
    todo.reserve(files.size());
  } catch (const std::bad_alloc&) {
    for (NamedListing& f : files) f.status = ENOMEM;
    return;
  }
  for (std::size_t k = 0; k < files.size(); ++k) {
    NamedListing& f = files[k];
    f.records.clear();
    // Not blocking, so that a name of a pipe or device returns at once (and
    // is then passed over).
    const int fd = ::open(f.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
      f.status = io_errno();
      continue;
    }
    struct stat st;
    f.status = fstat(fd, &st) != 0 ? io_errno() : !S_ISREG(st.st_mode) ? EINVAL : 0;
    if (f.status != 0) {
      ::close(fd);
      continue;
    }
    fds[k] = fd;
    f.key = key_from(st);
    if (open_for_writing(f.key))
      f.status = EBUSY;
    else
      todo.push_back(k);
  }
  const auto list_one = [&](std::size_t k) {
    NamedListing& f = files[k];
    try {
      // Not cleared: only the windows read are touched.
      const std::unique_ptr<unsigned char[]> buf(new unsigned char[std::max<std::size_t>(kListWindow, 8 + n)]);
      f.status = list_open_file(fds[k], f.key.stamp.size, n, least, buf.get(), f.records, true);
      // A file changed while it was listed is not listed as its key says.
      struct stat st;
      if (f.status == -1 && (fstat(fds[k], &st) != 0 || !(stamp_from(st) == f.key.stamp))) {
        f.status = kChangedMeanwhile;
        f.records.clear();
      }
    } catch (const std::bad_alloc&) {
      f.status = ENOMEM;
    }
  };
  // The largest file here, the next largest at once on the helper threads
  // (pieces.h) while cores are free; the files too small to be worth a
  // helper are listed here afterwards.
  std::stable_sort(todo.begin(), todo.end(),
                   [&](std::size_t a, std::size_t b) { return files[a].key.stamp.size > files[b].key.stamp.size; });
  std::size_t worth = todo.empty() ? 0 : 1;
  while (worth < todo.size() && files[todo[worth]].key.stamp.size >= kListHelperBytes) ++worth;
  const std::size_t together = worth > 1 ? std::min(worth, std::size_t(share_pieces(kShareElements))) : worth;
  if (together > 0) run_each(int(together), [&](int k) { list_one(todo[std::size_t(k)]); });
  for (std::size_t i = together; i < todo.size(); ++i) list_one(todo[i]);
  for (const int fd : fds)
    if (fd >= 0) ::close(fd);
}

int rewind(int unit) {
  if (unit == 0) return 0;
  Conn* c = find(unit);
  if (!c) return kNotConnected;
  if (c->form == Form::unformatted) return seek(unit, 0);
  if (int rc = settle(*c)) return rc;
  if (int rc = write_out_kept(*c, true)) return rc;
  std::rewind(c->f);
  c->maybe_tail = true;
  c->after_eof = false;
  return 0;
}

namespace {
// The 4 bytes of the unit's file at pos: from what a reading run holds, or
// read from the file.
bool marker_at(Conn& c, std::int64_t pos, std::uint32_t& v) {
  unsigned char m[4];
  if (c.run == Conn::Run::reading && pos >= c.base && pos + 4 <= c.base + std::int64_t(c.buf.size())) {
    std::memcpy(m, c.buf.data() + (pos - c.base), 4);
  } else {
    std::size_t got = 0;
    const int rc = pread_whole(fileno(c.f), m, 4, pos, got);
    if (verify(c) != 0 || rc != 0 || got != 4) return false;
  }
  v = get32(m);
  return true;
}

// Backspace over a record of an unformatted file: its markers are read
// where they lie and the unit is placed at the record's start, without
// moving the stream (place keeps what a reading run read ahead).
int back_over_record(Conn& c) {
  if (c.run == Conn::Run::writing)
    if (int rc = write_out_kept(c, false)) return rc;
  c.maybe_tail = true;
  if (c.after_eof) {
    c.after_eof = false;
    return 0;
  }
  std::int64_t pos = 0;
  if (c.run != Conn::Run::none) {
    pos = run_position(c);
  } else {
    const long p = std::ftell(c.f);
    if (p < 0) return io_errno();
    pos = p;
  }
  if (pos <= 0) return 0;
  if (pos < 8) return kBadRecord;
  std::uint32_t len = 0, lead = 0;
  if (!marker_at(c, pos - 4, len)) return c.gone ? kChangedMeanwhile : kBadRecord;
  const std::int64_t start = pos - 8 - std::int64_t(len);
  // The leading marker must agree, or this is not a record boundary.
  if (start < 0 || !marker_at(c, start, lead) || lead != len) return c.gone ? kChangedMeanwhile : kBadRecord;
  return place(c, start);
}
}  // namespace

int backspace(int unit) {
  Conn* c = find(unit);
  if (!c) return kNotConnected;
  if (c->form == Form::direct) return kWrongAccess;
  if (c->form == Form::unformatted) return back_over_record(*c);
  if (int rc = settle(*c)) return rc;
  if (int rc = write_out_kept(*c, true)) return rc;
  c->maybe_tail = true;
  if (c->after_eof) {
    c->after_eof = false;
    return 0;
  }
  long pos = std::ftell(c->f);
  if (pos <= 0) return 0;
  // Back over the line end of the last line, then to the previous line end:
  // the bytes before it are searched backwards a block at a time, read
  // with one positioned read each (a byte the file no longer has ends the
  // blocks, and the search goes on byte by byte through the stream).
  long p = pos - 1;
  unsigned char block[4096];
  bool found = false;
  while (p > 0 && !found) {
    const long from = std::max<long>(0, p - long(sizeof block));
    std::size_t got = 0;
    if (pread_whole(fileno(c->f), block, std::size_t(p - from), from, got) != 0 || got != std::size_t(p - from)) break;
    for (long q = p - 1; q >= from && !found; --q)
      if (block[q - from] == '\n') p = q + 1, found = true;
    if (!found) p = from;
  }
  while (p > 0 && !found) {
    std::fseek(c->f, p - 1, SEEK_SET);
    if (std::fgetc(c->f) == '\n') break;
    --p;
  }
  std::fseek(c->f, p, SEEK_SET);
  return 0;
}

int endfile(int unit) {
  Conn* c = find(unit);
  if (!c) return kNotConnected;
  if (c->form == Form::direct) return kWrongAccess;
  if (int rc = settle(*c)) return rc;
  c->maybe_tail = true;
  const long pos = std::ftell(c->f);
  int rc = truncate_here(*c);
  if (rc == 0) c->after_eof = true;
  // The notes of the records cut off go; the cut must lie between records.
  FileState& f = state_of(*c);
  while (f.noted && !f.notes.empty() && f.notes.back().at >= pos) f.notes.pop_back();
  if (rc != 0 || pos < 0 || (f.notes.empty() ? 0 : f.notes.back().next) != pos || !stamp_of(fileno(c->f), f.stamp))
    forget_notes(f);
  return rc;
}

int lost(int unit) {
  const Conn* c = find(unit);
  return c ? c->lost : 0;
}

bool lost_told(int unit) {
  const Conn* c = find(unit);
  return c && c->lost_told;
}

void tell_lost(int unit) {
  if (Conn* c = find(unit)) c->lost_told = true;
}

bool unwritten(int unit) {
  Conn* c = find(unit);
  if (!c) return false;
  return __fpending(c->f) > 0 || (c->run == Conn::Run::writing && (!c->buf.empty() || !c->held.empty())) ||
         c->refused != 0;
}

int flush(int unit) {
  if (unit == 0) {
    if (terminal_refused != 0) return terminal_refused;
    errno = 0;
    std::fflush(stdout);
    return after_terminal_write();
  }
  Conn* c = find(unit);
  if (!c) return kNotConnected;
  if (hit(Op::flush)) {
    // What is held is lost, as it is when the system refuses the write (a
    // run of writes moves on past it, as write_collected does).
    if (c->run == Conn::Run::writing) {
      c->base += std::int64_t(c->buf.size() + c->held_n);
      c->buf.clear();
      c->held.clear();
      c->held_n = 0;
    }
    __fpurge(c->f);
    return lose(*c, EIO);
  }
  int rc = write_out(*c);
  if (rc == 0 && std::fflush(c->f) != 0) rc = io_errno();
  if (const int kept = take_refusal(*c); rc == 0) rc = kept;
  return lose(*c, rc);
}

int write_direct(int unit, long rec, const std::vector<unsigned char>& bytes) {
  Conn* c = find(unit);
  if (!c) return kNotConnected;
  if (c->form != Form::direct || c->recl <= 0) return kWrongAccess;
  long off = direct_offset(rec, c->recl);
  if (off < 0) return kNoSuchRecord;
  if (long(bytes.size()) > c->recl) return kRecordTooLong;
  if (hit(Op::write)) return lose(*c, EIO);
  changed(*c);
  forget_notes(state_of(*c));
  c->size = -1;
  c->wrote = true;
  std::vector<unsigned char> full(bytes);
  full.resize(std::size_t(c->recl), (unsigned char)c->fill);
  if (std::fseek(c->f, off, SEEK_SET) != 0) return errno ? errno : EIO;
  if (std::fwrite(full.data(), 1, full.size(), c->f) != full.size()) return lose(*c, errno ? errno : EIO);
  return 0;
}

int read_direct(int unit, long rec, std::vector<unsigned char>& bytes) {
  Conn* c = find(unit);
  if (!c) return kNotConnected;
  if (c->form != Form::direct || c->recl <= 0) return kWrongAccess;
  if (hit(Op::read)) return EIO;
  // Records written are in the stream's buffer until flushed; the read
  // itself is positioned, so it leaves the stream where it is.
  if (int rc = write_out_kept(*c, true)) return rc;
  long off = direct_offset(rec, c->recl);
  if (off < 0) return kNoSuchRecord;
  bytes.resize(std::size_t(c->recl));
  std::size_t got = 0;
  if (int rc = pread_whole(fileno(c->f), bytes.data(), bytes.size(), off, got)) return rc;
  // A record the file does not hold whole lies beyond its end.
  if (got != bytes.size()) return kNoSuchRecord;
  return 0;
}

int recl_of(int unit) {
  Conn* c = find(unit);
  return c ? c->recl : 0;
}

std::string message(int iostat) {
  switch (iostat) {
    case 0: return "";
    case -1: return "End of file";
    case kNotConnected: return "No file is connected to the unit";
    case kBadRecord: return "Damaged record: its length markers do not match the file";
    case kWrongAccess: return "Operation does not suit the form or access of the file";
    case kNoSuchRecord: return "Record number is beyond the end of the file";
    case kBadUnit: return "Unit number is not valid";
    case kAlreadyConnected: return "Unit is already connected to a file";
    case kRecordTooLong: return "Record is longer than the record length";
    case kShortRecord: return "Attempt to read past the end of a record";
    case kLockedElsewhere: return "File is locked by another process";
    case kMovedAway: return "File name now leads to another file";
    case kChangedMeanwhile: return "File has been changed by another program while it was read";
    case kUndersizedRecord: return "Damaged record: shorter than any its file's format holds";
    default: break;
  }
  if (iostat > 0 && iostat < 1000) return std::strerror(iostat);
  return "Unknown I/O status";
}

void RecWriter::i32(std::int32_t v) {
  unsigned char m[4];
  put32(m, std::uint32_t(v));
  b.insert(b.end(), m, m + 4);
}

void RecWriter::f32(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  unsigned char m[4];
  put32(m, u);
  b.insert(b.end(), m, m + 4);
}

void RecWriter::text(std::string_view s, std::size_t width) {
  std::size_t n = s.size() < width ? s.size() : width;
  b.insert(b.end(), s.begin(), s.begin() + long(n));
  b.insert(b.end(), width - n, ' ');
}

namespace {
// n values of 4 bytes each after the bytes of b, little-endian.
template <class T>
void append32(std::vector<unsigned char>& b, const T* v, std::size_t n) {
  static_assert(sizeof(T) == 4);
  if constexpr (std::endian::native == std::endian::little) {
    const auto* p = reinterpret_cast<const unsigned char*>(v);
    b.insert(b.end(), p, p + 4 * n);
  } else {
    const std::size_t at = b.size();
    b.resize(at + 4 * n);
    for (std::size_t k = 0; k < n; ++k) {
      std::uint32_t u;
      std::memcpy(&u, &v[k], 4);
      put32(b.data() + at + 4 * k, u);
    }
  }
}
}  // namespace

void RecWriter::f32s(const float* v, std::size_t n) { append32(b, v, n); }
void RecWriter::i32s(const std::int32_t* v, std::size_t n) { append32(b, v, n); }

bool RecReader::f32s(float* v, std::size_t n) {
  if (bad || remaining() / 4 < n) {
    bad = true;
    return false;
  }
  if constexpr (std::endian::native == std::endian::little) {
    if (n) std::memcpy(v, b.data() + pos, 4 * n);
  } else {
    for (std::size_t k = 0; k < n; ++k) {
      std::uint32_t u = get32(&b[pos + 4 * k]);
      std::memcpy(&v[k], &u, 4);
    }
  }
  pos += 4 * n;
  return true;
}

std::int32_t RecReader::i32() {
  if (bad || remaining() < 4) {
    bad = true;
    return 0;
  }
  std::uint32_t u = get32(&b[pos]);
  pos += 4;
  return std::int32_t(u);
}

float RecReader::f32() {
  if (bad || remaining() < 4) {
    bad = true;
    return 0.0f;
  }
  std::uint32_t u = get32(&b[pos]);
  pos += 4;
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}

std::string RecReader::text(std::size_t width) {
  if (bad || remaining() < width) {
    bad = true;
    return std::string(width, ' ');
  }
  if (width == 0) return {};
  std::string s(reinterpret_cast<const char*>(&b[pos]), width);
  pos += width;
  return s;
}

}  // namespace services::fio

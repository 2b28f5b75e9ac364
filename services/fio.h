// The file layer beneath the unit table: files connected to unit numbers,
// as sequential formatted files (lines), sequential unformatted files
// (records framed by a 4-byte little-endian length before and after), and
// direct-access files of fixed-length records. Unit 0 is the terminal
// (standard output for writing, standard input for reading).
//
// Every operation returns an I/O status: 0 success, -1 end of file, and a
// positive value for a failure (an errno value, or one of the codes below),
// whose text `message` gives.
//
// Records of unformatted files bypass the stream's buffer. Consecutive reads
// form a run that reads ahead with positioned reads (16 KiB after every
// repositioning, doubling up to 1 MiB while the file is read on); consecutive
// writes form a run that collects records up to 1 MiB and writes them with
// one positioned write. During a run the unit's position is the run's. A
// seek, rewind or backspace writes what a run of writes collected and starts
// a run of reads at the new position, with no other system call (a backspace
// reads the two length markers it passes, from what a run of reads holds
// when it can); every other operation (endfile, flush, close) ends the run,
// so a write failure is reported at the latest by the flush or close, which
// also report one that an earlier operation other than a write met (a
// read, a repositioning, a look at the file), whatever that operation told
// its caller: the bytes are lost. A sequential write cuts off what followed it; after
// a read meets the end of the file (or after endfile) a backspace stays at
// the end, so read-to-end, backspace, write appends. A close that deletes its
// file tries a failed removal once more and still reports the failure.
// The layer keeps, per file it has written, the generation of its last change
// and notes of the records written (where each begins, its first bytes), so
// that a file it wrote is listed from the notes instead of being read back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace services::fio {

enum class Form { formatted, unformatted, direct };

// Status codes of this layer (errno values stay below 1000). A read of an
// unformatted unit whose buffer, record or list of records cannot be had
// gives ENOMEM, the status of a failed allocation, and throws nothing.
constexpr int kNotConnected = 1001;   // no file is connected to the unit
constexpr int kBadRecord = 1002;      // a record's length markers are damaged
constexpr int kWrongAccess = 1003;    // operation does not suit the file's form
constexpr int kNoSuchRecord = 1004;   // direct-access record beyond the end
constexpr int kBadUnit = 1005;        // unit number outside 0..299
constexpr int kAlreadyConnected = 1006;
constexpr int kRecordTooLong = 1007;  // record longer than the record length
constexpr int kShortRecord = 1008;    // read past the end of a record
constexpr int kLockedElsewhere = 1009;  // another process holds the file's lock
constexpr int kMovedAway = 1010;        // the file's name now leads to another file, or none
constexpr int kChangedMeanwhile = 1011;  // a watched input is no longer as it was noted (see watch)
constexpr int kUndersizedRecord = 1012;  // a record shorter than any its file's format holds

// A failure reported by the system itself (an errno value), as opposed to
// the end of the file or one of this layer's findings about the data.
constexpr bool system_failure(int status) { return status > 0 && status < 1000; }

// The advisory locks that runs of these programs take on their files (see
// lock): a run holds each file it makes with the exclusive lock, which
// another run tests before it deletes or replaces the file, and each input
// it reads with a shared lock, which such a test also meets.
enum class Lock { none, exclusive, shared };

struct OpenSpec {
  std::string name;
  Form form = Form::formatted;
  // "old": must exist; "new": must not exist (created exclusively);
  // "replace": created or emptied; "unknown": opened when it exists,
  // otherwise created.
  std::string status = "unknown";
  bool read_only = false;  // open for reading only
  // Position at the end (formatted files). An existing named pipe opened so
  // is written in place: opened for writing only, and only while a program
  // reads it (ENXIO otherwise, after a short wait for a reader).
  bool append = false;
  int recl = 0;            // record length in bytes (direct access)
  char fill = '\0';        // fills a short direct-access record (' ' for text records)
  // The lock taken as the file is opened (see lock), and whether it is kept.
  Lock lock = Lock::none;
  bool keep_lock = false;
};

// Connects the file of spec to a unit (1 to 299); 0 or the status of the
// failure. With a lock asked for, the file is connected only once it is
// locked and its name still leads to it: when another run deleted it between
// the opening and the lock (and perhaps made another of the name), the
// opening is made again, up to a few times. kLockedElsewhere when another
// process holds the lock, or when the file this opening made (status "new")
// was removed and another made under its name meanwhile.
int open(int unit, const OpenSpec& spec);
// Moves the connection of unit `from` (its file, position and what is held
// for it) to unit `to`, which must be free: the file stays open throughout.
// 0, or kNotConnected / kAlreadyConnected.
int move_unit(int from, int to);
// Closes the unit, after writing out what it holds; a write the system
// refused then, or kept from an earlier operation (see flush), is the
// close's failure. With del
// the file is deleted, but only while its name still leads to the file the
// unit had open (else ENOENT: that file is gone, and another under its
// name is not this unit's to delete), and only when it is a regular file:
// a device or a pipe written in place is kept.
int close(int unit, bool del = false);
// Closes the unit without writing out what it holds and deletes its file as
// close with del does (only while its name still leads to the file the unit
// had open, only a regular file), for an end of the run that has no memory
// left: it allocates nothing and throws nothing. 0, kNotConnected, or the
// status of the removal.
int discard(int unit) noexcept;
// Closes every unit (end of the process), keeping every file, and gives up
// every lock taken with keep.
void close_all();
// Takes the advisory lock of the file connected to the unit, exclusive (a
// file of the run, which another run of these programs tests before it
// deletes or replaces the file) or shared (an input). With keep the lock
// lasts until close_all, also after the unit is closed (a run's own output,
// written on through other openings; an input, opened again for each
// read); without it, until the unit is closed. Deleting the file through
// this layer gives up its lock. 0 when this process holds the lock (already,
// as one kept), and also where the system keeps no locks; kLockedElsewhere
// when another process holds it; kMovedAway, with no lock taken, when the
// name the unit was opened by no longer leads to its file (another run
// deleted it before the lock was taken).
int lock(int unit, Lock how, bool keep);
// A hold point of the tests, where a test of several runs at once can hold
// a run at a known point of its work whatever the speed of the machine.
// When the environment variable KR_HOLD reads "point name n" (n 1 when left
// out), the n-th time the process meets the point for a file of that name
// it writes the line "KR_HOLD point name" on its standard output and stops
// itself (SIGSTOP) until it is continued (SIGCONT); otherwise nothing
// happens. This layer meets "lock" before it takes a file's lock,
// "remove" before it deletes a file it closes and "check" before each look
// at a watched input (see watch), after what was read; the data files meet
// "read" before each opening for reading.
void hold(std::string_view point, std::string_view name);
// What happens at the hold points instead, while set (null: the above);
// for tests in one process.
using HoldHook = void (*)(std::string_view point, std::string_view name);
void set_hold_hook(HoldHook hook);
// Forgets what the layer noted of the files written through it (their
// records and last change); every unit must be closed.
void forget_file_notes();

// Whether a file is connected to the unit (unit 0, the terminal, always is).
bool connected(int unit);
// Name of the file connected to the unit, as given when it was opened.
bool name_of(int unit, std::string& name);
// How the file on the unit was opened (formatted when none is connected).
Form form_of(int unit);
// The unit to which a file of this name is connected, or -1.
int unit_of(std::string_view name);
// Whether a file of the name exists (a failed inquiry counts as absent).
bool exists(std::string_view name);
// Whether a file of the name exists, as an inquiry: 0 with there set, or the
// status of an inquiry that failed (a name that leads nowhere, through a
// missing directory or a plain file, is absent, not a failure). absent, when
// given, receives the system's reason for a name found absent (0 when there).
int inquire(std::string_view name, bool& there, int* absent = nullptr);
// Deletes a file by name; 0 or an errno value. A name that is not a regular
// file (a device, a pipe, a socket) is never deleted: 0, and it stays.
int remove_file(std::string_view name);

// Sequential formatted files. On unit 0, the terminal, a write (and a
// flush) the system refuses gives up the terminal for the rest of the run:
// every later one is not tried and gives the status of that refusal. Its
// line goes to standard error instead, when that is open and does not lead
// to the terminal's own file, until it refuses a line too: the run's last
// words (the report of the refusal, its failure, what became of its files,
// its verdict) reach the user even when no log holds them. No memory is
// taken for that.
int write_line(int unit, std::string_view line);
// The system's reason for the write the terminal refused (0: none yet).
int terminal_refusal();
// Whether the terminal refused as a terminal device does once it is hung up
// (its connection closed: the input/output error of a character device),
// the signal of the hang-up perhaps still on its way.
bool terminal_hung_up();
// The terminal is taken up again (the start of a run in the process).
void forget_terminal_refusal();
// Reads one line without its line end; one trailing carriage return is
// dropped, so files written with CRLF read as LF files.
int read_line(int unit, std::string& line);
// The first n characters of the next line (fewer when it is shorter; its
// line end aside, as read_line). The rest of the line is passed over unkept
// (Rest::pass), so that a line of any length takes memory of n characters
// only, or left unread (Rest::leave: the next read begins with it), so that
// a look at the head of a line of any length reads no more than its head.
// A pass over characters not kept that a stop asked for from outside
// (stop_signal) meets ends at once with EINTR, the rest left unread: a
// damaged line of any length keeps the run no longer than the signal. A
// reader that gets EINTR so asks stop_check before it reports a failed read
// (the Command-file reader, krinc2, rcrepw, endseq), and the run ends as
// interrupted.
enum class Rest { pass, leave };
int read_line_head(int unit, std::string& head, std::size_t n, Rest rest = Rest::pass);
// A line read as a reader of text lines takes it, within the room it has:
// its text is what comes before its comment, which a single `comment`
// character begins and which runs to the line's end (a doubled one stands
// for one character of the text). The line is kept as read (its line end,
// CRLF or LF, aside) while its position, counted as its text counts (a
// doubled comment character as one), is within `limit`; past that, blanks
// and tabs that end the line and the rest of a comment are passed over
// unkept. A
// character of text past the limit (a non-blank that is no comment
// character) stops the read there: the line's text is longer than the
// reader takes, and the rest of the line is left unread. Blanks and a
// comment are no text: a comment begun past the limit, after blanks or
// not, is passed over as one begun within it. With zero_stops, a
// zero byte stops the read at once wherever it stands (kept as the line's
// last character when within the limit): what holds one is no text. cut
// tells which ended the read, at the position of its character in the line
// as read (1 for the first), and for text past the limit the length of the
// text up to there (the least the whole line's text has) and its last
// character. A line of any length so takes memory of its first `limit`
// positions only, and a stop asked for from outside ends a pass over what is
// not kept as read_line_head's does (EINTR). 0, -1 at the end of the file,
// or the status of a failed read.
struct TextLine {
  std::size_t limit = 0;
  char comment = '!';
  bool zero_stops = true;
};
enum class LineStop { end, text, zero };
struct LineCut {
  LineStop stop = LineStop::end;
  std::size_t at = 0, text = 0;
  char last = 0;
};
int read_text_line(int unit, std::string& line, const TextLine& shape, LineCut& cut);

// Sequential unformatted files.
int write_record(int unit, const std::vector<unsigned char>& rec);
// Writes one record made of head followed by body_n bytes from body (taken
// from the caller's memory as they stand).
int write_record_parts(int unit, const std::vector<unsigned char>& head, const unsigned char* body,
                       std::size_t body_n);
// Writes one record made of head followed by the pieces of its body in
// order, each n bytes at p in the caller's memory.
struct Piece {
  const unsigned char* p = nullptr;
  std::size_t n = 0;
};
int write_record_pieces(int unit, const std::vector<unsigned char>& head, std::span<const Piece> body);
// With bodies held (on), write_record_parts and write_record_pieces keep a
// long body or piece (4 KiB or more) where it lies in the caller's memory
// instead of copying it, and the records collected go to the file by
// gathering writes; the caller keeps every such body unchanged until bodies
// are no longer held. Turning it off writes out what is collected and
// returns the status of that write.
int hold_bodies(int unit, bool on);
// Reads the next record whole into rec; -1 at the end of the file.
int read_record(int unit, std::vector<unsigned char>& rec);
// Skips one record without keeping its bytes.
int skip_record(int unit);
// Reads the first n bytes of the next record (all of it when shorter) and
// skips the rest; lead gets them, and length (when given) the length of the
// whole record.
int read_lead(int unit, std::size_t n, std::vector<unsigned char>& lead, std::size_t* length = nullptr);
// The records of a sequential unformatted file from its start, found by
// positioned reads of windows of the file that hold their length markers and
// first bytes (the bodies of long records are passed over unread): where
// each begins, where the next one begins and its first n bytes (all of it
// when shorter). The unit's position and buffered data are left as they were.
// Returns -1 when the whole file was listed undamaged, else a failure status
// (the entries then end before the damaged record). A record shorter than
// `least` bytes, the shortest the file's format holds, is damage too
// (kUndersizedRecord), and so is a record of `least` bytes right after
// another (see undersized): the listing ends at the first one, whatever the
// file's length (a file of zero bytes would otherwise list as one record of
// length 0 every 8 bytes, and one of header records only as one record every
// 12 bytes).
struct RecordStart {
  std::int64_t at = 0, next = 0;
  std::string lead;
};
int list_records(int unit, std::size_t n, std::vector<RecordStart>& out, std::size_t least = 0);
// The shortest record of a Header Array file: its header record of four
// characters (every other record begins with four blanks, or with a count
// of four bytes, and holds more). A shorter one is damage wherever such a
// file's records are listed, read or converted from the other layout. A
// header record is always followed by the longer records of its array, so
// that two records of four bytes in a row are damage too.
constexpr std::size_t kLeastHeaderArrayRecord = 4;
// Whether a record of len bytes after one of `before` bytes (0 for none) is
// damage in a file whose shortest record is `least` bytes (0: any length
// holds): it is shorter, or it is of that length after one of that length.
bool undersized(std::size_t len, std::size_t before, std::size_t least);
// Reads the next record's first head_n bytes into head and the following
// body_n bytes straight into body, skipping any rest; a record shorter than
// head_n + body_n is kShortRecord (body may then be partly filled).
int read_record_into(int unit, std::size_t head_n, std::vector<unsigned char>& head, unsigned char* body,
                     std::size_t body_n);
// Reads the next records when the caller knows their sizes: record k is
// plan[k].head_n bytes, appended to heads, then plan[k].body_n bytes read
// straight into plan[k].body. The bytes come from the file by a few large
// scattered reads. A record of another length is kBadRecord (the bodies may
// then be partly filled).
struct PlannedRecord {
  std::size_t head_n = 0;
  unsigned char* body = nullptr;
  std::size_t body_n = 0;
};
int read_planned(int unit, std::span<const PlannedRecord> plan, std::vector<unsigned char>& heads);
// The bytes of an unformatted file as they stand, without record markers,
// for files of another record layout (the layout converter copies them in
// pieces): n bytes from the unit's position into p, got telling how many
// (fewer only at the end of the file); n bytes written at the position,
// cutting off what followed as a record write does.
int read_bytes(int unit, unsigned char* p, std::size_t n, std::size_t& got);
int write_bytes(int unit, const unsigned char* p, std::size_t n);
// Size in bytes of the file on the unit, with everything written to it.
int size_of(int unit, std::int64_t& size);
// Byte position of a sequential file (at a record boundary between record
// reads and writes), and a return to such a position. A position so
// restored reads on as it did when taken.
int tell(int unit, std::int64_t& pos);
int seek(int unit, std::int64_t pos);
// A number that changes whenever the file on the unit may have changed
// through this layer (opened, written, cut, closed), and when the unit is
// watched (see watch): what was learnt about a file holds while its unit's
// number is unchanged.
std::uint64_t generation(int unit);
// What tells the content of the file on a unit apart, also across closing
// and opening it again, on any unit: the file (device and inode), its size
// and its times of change as the system gives them, and the last write to
// it through this layer. Two keys are equal only when nothing was written
// to the same file through this layer in between and the system shows it
// unchanged, so that what was learnt about a file under one key holds under
// an equal one. 0, or the status of a failure (what is collected for
// writing is written out first).
struct FileStamp {
  std::int64_t size = -1, mtime_s = 0, mtime_ns = 0, ctime_s = 0, ctime_ns = 0;
  bool operator==(const FileStamp&) const = default;
};
struct ContentKey {
  std::uint64_t dev = 0, ino = 0;
  FileStamp stamp;
  std::uint64_t written = 0;
  bool operator==(const ContentKey&) const = default;
};
// On a watched unit (see watch) a file that is no longer the input noted
// gives kChangedMeanwhile.
int content_key(int unit, ContentKey& key);
// The content key of the file of a name as it stands on the system, when no
// unit of this process may have changed it without the system showing it
// yet (no unit has it open for writing): 0, or the status of a failure
// (EBUSY for a file open for writing).
int content_key_of(std::string_view name, ContentKey& key);

// An input as a run noted it when it opened it: its content key.
struct InputNote {
  ContentKey key;
};
// Whether the file `now` describes is still the input `then`: the same file
// (device and inode), size, time of the last change of its content and time
// of the last change of its inode. A program can set the first time back
// after writing (cp, then touch -r); the second is moved by every write and
// no user can set it, while reading and locking the file leave both as they
// are. A link made or removed, chmod and chown move it too: they cannot be
// told from a write made in the same moment, so they are a change of the
// input as any other. Writes through this layer (key.written) are not
// compared.
bool same_input(const InputNote& then, const InputNote& now);
// Watches the input on the unit, noted as `note` (its opening's note): from
// now on, until the unit is closed, each read of the file's bytes from the
// system (a read ahead or a scattered read of many records, not each
// record), each listing of its records and each look at its size or content
// key is followed by a look at the file (fstat). When the file is no longer
// the input noted (same_input), the operation fails with kChangedMeanwhile,
// what it read is dropped, and every later read of the unit fails so too:
// nothing read after another program changed the file is given. What was
// read or learnt of the file before the watch (what a run of reads holds;
// what callers hold under the unit's generation, which changes) is read and
// learnt again. A text file's lines (read_line) are not looked after: its
// readers ask `unchanged` once they have read what they need. 0 or
// kNotConnected.
int watch(int unit, const InputNote& note);
// The look of watch at the file on the unit now: 0 while it is the input
// noted (also for a unit not watched), kChangedMeanwhile, or the status of
// a failure of the look.
int unchanged(int unit);

// The records of each named file as list_records (with least) would list
// them on a unit opened on it, with the file's content key when it was
// listed: the files are listed at once, the others on helper threads while
// cores are free, to be kept for when the run opens them. status: -1 for a whole undamaged
// listing; else the listing's failure status, or the error that kept the
// file from being listed (a file that cannot be opened, is not a regular
// file (EINVAL), or is open for writing in this process (EBUSY));
// kChangedMeanwhile for a file that another program changed while it was
// listed (key is its key from before); EINTR for a listing given up because
// a stop was asked for from outside. No unit is opened or moved.
struct NamedListing {
  std::string name;
  ContentKey key;
  int status = 0;
  std::vector<RecordStart> records;
};
void list_files(std::vector<NamedListing>& files, std::size_t n, std::size_t least = 0);

// Positioning of sequential files. A read that meets the end of the file
// leaves the unit after the end; a backspace then moves back to the end of
// the last record (not over it), so that the next write appends. The end of
// file marked by endfile behaves the same way.
int rewind(int unit);
int backspace(int unit);
int endfile(int unit);
// Whether bytes written to the unit have not reached its file: held in
// memory still, or lost to a refused write that the unit keeps (see flush).
bool unwritten(int unit);
// The status of the first write the system refused on the unit since it was
// opened (0: none): a write, a flush, or the writing out of what the unit
// held under another operation, whether or not its caller reported it. Its
// bytes never reached the file, which lacks them whatever comes after.
int lost(int unit);
// Whether a write to the unit that failed has been reported to the user
// (tell_lost, by the reporter of failed writes): the file's lack is known.
bool lost_told(int unit);
void tell_lost(int unit);
// Writes out what is held in memory for the unit (unit 0: the terminal).
// A failure loses what was held, as the stream's own buffer does when the
// system refuses its write. A write refused when an operation other than a
// write, a flush or a close wrote out what the unit held (a read, a
// repositioning, a look at the file) is kept by the unit and reported here
// or by the close, once, as that operation's caller may have taken it for
// another failure or passed over it.
int flush(int unit);

// Direct-access files: record k lies at byte (k - 1) * recl.
int write_direct(int unit, long rec, const std::vector<unsigned char>& bytes);
int read_direct(int unit, long rec, std::vector<unsigned char>& bytes);
// Record length of the direct-access file on the unit (0 when none is connected).
int recl_of(int unit);

// Text of an I/O status.
std::string message(int iostat);

// Building and decoding the bytes of one unformatted record. Integers and
// reals are 4-byte little-endian, texts are fixed-width fields.
struct RecWriter {
  std::vector<unsigned char> b;
  // Each appends one value to b: a 4-byte integer or real, or a text
  // blank-padded or cut to width (its own length when no width is given).
  void i32(std::int32_t v);
  void f32(float v);
  void f32s(const float* v, std::size_t n);  // n reals in a row
  void i32s(const std::int32_t* v, std::size_t n);  // n integers in a row
  void text(std::string_view s, std::size_t width);
  void text(std::string_view s) { text(s, s.size()); }
};

struct RecReader {
  explicit RecReader(const std::vector<unsigned char>& bytes) : b(bytes) {}
  const std::vector<unsigned char>& b;
  std::size_t pos = 0;
  bool bad = false;  // set when a read went past the end of the record
  // Each takes the next value at pos and moves past it; a read past the end
  // sets bad and gives zero (a blank text).
  std::int32_t i32();
  float f32();
  // n reals in a row into v; false (and bad) when the record is too short.
  bool f32s(float* v, std::size_t n);
  // A text field of width characters, taken as i32 and f32 take theirs.
  std::string text(std::size_t width);
  // Bytes left after pos, and whether every read so far fitted the record.
  std::size_t remaining() const { return pos <= b.size() ? b.size() - pos : 0; }
  bool ok() const { return !bad; }
};

}  // namespace services::fio

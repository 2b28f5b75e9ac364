// Records of unformatted files read and written in runs through the unit's
// own buffer: records of every size round the buffer's steps keep their
// bytes, the unit's position is right in the middle of a run, and every
// other operation sees what a run has collected.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kr_test.h"
#include "services/fio.h"

using krtest::RunTest;
namespace fio = services::fio;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes pattern(std::size_t n, unsigned seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = (unsigned char)((i * 131u + seed * 7u + (i >> 9)) & 0xffu);
  return b;
}
std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

class FioRunTest : public RunTest {
 protected:
  krtest::TempDir dir;

  void open_file(int unit, const std::string& name, const std::string& status) {
    fio::OpenSpec spec;
    spec.name = name;
    spec.form = fio::Form::unformatted;
    spec.status = status;
    ASSERT_EQ(fio::open(unit, spec), 0) << name;
  }

  // A new file on the unit with record k of n[k] bytes of pattern k; where
  // each record starts.
  std::vector<std::int64_t> write_patterns(int unit, const std::string& name, const std::vector<std::size_t>& n) {
    open_file(unit, name, "new");
    std::vector<std::int64_t> start;
    std::int64_t pos = 0;
    for (std::size_t k = 0; k < n.size(); ++k) {
      start.push_back(pos);
      EXPECT_EQ(fio::write_record(unit, pattern(n[k], unsigned(k))), 0);
      pos += std::int64_t(n[k] + 8);
    }
    return start;
  }
};

// Sizes round the first read ahead (16 KiB), many records of a large array
// (small block records between 20 KB value records, crossing several 1 MiB
// runs), and one record longer than a whole run.
std::vector<std::size_t> sizes() {
  std::vector<std::size_t> s = {0, 1, 3, 16383, 16384, 16385, 70000};
  for (int k = 0; k < 120; ++k) {
    s.push_back(72);
    s.push_back(20008);
  }
  s.push_back((std::size_t(1) << 20) + 5);
  s.push_back(5);
  return s;
}

}  // namespace

TEST_F(FioRunTest, RecordsOfEverySizeKeepTheirBytes) {
  const std::vector<std::size_t> n = sizes();
  open_file(51, "big.bin", "new");
  std::string image;
  for (std::size_t k = 0; k < n.size(); ++k) {
    const Bytes r = pattern(n[k], unsigned(k));
    // Every third record from two parts, the body from the caller's memory.
    if (k % 3 == 1 && n[k] >= 4) {
      const Bytes head(r.begin(), r.begin() + 4);
      ASSERT_EQ(fio::write_record_parts(51, head, r.data() + 4, r.size() - 4), 0) << k;
    } else {
      ASSERT_EQ(fio::write_record(51, r), 0) << k;
    }
    image += krtest::framed(text(r));
  }
  ASSERT_EQ(fio::close(51), 0);
  ASSERT_EQ(krtest::read_file("big.bin"), image);

  // Read back whole, in two parts, by their first bytes, and skipped.
  open_file(51, "big.bin", "old");
  for (std::size_t k = 0; k < n.size(); ++k) {
    const Bytes r = pattern(n[k], unsigned(k));
    Bytes got;
    switch (k % 4) {
      case 0:
        ASSERT_EQ(fio::read_record(51, got), 0) << k;
        EXPECT_EQ(got, r) << k;
        break;
      case 1: {
        if (n[k] < 4) {
          ASSERT_EQ(fio::skip_record(51), 0) << k;
          break;
        }
        Bytes body(n[k] - 4);
        ASSERT_EQ(fio::read_record_into(51, 4, got, body.data(), body.size()), 0) << k;
        got.insert(got.end(), body.begin(), body.end());
        EXPECT_EQ(got, r) << k;
        break;
      }
      case 2:
        ASSERT_EQ(fio::read_lead(51, 10, got), 0) << k;
        EXPECT_EQ(got, Bytes(r.begin(), r.begin() + long(std::min<std::size_t>(10, n[k])))) << k;
        break;
      default:
        ASSERT_EQ(fio::skip_record(51), 0) << k;
    }
  }
  Bytes none;
  EXPECT_EQ(fio::read_record(51, none), -1);

  // The listing finds every record, with windows small and large.
  std::vector<fio::RecordStart> list;
  ASSERT_EQ(fio::list_records(51, 6, list), -1);
  ASSERT_EQ(list.size(), n.size());
  std::int64_t at = 0;
  for (std::size_t k = 0; k < n.size(); ++k) {
    EXPECT_EQ(list[k].at, at) << k;
    at += std::int64_t(n[k]) + 8;
    EXPECT_EQ(list[k].next, at) << k;
    EXPECT_EQ(list[k].lead, text(pattern(std::min<std::size_t>(6, n[k]), unsigned(k))).substr(0, 6)) << k;
  }
  ASSERT_EQ(fio::close(51), 0);
}

// Bodies held in the caller's memory: the file gets the same bytes as when
// they are copied, over more bodies than one gathering write takes and with
// short and long records mixed, every other body in pieces (short ones
// copied, long ones held, in their order); the position counts the held
// bodies, the listing sees them, and a body changed after bodies are no
// longer held leaves the file as it was.
TEST_F(FioRunTest, HeldBodiesGoToTheFileAsWritten) {
  const std::vector<std::size_t> n = sizes();
  std::vector<Bytes> recs;
  for (int round = 0; round < 5; ++round)
    for (std::size_t k = 0; k < n.size(); ++k) recs.push_back(pattern(n[k], unsigned(k + 1000 * std::size_t(round))));
  open_file(51, "held.bin", "new");
  ASSERT_EQ(fio::hold_bodies(51, true), 0);
  std::string image;
  for (std::size_t k = 0; k < recs.size(); ++k) {
    const Bytes& r = recs[k];
    const std::size_t h = std::min<std::size_t>(r.size(), 8);
    const Bytes head(r.begin(), r.begin() + long(h));
    if (k % 2 == 0) {
      ASSERT_EQ(fio::write_record_parts(51, head, r.data() + h, r.size() - h), 0) << k;
    } else {
      // Pieces of 3 bytes, half the rest, nothing, and what is left.
      const std::size_t rest = r.size() - h, a = std::min<std::size_t>(rest, 3), b = (rest - a) / 2;
      const fio::Piece pieces[] = {{r.data() + h, a}, {r.data() + h + a, b}, {r.data(), 0}, {r.data() + h + a + b, rest - a - b}};
      ASSERT_EQ(fio::write_record_pieces(51, head, pieces), 0) << k;
    }
    image += krtest::framed(text(r));
    if (k == 300) {
      std::int64_t pos = -1;
      ASSERT_EQ(fio::tell(51, pos), 0);
      EXPECT_EQ(pos, std::int64_t(image.size()));
      std::vector<fio::RecordStart> list;
      ASSERT_EQ(fio::list_records(51, 4, list), -1);
      EXPECT_EQ(list.size(), k + 1);
    }
  }
  ASSERT_EQ(fio::hold_bodies(51, false), 0);
  for (Bytes& r : recs) std::fill(r.begin(), r.end(), 'z');
  ASSERT_EQ(fio::close(51), 0);
  EXPECT_EQ(krtest::read_file("held.bin"), image);
}

// Records read by plan in the middle of a run of reads: what was read ahead
// and what comes from the file both land in place, more records than one
// scattered read takes, and the reads after the plan go on from its end. A
// plan that does not match the file's records is refused.
TEST_F(FioRunTest, PlannedRecordsLandInPlace) {
  std::vector<Bytes> recs;
  std::string image;
  for (unsigned k = 0; k < 1500; ++k) {
    recs.push_back(pattern(k % 3 == 0 ? 64 : 8 + (k * 37) % 5000, k));
    image += krtest::framed(text(recs.back()));
  }
  krtest::write_file("plan.bin", image);
  open_file(51, "plan.bin", "old");
  Bytes got;
  ASSERT_EQ(fio::read_record(51, got), 0);
  EXPECT_EQ(got, recs[0]);
  std::vector<fio::PlannedRecord> plan;
  std::vector<Bytes> bodies(recs.size());
  std::string heads;
  for (std::size_t k = 1; k < 1400; ++k) {
    const std::size_t h = k % 3 == 0 ? recs[k].size() : 8;
    bodies[k].resize(recs[k].size() - h);
    plan.push_back({h, bodies[k].empty() ? nullptr : bodies[k].data(), bodies[k].size()});
    heads += text(recs[k]).substr(0, h);
  }
  Bytes hs;
  ASSERT_EQ(fio::read_planned(51, plan, hs), 0);
  EXPECT_EQ(text(hs), heads);
  for (std::size_t k = 1; k < 1400; ++k)
    ASSERT_EQ(bodies[k], Bytes(recs[k].begin() + long(recs[k].size() - bodies[k].size()), recs[k].end())) << k;
  ASSERT_EQ(fio::read_record(51, got), 0);
  EXPECT_EQ(got, recs[1400]);
  std::int64_t pos = -1;
  ASSERT_EQ(fio::tell(51, pos), 0);
  plan = {{8, nullptr, 0}};
  EXPECT_EQ(fio::read_planned(51, plan, hs), fio::kBadRecord);
  ASSERT_EQ(fio::seek(51, pos), 0);
  ASSERT_EQ(fio::read_record(51, got), 0);
  EXPECT_EQ(got, recs[1401]);
  ASSERT_EQ(fio::close(51), 0);
}

// Backspaces inside a run of reads, over records still in what the run
// read ahead and over records before it (small ones round the first read
// ahead and the large ones of an array), each followed by a read: the
// record read is always the one the backspaces went back to, and a seek to
// a record's start followed by a backspace lands on the record before.
TEST_F(FioRunTest, BackspacesInsideARunOfReads) {
  std::vector<std::size_t> n = sizes();
  n.resize(40);
  const std::vector<std::int64_t> start = write_patterns(51, "back.bin", n);
  std::int64_t pos = 0;
  Bytes got;
  for (std::size_t read : {1u, 3u, 7u, 8u, 20u, 39u}) {
    for (std::size_t back : {1u, 2u, 5u}) {
      if (back > read) continue;
      ASSERT_EQ(fio::rewind(51), 0);
      for (std::size_t k = 0; k < read; ++k) ASSERT_EQ(fio::read_record(51, got), 0);
      for (std::size_t k = 0; k < back; ++k) ASSERT_EQ(fio::backspace(51), 0) << read << " " << back;
      ASSERT_EQ(fio::tell(51, pos), 0);
      EXPECT_EQ(pos, start[read - back]) << read << " " << back;
      ASSERT_EQ(fio::read_record(51, got), 0);
      EXPECT_EQ(got, pattern(n[read - back], unsigned(read - back))) << read << " " << back;
    }
  }
  ASSERT_EQ(fio::seek(51, start[9]), 0);
  ASSERT_EQ(fio::backspace(51), 0);
  ASSERT_EQ(fio::read_record(51, got), 0);
  EXPECT_EQ(got, pattern(n[8], 8u));
  ASSERT_EQ(fio::close(51), 0);
}

// Seeks to record starts in every order, inside and beyond what a run of
// reads has read ahead, each followed by a read, give the record sought;
// after another unit rewrote a record the run had read ahead (cutting off
// the rest), a seek back to it reads the file as it is now.
TEST_F(FioRunTest, SeeksInsideWhatARunReadAhead) {
  std::vector<std::size_t> n = sizes();
  n.resize(30);
  const std::vector<std::int64_t> start = write_patterns(51, "seek.bin", n);
  ASSERT_EQ(fio::close(51), 0);
  open_file(51, "seek.bin", "old");
  Bytes got;
  for (std::size_t k : {0u, 1u, 2u, 1u, 0u, 3u, 8u, 7u, 9u, 20u, 29u, 10u, 2u, 28u, 8u, 8u}) {
    ASSERT_EQ(fio::seek(51, start[k]), 0) << k;
    ASSERT_EQ(fio::read_record(51, got), 0) << k;
    EXPECT_EQ(got, pattern(n[k], unsigned(k))) << k;
  }
  // Records 0 to 2 are read ahead on unit 51; unit 52 rewrites record 1,
  // which cuts off the records after it.
  ASSERT_EQ(fio::seek(51, start[0]), 0);
  ASSERT_EQ(fio::read_record(51, got), 0);
  open_file(52, "seek.bin", "old");
  ASSERT_EQ(fio::seek(52, start[1]), 0);
  ASSERT_EQ(fio::write_record(52, pattern(n[1], 99)), 0);
  ASSERT_EQ(fio::flush(52), 0);
  ASSERT_EQ(fio::seek(51, start[1]), 0);
  ASSERT_EQ(fio::read_record(51, got), 0);
  EXPECT_EQ(got, pattern(n[1], 99));
  EXPECT_EQ(fio::read_record(51, got), -1);
  ASSERT_EQ(fio::close(52), 0);
  ASSERT_EQ(fio::close(51), 0);
}

// In the middle of a run of writes: the position counts the collected
// records, the listing and a flush see them, and a read, a backspace or a
// rewind after them work on the whole file.
TEST_F(FioRunTest, OperationsInTheMiddleOfARun) {
  open_file(51, "mid.bin", "new");
  const std::string a = "first record", b(30000, 'b'), c = "third";
  std::int64_t pos = -1;
  ASSERT_EQ(fio::write_record(51, Bytes(a.begin(), a.end())), 0);
  ASSERT_EQ(fio::tell(51, pos), 0);
  EXPECT_EQ(pos, std::int64_t(a.size() + 8));
  ASSERT_EQ(fio::write_record(51, Bytes(b.begin(), b.end())), 0);
  ASSERT_EQ(fio::write_record(51, Bytes(c.begin(), c.end())), 0);
  std::vector<fio::RecordStart> list;
  ASSERT_EQ(fio::list_records(51, 4, list), -1);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2].lead, "thir");
  ASSERT_EQ(fio::flush(51), 0);
  EXPECT_EQ(krtest::read_file("mid.bin"), krtest::framed(a) + krtest::framed(b) + krtest::framed(c));

  // Back over the last record, then read it again.
  ASSERT_EQ(fio::backspace(51), 0);
  Bytes got;
  ASSERT_EQ(fio::read_record(51, got), 0);
  EXPECT_EQ(text(got), c);

  // From the start: read the first, then a write there cuts what followed,
  // also the records still only collected by an earlier run.
  ASSERT_EQ(fio::rewind(51), 0);
  ASSERT_EQ(fio::read_record(51, got), 0);
  ASSERT_EQ(fio::tell(51, pos), 0);
  EXPECT_EQ(pos, std::int64_t(a.size() + 8));
  ASSERT_EQ(fio::write_record(51, Bytes{'n', 'e', 'w'}), 0);
  ASSERT_EQ(fio::write_record(51, Bytes(b.begin(), b.end())), 0);
  ASSERT_EQ(fio::seek(51, pos), 0);
  ASSERT_EQ(fio::read_record(51, got), 0);
  EXPECT_EQ(text(got), "new");
  ASSERT_EQ(fio::read_record(51, got), 0);
  EXPECT_EQ(got.size(), b.size());
  EXPECT_EQ(fio::read_record(51, got), -1);
  ASSERT_EQ(fio::close(51), 0);
  EXPECT_EQ(krtest::read_file("mid.bin"), krtest::framed(a) + krtest::framed("new") + krtest::framed(b));
}

// Collected records that cannot be written are reported when they go to the
// file, at the latest when the unit is flushed or closed.
TEST_F(FioRunTest, AFailedWriteOfARunIsReported) {
  fio::OpenSpec spec;
  spec.name = "/dev/full";
  spec.form = fio::Form::unformatted;
  spec.status = "old";
  if (fio::open(51, spec) != 0) GTEST_SKIP() << "no /dev/full";
  ASSERT_EQ(fio::write_record(51, Bytes{'x'}), 0);
  EXPECT_GT(fio::flush(51), 0);
  ASSERT_EQ(fio::write_record(51, Bytes{'y'}), 0);
  // Held bodies: the failure comes when bodies are no longer held.
  const Bytes body(8192, 'b');
  ASSERT_EQ(fio::hold_bodies(51, true), 0);
  ASSERT_EQ(fio::write_record_parts(51, Bytes{'h'}, body.data(), body.size()), 0);
  EXPECT_GT(fio::hold_bodies(51, false), 0);
  ASSERT_EQ(fio::write_record(51, Bytes{'y'}), 0);
  EXPECT_GT(fio::close(51), 0);
  EXPECT_FALSE(fio::connected(51));
}

// The listing passes over the bodies of long records and reads on at their
// ends: every record is found, and a damaged marker after a long record, or
// a long record that runs past the end of the file, ends the listing with
// the sound records before it.
TEST_F(FioRunTest, ListingPastLongRecords) {
  const std::string big(300000, 'q'), mid(9000, 'm');
  std::string pairs;
  for (int k = 0; k < 50; ++k) pairs += krtest::framed("b" + std::to_string(k)) + krtest::framed(k % 2 ? big : mid);
  struct Case {
    std::string bytes;
    int status;
    std::size_t records;
  };
  const std::vector<Case> cases = {
      {krtest::framed("ab") + krtest::framed(big) + krtest::framed("cd") + krtest::framed("ef") + krtest::le32(2) + "gh" +
           krtest::le32(3),
       fio::kBadRecord, 4},
      {pairs + krtest::framed("end"), -1, 101},
      {krtest::framed("ab") + krtest::le32(9000) + mid + krtest::le32(8999) + krtest::framed("cd"), fio::kBadRecord, 1},
      {krtest::framed("ab") + krtest::framed(mid) + krtest::le32(9000) + "short", fio::kBadRecord, 2},
      {krtest::framed(mid), -1, 1},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    krtest::write_file("w.bin", cases[c].bytes);
    open_file(51, "w.bin", "old");
    std::vector<fio::RecordStart> list;
    EXPECT_EQ(fio::list_records(51, 4, list), cases[c].status) << c;
    ASSERT_EQ(list.size(), cases[c].records) << c;
    std::int64_t at = 0;
    for (const fio::RecordStart& e : list) {
      ASSERT_EQ(e.at, at) << c;
      const std::uint32_t len = std::uint32_t((unsigned char)cases[c].bytes[std::size_t(at)]) |
                                std::uint32_t((unsigned char)cases[c].bytes[std::size_t(at) + 1]) << 8 |
                                std::uint32_t((unsigned char)cases[c].bytes[std::size_t(at) + 2]) << 16;
      EXPECT_EQ(e.next, at + 8 + std::int64_t(len)) << c;
      EXPECT_EQ(e.lead, cases[c].bytes.substr(std::size_t(at) + 4, std::min<std::size_t>(4, len))) << c;
      at = e.next;
    }
    ASSERT_EQ(fio::close(51), 0);
  }
}

// A process that ends without closing its units still leaves on the files
// what its writing runs collected.
TEST_F(FioRunTest, CollectedRecordsReachTheFileAtExit) {
  EXPECT_EXIT(
      {
        fio::OpenSpec spec;
        spec.name = "exit.bin";
        spec.form = fio::Form::unformatted;
        spec.status = "new";
        if (fio::open(51, spec) != 0 || fio::write_record(51, Bytes{'e', 'n', 'd'}) != 0) std::exit(2);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(krtest::read_file("exit.bin"), krtest::framed("end"));
}

// A file whose records were written through the layer is listed as the
// same file read by another program would be, after every kind of change:
// records written on, cut off by a write after a rewind or a backspace,
// cut by an end of file, written on after the file was closed and opened
// again at its end, written by another unit, written as plain bytes, and
// changed by another program.
TEST_F(FioRunTest, ListingsOfWrittenFilesAreThoseOfTheFileRead) {
  auto listing = [](int unit, std::vector<fio::RecordStart>& list) { return fio::list_records(unit, 6, list); };
  // The listing of a copy of the file's bytes, which no write has noted.
  auto read_listing = [&](std::vector<fio::RecordStart>& list) {
    krtest::write_file("copy.bin", krtest::read_file("n.bin"));
    open_file(60, "copy.bin", "old");
    const int st = listing(60, list);
    fio::close(60);
    return st;
  };
  auto same = [&](int unit, const std::string& step) {
    std::vector<fio::RecordStart> got, want;
    const int st = listing(unit, got);
    EXPECT_EQ(st, read_listing(want)) << step;
    ASSERT_EQ(got.size(), want.size()) << step;
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].at, want[k].at) << step << " " << k;
      EXPECT_EQ(got[k].next, want[k].next) << step << " " << k;
      EXPECT_EQ(got[k].lead, want[k].lead) << step << " " << k;
    }
  };
  open_file(51, "n.bin", "new");
  const std::vector<std::size_t> n = sizes();
  for (std::size_t k = 0; k < 40; ++k) {
    const Bytes r = pattern(n[k], unsigned(k));
    const std::size_t h = std::min<std::size_t>(r.size(), 3);
    ASSERT_EQ(fio::write_record_parts(51, Bytes(r.begin(), r.begin() + long(h)), r.data() + h, r.size() - h), 0);
  }
  same(51, "written");
  ASSERT_EQ(fio::rewind(51), 0);
  for (int k = 0; k < 5; ++k) ASSERT_EQ(fio::skip_record(51), 0);
  ASSERT_EQ(fio::write_record(51, pattern(9000, 77)), 0);
  same(51, "after a rewind");
  ASSERT_EQ(fio::backspace(51), 0);
  ASSERT_EQ(fio::backspace(51), 0);
  ASSERT_EQ(fio::write_record(51, pattern(2, 78)), 0);
  same(51, "after a backspace");
  ASSERT_EQ(fio::rewind(51), 0);
  ASSERT_EQ(fio::skip_record(51), 0);
  ASSERT_EQ(fio::skip_record(51), 0);
  ASSERT_EQ(fio::endfile(51), 0);
  same(51, "cut by an end of file");
  ASSERT_EQ(fio::close(51), 0);

  fio::OpenSpec spec;
  spec.name = "n.bin";
  spec.form = fio::Form::unformatted;
  spec.status = "old";
  spec.append = true;
  ASSERT_EQ(fio::open(51, spec), 0);
  ASSERT_EQ(fio::write_record(51, pattern(20000, 79)), 0);
  same(51, "opened again at its end");
  open_file(52, "n.bin", "old");
  ASSERT_EQ(fio::write_record(52, pattern(100, 80)), 0);
  ASSERT_EQ(fio::flush(52), 0);
  same(51, "written by another unit");
  ASSERT_EQ(fio::close(52), 0);
  ASSERT_EQ(fio::close(51), 0);

  open_file(51, "n.bin", "replace");
  ASSERT_EQ(fio::write_record(51, pattern(50, 81)), 0);
  const Bytes raw = pattern(10, 82);
  ASSERT_EQ(fio::write_bytes(51, raw.data(), raw.size()), 0);
  same(51, "plain bytes");
  ASSERT_EQ(fio::close(51), 0);

  open_file(51, "n.bin", "replace");
  for (int k = 0; k < 3; ++k) ASSERT_EQ(fio::write_record(51, pattern(5000, unsigned(83 + k))), 0);
  ASSERT_EQ(fio::close(51), 0);
  krtest::write_file("n.bin", krtest::read_file("n.bin") + krtest::framed("more"));
  open_file(51, "n.bin", "old");
  same(51, "changed by another program");
  ASSERT_EQ(fio::close(51), 0);
}

// Files listed at once, as a run lists its inputs before opening them, are
// listed as a unit opened on each would list it, under the content key the
// unit then has; names that are not plain files readable here are passed
// over with the reason, a pipe among them without waiting for a writer.
TEST_F(FioRunTest, FilesListedAtOnceAreListedAsOnAUnit) {
  const std::string big(300000, 'q'), mid(9000, 'm');
  std::string pairs;
  for (int k = 0; k < 50; ++k) pairs += krtest::framed("b" + std::to_string(k)) + krtest::framed(k % 2 ? big : mid);
  const std::vector<std::string> bytes = {
      pairs + krtest::framed("end"),
      krtest::framed("ab") + krtest::framed(big) + krtest::framed("cd") + krtest::framed("ef") + krtest::le32(2) +
          "gh" + krtest::le32(3),
      pairs + krtest::framed("ab") + krtest::framed(mid) + krtest::le32(9000) + "short",
      krtest::framed(mid),
      "",
  };
  std::vector<fio::NamedListing> files;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    krtest::write_file("f" + std::to_string(k) + ".bin", bytes[k]);
    files.push_back({"f" + std::to_string(k) + ".bin", {}, 0, {}});
  }
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  std::filesystem::create_directory("dir");
  open_file(52, "busy.bin", "new");
  ASSERT_EQ(fio::write_record(52, Bytes{'x'}), 0);
  for (const char* name : {"missing.bin", "pipe", "dir", "busy.bin"}) files.push_back({name, {}, 0, {}});

  fio::list_files(files, 4);
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    open_file(51, files[k].name, "old");
    std::vector<fio::RecordStart> list;
    EXPECT_EQ(files[k].status, fio::list_records(51, 4, list)) << k;
    ASSERT_EQ(files[k].records.size(), list.size()) << k;
    for (std::size_t r = 0; r < list.size(); ++r) {
      EXPECT_EQ(files[k].records[r].at, list[r].at) << k;
      EXPECT_EQ(files[k].records[r].next, list[r].next) << k;
      EXPECT_EQ(files[k].records[r].lead, list[r].lead) << k;
    }
    fio::ContentKey key;
    ASSERT_EQ(fio::content_key(51, key), 0);
    EXPECT_TRUE(files[k].key == key) << k;
    ASSERT_EQ(fio::close(51), 0);
  }
  EXPECT_EQ(files[bytes.size()].status, ENOENT);
  EXPECT_EQ(files[bytes.size() + 1].status, EINVAL);
  EXPECT_EQ(files[bytes.size() + 2].status, EINVAL);
  EXPECT_EQ(files[bytes.size() + 3].status, EBUSY);
  for (std::size_t k = bytes.size(); k < files.size(); ++k) EXPECT_TRUE(files[k].records.empty()) << k;
  ASSERT_EQ(fio::close(52), 0);
}

// A record shorter than the least a listing is given, or one of the least
// length right after another (a header record is always followed by the
// longer records of its array), ends it as damage, at the first one,
// whether the file is listed on a unit, from the notes of its writing, or
// ahead with others: a file of zero bytes (a hole, a file made ahead of its
// writing) is not listed as a record of length 0 every 8 bytes, nor one of
// header records only as a record every 12 bytes, however long it is.
TEST_F(FioRunTest, ARecordShorterThanTheLeastEndsTheListing) {
  const std::string zeros(std::size_t(1) << 20, '\0');
  std::string headers;
  for (int k = 0; k < (1 << 16); ++k) headers += krtest::framed("ABCD");
  struct Case {
    const char* what;
    std::vector<std::string> records;  // written through the layer, then...
    std::string after;                 // ...these bytes after them, from outside
    int status;
    std::size_t listed;
  };
  const std::vector<Case> cases = {
      {"zero bytes", {}, zeros, fio::kUndersizedRecord, 0},
      {"a record, then zero bytes", {"HEAD"}, zeros, fio::kUndersizedRecord, 1},
      {"a record of 3 bytes", {"HEAD", "abc", "NEXT"}, "", fio::kUndersizedRecord, 1},
      {"a record of 0 bytes", {"HEAD", ""}, "", fio::kUndersizedRecord, 1},
      {"records of the least, each before a longer one", {"HEAD", "abcde", "NEXT", "longer"}, "", -1, 4},
      {"two records of the least in a row", {"HEAD", "NEXT", "longer"}, "", fio::kUndersizedRecord, 1},
      {"an array, then records of the least only", {"HEAD", "longer"}, headers, fio::kUndersizedRecord, 3},
      {"a record of the least last", {"HEAD", "longer", "LAST"}, "", -1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_file(51, "z.bin", "replace");
    for (const std::string& r : c.records) ASSERT_EQ(fio::write_record(51, Bytes(r.begin(), r.end())), 0);
    std::vector<fio::RecordStart> list;
    if (c.after.empty()) {
      // Listed from the notes of the writing.
      EXPECT_EQ(fio::list_records(51, 4, list, 4), c.status);
      EXPECT_EQ(list.size(), c.listed);
    }
    ASSERT_EQ(fio::close(51), 0);
    krtest::write_file("z.bin", krtest::read_file("z.bin") + c.after);
    open_file(51, "z.bin", "old");
    EXPECT_EQ(fio::list_records(51, 4, list, 4), c.status);
    EXPECT_EQ(list.size(), c.listed);
    ASSERT_EQ(fio::close(51), 0);
    std::vector<fio::NamedListing> files = {{"z.bin", {}, 0, {}}};
    fio::list_files(files, 4, 4);
    EXPECT_EQ(files[0].status, c.status);
    EXPECT_EQ(files[0].records.size(), c.listed);
  }
}

// Records of values whose length or bounds are not what the counts of their
// array and of their own heads give: arrays written by this system's
// writers, then one record changed. Every reader of the array refuses it as
// a damaged file (the file and the header named, no internal-error
// notice), where it would otherwise read values or names into the wrong
// places. Blocks in another order than the writer's, each place filled
// once, still read as written.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ha_test_util.h"
#include "header_array/ha_common.h"
#include "header_array/ha_get.h"
#include "header_array/ha_labels.h"
#include "header_array/ha_put7.h"
#include "header_array/ha_transfer.h"
#include "header_array/ha_write2d.h"
#include "header_array/work_arrays.h"
#include "services/errors.h"

using namespace hatest;
using namespace header_array;

namespace {

constexpr int kTo = 62;

class HaRecords : public ArrayTest {};

// The bytes of a file written by put on kUnit.
std::string written(const std::function<void(std::string&)>& put) {
  std::string e;
  open_new("w.har");
  krtest::capture([&] { put(e); });
  hatest::close();
  EXPECT_EQ(e, "");
  return krtest::read_file("w.har");
}

// The records of the array at header, the header record first.
std::vector<std::size_t> array_records(const std::vector<Bytes>& recs, std::string_view header) {
  std::vector<std::size_t> at;
  for (std::size_t k = 0; k < recs.size(); ++k) {
    const bool head = recs[k].size() == 4 && text_at(recs[k], 0, 4) != "    ";
    if (head && !at.empty()) break;
    if (head && text_at(recs[k], 0, 4) == header) at.push_back(k);
    else if (!at.empty()) at.push_back(k);
  }
  return at;
}

// The file with record k of the array at header (0 its header record, -1
// its last, -2 the one before) changed by f.
std::string changed(const std::string& bytes, std::string_view header, int k,
                    const std::function<void(Bytes&)>& f) {
  std::vector<Bytes> recs = records(bytes);
  const std::vector<std::size_t> at = array_records(recs, header);
  EXPECT_FALSE(at.empty()) << header;
  if (at.empty()) return bytes;
  f(recs[at[k < 0 ? at.size() - std::size_t(-k) : std::size_t(k)]]);
  std::vector<Rec> out;
  for (Bytes& b : recs) out.push_back(Rec{b});
  return frame(out);
}

void set_i32(Bytes& b, std::size_t off, std::int32_t v) {
  for (int k = 0; k < 4; ++k) b[off + std::size_t(k)] = (std::uint32_t(v) >> (8 * k)) & 0xff;
}
void add_i32(Bytes& b, std::int32_t v) {
  b.resize(b.size() + 4);
  set_i32(b, b.size() - 4, v);
}

// A reader of the array at a header of the file on kUnit; gives the bytes
// of what it read.
using Reader = std::function<std::string(std::string_view header, std::string& err)>;
struct NamedReader {
  const char* name;
  Reader read;
};

template <class T>
std::string bytes_of(const std::vector<T>& v) {
  return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}
std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += x + "|";
  return s;
}

// A copy of the array to a new file, as xtransfer makes it.
NamedReader copy() {
  return {"krtrhd", [](std::string_view h, std::string& e) {
            kriwk.reset();
            krrwk.reset();
            krcwk.reset();
            open_new("copy.har", kTo);
            krtrhd(h, kUnit, kTo, e);
            hatest::close(kTo);
            return krtest::read_file("copy.har");
          }};
}

// Every reader of a real array of counts d (of which nd are its own): whole
// into a vector, into a block of the same shape, into a block of another
// shape through the work vector, and the copy; the labels with their names.
std::vector<NamedReader> real_readers(const Dims7& d, int nd) {
  const std::int64_t n = size_product(d);
  Dims7 other = {1, 1, 1, 1, 1, 1, 1};  // the same sizes above 1, a dimension of 1 first
  for (int k = 0; k < 6; ++k) other[std::size_t(k + 1)] = d[std::size_t(k)];
  return {
      {"grvade",
       [=](std::string_view h, std::string& e) {
         std::vector<float> v(static_cast<std::size_t>(n));
         Dims7 counts{};
         std::string name;
         LabelsIn L;
         L.list.assign(64, "");
         grvade(kUnit, h, v, "V", 1, counts, nd, name, L, 0, e);
         return bytes_of(v);
       }},
      {"fgr7ce same shape",
       [=](std::string_view h, std::string& e) {
         std::vector<float> a(static_cast<std::size_t>(n)), work(1);
         std::string name;
         LabelsIn L;
         L.list.assign(64, "");
         fgr7ce(kUnit, h, a, d, {1, 1, 1, 1, 1, 1, 1}, d, 0, name, 1, L, work, 1, e);
         return bytes_of(a);
       }},
      {"fgr7ce other shape",
       [=](std::string_view h, std::string& e) {
         std::vector<float> a(static_cast<std::size_t>(n)), work(static_cast<std::size_t>(n));
         std::string name;
         LabelsIn L;
         L.list.assign(64, "");
         fgr7ce(kUnit, h, a, other, {1, 1, 1, 1, 1, 1, 1}, other, 0, name, 1, L, work, 1, e);
         return bytes_of(a);
       }},
      copy(),
  };
}

std::vector<NamedReader> int_readers(int rows, int cols) {
  return {
      {"getivn",
       [=](std::string_view h, std::string& e) {
         std::vector<int> v(std::size_t(rows) * std::size_t(cols));
         int r = 0, c = 0;
         std::string name;
         getivn(kUnit, h, v, 1, r, c, name, e);
         return bytes_of(v);
       }},
      {"getisc",
       [=](std::string_view h, std::string& e) {
         std::vector<int> m(std::size_t(rows + 1) * std::size_t(cols));
         std::string name;
         getisc(kUnit, h, m, rows + 1, cols, 2, 1, rows, cols, name, e);
         return bytes_of(m);
       }},
      copy(),
  };
}

std::vector<NamedReader> string_readers(int count, int len) {
  return {
      {"getcvc",
       [=](std::string_view h, std::string& e) {
         std::vector<std::string> v(static_cast<std::size_t>(count));
         std::string name;
         getcvc(kUnit, h, v, 12, 1, count, len, name, e);
         return joined(v);
       }},
      {"getcvn",
       [=](std::string_view h, std::string& e) {
         std::vector<std::string> v(static_cast<std::size_t>(count));
         std::string name;
         int n = 0, l = 0;
         getcvn(kUnit, h, v, 12, 1, n, l, name, e);
         return joined(v);
       }},
      copy(),
  };
}

// The array read whole by gtrvad, its labels passed over unread.
NamedReader labels_passed_over(int n) {
  return {"gtrvad", [=](std::string_view h, std::string& e) {
            std::vector<float> v(static_cast<std::size_t>(n));
            Dims7 counts{};
            std::string name;
            gtrvad(kUnit, h, v, "V", 1, counts, 7, name, 0, e);
            return bytes_of(v);
          }};
}

std::vector<float> iota(std::size_t n) {
  std::vector<float> v(n);
  for (std::size_t k = 0; k < n; ++k) v[k] = float(k + 1);
  return v;
}

// Names n0000001, n0000002, ... of 12 characters.
std::vector<std::string> names(int n) {
  std::vector<std::string> v;
  char b[16];
  for (int k = 1; k <= n; ++k) {
    std::snprintf(b, sizeof b, "n%07d", k);
    v.push_back(kr::pad(b, 12));
  }
  return v;
}

// The columns of the second record of a 3 x 3000 matrix (2663 columns to a
// record) moved one back: column 2663 twice, column 3000 never.
void second_record_one_column_back(Bytes& b) {
  set_i32(b, 24, i32_at(b, 24) - 1);
  set_i32(b, 28, i32_at(b, 28) - 1);
}

// A 2 x 3 x 4 x 5 array in records of at most 24 values: five blocks of 2
// x 3 x 4, one for each index of the fourth dimension. Records of the
// array: 0 the header, 1 the descriptor, 2 the first record of the values,
// then the bounds and the values of each block (3 and 4 the first's).
const Dims7 kFull = {2, 3, 4, 5, 1, 1, 1};

std::string full_file() {
  return written(
      [](std::string& e) { put7r(kUnit, "FULL", iota(120), kFull, {1, 1, 1, 1, 1, 1, 1}, kFull, "full", 28, 0, e); });
}
// Where the bounds of dimension k (0-based) are in a bounds record.
constexpr std::size_t lo_at(int k) { return 8 + 8 * std::size_t(k); }
constexpr std::size_t hi_at(int k) { return lo_at(k) + 4; }

// Labels of a 2 x 3 array: REG (2 names) and COM (3 names), each a group.
std::string labelled_file() {
  const Labels2x3 lab;
  const LabelsOut L = lab.out();
  const Dims7 d = {2, 3, 1, 1, 1, 1, 1};
  return written([&](std::string& e) {
    put7re(kUnit, "LABF", iota(6), d, {1, 1, 1, 1, 1, 1, 1}, d, &L, "labelled", 8000, 0, e);
  });
}

}  // namespace

// Each forged array ends every reader with the damaged-file report and the
// Error text of its fault.
TEST_F(HaRecords, RecordsNotAsTheirCountsGiveAreAFaultOfTheFile) {
  const std::vector<int> ints = [] {
    std::vector<int> v(9000);
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = int(k);
    return v;
  }();
  const std::string full = full_file();
  const std::string mat_i = written([&](std::string& e) { putiv(kUnit, "MATI", ints, 1, 3, 3000, "ints", e); });
  const std::string mat_r = written([&](std::string& e) { putrv(kUnit, "MATR", iota(9000), 1, 3, 3000, "reals", e); });
  const std::vector<std::string> n3000 = names(3000);
  const std::string strs = written([&](std::string& e) { putcv(kUnit, "NAME", n3000, 12, 1, 3000, 12, "names", e); });
  const std::string labelled = labelled_file();
  ASSERT_EQ(records(mat_i).size(), 4u);  // header, descriptor, 2663 and 337 columns
  ASSERT_EQ(records(strs).size(), 4u);   // header, descriptor, 2499 and 501 names

  struct Case {
    const char* what;
    std::string file;
    const char* header;
    std::vector<NamedReader> readers;
    const char* err;
  };
  auto one_more_value = [](Bytes& b) { add_i32(b, 7); };
  const auto full_readers = real_readers(kFull, 4);
  const std::vector<Case> cases = {
      // Full real arrays. The last block (its fourth index 5) given the
      // fourth index 1: the first block's places are filled twice, the
      // last's never, the sum of the blocks' sizes is the array's.
      {"the last block's bounds moved onto the first's, the total kept",
       changed(full, "FULL", -2, [](Bytes& b) { set_i32(b, lo_at(3), 1); set_i32(b, hi_at(3), 1); }), "FULL",
       full_readers, "E-Block bounds not as expected"},
      {"a block holding one value more", changed(full, "FULL", 4, one_more_value), "FULL", full_readers,
       "E-Record holds more than its counts give"},
      {"a bounds record with bytes after its bounds", changed(full, "FULL", 3, one_more_value), "FULL", full_readers,
       "E-Record holds more than its counts give"},
      {"the first record with bytes after the sizes", changed(full, "FULL", 2, one_more_value), "FULL", full_readers,
       "E-Record holds more than its counts give"},
      {"the last block one row short, its record too",
       changed(changed(full, "FULL", -2, [](Bytes& b) { set_i32(b, hi_at(0), 1); }), "FULL", -1,
               [](Bytes& b) { b.resize(b.size() - 12 * 4); }),
       "FULL", full_readers, "E-Block bounds not as expected"},
      // Matrices.
      {"integer matrix, second record's columns one back", changed(mat_i, "MATI", 3, second_record_one_column_back),
       "MATI", int_readers(3, 3000), "E-Block bounds not as expected"},
      {"real matrix, second record's columns one back", changed(mat_r, "MATR", 3, second_record_one_column_back),
       "MATR", real_readers({3, 3000, 1, 1, 1, 1, 1}, 2), "E-Block bounds not as expected"},
      {"integer matrix, a record holding one value more", changed(mat_i, "MATI", 2, one_more_value), "MATI",
       int_readers(3, 3000), "E-Record holds more than its counts give"},
      {"integer matrix, countdown broken", changed(mat_i, "MATI", 3, [](Bytes& b) { set_i32(b, 4, 2); }), "MATI",
       int_readers(3, 3000), "E--TYPE: 2  POSITION: 210"},
      // Strings: the descriptor (record 1) gives the number at 84 and the
      // length at 88; a record of names its total at 8, its count at 12.
      {"names of 12 declared of 11", changed(strs, "NAME", 1, [](Bytes& b) { set_i32(b, 88, 11); }), "NAME",
       string_readers(3000, 11), "E-Record holds more than its counts give"},
      {"size, total and last count one less, every name held",
       changed(changed(changed(strs, "NAME", 1, [](Bytes& b) { set_i32(b, 84, 2999); }), "NAME", 2,
                       [](Bytes& b) { set_i32(b, 8, 2999); }),
               "NAME", 3, [](Bytes& b) { set_i32(b, 8, 2999); set_i32(b, 12, 500); }),
       "NAME", string_readers(2999, 12), "E-Record holds more than its counts give"},
      {"a record counting a name fewer than it holds and than the total",
       changed(strs, "NAME", 3, [](Bytes& b) { set_i32(b, 12, 500); }), "NAME", string_readers(3000, 12),
       "E-Record holds more than its counts give"},
      {"counts adding up to less than the total",
       changed(strs, "NAME", 3, [](Bytes& b) { set_i32(b, 12, 500); b.resize(b.size() - 12); }), "NAME",
       string_readers(3000, 12), "E--TYPE: 4  POSITION: 260"},
      // The element names of a labelled array (record 4 the group of COM):
      // the group counts two names and holds three.
      {"element names, a group holding one name more",
       changed(labelled, "LABF", 4, [](Bytes& b) { set_i32(b, 8, 2); set_i32(b, 12, 2); }), "LABF",
       real_readers({2, 3, 1, 1, 1, 1, 1}, 2), "E-Record holds more than its counts give"},
      {"element names passed over, a group's countdown 0",
       changed(labelled, "LABF", 4, [](Bytes& b) { set_i32(b, 4, 0); }), "LABF", {labels_passed_over(6)},
       "E--TYPE: 2  POSITION: 120"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const NamedReader& r : c.readers) {
      SCOPED_TRACE(r.name);
      krtest::write_file("f.har", c.file);
      open_old("f.har");
      std::string e;
      const std::string out = krtest::capture([&] { r.read(c.header, e); });
      hatest::close();
      EXPECT_EQ(e, c.err) << out;
      EXPECT_TRUE(krtest::has(out, " %% The data on this file are not as expected: the file is damaged,")) << out;
      EXPECT_TRUE(krtest::has(out, "(File at fault is 'f.har'.)")) << out;
      EXPECT_TRUE(krtest::has(out, std::string("(Header at fault is '") + c.header + "'.)")) << out;
      EXPECT_FALSE(krtest::has(out, "internal program error")) << out;
    }
  }
}

// Blocks and matrix records in another order than the writer's, each place
// filled once, read as the file in the writer's order reads.
TEST_F(HaRecords, BlocksInAnyOrderFillingEachPlaceOnceReadAsWritten) {
  // The blocks of an array last first, from its record `first` on, `per`
  // records to a block; the countdown stays in place.
  auto reversed = [](const std::string& bytes, std::string_view header, std::size_t first, std::size_t per) {
    std::vector<Bytes> recs = records(bytes);
    const std::vector<std::size_t> at = array_records(recs, header);
    std::vector<Bytes> blocks;
    for (std::size_t k = first; k < at.size(); ++k) blocks.push_back(recs[at[k]]);
    for (std::size_t b = 0; b < blocks.size() / per; ++b)
      for (std::size_t j = 0; j < per; ++j) {
        Bytes& r = recs[at[first + b * per + j]];
        const std::int32_t nrec = i32_at(r, 4);
        r = blocks[blocks.size() - (b + 1) * per + j];
        set_i32(r, 4, nrec);
      }
    std::vector<Rec> out;
    for (Bytes& b : recs) out.push_back(Rec{b});
    return frame(out);
  };
  const std::string full = full_file();
  std::vector<int> ints(9000);
  for (std::size_t k = 0; k < ints.size(); ++k) ints[k] = int(k);
  const std::string mat_i = written([&](std::string& e) { putiv(kUnit, "MATI", ints, 1, 3, 3000, "ints", e); });
  // The first two blocks of FULL swapped, the others in order: the third
  // comes in order again after the first, which came out of it.
  std::string swapped = full;
  {
    std::vector<Bytes> recs = records(full);
    const std::vector<std::size_t> at = array_records(recs, "FULL");
    for (std::size_t j : {3u, 4u}) {
      std::swap(recs[at[j]], recs[at[j + 2]]);
      const std::int32_t n = i32_at(recs[at[j]], 4);
      set_i32(recs[at[j]], 4, i32_at(recs[at[j + 2]], 4));
      set_i32(recs[at[j + 2]], 4, n);
    }
    std::vector<Rec> out;
    for (Bytes& b : recs) out.push_back(Rec{b});
    swapped = frame(out);
  }
  struct Case {
    const char* what;
    std::string good, other;
    std::string header;
    std::vector<NamedReader> readers;
  };
  const std::vector<Case> cases = {
      {"full blocks last first", full, reversed(full, "FULL", 3, 2), "FULL", real_readers(kFull, 4)},
      {"full blocks, the first two swapped", full, swapped, "FULL", real_readers(kFull, 4)},
      {"matrix records last first", mat_i, reversed(mat_i, "MATI", 2, 1), "MATI", int_readers(3, 3000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.good, c.other);
    for (const NamedReader& r : c.readers) {
      SCOPED_TRACE(r.name);
      std::string got[2];
      for (int k = 0; k < 2; ++k) {
        krtest::write_file("f.har", k == 0 ? c.good : c.other);
        open_old("f.har");
        std::string e;
        const std::string out = krtest::capture([&] { got[k] = r.read(c.header, e); });
        hatest::close();
        EXPECT_EQ(e, "") << out;
      }
      EXPECT_EQ(got[0], got[1]);
    }
  }
}

// The fill of blocks of a 70 x 3 array (its places past a 64-bit word
// apart): blocks in order cost no marks, blocks out of order are marked
// place by place, over the words' edges.
TEST_F(HaRecords, BlockFillFindsEveryPlaceFilledTwice) {
  const Dims7 d = {70, 3, 1, 1, 1, 1, 1};
  auto box = [](int r1, int r2, int c1, int c2) {
    return std::array<Dims7, 2>{Dims7{r1, c1, 1, 1, 1, 1, 1}, Dims7{r2, c2, 1, 1, 1, 1, 1}};
  };
  struct Case {
    const char* what;
    std::vector<std::array<Dims7, 2>> blocks;
    std::size_t refused;  // the block refused (blocks.size(): none)
  };
  const std::vector<Case> cases = {
      {"columns in order", {box(1, 70, 1, 1), box(1, 70, 2, 3)}, 2},
      {"runs of a column in order, an empty block between", {box(1, 63, 1, 1), box(2, 1, 1, 1), box(64, 70, 1, 1)}, 3},
      {"the last run of a column again", {box(1, 63, 1, 1), box(64, 70, 1, 1), box(70, 70, 1, 1)}, 2},
      {"runs last first over a word's edge", {box(65, 70, 1, 1), box(1, 64, 1, 1), box(1, 70, 2, 3)}, 3},
      {"out of order, one place of an earlier block again",
       {box(1, 70, 3, 3), box(1, 63, 1, 1), box(64, 70, 1, 3)}, 2},
      {"out of order, a place of an earlier block in order", {box(1, 70, 2, 2), box(1, 70, 1, 1), box(5, 5, 2, 2)}, 2},
      {"rows across the columns, then one place of them", {box(2, 2, 1, 3), box(1, 1, 1, 3), box(2, 2, 3, 3)}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlockFill fill(d);
    std::size_t refused = c.blocks.size();
    for (std::size_t k = 0; k < c.blocks.size() && refused == c.blocks.size(); ++k)
      if (!fill.take(c.blocks[k][0], c.blocks[k][1])) refused = k;
    EXPECT_EQ(refused, c.refused);
    EXPECT_FALSE(fill.no_memory);
  }
}

// A text data file from outside: arrays one after another, each behind its
// "how much data" line, read as the statements read them (reals column by
// column, row by row or in spreadsheet rows, integer matrices, strings).
#include <cstdint>
#include <string>
#include <vector>

#include "common.h"
#include "services/fio.h"
#include "services/settings.h"
#include "text_output/tx_hmd.h"
#include "text_output/tx_read.h"

namespace {

// The most values the target reads for one array; a larger array on the
// file is still parsed, its values are not read.
constexpr std::int64_t kMaxValues = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  krfuzz::run_one([&] {
    services::krsrec((data[0] & 1) != 0 ? 1 : 0);
    krfuzz::write_input("in.txt", data + 1, size - 1);
    int unit = krfuzz::new_unit();
    services::fio::OpenSpec spec;
    spec.name = "in.txt";
    spec.status = "old";
    spec.read_only = true;
    if (services::fio::open(unit, spec) != 0) return;
    for (int array = 0; array < 8; ++array) {
      std::string err;
      text_output::HmdParse p;
      text_output::txhmdf(unit, 0, p, err);
      if (!err.empty() || p.good == 0 || p.nohmd != 0) return;
      std::int64_t count = 1;
      for (int k = 0; k < 7; ++k) {
        if (p.lnsz[std::size_t(k)] < 0) return;
        count *= p.lnsz[std::size_t(k)];
        if (count > kMaxValues) return;
      }
      int ok = 1;
      if (p.type == 'r') {
        std::vector<float> v(std::size_t(count) + 1, 0.0f);
        text_output::r7rvtx(unit, p.order, p.lndim < 1 ? 1 : p.lndim, p.lnsz, v, 1, ',', ok, err);
      } else if (p.type == 'i') {
        const int rows = p.lnsz[0], cols = p.lnsz[1];
        if (std::int64_t(rows) * cols != count) return;
        kr::Vec1<int> m(rows * cols > 0 ? rows * cols : 1, 0);
        text_output::r2iatx(unit, rows > 0 ? rows : 1, cols > 0 ? cols : 1, m, 1, 1, rows, cols, p.lndim, rows,
                            cols, p.order, ok, err);
      } else {
        return;
      }
      if (!err.empty() || ok == 0) return;
    }
  });
  return 0;
}

// A Header Array file from outside, in either record layout (a file of the
// other layout is converted by the opener): opened as a run opens it, every
// header listed, each array read by the reader of its type into arrays of a
// fixed room (reals with their labels) and copied whole to a new file, then
// searched for a header that is not there.
#include <cstdint>
#include <string>
#include <vector>

#include "common.h"
#include "header_array/ha_find.h"
#include "header_array/ha_get.h"
#include "header_array/ha_labels.h"
#include "header_array/ha_transfer.h"
#include "lifecycle/openfile.h"
#include "services/fio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  krfuzz::run_one([&] {
    krfuzz::write_input("in.har", data, size);
    int unit = krfuzz::new_unit();
    int ok = 0;
    std::string err;
    lifecycle::opflpn(unit, "in.har", "old", "header", ok, err);
    if (ok == 0 || !err.empty()) return;
    int count = 0;
    std::vector<std::string> none;
    header_array::lsthd2(unit, 1, 0, "list", none, count, err);
    if (!err.empty() || count <= 0) return;
    const int cap = count < 64 ? count : 64;
    std::vector<std::string> list(std::size_t(count), std::string(4, ' '));
    err.clear();
    header_array::lsthd2(unit, 0, count, "list", list, count, err);
    if (!err.empty()) return;
    int out = krfuzz::new_unit();
    int ok2 = 0;
    lifecycle::opflpn(out, "out.har", "new", "header", ok2, err);
    if (ok2 == 0 || !err.empty()) return;
    for (int i = 0; i < cap; ++i) {
      std::string type, long_name, e;
      int d1 = 0, d2 = 0, found = 0;
      header_array::fndarr(unit, list[std::size_t(i)], type, d1, d2, long_name, found, e);
      e.clear();
      const std::string& h = list[std::size_t(i)];
      {
        std::vector<int> v(4096, 0);
        header_array::getivn(unit, h, v, 1, d1, d2, long_name, e);
        e.clear();
      }
      {
        std::vector<std::string> v(512);
        int n = 0, len = 0;
        header_array::getcvn(unit, h, v, 256, 1, n, len, long_name, e);
        e.clear();
      }
      {
        std::vector<float> v(4096, 0.0f);
        header_array::Dims7 counts{};
        header_array::LabelsIn labels;
        labels.list.assign(512, "");
        header_array::grvade(unit, h, v, "V", 1, counts, 7, long_name, labels, 0, e);
      }
      e.clear();
      header_array::krtrhd(h, unit, out, e);
    }
    int found = 0;
    err.clear();
    header_array::ps4bfs(unit, "ZZZZ", found, err);
  });
  return 0;
}

// A Header Array file from outside, in either record layout (a file of the
// other layout is converted by the opener): opened as a run opens it, every
// header listed, each descriptor read and each array copied whole to a new
// file, then searched for a header that is not there.
#include <cstdint>
#include <string>
#include <vector>

#include "common.h"
#include "header_array/ha_find.h"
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
      header_array::krtrhd(list[std::size_t(i)], unit, out, e);
    }
    int found = 0;
    err.clear();
    header_array::ps4bfs(unit, "ZZZZ", found, err);
  });
  return 0;
}

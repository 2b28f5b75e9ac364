// The record-layout converter on its own: a file tested for the other
// layout and converted into the own one, then the copy read record by
// record.
#include <cstdint>
#include <string>
#include <vector>

#include "common.h"
#include "services/fio.h"
#include "services/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  krfuzz::run_one([&] {
    krfuzz::write_input("in.bin", data, size);
    std::string err;
    int done = 0, result = 0;
    services::krtclf("laq", "in.bin", " ", "", 1, done, result, err);
    err.clear();
    int converted = 0;
    std::string newname;
    services::krcvbf("in.bin", converted, newname, err);
    err.clear();
    services::krtclf("lah", "in.bin", "fuj", "conv.bin", 1, done, result, err);
    if (!err.empty() || result == 0) return;
    newname = "conv.bin";
    int unit = krfuzz::new_unit();
    services::fio::OpenSpec spec;
    spec.name = newname;
    spec.form = services::fio::Form::unformatted;
    spec.status = "old";
    if (services::fio::open(unit, spec) != 0) return;
    std::vector<unsigned char> rec;
    while (services::fio::read_record(unit, rec) == 0) {
    }
  });
  return 0;
}

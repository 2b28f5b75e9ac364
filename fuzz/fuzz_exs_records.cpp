// EXS records read back: a work file of statement records (a kind record,
// then a SET record or the records of a READ, WRITE or DISPLAY statement)
// read as the pass reads it, every index checked against a small model's
// tables, up to its "dn" record.
#include <cstdint>
#include <string>
#include <vector>

#include "common.h"
#include "engine/rwdwork.h"
#include "engine/setrec.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "small_model.h"
#include "tables/pvinc5.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  krfuzz::run_one([&] {
    krfuzz::write_input("run.exs", data, size);
    std::string err;
    if (!krfuzz::make_model(4, 4, 10, 2, 4, 2, err)) return;
    int unit = krfuzz::new_unit();
    services::fio::OpenSpec spec;
    spec.name = "run.exs";
    spec.form = services::fio::Form::unformatted;
    spec.status = "old";
    if (services::fio::open(unit, spec) != 0) return;
    for (int guard = 0; guard < 1000; ++guard) {
      std::vector<unsigned char> rec;
      if (services::fio::read_record(unit, rec) != 0) return;
      services::fio::RecReader r(rec);
      r.text(4);
      const std::string kind = r.text(2);
      if (kind == "dn") return;
      if (kind == "3t") {
        engine::rwd::Statement s;
        if (!engine::rwd::read_statement(unit, tables::pvinc5.NUMFL, s, err)) return;
      } else if (kind == "st") {
        services::krbsp(unit, 1, err);
        if (services::iserr(err)) return;
        int setno = 0, szcn = 0, iscn = 0, iecn = 0;
        engine::fxrsti("fx", unit, setno, szcn, iscn, iecn, err);
        if (services::iserr(err)) return;
        engine::read_set_kind("fx", unit, "FXST", err);
        if (services::iserr(err)) return;
        engine::SetRecord sr;
        engine::read_set_record(unit, sr, "FXST", err);
        if (services::iserr(err)) return;
      } else {
        return;
      }
    }
  });
  return 0;
}

/*
 * Carries out one recorded statement during a pass, chosen by its kind. SET and READ/WRITE/DISPLAY
 * go to functions the caller supplies in DeacRun, subsets and transfers to the engine. For a
 * subset, fxrssi first reads the record that decides between three engine routines, so the unit
 * must stand just after the kind record.
 */
#include "extra_statements/execute.h"

#include <vector>

#include "engine/setrec.h"
#include "engine/subset.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/fio.h"
#include "tables/pvinc1.h"
#include "tables/pvinc5.h"

namespace extra_statements {

using services::internal_error;
using services::iserr;
namespace fio = services::fio;

void fxrssi(int unit, bool backspace, SubsetSelect& s, std::string& err) {
  std::vector<unsigned char> rec;
  if (!engine::read_stmt_record(unit, rec, "E--READ ERROR", "FXRSSI", err)) return;
  fio::RecReader r(rec);
  r.text(4);
  s.ssno = r.i32();
  s.sttp = r.text(1)[0];
  s.small = r.i32();
  s.type = r.text(1)[0];
  // The fields are taken without a test after each; a record too short for them shows up here and
  // is reported as a read error.
  if (!r.ok()) return engine::read_failed(unit, fio::kShortRecord, "E--READ ERROR", "FXRSSI", err);
  if (!backspace) return;
  services::krbsp(unit, 1, err);
  if (iserr(err)) services::peret("FXRSSI");
}

void fxdeac(std::string_view caller, int unit, std::string_view kind, const DeacRun& run, bool lowmem,
            std::string& lastkind, int& number, std::string& err) {
  constexpr std::string_view kName = "FXDEAC";
  if (caller == "fx" && kind != "ss" && kind != "tr") {
    std::string text = "E-CALLER=fx. Unexpected ACTP:";
    // The prefix gives way to the kind so that both fit in 70 characters: a kind of 50 leaves 20
    // for the prefix.
    text = text.substr(0, 70 - std::min<std::size_t>(kind.size(), 70)) + std::string(kind);
    return internal_error(text, kName, err);
  }
  if (lowmem) return internal_error("E-Cannot work when LOWMEM is true", kName, err);
  lastkind = std::string(kind);
  if (kind == "3t" || kind == "st") {
    if (kind == "3t" && run.rwd) {
      bool iswr = false;
      run.rwd(iswr, number, err);
      lastkind = iswr ? "wr" : "??";
    } else if (kind == "st" && run.set) {
      run.set(number, err);
    } else {
      return internal_error("E-Unexpected ACTP", kName, err);
    }
  } else if (kind == "ss") {
    SubsetSelect s;
    // Read without backspacing, so the executors find the unit after this record and get the
    // relation number as an argument.
    fxrssi(unit, false, s, err);
    if (iserr(err)) return services::peret(kName);
    number = s.ssno;
    // A complement is picked out first, whatever the letter of its small set.
    if (s.type == 'C') {
      engine::fxssc("pv", unit, run.pvswitch, s.ssno, s.small, "DSSMP", err);
    } else if (s.sttp == 'n') {
      if (run.rf == nullptr) return internal_error("E-No reading unit", kName, err);
      engine::fxniss("pv", unit, s.ssno, *run.rf, run.pvswitch, err);
    } else if (s.sttp == 'i') {
      engine::fxiss("pv", unit, s.ssno, run.pvswitch, err);
    } else {
      return internal_error("E-Unexpected SETTP", kName, err);
    }
  } else if (kind == "tr") {
    if (run.units == nullptr) return internal_error("E-No data units", kName, err);
    engine::fxtrhd("pv", unit, run.transfer, *run.units, tables::pvinc5, tables::pvinc1, err);
  } else {
    return internal_error("E-Unexpected ACTP", kName, err);
  }
  if (iserr(err)) services::peret(kName);
}

}  // namespace extra_statements

#include "engine/transfer.h"

#include <new>

#include "engine/setrec.h"
#include "header_array/duphead.h"
#include "header_array/ha_find.h"
#include "header_array/ha_transfer.h"
#include "lifecycle/openfile.h"
#include "run_files/filenames.h"
#include "services/alloc.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/input.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/units.h"

namespace engine {

namespace {

using services::internal_error;
using services::iserr;
using services::peret;
namespace fio = services::fio;

constexpr std::string_view kName = "FXTRHD";
constexpr std::string_view kUnread = " % r";
constexpr std::string_view kUnwritten = " % w";

bool same_header(std::string_view a, std::string_view b) { return kr::same_text_nocase(a, b); }

// Whether some entry k of a statement table has header h and file `file`.
bool listed(std::string_view h, const kr::Vec1<std::string>& heads, const kr::Vec1<int>& files, int n, int file) {
  for (int k = 1; k <= n && k <= heads.size() && k <= files.size(); ++k)
    if (files(k) == file && !kr::rtrim(heads(k)).empty() && same_header(heads(k), h)) return true;
  return false;
}

// Whether a header of source file fln1 is read there: by a READ, or as the
// elements of a set or a subset.
bool read_from(std::string_view h, int fln1, const tables::pvinc5_t& t, const tables::pvinc1_t& r) {
  return listed(h, r.rdhd, r.rdfln, r.NUMRD, fln1) || listed(h, t.stelhd, t.stelfn, t.NUMST, fln1) ||
         listed(h, t.ssenhd, t.ssenfn, t.NUMSS, fln1);
}

// Whether header h of the source qualifies for a transfer of every unread
// (" % r") or unwritten (" % w") header to destination fln2.
bool qualifies(std::string_view h, std::string_view what, int fln1, int fln2, const tables::pvinc5_t& t,
               const tables::pvinc1_t& r) {
  if (kr::to_upper(h).starts_with("XX")) return false;
  if (listed(h, t.trhd, t.trfln2, t.NUMTR, fln2)) return false;
  if (fln2 < 0) return !read_from(h, fln1, t, r);
  if (listed(h, t.wrhd, t.wrfln, t.NUMWR, fln2)) return false;
  return what == kUnwritten || !read_from(h, fln1, t, r);
}

void message(std::string_view p1, std::string_view p2, std::string_view t1, std::string_view t2,
             std::string_view t3, std::string& err) {
  services::krtog('t', 0, p1, p2, "\\x", t1, t2, t3, 0, 0, 0.0f, 0.0f, err);
}

// Makes logical file `file` (its actual name of `version`) the one open on
// `unit` for reading ('r') or appending ('w').
void switch_file(int file, int version, int unit, int& current, char current_form, char type, tables::pvinc5_t& t,
                 std::string& err) {
  run_files::fxcfn(t.MMNFL, t.afn, file, version, err);
  if (!iserr(err))
    run_files::fxcofl(t.afn(file, version), unit, current, current_form, type, t.flfm(file), file, version, t.afs, 0,
                      err);
}

// Copies the qualifying headers (or the one named) from src to dst; the
// count of headers copied. A failure writes the traceback line here.
void copy_headers(const TransferRecord& rec, int src, int dst, const tables::pvinc5_t& t,
                  const tables::pvinc1_t& reads, int& copied, std::string& err) {
  copied = 0;
  if (rec.trhead != kUnread && rec.trhead != kUnwritten) {
    header_array::krtrhd(rec.trhead, src, dst, err);
    if (iserr(err)) return peret(kName);
    copied = 1;
    return;
  }
  int count = 0;
  std::vector<std::string> list;
  header_array::lsthd2(src, 1, 0, "MMHEAD", list, count, err);
  if (iserr(err)) return peret(kName);
  try {
    list.assign(std::size_t(std::max(count, 1)), std::string(4, ' '));
  } catch (const std::bad_alloc&) {
    return services::alloc_failed(services::kStatNoMemory, kName, err);
  }
  header_array::lsthd2(src, 0, int(list.size()), "MMHEAD", list, count, err);
  if (iserr(err)) return peret(kName);
  for (int k = 0; k < count && k < int(list.size()); ++k) {
    const std::string& h = list[std::size_t(k)];
    if (!qualifies(h, rec.trhead, rec.fln1, rec.fln2, t, reads)) continue;
    header_array::krtrhd(h, src, dst, err);
    if (iserr(err)) return peret(kName);
    ++copied;
  }
}

}  // namespace

bool transfer_record_parse(const std::vector<unsigned char>& bytes, TransferRecord& r) {
  fio::RecReader q(bytes);
  q.text(4);
  r.trhead = q.text(4);
  r.fln1 = q.i32();
  r.fln2 = q.i32();
  return q.ok();
}

void fxtrhd(std::string_view caller, int axsun, const TransferRun& run, run_files::datafile_units_t& units,
            tables::pvinc5_t& t, const tables::pvinc1_t& reads, std::string& err) {
  if (caller != "fx" && caller != "pv") return internal_error("E-Unexpected CALLER", kName, err);
  // The records are read whether or not the statement is due, so that the
  // statement file stays in step.
  if (caller == "fx" && !read_kind_record(axsun, "TR", "E-Expected TR", "", kName, err)) return;
  std::vector<unsigned char> bytes;
  if (!read_stmt_record(axsun, bytes, "", kName, err)) return;
  TransferRecord rec;
  if (!transfer_record_parse(bytes, rec)) {
    services::krrerr(axsun, fio::kShortRecord, err);
    return services::peretm(kName, err);
  }
  if (kr::rtrim(rec.trhead).empty()) return internal_error("E-TRHEAD is blank", kName, err);
  if (rec.fln1 < 1 || rec.fln1 > t.MMNFL) return internal_error("E-FLN1 problem", kName, err);
  const bool updated = rec.fln2 == -rec.fln1;
  if (!updated && (rec.fln2 < 1 || rec.fln2 > t.MMNFL)) return internal_error("E-FLN2 problem", kName, err);

  if (!run.fstpas || !(updated ? run.doud : run.dowr)) return;
  if (run.cp_approx && !run.cp_skip_acc) return;

  if (t.flfm(rec.fln1) != 'h') return internal_error("E-FLFM(FLN1) problem", kName, err);
  if (!updated) {
    if (t.flfm(rec.fln2) != 'h') return internal_error("E-FLFM(FLN2) problem", kName, err);
    if (kr::rtrim(t.fltyp(rec.fln2)) != "new") return internal_error("E-FLTYP(FLN2) problem", kName, err);
  }
  if (kr::rtrim(t.fltyp(rec.fln1)) != "old") return internal_error("E-FLTYP(FLN1) problem", kName, err);
  // Every unwritten header towards an updated file has no meaning: the
  // statement checker never writes that pair.
  if (updated && rec.trhead == kUnwritten) return internal_error("E-FLN2 problem", kName, err);

  if (run.echo1) {
    const std::string from(kr::rtrim(t.fllnam(rec.fln1)));
    const std::string head(kr::rtrim(rec.trhead));
    if (updated) {
      if (rec.trhead == kUnread)
        message("Transferring unread from file '%t' to updated file", "\\x", from, "", "", err);
      else
        message("Transferring \"%t\" from file '%t' to updated file", "\\x", head, from, "", err);
    } else {
      const std::string to(kr::rtrim(t.fllnam(rec.fln2)));
      if (rec.trhead == kUnread)
        message("Transferring unread from file '%t' to file '%t'", "\\x", from, to, "", err);
      else if (rec.trhead == kUnwritten)
        message("Transferring unwritten from file '%t' to file '%t'", "\\x", from, to, "", err);
      else
        message("Transferring \"%t\" from file '%t' to file '%t'", "\\x", head, from, to, err);
    }
    if (iserr(err)) return peret(kName);
  }

  // The source on the read unit, unless it is open there already.
  if (units.lfnord != rec.fln1) {
    switch_file(rec.fln1, units.rdfsno, units.rdun, units.lfnord, ' ', 'r', t, err);
    if (iserr(err)) return peret(kName);
  }

  int copied = 0;
  if (updated) {
    int unit = 0;
    services::krunit("new", unit, err);
    if (iserr(err)) return peret(kName);
    // On a failure the updated file is closed as it stands and its unit
    // given back.
    enum Trace { kDone, kPassOn, kRaised };
    auto fail = [&](Trace trace) {
      if (fio::connected(unit)) fio::close(unit);
      std::string ignored;
      services::krunit("end", unit, ignored);
      if (trace == kRaised) return services::peretm(kName, err);
      if (trace == kPassOn) peret(kName);
    };
    int ok = 0;
    lifecycle::opflpn(unit, t.afn(rec.fln1, 2), "WRO", "HEADER", ok, err);
    if (iserr(err)) return fail(kPassOn);
    if (ok != 1) {
      services::seterr(err, "E-Unable to open file");
      return fail(kRaised);
    }
    services::endseq(unit, "header", ok, err);
    if (iserr(err)) return fail(kPassOn);
    if (ok != 1) {
      services::seterr(err, "E-ENDSEQ failed");
      return fail(kRaised);
    }
    copy_headers(rec, units.rdun, unit, t, reads, copied, err);
    if (iserr(err)) return fail(kDone);
    t.flntru(rec.fln1) += copied;
    header_array::clnwhf(unit, "keep", err);
    if (iserr(err)) return fail(kPassOn);
    services::krunit("end", unit, err);
    if (iserr(err)) return peret(kName);
    return;
  }

  // The destination on the write unit, unless it is open there already.
  const int version = units.wrfsno;
  if (units.lfnowr != rec.fln2) {
    switch_file(rec.fln2, version, units.wrun, units.lfnowr, units.lffowr, 'w', t, err);
    if (iserr(err)) return peret(kName);
    units.lffowr = t.flfm(rec.fln2);
  }
  copy_headers(rec, units.rdun, units.wrun, t, reads, copied, err);
  if (iserr(err)) return;
  // Closed with the duplicate-header check, then open for appending again:
  // later WRITE and TRANSFER statements go on adding to it.
  const std::string name(kr::rtrim(t.afn(rec.fln2, version)));
  header_array::clnwhf(units.wrun, "keep", err);
  if (iserr(err)) return peret(kName);
  units.lfnowr = 0;
  run_files::remember_output(rec.fln2, version, 'h', name);
  run_files::output_checked(rec.fln2, version);
  switch_file(rec.fln2, version, units.wrun, units.lfnowr, units.lffowr, 'w', t, err);
  if (iserr(err)) return peret(kName);
  units.lffowr = t.flfm(rec.fln2);
}

}  // namespace engine

/*
 * Passes coefficient values between the engine and the running program through the procedures the
 * program registers in the shared fxstor. ssctri and ssritc go through copy_with, which refuses a
 * missing procedure and has room_for compare the caller's array with the coefficient's size before
 * the copy; ssctu calls its procedure directly. fxstor must be filled before these are called,
 * otherwise they report an internal error.
 */
#include "engine/storage.h"

#include "services/errors.h"
#include "services/message.h"
#include "tables/pvinc1.h"
#include "tables/sizing.h"

namespace engine {

fxstor_t fxstor;

using services::iserr;
using services::peret;

namespace {

// The coefficient's values must fit in the destination its type selects.
// Numbers outside the coefficient table are left to the program, which
// refuses them itself.
bool room_for(int csno, std::span<float> rcmem, std::span<int> icmem, std::string_view name, std::string& err) {
  const tables::pvinc1_t& t = tables::pvinc1;
  if (csno < 1 || csno > t.NUMCS || csno > t.cstp.size()) return true;
  int size = 0;
  tables::fxcvsiz("cs", csno, size, err);
  if (iserr(err)) {
    peret(name);
    return false;
  }
  // Type 'i' is measured against the integer store and other types against the real one; the
  // length of the store not selected does not matter.
  const long have = t.cstp(csno) == 'i' ? long(icmem.size()) : long(rcmem.size());
  if (have >= size) return true;
  services::krto2("\\n Coefficient number %i has %i values", "  but its destination holds fewer.", "", "", csno, size,
                  err);
  if (iserr(err)) {
    peret(name);
    return false;
  }
  services::internal_error("E-Copy destination too short", name, err);
  return false;
}

void copy_with(CopyProc proc, std::string_view name, int nst, const kr::Vec1<int>& ssz, int csno,
               std::span<float> rcmem, std::span<int> icmem, std::string& err) {
  // Tested before the length check, so a program without registered storage gets this error and
  // not one about sizes.
  if (proc == nullptr) return services::internal_error("E-No coefficient storage", name, err);
  if (!room_for(csno, rcmem, icmem, name, err)) return;
  proc(nst, ssz, csno, rcmem, icmem, err);
}

}  // namespace

void ssctri(int nst, const kr::Vec1<int>& ssz, int csno, std::span<float> rcmem, std::span<int> icmem,
            std::string& err) {
  copy_with(fxstor.ctri, "SSCTRI", nst, ssz, csno, rcmem, icmem, err);
}

void ssritc(int nst, const kr::Vec1<int>& ssz, int csno, std::span<float> rcmem, std::span<int> icmem,
            std::string& err) {
  copy_with(fxstor.ritc, "SSRITC", nst, ssz, csno, rcmem, icmem, err);
}

void ssctu(int nst, const kr::Vec1<int>& ssz, int csno, std::span<float> ucmem, std::string& err) {
  if (fxstor.ctu == nullptr) return services::internal_error("E-No coefficient storage", "SSCTU", err);
  fxstor.ctu(nst, ssz, csno, ucmem, err);
}

}  // namespace engine

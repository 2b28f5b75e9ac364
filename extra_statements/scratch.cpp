#include "extra_statements/scratch.h"

#include <algorithm>
#include <vector>

#include "services/errors.h"
#include "services/fio.h"
#include "services/message.h"

namespace extra_statements {

using services::iserr;

namespace {

// The one road of every failure: which record, then the read or write
// report and the traceback.
void failed(bool reading, int unit, int rec, int status, std::string& err) {
  const char* name = reading ? "FBGTRC" : "FBPTRC";
  services::krto1(reading ? "\\n [Attempting to read record number %i of direct %t.]"
                          : "\\n [Attempting to write record number %i of direct %t.]",
                  "access file", rec, err);
  if (iserr(err)) return services::peret(name);
  if (reading)
    services::krrerr(unit, status, err);
  else
    services::krwerr(unit, status, err);
  services::peretm(name, err);
}

}  // namespace

void fbgtrc(int unit, int rec, std::string& buf, std::string& err) {
  std::vector<unsigned char> bytes;
  int status = services::fio::read_direct(unit, rec, bytes);
  // A hole of the file reads as zero bytes: its record was never written
  // (records of these files are texts and never hold a zero byte).
  if (status == 0 && std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; }))
    status = services::fio::kNoSuchRecord;
  if (status == 0 && bytes.size() < buf.size()) status = services::fio::kShortRecord;
  if (status != 0) return failed(true, unit, rec, status, err);
  std::copy_n(bytes.begin(), buf.size(), buf.begin());
}

void fbptrc(int unit, int rec, const std::string& buf, std::string& err) {
  const int status = services::fio::write_direct(unit, rec, std::vector<unsigned char>(buf.begin(), buf.end()));
  if (status != 0) failed(false, unit, rec, status, err);
}

}  // namespace extra_statements

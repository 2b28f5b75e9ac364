#include "services/alloc.h"

#include <unistd.h>

#include "services/errors.h"

namespace services {

memcap_t memcap;

std::int64_t memory_limit() {
  if (memcap.limit_bytes > 0) return memcap.limit_bytes;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return INT64_MAX;
  return std::int64_t(pages) * std::int64_t(page);
}

void alloc_failed(int status, std::string_view name, std::string& err) {
  kraerr(status, err);
  peretm(name, err);
}

void free_failed(int status, std::string_view name, std::string& err) {
  krderr(status, err);
  peretm(name, err);
}

void unexpected_action(std::string_view name, std::string& err) { internal_error("E-Unexpected ACTION", name, err); }

}  // namespace services

// Answers from a Stored-input file (and the terminal after it, which reads
// an empty standard input): the first byte chooses a batch run or recovery
// mode, the rest is the file. Every kind of tested answer is asked in turn.
#include <cstdint>
#include <string>

#include "common.h"
#include "services/answers.h"
#include "services/fio.h"
#include "services/input.h"
#include "services/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  krfuzz::run_one([&] {
    services::krsrec((data[0] & 1) != 0 ? 1 : 0);
    krfuzz::write_input("answers.sti", data + 1, size - 1);
    int unit = krfuzz::new_unit();
    services::fio::OpenSpec spec;
    spec.name = "answers.sti";
    spec.status = "old";
    if (services::fio::open(unit, spec) != 0) return;
    std::string err;
    services::krssti((data[0] & 2) != 0 ? 'a' : 'u', unit, err);
    if (!err.empty()) return;
    int value = 0;
    services::krinnt(value, err);
    err.clear();
    services::krinim(value, -5, err);
    err.clear();
    services::krbet(1, 20, value, err);
    err.clear();
    char answer = ' ';
    services::ansck(answer, "ynq", err);
    err.clear();
    kr::Vec1<int> values(12, 0);
    services::krinia(12, values, 1, 4, 3, err);
    err.clear();
    int done = 0;
    services::krini2(0, "kr", 12, values, 2, 5, 2, done, err);
    err.clear();
    std::string line(512, ' ');
    services::krincs(line, err);
    err.clear();
    int num = 0, valid = 0;
    services::krpli(line, 12, num, values, valid, err);
    err.clear();
    for (int i = 0; i < 4; ++i) {
      std::string l(512, ' ');
      services::krinc2(0, l, done, err);
      if (!err.empty()) break;
      int newlen = 0;
      services::krisex(l, newlen, err);
    }
  });
  return 0;
}

// Conflicts of a new write of a header (by an extra WRITE or TRANSFER)
// with the writes already known: earlier WRITE and TRANSFER statements, and
// the model's READ statements, each of which means a write of the same
// header to the updated version of the file it reads.
#pragma once

#include <string>
#include <string_view>

#include "extra_statements/checker.h"
#include "services/kr_types.h"

namespace extra_statements {

// The writes known so far. A transfer to the updated version of file G holds
// -G as its to-file; a TRANSFER checker puts the new transfer at position
// ntr + 1 (its from-file is read there).
struct WriteTables {
  int nwr = 0;
  const kr::Vec1<int>* wrfln = nullptr;
  const kr::Vec1<std::string>* wrhd = nullptr;
  int ntr = 0;
  const kr::Vec1<int>* trfln1 = nullptr;
  const kr::Vec1<int>* trfln2 = nullptr;
  const kr::Vec1<std::string>* trhd = nullptr;
  int nrd = 0;
  const kr::Vec1<int>* rdfln = nullptr;
  const kr::Vec1<std::string>* rdhd = nullptr;
  const kr::Vec1<std::string>* fllnam = nullptr;  // logical file names
};

// The codes that stand for a header in a TRANSFER of whole files.
inline constexpr std::string_view kAllUnread = " % r";
inline constexpr std::string_view kAllUnwritten = " % w";

// Checks the write of header h (or a whole-file code) to file f: type "w"
// the file itself, "u" its updated version. Each conflict is a semantic
// error with its message; conflict is 1 when one was reported.
void fbswtr(int f, std::string_view h, char type, const WriteTables& w, const RepCtx& ctx, int& conflict,
            std::string& err);

}  // namespace extra_statements

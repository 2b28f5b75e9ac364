// The file clause of extra statements, checked one token at a time:
// "FROM FILE name HEADER "hd"" for set elements read from a file,
// "TO FILE name [HEADER "hd" [LONGNAME "ln"]]" or "TO TERMINAL" for a write,
// "TO FILE name" for a write of all sets; and the test of one keyword.
#pragma once

#include <string>
#include <string_view>

#include "extra_statements/checker.h"
#include "services/kr_types.h"

namespace extra_statements {

// The logical files known to the checker: names, status words ("old",
// "new", ...) and kind letters ("h" Header Array).
struct FileTable {
  int capacity = 0;
  int count = 0;
  const kr::Vec1<std::string>* names = nullptr;
  const kr::Vec1<std::string>* status = nullptr;
  const kr::Vec1<char>* kind = nullptr;
};

// Whether a token of kind "n" is the keyword, any case, at its full length.
bool is_keyword(std::string_view text, char kind, std::string_view keyword, std::string& err);

// mismatch 0 when the token is the name keyword (any case); otherwise 1, a
// syntax error and " Expecting '<keyword>'.".
void fbsxw(std::string_view text, char kind, const RepCtx& ctx, std::string_view keyword, int& mismatch,
           std::string& err);

// Results of a file clause kept by the caller across the calls.
struct FileClause {
  int state = 1;          // set to 1 at the start of the clause
  int fileno = 0;         // logical file (-1 the terminal, 0 unknown or not yet given)
  std::string header;     // 4 characters
  std::string longname;   // 70 characters
};

// One token of the clause. type: "r" reading set elements, "w" writing
// coefficients, "S" writing all sets. On return: mismatch 1 when the token
// did not fit (reported); complete 1 when the clause has ended, the token
// belonging to it only when used is 1.
void fbsloc(char type, FileClause& fc, std::string_view text, char kind, const RepCtx& ctx, bool harequired,
            int& complete, int& mismatch, int& used, const FileTable& files, std::string& err);

// The long-name result of a blank quoted long name.
inline constexpr std::string_view kBlankLongName = " % Blank long name %";

}  // namespace extra_statements

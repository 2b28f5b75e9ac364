// The choice of components from the Command file: every statement that
// begins with a keyword phrase ("cumulatively-retained endogenous",
// "XAC-retained", "subtotal") names variables, components and the commands
// %all, %none, %macro and %scalar; the choice is handed back in pointer form.
#pragma once

#include <string>
#include <string_view>

#include "command_file/arglist.h"
#include "command_file/choice.h"
#include "command_file/compnum.h"
#include "services/kr_types.h"
#include "tables/krcm.h"

namespace command_file {

// The variables' arguments, for choosing by the sets of the arguments:
// argument count nargs(v) and the set numbers argsets(argstart(v) + k),
// k = 1..nargs(v).
struct VarArgs {
  const kr::Vec1<int>& nargs;
  const kr::Vec1<int>& argstart;
  const kr::Vec1<int>& argsets;
};

// Chooses every eligible variable whose argument sets are exactly
// sets(1..nsets) (none: the variables without arguments), through requests
// for all their components; chosen receives how many.
void chsvs(std::string_view eligibility, std::string_view property, const ChoiceVars& vars, const VarArgs& args,
           const kr::Vec1<std::string>& setnames, ChoiceLetters& letters, const kr::Vec1<int>& el, kr::Vec1<int>& ch,
           int width, int nsets, const kr::Vec1<int>& sets, char final_letter, int& chosen, std::string& err);

// What cmchss reads and fills.
struct CmfChoice {
  std::string_view eligibility;  // such as "endogenous"
  std::string_view keyword;      // the leading words of the statements
  char deflt = 'a';              // without statements: "a" eligible, "d" the default, "n" none, "?" an error
  const ChoiceVars& vars;
  const VarArgs& args;
  const kr::Vec1<std::string>& setnames;
  int capacity = 0;              // of the result list, reported as capname
  std::string capname;
  const kr::Vec1<int>& el;       // the eligibility in pointer form
  int ellen = 0;
  const kr::Vec1<int>& ellist;
  const kr::Vec1<int>& defch;    // the default choice in pointer form
  int deflen = 0;
  const kr::Vec1<int>& deflist;
  kr::Vec1<int>& ch;             // the result in pointer form
  int& chlen;
  kr::Vec1<int>& chlist;
  kr::Vec1<char>& elig;          // letter forms, from position 1
  kr::Vec1<char>& choice;
  kr::Vec1<int>& nominated;      // component numbers of one item
  int nomcap = 0;
  std::string nomname;
  std::string& description;      // of a subtotal; its size is its capacity
  const kr::Vec1<std::string>* alt_names = nullptr;
  int width = 80;
  int setinfo = 0;  // the set names (setnames(1..nsets)) may be used
  int nsets = 0;
};

// Reads the statements of c.keyword (a "subtotal" statement one at a time)
// and sets the result; total receives the number of components chosen.
void cmchss(CmfChoice& c, long long& total, tables::krcm_t& cm, std::string& err);

// Reads the bracketed argument list that begins in the word at offset
// start of statement n; endoff is the offset after the word holding ")".
void cmgas(int n, int start, int& endoff, const kr::Vec1<std::string>& setnames, int nsets, int elements_ok,
           ArgList& a, const tables::krcm_t& cm, std::string& err);

// Reads a variable name at offset start of statement n and the component
// numbers after it; endoff is where the next item begins.
void cmgvcl(int n, int start, int& endoff, std::string& name, char& which, const ChoiceVars& vars,
            const kr::Vec1<std::string>* alt_names, CompList& nominated, const tables::krcm_t& cm, std::string& err);

}  // namespace command_file

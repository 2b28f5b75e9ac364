// The choice of components made at the terminal (or from a Stored-input
// file): a menu of the ways of choosing (all, none, the macros, one or a few
// variables, some components of some variables, lists of commands), run
// until a valid choice is made; the result is handed back in pointer form.
// The list mode has a command language of its own: "a" and "s" with lists of
// variables, argument patterns and components, "m", "w", "c", "f", "q", "?".
#pragma once

#include <string>
#include <string_view>

#include "command_file/argcomp.h"
#include "command_file/choice.h"
#include "command_file/cmchoice.h"
#include "services/kr_types.h"

namespace command_file {

// What a dialogue reads and fills.
struct ChoiceDialog {
  std::string_view eligibility;  // such as "endogenous"
  std::string_view property;     // such as "cumulatively-retained endogenous"
  std::string_view menu;         // allowed menu letters, among "amn1fsLw"
  const ChoiceVars& vars;        // vstart is filled by the dialogue
  int capacity = 0;              // of chlist, reported as capname
  std::string capname;
  const kr::Vec1<int>& el;       // the eligibility in pointer form
  int ellen = 0;
  const kr::Vec1<int>& ellist;
  kr::Vec1<int>& ch;             // the result in pointer form; chlist(numvc + 1 ..)
  int& chlen;                    // also holds the component numbers being nominated
  kr::Vec1<int>& chlist;
  kr::Vec1<int>& vstart;         // the same array as vars.vstart
  int width = 80;                // of input lines and listings
  kr::Vec1<char>& elig;          // letter forms, from position 1
  kr::Vec1<char>& choice;
  // For the list mode: set names and the variables' argument sets.
  const VarArgs* args = nullptr;
  const kr::Vec1<std::string>* setnames = nullptr;
  int nsets = 0;
  int setinfo = 0;  // set names and argument sets may be used
  const SetTable* settable = nullptr;  // elements and subsets, for "a x(COM,\"r1\")"
  // The order in which the user named the variables, when asked for.
  int keep_order = 0;
  kr::Vec1<int>* order = nullptr;
  int ordcap = 0;
  int nord = 0;
};

// Conducts the dialogue; total receives the number of components chosen.
void chss(ChoiceDialog& d, long long& total, std::string& err);

// The list mode, from an empty choice: commands are read until "f" (the
// choice is kept) or "q" (quit set: the caller asks again).
void chssl(ChoiceDialog& d, int& quit, std::string& err);

// Lists, on unit (0: the terminal), the variables with eligible components.
void whichc(int unit, const ChoiceDialog& d, std::string& err);
// Lists, on unit, the variables chosen so far (choice letter 'y').
void chwch(int unit, const ChoiceDialog& d, std::string& err);

}  // namespace command_file

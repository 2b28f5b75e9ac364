// A choice of components: which components of which variables have a
// property (exogenous, shocked, retained, summed over). It is held in two
// forms used side by side: the pointer form (a count per variable and a list
// of the chosen component numbers of the variables only partly chosen) and
// the letter form (one letter per component, all variables one after
// another). Requests for all or some components of one named variable are
// applied to the letter form with every check and message.
#pragma once

#include <string>
#include <string_view>

#include "services/kr_types.h"

namespace command_file {

// The variables as a choice sees them: NUMVC variables, each with its name
// (15 characters) and component count NCOMP(v); VSTART(v) is the number of
// components of the variables before v.
struct ChoiceVars {
  int numvc = 0;
  const kr::Vec1<std::string>& names;
  const kr::Vec1<int>& ncomp;
  const kr::Vec1<int>& vstart;
};

// Copies a choice in pointer form.
void eqptr(int numvc, const kr::Vec1<int>& counts, int len, const kr::Vec1<int>& list, kr::Vec1<int>& tcounts,
           int& tlen, kr::Vec1<int>& tlist);
// The empty choice.
void zroptr(int numvc, kr::Vec1<int>& counts, int& len);
// Every eligible variable without arguments (one component) chosen; returns
// how many.
int mcptr(int numvc, const kr::Vec1<int>& ncomp, const kr::Vec1<int>& elig, kr::Vec1<int>& counts, int& len);

// Pointer form to letter form: letters(start) .. letters(start + total - 1)
// become `deflt`, then the chosen components become `letter`.
void ssltc(char letter, char deflt, const kr::Vec1<int>& counts, const kr::Vec1<int>& list, const kr::Vec1<int>& ncomp,
           int total, int numvc, kr::Vec1<char>& letters, int start, std::string& err);
// As ssltc; with keep set the letters are not first reset.
void ssltc2(int keep, char letter, char deflt, const kr::Vec1<int>& counts, const kr::Vec1<int>& list,
            const kr::Vec1<int>& ncomp, int total, int numvc, kr::Vec1<char>& letters, int start, std::string& err);
// Letter form to pointer form: the components with `letter`, their count per
// variable checked against expected(countoff + v); the list is written from
// listoff + 1 within `capacity` places (reported by capname).
void ssctl(char letter, int start, const kr::Vec1<char>& letters, int numvc, const kr::Vec1<int>& ncomp, int countoff,
           const kr::Vec1<int>& expected, int capacity, std::string_view capname, int listoff, kr::Vec1<int>& list,
           int& len, std::string& err);

// The letters a request reads and changes: a component at global position p
// has its eligibility letter at elig(eligoff + p) and its choice letter at
// choice(choiceoff + p).
struct ChoiceLetters {
  const kr::Vec1<char>& elig;
  int eligoff = 0;
  kr::Vec1<char>& choice;
  int choiceoff = 0;
};

// One request: all ('a') or the nominated ('s') components of the variable
// named.
struct ChoiceRequest {
  std::string_view name;                 // as typed
  char which = 'a';
  char final_letter = 'y', marker = 't';
  const kr::Vec1<int>* nominated = nullptr;
  int nomoff = 0, nnom = 0;
  int check = 0;                         // only eligible components may be chosen
  char elig_letter = 'y';
  int width = 80;                        // for listing component numbers
  const kr::Vec1<std::string>* alt_names = nullptr;  // searched when the name is not a variable
  int cmf_position = 0;                  // report the Command-file position before a complaint
  int statement = 0, charoff = 0;
  int shock_no_exog = 0;                 // shocks allowed on variables with no exogenous component
};

// Applies one request. eligibility (such as "endogenous") and property
// (such as "shocked") are the texts of the messages; el(v) are the eligible
// counts and ch(v) the chosen counts, kept in step. v receives the variable
// found, newly and already the components newly given the property and
// those that had it; success is 0 when the request was refused (asked again
// in recovery mode, an error otherwise).
void cai1v2(const ChoiceVars& vars, std::string_view eligibility, std::string_view property, ChoiceLetters& letters,
            const ChoiceRequest& req, const kr::Vec1<int>& el, kr::Vec1<int>& ch, int& v, int& newly, int& already,
            int& success, std::string& err);

}  // namespace command_file

/*
 * Keeps a choice of components in two forms, converts between them, and applies a user's request
 * to the choice. In pointer form each variable has a count, and a shared list holds component
 * numbers only for variables that are partly chosen; in letter form each component has one
 * character, variable after variable. ssltc and ssltc2 go from pointers to letters and ssctl goes
 * back. cai1v2 checks a request first, then changes letters and counts together, so that a later
 * ssctl finds them in agreement. The arrays belong to the caller.
 */
#include "command_file/choice.h"

#include <cstdlib>

#include "command_file/access.h"
#include "command_file/complist.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/settings.h"
#include "services/words.h"
#include "tables/krcm.h"

namespace command_file {

using namespace services;

namespace {

}  // namespace

// tlist must have room for len entries and tcounts for numvc; neither is tested here.
void eqptr(int numvc, const kr::Vec1<int>& counts, int len, const kr::Vec1<int>& list, kr::Vec1<int>& tcounts,
           int& tlen, kr::Vec1<int>& tlist) {
  for (int v = 1; v <= numvc; ++v) tcounts(v) = counts(v);
  tlen = len;
  for (int i = 1; i <= len; ++i) tlist(i) = list(i);
}

void zroptr(int numvc, kr::Vec1<int>& counts, int& len) {
  for (int v = 1; v <= numvc; ++v) counts(v) = 0;
  len = 0;
}

int mcptr(int numvc, const kr::Vec1<int>& ncomp, const kr::Vec1<int>& elig, kr::Vec1<int>& counts, int& len) {
  int chosen = 0;
  for (int v = 1; v <= numvc; ++v) {
    counts(v) = ncomp(v) == 1 && elig(v) == 1 ? 1 : 0;
    chosen += counts(v);
  }
  // A macro has one component, so a chosen one is wholly chosen and needs no list entries. The
  // list is therefore empty whatever the number of macros.
  len = 0;
  return chosen;
}

// total must cover the sum of ncomp over the variables, because the test of the array's size rests
// on it alone. With components 3, 2, 4, counts 3, 0, 2, list 1, 4 and start 1, letters 1 to 3 are
// set, 4 and 5 are passed over, and 6 and 9 are set.
void ssltc2(int keep, char letter, char deflt, const kr::Vec1<int>& counts, const kr::Vec1<int>& list,
            const kr::Vec1<int>& ncomp, int total, int numvc, kr::Vec1<char>& letters, int start, std::string& err) {
  tstlei(start + total - 1, int(letters.size()), "E 1 110", err);
  if (iserr(err)) return peretm("SSLTC2", err);
  // With keep set, letters from earlier calls survive wherever this choice does not write, so
  // several choices can be laid over one another.
  if (keep == 0)
    for (int p = start; p <= start + total - 1; ++p) letters(p) = deflt;
  int first = start, next = 0;
  for (int v = 1; v <= numvc; ++v) {
    const int n = ncomp(v);
    if (counts(v) == n) {
      for (int j = 0; j < n; ++j) letters(first + j) = letter;
    } else if (counts(v) > 0) {
      for (int k = 1; k <= counts(v); ++k) {
        // next runs on across variables, since the list has no marks between them. Entries must be
        // in variable order and present only for partly chosen variables, or later ones are read
        // for the wrong variable.
        const int j = list(++next);
        if (j < 1 || j > n) return internal_error("E-Component out of range", "SSLTC2", err);
        letters(first + j - 1) = letter;
      }
    }
    first += n;
  }
}

void ssltc(char letter, char deflt, const kr::Vec1<int>& counts, const kr::Vec1<int>& list, const kr::Vec1<int>& ncomp,
           int total, int numvc, kr::Vec1<char>& letters, int start, std::string& err) {
  ssltc2(0, letter, deflt, counts, list, ncomp, total, numvc, letters, start, err);
  if (iserr(err)) peret("SSLTC ");
}

// The reverse of ssltc2. Letters "yyynnynny" for components 3, 2, 4 give counts 3, 0, 2 and the
// list 1, 4. After an error, len and list may be partly filled.
void ssctl(char letter, int start, const kr::Vec1<char>& letters, int numvc, const kr::Vec1<int>& ncomp, int countoff,
           const kr::Vec1<int>& expected, int capacity, std::string_view capname, int listoff, kr::Vec1<int>& list,
           int& len, std::string& err) {
  len = 0;
  int first = start;
  for (int v = 1; v <= numvc; ++v) {
    const int n = ncomp(v);
    bool same = true;
    for (int j = 1; j < n && same; ++j) same = letters(first + j) == letters(first);
    int count = 0;
    if (same) {
      // A uniform variable adds nothing to the list, as its count says it all. The test of n comes
      // first because a variable with no components has no letter of its own to read.
      count = n > 0 && letters(first) == letter ? n : 0;
    } else {
      for (int j = 1; j <= n; ++j) {
        if (letters(first + j - 1) != letter) continue;
        incpar(listoff + len + 1, capacity, capname, err);
        if (iserr(err)) return peret("SSCTL ");
        list(listoff + ++len) = j;
        ++count;
      }
    }
    if (count != expected(countoff + v)) return internal_error("E-Count mismatch", "SSCTL ", err);
    first += n;
  }
}

// Three outcomes: success 1; success 0 with err clear, which is a refusal already reported in
// recovery mode; or err set. newly and already are set only on success, but v is set as soon as
// the name is found.
void cai1v2(const ChoiceVars& vars, std::string_view eligibility, std::string_view property, ChoiceLetters& lt,
            const ChoiceRequest& req, const kr::Vec1<int>& el, kr::Vec1<int>& ch, int& v, int& newly, int& already,
            int& success, std::string& err) {
  if (req.which != 'a' && req.which != 's') return internal_error("E-Unexpected WHICH", "CAI1V2", err);
  success = 0;
  int cmf = 0;
  krcmdf(cmf, err);
  if (iserr(err)) return peret("CAI1V2");
  if (req.width > 80) return internal_error("E-LINE not long enough", "CAI1V2", err);
  if (property.size() > 80) return internal_error("E-SSDSC2 not long enough", "CAI1V2", err);
  // Shock requests of this kind use their own letters, to tell components shocked for the first
  // time from those shocked before.
  const bool shock = property == "shocked" && req.marker == '?' &&
                     (req.final_letter == 'a' || req.final_letter == 't');
  const std::string describe =
      shock ? std::string(req.final_letter == 'a' ? "\"ashocked\"" : "\"tshocked\"") : std::string(property);

  // The refusal of a request: nothing has been changed.
  auto refuse = [&](std::string_view name) {
    if (!name.empty()) krto1(" (No change made to components of '%t'.)", name, 0, err);
    if (iserr(err)) return peret("CAI1V2");
    int rec = 0;
    krrec(rec, err);
    if (iserr(err)) return peret("CAI1V2");
    if (rec != 0) return;
    seterr(err, "E-Unexpected input in non-recovery mode");
    peretm("CAI1V2", err);
  };
  // The Command-file statement shown before a complaint.
  auto position = [&] {
    if (cmf == 0 || req.cmf_position == 0) return;
    const tables::krcm_t& cm = tables::krcm;
    cmsep("sm", req.statement, std::abs(cm.cmst(req.statement)) + req.charoff - 1, cm, err);
  };

  int found = 0, index = 0;
  gicfd(req.name, vars.numvc, vars.names, 1, vars.numvc, found, index, err);
  if (!iserr(err) && found == 0 && req.alt_names != nullptr)
    gicfd(req.name, int(req.alt_names->size()), *req.alt_names, 1, int(req.alt_names->size()), found, index, err);
  if (iserr(err)) return peret("CAI1V2");
  if (found == 0) {
    krto1(" '%t' is not one of the variables.", req.name, 0, err);
    return refuse("");
  }
  v = index;
  const int n = vars.ncomp(v), vstart = vars.vstart(v);
  const std::string name(kr::rtrim(vars.names(v)));
  auto nominee = [&](int k) { return (*req.nominated)(req.nomoff + k); };
  auto eligible = [&](int j) { return req.check == 0 || lt.elig(lt.eligoff + vstart + j) == req.elig_letter; };

  int processed = 0, old = 0, fresh = 0;
  bool nothing = false;  // go on without processing anything
  if (req.check != 0 && (req.which == 'a' || req.nnom >= 1) && el(v) == 0) {
    // In these cases having nothing eligible is no mistake: the request succeeds with no
    // components processed.
    if ((req.which == 'a' && n == 0) || property == "summed over" || (property == "shocked" && req.shock_no_exog != 0)) {
      nothing = true;
    } else {
      position();
      if (!iserr(err))
        krtog('t', 0, "\\n No components of '%t' are %t.", " Hence none can be chosen to be %t.", "\\x", name,
              eligibility, property, 0, 0, 0.0f, 0.0f, err);
      if (iserr(err)) return peret("CAI1V2");
      return refuse(name);
    }
  }
  // All nominations are checked before any letter is changed, so that a refusal leaves the choice
  // as it was. Only the first bad one is reported.
  if (!nothing && req.which == 's') {
    auto complain = [&](std::string_view p1, std::string_view t1, int i1) {
      position();
      if (!iserr(err))
        krtog('t', 0, p1, " Variable '%t' only has %i components.", "\\x", t1.empty() ? name : std::string(t1),
              t1.empty() ? "" : name, "", i1, n, 0.0f, 0.0f, err);
    };
    bool bad = false;
    if (req.nnom > n) {
      complain("\\n The number of components nominated (%i) %s", "is out of range.", req.nnom);
      bad = true;
    }
    for (int k = 1; k <= req.nnom && !bad; ++k) {
      const int j = nominee(k);
      // The range is tested before eligible(j), which would otherwise read a letter of another
      // variable.
      if (j < 1 || j > n) {
        complain("\\n Component number %i chosen is out of range.", "", j);
        bad = true;
      } else if (!eligible(j)) {
        position();
        if (!iserr(err))
          krtog('t', 0, "\\n Component number %i of variable '%t'", " is not\\b %t", "\\x", name, eligibility, "", j, 0,
                0.0f, 0.0f, err);
        if (!iserr(err)) krto1("  and so it cannot be chosen to be %t.", property, 0, err);
        bad = true;
      }
    }
    if (iserr(err)) return peret("CAI1V2");
    if (bad) return refuse(name);
  }

  // Marking the components of the request.
  const int visits = nothing ? 0 : (req.which == 'a' ? n : req.nnom);
  // Components first get the marker and not the final letter, so that the report can tell this
  // request's components from earlier ones. Nominations must be distinct, because processed counts
  // visits while the report counts components.
  for (int k = 1; k <= visits; ++k) {
    const int j = req.which == 'a' ? k : nominee(k);
    if (!eligible(j)) continue;
    char& L = lt.choice(lt.choiceoff + vstart + j);
    if (L == req.final_letter || (shock && req.final_letter == 't' && L == 'a')) ++old;
    if (!shock) {
      L = req.marker;
    } else if (L == 'n') {
      L = req.marker;
      ++fresh;
    } else if (L == 'y' || L == 'a' || L == 't') {
      L = '+';
    } else {
      return internal_error("E-Unexpected SUBSET case 0", "CAI1V2", err);
    }
    ++processed;
  }
  // Only components new to the choice raise the count. If 1 and 2 are chosen and 2 and 4 are asked
  // for, processed is 2 and old is 1, so the count goes from 2 to 3. For a shock only letters that
  // were 'n' count as new.
  ch(v) += shock ? fresh : processed - old;
  if (!nothing && req.which == 'a' && req.check != 0 && processed != el(v))
    return internal_error("E-BGCOMP,BIGSET,BIGVAL problem", "CAI1V2", err);

  // The final letters, and the report.
  auto finish = [&](char& L) {
    if (!shock) {
      L = req.final_letter;
    } else if (L == req.marker) {
      L = 'N';
    } else if (L == '+') {
      L = req.final_letter == 'a' ? 'A' : 'T';
    } else {
      return false;
    }
    return true;
  };
  // A variable with no components also comes here, with nothing to relabel. One that has
  // components but none processed gets neither report.
  if (processed == n && (!nothing || n == 0)) {
    krtog('t', 0, " (All components of '%t' chosen to be\\b %t.)", "\\x", "\\x", name, describe, "", 0, 0, 0.0f, 0.0f,
          err);
    if (iserr(err)) return peret("CAI1V2");
    for (int j = 1; j <= n; ++j)
      if (!finish(lt.choice(lt.choiceoff + vstart + j))) return internal_error("E-Unexpected SUBSET case 1", "CAI1V2", err);
  } else if (processed > 0) {
    ListStream stream;
    int listed = 0;
    for (int j = 1; j <= n; ++j) {
      char& L = lt.choice(lt.choiceoff + vstart + j);
      if (L != req.marker && !(shock && L == '+')) continue;
      if (listed++ == 0)
        krtog('t', 0, " (The following components of '%t'", " have been chosen to be\\b %t :", "\\x", name, describe, "",
              0, 0, 0.0f, 0.0f, err);
      if (!iserr(err)) krlstc(0, req.width, stream, 1, j, err);
      if (iserr(err)) return peret("CAI1V2");
      finish(L);
    }
    tsteqi(listed, processed, "E 1 320", err);
    if (!iserr(err)) krlstc(0, req.width, stream, 0, 0, err);
    if (iserr(err)) return peret("CAI1V2");
  }
  if (old > 0) {
    krto2("\\n (%i of these components were already %t.)", "\\x", describe, "", old, 0, err);
    if (iserr(err)) return peret("CAI1V2");
  }
  newly = processed - old;
  already = old;
  success = 1;
}

}  // namespace command_file

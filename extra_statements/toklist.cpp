/*
 * Packs statement tokens into 4-character records and unpacks them again. fbttk0 builds all of a
 * token's records before storing the first; the other writers are thin layers over it. Decoding
 * starts in fbnxpt, which reads the code and hands over to fbnxti for integers or fbnxtc for text,
 * and fbnxt2 joins several tokens into one construct. Both directions reach storage through
 * put_record and get_record, so memory and file share one format. Positions count from 1.
 */
#include "extra_statements/toklist.h"

#include "extra_statements/checker.h"
#include "extra_statements/scratch.h"
#include "services/errors.h"
#include "services/message.h"
#include "services/run_state.h"
#include "services/strings.h"

namespace extra_statements {

using services::iserr;
using services::peret;

namespace {

// Errors of the list routines are internal errors: notice and traceback.
void internal(std::string& err, std::string_view text, std::string_view name) {
  services::seterr(err, text);
  services::krpger(0);
  services::peretm(name, err);
}

struct KindCode {
  std::string_view kind;
  char code;
  bool integer;
};
// The codes must stay distinct and in step with kind_of_code and integer_code, since a decoder has
// just the code to go by.
constexpr KindCode kKinds[] = {
    {"rv", 'C', true},  {"ar", 'A', true},  {"vv", 'V', true},  {"ln", 'F', true},  {"st", 'S', true},
    {"in", 'I', true},  {"el", 'E', true},  {"jn", 'J', true},  {"os", 'o', true},  {"i*", 'i', true},
    {"j*", 'j', true},  {"ex", 'e', true},  {"df", 'd', true},  {"mp", 'm', true},  {"np", 'n', true},
    {"op", 'O', false}, {"rc", 'R', false}, {"fn", 'f', false}, {"hd", 'H', false}, {"lg", 'L', false},
    {"$p", 'p', false},
};

// Kind read back from a record code ("" for a code that is no token's).
std::string_view kind_of_code(char code) {
  // Several codes share a kind: "jn" is written as J and comes back as "in", "np" as n and comes
  // back as "mp". 'o' and '*' have no kind, so a position on an offset or a text continuation ends
  // in fbnxpt as an unexpected token.
  switch (code) {
    case 'I': case 'J': return "in";
    case 'i': case 'j': return "i*";
    case 'E': return "el";
    case 'S': return "st";
    case 'V': return "vv";
    case 'A': return "ar";
    case 'C': return "rv";
    case 'F': return "ln";
    case 'e': return "ex";
    case 'd': return "df";
    case 'm': case 'n': return "mp";
    case 'O': case 'X': return "op";
    case 'R': return "rc";
    case 'f': return "fn";
    case 'H': return "hd";
    case 'L': return "lg";
    case 'p': return "$p";
    default: return "";
  }
}
// Has to name the same codes as the integer flag in kKinds; a code left out would be decoded as
// text.
bool integer_code(char code) { return std::string_view("IJijESVACFedmno").find(code) != std::string_view::npos; }

// Operators longer than three characters, by their first three.
constexpr std::string_view kLongOps[][2] = {
    {"RSU", "RSUM"},  {"VSU", "VSUM"},  {"ESU", "ESUM"},  {"EAL", "EALL"},  {"BRE", "BREAD"},
    {"ERE", "EREAD"}, {"BWR", "BWRIT"}, {"EWR", "EWRIT"}, {"BDI", "BDISP"}, {"EDI", "EDISP"},
    {"BFA", "BFARG"}, {"EFA", "EFARG"}, {"BCO", "BCOND"}, {"ECO", "ECOND"}, {"RPR", "RPROD"},
    {"EPR", "EPROD"}, {"MAX", "MAXS"},  {"EMA", "EMAXS"}, {"MIN", "MINS"},  {"EMI", "EMINS"},
};

void put_record(int tkfun, TokenArray& tk, int at, const std::string& rec, std::string& err) {
  if (tkfun != 0) return fbptrc(tkfun, at, rec, err);
  tk(at) = rec;
}

// A record from memory is padded to 4 characters, which lets the decoders index rec[3] and cut
// substr(1, 3) without a length test.
void get_record(int tkfun, const TokenArray& tk, int at, std::string& rec, std::string& err) {
  if (tkfun != 0) {
    rec.assign(4, ' ');
    return fbgtrc(tkfun, at, rec, err);
  }
  rec = kr::pad(tk(at), 4);
}

// A decimal field of a record: blanks ignored, an optional leading "-".
bool parse_field(std::string_view field, int& value) {
  // An all-blank field is 0; a lone "-" or a stray character gives false and leaves value alone.
  // Callers pass at most 6 characters, so the result fits an int.
  std::string digits;
  for (char c : field)
    if (c != ' ') digits += c;
  if (digits.empty()) {
    value = 0;
    return true;
  }
  long long v = 0;
  std::size_t i = digits[0] == '-' ? 1 : 0;
  if (i == digits.size()) return false;
  for (; i < digits.size(); ++i) {
    if (digits[i] < '0' || digits[i] > '9') return false;
    v = v * 10 + (digits[i] - '0');
  }
  value = int(digits[0] == '-' ? -v : v);
  return true;
}

}  // namespace

// Integers take one record up to 3 characters and two up to 6, operators take one, other text one
// per 3 characters. nrec is set before countonly is looked at, so a caller can learn the size
// without position or room being checked.
void fbttk0(int tkfun, int capacity, std::string_view capname, TokenArray& tk, int pos, std::string_view kind,
            int ival, std::string_view text, int& nrec, bool countonly, std::string& err) {
  const KindCode* kc = nullptr;
  for (const auto& k : kKinds)
    if (k.kind == kind) kc = &k;
  if (kc == nullptr) return internal(err, "E-Unexpected TKTPE", "FBTTK0");
  std::vector<std::string> recs;
  if (kc->integer) {
    std::string digits(12, ' ');
    int n = 0;
    services::kraitc(ival, digits, n, err);
    if (iserr(err)) return peret("FBTTK0");
    digits.resize(std::size_t(n));
    if (n > 6) return internal(err, "E-TKINT too large", "FBTTK0");
    if (n <= 3) {
      recs.push_back(kc->code + kr::pad(digits, 3));
    } else {
      // The "*" in character 4 tells fbnxti that the number goes on: 12345 as "ar" gives "A12*"
      // and "345 ". The second record carries no code, so a reader must step over it by count.
      recs.push_back(std::string(1, kc->code) + digits.substr(0, 2) + "*");
      recs.push_back(kr::pad(digits.substr(2), 4));
    }
  } else if (kind == "op") {
    const int n = services::fbsll(text);
    // Just three characters are kept. X marks a shortened name, so MAXS becomes "XMAX" and stays
    // distinct from a plain MAX, "OMAX".
    const char code = n > 3 ? 'X' : 'O';
    recs.push_back(code + kr::pad(text.substr(0, std::min<std::size_t>(3, text.size())), 3));
  } else {
    const std::string_view t = kind == "$p" ? std::string_view(" ") : text;
    const int n = services::fbsll(t);
    if (n > 128) return internal(err, "E-TKCHA2 too short", "FBTTK0");
    // Rounds up to whole records, with one for blank text: ABCDEFG as "fn" gives "fABC", "*DEF"
    // and "*G  ". The limit of 128 gives 43 records, 129 characters with padding, within the 132
    // that fbnxt2 allows.
    const int count = n < 1 ? 1 : (n - 1) / 3 + 1;
    const std::string full = kr::pad(t, std::size_t(count) * 3);
    for (int k = 0; k < count; ++k)
      recs.push_back((k == 0 ? kc->code : '*') + full.substr(std::size_t(k) * 3, 3));
  }
  nrec = int(recs.size());
  if (countonly) return;
  if (tkfun == 0) {
    // capacity + 1 passes because it is the next position of a full list; the lack of room is then
    // left to incpar, which is given the capacity's name.
    if (pos < 1 || pos > capacity + 1) return internal(err, "E-Impossible starting position", "FBTTK0");
    services::incpar(pos + nrec - 1, capacity, capname, err);
    if (iserr(err)) return peret("FBTTK0");
    if (tk.size() < capacity) tk.resize(std::size_t(capacity), "    ");
  }
  for (int k = 0; k < nrec; ++k) {
    put_record(tkfun, tk, pos + k, recs[std::size_t(k)], err);
    if (iserr(err)) return peret("FBTTK0");
  }
}

void fbttk1(int tkfun, int capacity, std::string_view capname, TokenArray& tk, int pos, std::string_view kind,
            int ival, std::string_view text, int& nrec, std::string& err) {
  fbttk0(tkfun, capacity, capname, tk, pos, kind, ival, text, nrec, false, err);
  if (iserr(err)) peret("FBTTK1");
}

void fbttk(int tkfun, int capacity, std::string_view capname, TokenArray& tk, int pos, std::string_view kind,
           int ival, std::string_view text, int& nrec, std::string& err) {
  if (tkfun == 0 && capname != "MMREC") {
    fbttk9(err);
    return peret("FBTTK");
  }
  fbttk0(tkfun, capacity, capname, tk, pos, kind, ival, text, nrec, false, err);
  if (iserr(err)) peret("FBTTK");
}

void fbtio(int tkfun, int capacity, std::string_view capname, TokenArray& tk, int pos, bool star, int index,
           int offset, int& nrec, std::string& err) {
  nrec = 0;
  int n = 0;
  // Index 5 with offset -1 is stored as "J5  " and "o-1 ", with offset 0 as "I5  " alone. The J or
  // j code makes fbnxpt look for the offset in the very next record, so the two tokens must stay
  // adjacent.
  if (offset == 0) {
    fbttk1(tkfun, capacity, capname, tk, pos, star ? "i*" : "in", index, "", n, err);
    if (iserr(err)) return peret("FBTIO");
    nrec = n;
    return;
  }
  fbttk1(tkfun, capacity, capname, tk, pos, star ? "j*" : "jn", index, "", n, err);
  if (iserr(err)) return peret("FBTIO");
  nrec = n;
  fbttk1(tkfun, capacity, capname, tk, pos + n, "os", offset, "", n, err);
  if (iserr(err)) return peret("FBTIO");
  nrec += n;
}

void fbnxti(int tkfun, const TokenArray& tk, int pos, int lastpos, int& value, int& nrec, std::string& err) {
  if (pos > lastpos) return internal(err, "E-MAXPOS too small", "FBNXTI");
  std::string r1, r2;
  get_record(tkfun, tk, pos, r1, err);
  if (iserr(err)) return peret("FBNXTI");
  std::string field = r1.substr(1, 3);
  nrec = 1;
  if (r1[3] == '*') {
    if (pos + 1 > lastpos) return internal(err, "E-MAXPOS too small", "FBNXTI");
    get_record(tkfun, tk, pos + 1, r2, err);
    if (iserr(err)) return peret("FBNXTI");
    field = r1.substr(1, 2) + r2;
    nrec = 2;
  }
  if (!parse_field(field, value)) return internal(err, "E-Unexpected next token", "FBNXTI");
}

void fbnxtc(int tkfun, const TokenArray& tk, int pos, int lastpos, std::string& text, int& textlen, int maxtext,
            int& nrec, std::string& err) {
  if (pos > lastpos) return internal(err, "E-MAXPOS too small", "FBNXTC");
  std::string rec;
  get_record(tkfun, tk, pos, rec, err);
  if (iserr(err)) return peret("FBNXTC");
  if (maxtext < 3) return internal(err, "E-CHAR not long enough", "FBNXTC");
  text = rec.substr(1, 3);
  nrec = 1;
  // The end of the text shows only in the following record, so the loop reads one record beyond
  // the token unless lastpos comes first; nrec leaves that record out.
  while (pos + nrec <= lastpos) {
    get_record(tkfun, tk, pos + nrec, rec, err);
    if (iserr(err)) return peret("FBNXTC");
    if (rec[0] != '*') break;
    if (int(text.size()) >= maxtext) return internal(err, "E-No room for continuation", "FBNXTC");
    if (int(text.size()) + 3 > maxtext) return internal(err, "E-CHAR not long enough", "FBNXTC");
    text += rec.substr(1, 3);
    ++nrec;
  }
  textlen = int(text.size());
}

// An integer token leaves text and textlen as they were; a text token sets value to 0.
void fbnxpt(int tkfun, const TokenArray& tk, int pos, int lastpos, int& next, std::string& kind, int& value,
            int& offset, std::string& text, int& textlen, int maxtext, std::string& err) {
  if (pos < 1 || pos > lastpos) return internal(err, "E-MAXPOS too small", "FBNXPT");
  std::string rec;
  get_record(tkfun, tk, pos, rec, err);
  if (iserr(err)) return peret("FBNXPT");
  const char code = rec[0];
  kind = std::string(kind_of_code(code));
  if (kind.empty()) return internal(err, "E-Unexpected next token", "FBNXPT");
  offset = 0;
  int n = 0;
  if (integer_code(code)) {
    fbnxti(tkfun, tk, pos, lastpos, value, n, err);
    if (iserr(err)) return peret("FBNXPT");
    next = pos + n;
    if (code == 'J' || code == 'j' || code == 'n') {
      std::string orec;
      if (next <= lastpos) {
        get_record(tkfun, tk, next, orec, err);
        if (iserr(err)) return peret("FBNXPT");
      }
      if (next > lastpos || orec[0] != 'o') return internal(err, "E-Expected offset", "FBNXPT");
      fbnxti(tkfun, tk, next, lastpos, offset, n, err);
      if (iserr(err)) return peret("FBNXPT");
      next += n;
    }
    return;
  }
  value = 0;
  fbnxtc(tkfun, tk, pos, lastpos, text, textlen, maxtext, n, err);
  if (iserr(err)) return peret("FBNXPT");
  next = pos + n;
  // fbnxtc returned the three stored characters; the table restores the name, so "MAX" becomes
  // MAXS with length 4. A further long operator needs an entry in kLongOps with its own first
  // three characters, or it can be written but not read.
  if (code == 'X') {
    for (const auto& op : kLongOps)
      if (text == op[0]) {
        text = std::string(op[1]);
        textlen = int(text.size());
        return;
      }
    return internal(err, "E-Unexpected operator", "FBNXPT");
  }
}

// The first token decides the path: a quantifier takes its index and set, a kind with arguments
// goes through the argument walk, and other accepted kinds are complete at once. mpnum and mpoff
// are added to, not emptied, so argnmp is needed to share their entries out among the arguments in
// order.
void fbnxt2(int tkfun, const TokenArray& tk, int lastpos, int& pos, Construct& c, std::vector<int>& mpnum,
            std::vector<int>& mpoff, int mpcap, std::string_view mpcapname, const ConstructTables& t,
            std::string& err) {
  services::reset_to_start(c);
  int next = 0, value = 0, offset = 0, tlen = 0;
  std::string kind, text;
  auto read = [&](int at) {
    fbnxpt(tkfun, tk, at, lastpos, next, kind, value, offset, text, tlen, 132, err);
  };
  read(pos);
  if (iserr(err)) return peret("FBNXT2");
  c.kind = kind;
  c.value = value;
  c.offset = offset;
  c.text = text;
  const std::string op(kr::rtrim(text));
  if (kind == "in" || kind == "el" || kind == "mp") {
    // Treated as an argument list of length 1, so its mappings and element set get the same checks
    // as in a full list.
    c.kind = "ie";
    next = pos;  // the argument walk reads this token again
  } else if (kind == "op" && (op == "ALL" || op == "VSUM" || op == "RSUM" || op == "RPROD" || op == "MAXS" ||
                              op == "MINS" || op == "BCE")) {
    if (op != "BCE") {
      read(next);
      if (iserr(err)) return peret("FBNXT2");
      if (kind == "i*")
        c.value = -value;
      else if (kind == "in")
        c.value = value;
      else
        return internal(err, "E-Index expected", "FBNXT2");
      c.offset = offset;
      read(next);
      if (iserr(err)) return peret("FBNXT2");
      if (kind != "st") return internal(err, "E-Set expected", "FBNXT2");
      c.set = value;
    }
    pos = next;
    if (next <= lastpos) {
      // A look ahead: the following position goes to n2 and pos stays put, so the next call reads
      // BCOND as a construct of its own. Overwriting kind and value does no harm, as c is already
      // filled.
      int n2 = 0;
      fbnxpt(tkfun, tk, next, lastpos, n2, kind, value, offset, text, tlen, 132, err);
      if (iserr(err)) return peret("FBNXT2");
      c.cond = kind == "op" && kr::rtrim(text) == "BCOND" ? 1 : 0;
    }
    return;
  } else if (kind == "i*") {
    return internal(err, "E-Index pointers not expected here", "FBNXT2");
  }
  // The kinds that go on have arguments. A positive "rv" value is looked up in csnind; otherwise
  // the count is the value negated, so -2 means 2 arguments and 0 means none.
  if (c.kind != "rv" && c.kind != "vv" && c.kind != "$p" && c.kind != "ie") {
    pos = next;
    return;
  }
  // An argument list.
  if (c.kind == "rv")
    c.nargs = c.value > 0 ? (*t.csnind)(c.value) : -c.value;
  else if (c.kind == "vv")
    c.nargs = (*t.vcnind)(c.value);
  else
    c.nargs = 1;
  for (int a = 1; a <= c.nargs; ++a) {
    int nmp = 0;
    // Mappings stand before their argument, so they are gathered until another kind turns up; that
    // token is the argument.
    while (true) {
      read(next);
      if (iserr(err)) return peret("FBNXT2");
      if (kind != "mp") break;
      ++nmp;
      services::incpar(int(mpnum.size()) + 1, mpcap, mpcapname, err);
      if (iserr(err)) return peret("FBNXT2");
      mpnum.push_back(value);
      mpoff.push_back(offset);
    }
    char type = ' ';
    if (kind == "in")
      type = 'i';
    else if (kind == "el")
      type = 'e';
    else if (kind == "i*")
      type = '*';
    else
      return internal(err, "E-Unexpected TKTP1: " + kind, "FBNXT2");
    const int num = value, off = offset;
    int elset = 0;
    // The "st" token after an element says which set its number belongs to. The set number is
    // checked before it serves as a subscript of stelst and stsize, so these tests must keep their
    // order.
    if (type == 'e') {
      read(next);
      if (iserr(err)) return peret("FBNXT2");
      if (kind != "st") return internal(err, "E-Expect set following element", "FBNXT2");
      elset = value;
      if (elset < 1 || elset > t.nst) {
        services::krto2("\\n ELSTN(%i)=%i is out of range.", "\\x", "", "", a, elset, err);
        if (iserr(err)) return peret("FBNXT2");
        return internal(err, "E-ELSTN out of range", "FBNXT2");
      }
      if ((*t.stelst)(elset) != 'f') {
        services::krto1("\\n Set '%t' does not have fixed elements.", (*t.stnm)(elset), 0, err);
        if (iserr(err)) return peret("FBNXT2");
        return internal(err, "E-STELST not fixed", "FBNXT2");
      }
      if (num < 1 || num > (*t.stsize)(elset)) {
        services::krto2("\\n Element number %i is out of range for set '%t'.", "\\x", (*t.stnm)(elset), "", num,
                        0, err);
        if (iserr(err)) return peret("FBNXT2");
        return internal(err, "E-IEINT(INDREC) out of range", "FBNXT2");
      }
    }
    c.argtype.push_back(type);
    c.argnum.push_back(num);
    c.argoff.push_back(off);
    c.argnmp.push_back(nmp);
    c.elset.push_back(elset);
  }
  if (c.kind == "$p") {
    read(next);
    if (iserr(err)) return peret("FBNXT2");
    if (kind != "st") return internal(err, "E-Expect set for $POS", "FBNXT2");
    c.set = value;
  }
  // Holds for an "ie" item too: the walk has moved next past its mappings, the argument and an
  // element's set.
  pos = next;
}

}  // namespace extra_statements

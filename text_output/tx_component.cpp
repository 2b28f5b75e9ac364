// Component numbers and argument texts.
#include "text_output/tx_component.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "header_array/ha_common.h"
#include "services/errors.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/strings.h"

namespace text_output {

using namespace services;

// Turns a 1-based component number into 1-based element positions, the first argument varying
// fastest. With sizes 3 and 4 the divisors are 1 and 3; component 8 leaves 7, so argument 2 gets 7
// / 3 + 1 = 3 and argument 1 gets 1 + 1 = 2. On an error elem may be partly filled.
void krcnta(int cmpno, int narg, std::span<const int> setsz, std::span<int> elem, std::string& err) {
  if (narg > 7) return services::internal_error("E-NARG too big", "KRCNTA", err);
  if (narg <= 0) return;
  if (setsz.size() < std::size_t(narg) || elem.size() < std::size_t(narg))
    return services::internal_error("E-NARG too big", "KRCNTA", err);
  // The divisors are 64-bit because a product of several set sizes can pass the range of int.
  std::array<std::int64_t, 7> div{};
  div[0] = 1;
  for (int k = 1; k < narg; ++k) div[std::size_t(k)] = div[std::size_t(k - 1)] * setsz[std::size_t(k - 1)];
  std::int64_t rem = std::int64_t(cmpno) - 1;
  for (int k = narg; k >= 1; --k) {
    const std::int64_t d = div[std::size_t(k - 1)];
    // An empty set makes the divisors after it 0. An empty last set is in no divisor and is met by
    // the tests on q below.
    if (d <= 0) return services::internal_error("E-Cannot divide by DIV here", "KRCNTA", err);
    const std::int64_t q = rem / d;
    const int size = setsz[std::size_t(k - 1)];
    // Only the last argument can run over its size, since each later remainder is smaller than the
    // divisor just used. With sizes 3 and 4, component 13 gives q = 4 and stops here.
    if (k == narg && q >= size) {
      krtog('t', 0, "CMPNO=%i, NARG=%i, N1=%r, SETSZ(NARG)=%r", "\\x", "\\x", "", "", "", cmpno, narg, float(q),
            float(size), err);
      if (iserr(err)) return peret("KRCNTA");
      return services::internal_error("E-CMPNO too big", "KRCNTA", err);
    }
    // Catches component numbers below 1, whose negative remainder reaches the first argument.
    if (q + 1 < 1 || q + 1 > size) return services::internal_error("E-Argument out of range", "KRCNTA", err);
    elem[std::size_t(k - 1)] = int(q + 1);
    rem -= q * d;
  }
}

namespace {

// Appends piece to t when it fits in cap characters.
bool append(std::string& t, std::string_view piece, std::size_t cap) {
  if (t.size() + piece.size() > cap) return false;
  t += piece;
  return true;
}

// Puts t at the front of out (blank-padded, out keeps its size).
void store(std::string& out, const std::string& t) { out = kr::pad(t, out.size()); }

}  // namespace

// The size of text on entry is its capacity, so the caller must size it beforehand. The result is
// built in t and stored only when complete, leaving text unchanged on an error. Two or more
// arguments get parentheses, a single one does not.
void kratc2(int narg, int maxarg, std::span<const int> elem, std::span<const int> aset, std::string_view stelst,
            std::span<const int> elad, std::span<const std::string> stel, std::string_view sep, int quote,
            std::string& text, int& len, std::string& err) {
  tstlei(narg, maxarg, "E 1 110", err);
  if (iserr(err)) return peret("KRATC2");
  const std::size_t cap = text.size();
  auto too_short = [&] {
    seterr(err, "E-CHAR too short");
    peretm("KRATC2", err);
  };
  if (narg <= 0) {
    if (cap < 1) return too_short();
    store(text, "1");
    len = 1;
    return;
  }
  if (elem.size() < std::size_t(narg) || aset.size() < std::size_t(narg))
    return services::internal_error("E-NARG too big", "KRATC2", err);
  std::string t;
  if (narg >= 2 && !append(t, "(", cap)) return too_short();
  for (int k = 1; k <= narg; ++k) {
    const int s = aset[std::size_t(k - 1)], e = elem[std::size_t(k - 1)];
    std::string piece;
    // A set number outside the status string is no error: the element is then written as a number.
    if (s >= 1 && std::size_t(s) <= stelst.size() && stelst[std::size_t(s - 1)] == 'k') {
      // A set without an elad entry gives 0, which the range test below refuses.
      const std::int64_t at = s <= std::int64_t(elad.size()) ? std::int64_t(elad[std::size_t(s - 1)]) + e - 1 : 0;
      if (at < 1 || at > std::int64_t(stel.size()))
        return services::internal_error("E-Element name out of range", "KRATC2", err);
      std::string name(stel[std::size_t(at - 1)].substr(0, 12));
      name = std::string(kr::rtrim(name));
      // A blank name is kept as one blank so that the argument does not vanish.
      if (name.empty()) name = " ";
      piece = quote != 0 ? "\"" + name + "\"" : name;
    } else {
      piece = itoc(e);
    }
    if (k > 1 && !append(t, sep, cap)) return too_short();
    if (!append(t, piece, cap)) return too_short();
  }
  if (narg >= 2 && !append(t, ")", cap)) return too_short();
  store(text, t);
  len = int(t.size());
}

// Reads narg name numbers from nameix, beginning at position first. Numbers 2, 1, 3 with first 2
// and narg 2 select names 1 and 3. Unlike kratc2 it puts parentheses around a single argument too;
// with no arguments text is left alone and len is 0.
void kragst(int narg, std::span<const int> nameix, int first, std::span<const std::string> names,
            std::string_view sep, std::string& text, int& len, std::string& err) {
  len = 0;
  if (narg <= 0) return;
  std::string t;
  for (int i = 1; i <= narg; ++i) {
    const std::int64_t ix = std::int64_t(first) + i - 1;
    if (ix < 1 || ix > std::int64_t(nameix.size()) || nameix[std::size_t(ix - 1)] < 1 ||
        std::size_t(nameix[std::size_t(ix - 1)]) > names.size())
      return services::internal_error("E-Name index out of range", "KRAGST", err);
    if (i == 1) t = "(";
    const std::string& nm = names[std::size_t(nameix[std::size_t(ix - 1)] - 1)];
    const std::string_view name = std::string_view(nm).substr(0, std::size_t(std::max(fbsll(nm), 1)));
    // The extra 1 is for the separator or closing parenthesis: after "(" a four-letter name needs
    // 1 + 4 + 1 = 6 characters.
    tstlei(int(t.size() + std::max<std::size_t>(name.size(), 1) + 1), int(text.size()), "E 3 110", err);
    if (iserr(err)) return peret("KRAGST");
    t += name.empty() ? std::string_view(" ") : name;
    // Only the first character of sep is used here, whereas kratc2 inserts all of it.
    t += i < narg ? (sep.empty() ? ' ' : sep[0]) : ')';
  }
  store(text, t);
  len = int(t.size());
}

// Finds the sets of the variable, lets krcnta split cmpno into elements and kratc2 write them,
// then puts the variable name in front.
void krcta2(int vcno, int cmpno, int nvc, const VariableTable& vars, const SetColumns& sets, std::string_view sep,
            int quote, std::string& out, int& outlen, std::string& err) {
  if (vcno < 1 || vcno > nvc || std::size_t(vcno) > vars.names.size() || std::size_t(vcno) > vars.nargs.size())
    return services::internal_error("E-VCNO out of range", "KRCTA2", err);
  const int narg = vars.nargs[std::size_t(vcno - 1)];
  std::int64_t before = 0;
  // asets holds the sets of all variables end to end. With argument counts 2, 1, 3 the third
  // variable starts at offset 3.
  for (int v = 0; v < vcno - 1; ++v) before += vars.nargs[std::size_t(v)];
  if (narg < 0 || narg > 7 || before + narg > std::int64_t(vars.asets.size()))
    return services::internal_error("E-NARG too big", "KRCTA2", err);
  std::array<int, 7> aset{}, setsz{}, elem{};
  for (int k = 0; k < narg; ++k) {
    const int s = vars.asets[std::size_t(before + k)];
    if (s < 1 || std::size_t(s) > sets.ssz.size()) return services::internal_error("E-Bad SETNO", "KRCTA2", err);
    aset[std::size_t(k)] = s;
    setsz[std::size_t(k)] = sets.ssz[std::size_t(s - 1)];
  }
  // A variable without arguments returns from here at once, whatever cmpno is.
  krcnta(cmpno, narg, setsz, elem, err);
  if (iserr(err)) return peret("KRCTA2");
  // These 100 characters are the limit kratc2 works to; a longer argument text is an error and is
  // not cut.
  std::string args(100, ' ');
  int alen = 0;
  kratc2(narg, 7, elem, aset, sets.stelst, sets.elad, sets.stel, sep, quote, args, alen, err);
  if (iserr(err)) return peret("KRCTA2");
  const std::string& vn = vars.names[std::size_t(vcno - 1)];
  std::string t(kr::rtrim(std::string_view(vn).substr(0, std::min<std::size_t>(vn.size(), 20))));
  const std::string a = args.substr(0, std::size_t(alen));
  // kratc2 leaves a single argument bare, so its parentheses are added here. For no arguments its
  // "1" is dropped and the name stands alone.
  if (narg == 1) {
    t += "(" + a + ")";
  } else if (narg >= 2) {
    t += a;
  }
  // The text is cut where out ends; the length is that of what was written.
  if (t.size() > out.size()) t.resize(out.size());
  store(out, t);
  outlen = int(t.size());
}

}  // namespace text_output

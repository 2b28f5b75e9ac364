/*
 * Writes an accepted set to the work file as a kind record followed by one body record, filled
 * from the set table's entry and the checker's findings. The letter derived from the code pair
 * decides whether the operands are also stored as set numbers. A failure of either write is
 * reported once, at the end.
 */
#include "extra_statements/setrecord.h"

#include "extra_statements/checker.h"
#include "run_files/stmt_records.h"
#include "services/errors.h"
#include "services/fio.h"

namespace extra_statements {


char operation_letter(int code1, int code2) {
  if (code1 != code2) return ' ';
  switch (code1) {
    case -100: return 'c';
    // Both union codes share one letter; the codes themselves stay apart in iscn and iecn.
    case -110: case -112: return 'u';
    case -120: return 'i';
    case -130: return '=';
    case -140: return 'p';
    case -210: return 'r';
    default: return ' ';
  }
}

void fbcdst(int unit, int k, char postsim, const kr::Vec1<std::string>& stnm, const kr::Vec1<int>& szub,
            const kr::Vec1<char>& stelst, const kr::Vec1<char>& sttp, const SetStatement& s, bool codegen,
            std::string& err) {
  if (codegen) {
    fbcdsc(err);
    return services::peret("FBCDST");
  }
  namespace fio = services::fio;
  int status = fio::write_record(unit, run_files::kind_record_bytes("st"));
  if (status == 0) {
    const char op = operation_letter(s.code1, s.code2);
    const bool operands = op == 'c' || op == 'u' || op == 'i' || op == '=' || op == 'p';
    run_files::SetRecord r;
    r.setno = k;
    r.setnm = kr::pad(stnm(k), 12);
    r.szub0 = szub(k);
    r.type = sttp(k);
    r.szst = s.sizeletter;
    r.elst = stelst(k);
    r.elfn = s.fileno;
    r.elhd = kr::pad(s.header, 4);
    r.isin = s.op1;
    r.iein = s.op2;
    r.szcn = s.sizecoef;
    r.iscn = s.code1;
    r.iecn = s.code2;
    r.istem = kr::pad(s.stem, 6);
    r.setcnd = op;
    // A ranking is left out because its second operand is a coefficient or variable number, not a
    // set.
    r.set1 = operands ? s.op1 : 0;
    r.set2 = operands ? s.op2 : 0;
    r.iscomp = false;
    r.postsim = postsim;
    status = fio::write_record(unit, run_files::set_record_bytes(r));
  }
  if (status != 0) {
    services::krwerr(unit, status, err);
    services::peretm("FBCDST", err);
  }
}

}  // namespace extra_statements

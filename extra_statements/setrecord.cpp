#include "extra_statements/setrecord.h"

#include "extra_statements/checker.h"
#include "services/errors.h"
#include "services/fio.h"

namespace extra_statements {


char operation_letter(int code1, int code2) {
  if (code1 != code2) return ' ';
  switch (code1) {
    case -100: return 'c';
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
  fio::RecWriter kind;
  kind.text("    ");
  kind.text("st");
  int status = fio::write_record(unit, kind.b);
  if (status == 0) {
    const char op = operation_letter(s.code1, s.code2);
    const bool operands = op == 'c' || op == 'u' || op == 'i' || op == '=' || op == 'p';
    fio::RecWriter body;
    body.text("    ");
    body.i32(k);
    body.text(stnm(k), 12);
    body.i32(szub(k));
    body.text(std::string(1, sttp(k)));
    body.text(std::string(1, s.sizeletter));
    body.text(std::string(1, stelst(k)));
    body.i32(s.fileno);
    body.text(s.header, 4);
    body.i32(s.op1);
    body.i32(s.op2);
    body.i32(s.sizecoef);
    body.i32(s.code1);
    body.i32(s.code2);
    body.text(s.stem, 6);
    body.text(std::string(1, op));
    body.i32(operands ? s.op1 : 0);
    body.i32(operands ? s.op2 : 0);
    body.i32(0);  // logical false
    body.text(std::string(1, postsim));
    status = fio::write_record(unit, body.b);
  }
  if (status != 0) {
    services::krwerr(unit, status, err);
    services::peretm("FBCDST", err);
  }
}

}  // namespace extra_statements

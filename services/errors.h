// The error convention: the Error text passed last to nearly every routine,
// the traceback writers, the internal-error notice, the standard failure
// reporters and the internal consistency checks.
#pragma once

#include <string>
#include <string_view>

namespace services {

// The Error text holds an error when its first character is "E", a warning
// when it is "W"; anything else means no failure.
inline bool iserr(const std::string& err) { return !err.empty() && err[0] == 'E'; }
inline bool iswarn(const std::string& err) { return !err.empty() && err[0] == 'W'; }

// Sets the Error text, cut to its 70 characters.
void seterr(std::string& err, std::string_view text);

// Traceback: the error is raised here (two lines after an empty line).
void peretm(std::string_view name, const std::string& err);
// Traceback: an error is passed on.
void peret(std::string_view name);
// The internal-error notice, to a unit (0 the terminal).
void krpger(int unit);
// An internal inconsistency found by routine `name`: the Error text (text),
// the internal-error notice and the traceback line.
void internal_error(std::string_view text, std::string_view name, std::string& err);

// Standard failure reporters.
void kraerr(int status, std::string& err);
void krderr(int status, std::string& err);
void krrerr(int unit, int status, std::string& err);
void krwerr(int unit, int status, std::string& err);
void kreofe(int unit, std::string& err);
void kriwer(int status, std::string& err);
void krefer(int unit, int status, std::string& err);
void krtios(int status);
// The report of a failed inquiry about the file on a unit (its name could
// not be found): the lines and the Error text; the caller writes the
// traceback.
void inquire_failed(int unit, int status, std::string& err);
// The report of a close that returned an I/O status: the lines and the
// Error text "E-Error closing unit"; the caller writes the traceback.
void close_failed(int unit, int status, std::string& err);
void krtun(int unit);
void krflatun(int unit, int report, std::string_view mode, int& connected, std::string& err);
void krncal(std::string_view name, std::string& err);
void incpar(int needed, int current, std::string_view name, std::string& err);

// Internal checks with a check code such as "E 1 110".
void tsteqi(int i1, int i2, std::string_view code, std::string& err);
void tstlei(int i1, int i2, std::string_view code, std::string& err);
void tsteqc(std::string_view c1, std::string_view c2, std::string_view code, std::string& err);
void dcdev(std::string_view code, std::string& err);

}  // namespace services

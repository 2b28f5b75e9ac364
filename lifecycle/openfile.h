// Opening sequential files by name on a unit taken from the unit table. The
// opener checks that each step really worked (existence, deleting an old
// version, a test write, the connection) and, when the opening fails, tells
// the user the likely cause; a file that cannot be opened is not an error
// (ok = 0, err unchanged).
#pragma once

#include <string>
#include <string_view>

#include "services/files.h"
#include "services/layout.h"
#include "services/run_state.h"

namespace lifecycle {

// The notice of a file the run made that a failure leaves behind, which may
// not hold all it should (an output of a failed run, a file named for later
// not written whole).
using services::kRetained;

// Why an opening failed, which tells the opener the explanation to give
// (opsfpn), and why a new file could not be made (can_make, krtnew):
//   none              none of the known causes (no such file, a name that is
//                     not legal, an I/O status, reported as such)
//   cannot_open       an existing file cannot be opened, rewound or closed
//   cannot_delete     an existing file cannot be deleted before the new one
//                     is made (another run holds it, or it stays)
//   cannot_write      a new file cannot be written, or deleted again after
//                     its test write
//   folder            the name is a folder's
//   not_a_file        the name is a device, pipe or socket's, which this
//                     file may not be written to
//   pipe_reopened     the name is a pipe's, and a data file is opened again
//                     for each write
//   pipe_unread       the name is a pipe's that no program reads (what is
//                     written would reach nobody)
//   input_not_a_file  an input's name is a device, pipe or socket's, which
//                     cannot be read as a file (see readable_as_input)
//   fixed_marker      a fixed-marker file met by a variable-marker build
//   variable_marker   a variable-marker file met by a fixed-marker build
//                     (these two as services::krlahtbf gives them)
enum class OpenFailure {
  none = 0,
  cannot_open = 1,
  cannot_delete = 2,
  cannot_write = 3,
  folder = 4,
  not_a_file = 5,
  pipe_reopened = 6,
  pipe_unread = 7,
  input_not_a_file = 8,
  fixed_marker = services::kFixedMarkerFile,
  variable_marker = services::kVariableMarkerFile,
};

// /oseq/: why the last opening failed. `note_refused`: the name of the new
// file whose earlier version it deleted and could not say so (the log or
// the terminal refused the note, which stopped the opening there, the new
// file not made), else empty.
struct oseq_t {
  OpenFailure code = OpenFailure::none;
  std::string note_refused;
  void reset() { services::reset_to_start(*this); }
};
extern oseq_t oseq;

// /krcvnm/: the last opening: converted ("y"/"n"), the name opened and the
// name asked for.
struct krcvnm_t {
  char converted = 'n';
  std::string opened;
  std::string given;
  void reset() { services::reset_to_start(*this); }
};
extern krcvnm_t krcvnm;

// The opener. status "old", "new", "wro" or "nwk"; type "header",
// "formatted", "unformatted" or "print" (case ignored). maxrecl > 0 asks a
// formatted file for a record width; recl returns the width used.
void opsfpn(int unit, std::string_view name, std::string_view status, std::string_view type, int maxrecl, int& recl,
            int& ok, std::string& err);
// What a new file is, for the check of its name. An existing name that is
// not a regular file is never deleted: a character device or a pipe is
// written in place, but only by a text file written in order through one
// opening (the log, SIF, Report and Display files); a text data file, which
// is opened again for each write, may be written to a character device but
// not to a pipe; a binary (Header Array) file to neither.
enum class NewFile { stream, text, binary };
// What a name is: a regular file (or nothing yet), a folder, a character
// device, a named pipe, or something else (a socket, a block device).
enum class Existing { regular, folder, device, pipe, other };
Existing existing_kind(std::string_view name);
// Whether an existing name can be read as an input: a regular file, or the
// null device (read as an empty file). A run opens an input more than once
// and must find it the same each time: a pipe gives its bytes once, and its
// opening for reading waits for a program to write it; a socket cannot be
// opened; any other device gives other bytes at each reading, without end
// for some (/dev/zero). A name that leads nowhere, or to a folder, is left
// to the opening, which says what it finds.
bool readable_as_input(std::string_view name);
// Whether a new file of this name could be made (ok 1), without touching an
// existing file of the name: a name that does not exist is made and removed
// again, an existing file must be a file whose directory lets it be made
// again (or a device or pipe that `what` may be written to). When not, the
// likely cause is explained as opsfpn explains a failed opening (ok 0, err
// unchanged); a trial that found no memory is the run's lack of memory
// (ok 0, the allocation report and its error). For a file named now and
// made later, and for the check of an output's name before any output is
// made.
void krtnew(std::string_view name, NewFile what, int& ok, std::string& err);
// The same for a file written in order through one opening.
void krtnew(std::string_view name, int& ok, std::string& err);
// The check of krtnew alone, saying nothing: whether the file could be made;
// when not, the cause in cause and the I/O status of a trial that failed,
// or of the folder's refusal of an existing file's replacement, in status
// (0: none).
bool can_make(std::string_view name, NewFile what, int& status, OpenFailure& cause);
// What krtnew says of a name it could not make (status and cause as
// can_make gives them), and what the opener says of a new file it could not
// open for that cause. A status of a failed allocation (ENOMEM) is reported
// as one instead (services::report_no_memory), err then "E-Insufficient
// memory".
void explain_new(std::string_view name, int status, OpenFailure cause, std::string& err);
// opsfpn without a record width.
void opflpn(int unit, std::string_view name, std::string_view status, std::string_view type, int& ok,
            std::string& err);
// The opening protocol with reports on; form "formatted" or "unformatted".
void opseq(int unit, std::string_view name, std::string_view status, std::string_view form, int maxrecl, int& recl,
           int& ok, std::string& err);
// The opening protocol; quiet nonzero suppresses the I/O status reports.
void opseq2(int unit, std::string_view name, std::string_view status, std::string_view form, int maxrecl, int& recl,
            int& ok, int quiet, std::string& err);
// After an I/O status failure of an opening: a shortage of file handles is
// recognised only by other builds; nothing to do here.
void opnofh(std::string_view name, int length, int status, std::string& err);

}  // namespace lifecycle

// Opening a file whose name is given or asked at the terminal (or taken from
// the Stored-input file), with an optional suffix appended and an optional
// default name; in recovery mode a failed opening offers another name.
//
// A caller that must refuse some names (a new file that would replace one of
// the run's inputs, for example) passes a check, called with each name just
// before its file is opened: a new file's opening removes an existing file
// of that name, so an answer is refused before anything is touched. A name
// the check refuses ends the asking with the check's error.
//
// `actual` is the caller's field for the name that was opened: its size on
// entry is the longest name the caller can take, and it is returned
// blank-padded to that size. An answer that would not fit in it (its suffix
// appended) is refused with "E-File name too long" before anything is
// opened, never cut to another name.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "lifecycle/openfile.h"

namespace lifecycle {

// Refuses a name by putting an "E-" text in err (with its own message and
// traceback line); leaves err unchanged to let the file be opened.
using NameCheck = std::function<void(std::string_view name, std::string& err)>;

// The check, noting in refused whether it refused a name. A check is its
// caller's own code, so its refusal has written the caller's traceback
// line: a caller returning with that error writes its line only when
// refused is false, never a second time.
NameCheck noting_refusal(NameCheck check, bool& refused);

// Opens a file on the unit under the given name (name_given 1) or one asked
// for, ok 1 when it opened; an essential file that fails is an error, others
// are offered another name in recovery mode.
void opsfl(int unit, int name_given, std::string_view name, std::string_view status, std::string_view type,
           int append_suffix, std::string_view suffix, int offer_default, std::string_view default_name, int maxrecl,
           int& recl, std::string& actual, int& actual_len, int essential, int& ok, std::string& err);
// The same, each name passed to check before it is opened (an empty check
// passes every name).
void opsfl(int unit, int name_given, std::string_view name, std::string_view status, std::string_view type,
           int append_suffix, std::string_view suffix, int offer_default, std::string_view default_name, int maxrecl,
           int& recl, std::string& actual, int& actual_len, int essential, const NameCheck& check, int& ok,
           std::string& err);

// Given name, suffix appended.
void opflps(int unit, std::string_view status, std::string_view type, std::string_view name, std::string_view suffix,
            std::string& actual, int& ok, std::string& err);
// Asked: the full name including its suffix.
void opfile(int unit, std::string_view status, std::string_view type, std::string& actual, int& ok,
            std::string& err);
// The same, the name passed to check before it is opened.
void opfile(int unit, std::string_view status, std::string_view type, const NameCheck& check, std::string& actual,
            int& ok, std::string& err);
// Asked as opfile asks and checked, for a new file the caller makes later:
// the name is only tried (krtnew), and asked again in recovery mode when it
// could not be made; ok 1 and actual the name.
void asknew(const NameCheck& check, std::string& actual, int& ok, std::string& err);
// The same for a new file of the kind given (see krtnew).
void asknew(const NameCheck& check, NewFile what, std::string& actual, int& ok, std::string& err);
// Asked, with a default name; the suffix appended when the caller says so.
void opsfod(int unit, std::string_view default_name, std::string_view status, std::string_view type,
            int append_suffix, std::string_view suffix, std::string& actual, int& ok, std::string& err);
// Asked without its suffix, which is appended.
void opapps(int unit, std::string_view status, std::string_view type, std::string_view suffix, std::string& actual,
            int& ok, std::string& err);

// Closes the file that a failed opening of an existing file left on the
// unit (one whose creation information could not be read stays connected):
// kept, or deleted when it is a converted temporary copy. The unit stays
// the caller's, free for the next name; nothing is done when no file is on
// it.
void close_left_file(int unit);

// Asks whether to try another name: answer 1 yes, 0 no.
void krdfnm(int& answer, std::string& err);

}  // namespace lifecycle

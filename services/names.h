// File names: the codeword table of suffixes, significant lengths, taking a
// suffix off a name or giving it a new ending, and names for temporary files.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace services {

namespace fio {
struct OpenSpec;
}

// The longest file name the run's name fields hold.
constexpr std::size_t kMaxFileName = 512;

// Refuses a file name longer than the field that would hold it, before
// anything is made or opened under it (a name cut to its field would lead
// to another file): " %% The file name given for <what> is too long.",
// the longest name allowed there (most), and the error text ("E-File name
// too long" unless the file has a refusal of its own) with the traceback
// line of routine.
void refuse_long_name(std::string_view what, std::size_t most, std::string_view routine, std::string& err,
                      std::string_view text = "E-File name too long");

// The 4-character suffix of a file codeword (case significant); suffix
// length is always 4.
void krsuf(std::string_view codeword, std::string& suffix, int& suffix_length, std::string& err);
// Significant length of a file name (last non-blank, at least 1).
int nlfnam(std::string_view name, std::string& err);
// Removes surrounding double quotes from name, then cuts the suffix off its
// end when present (any case). The part after the last "/" must be longer
// than the suffix, so that a directory or a bare suffix is never cut.
// name keeps its length (blank-padded).
void kromsf(std::string& name, std::string_view suffix, std::string& err);
// newname = name up to its last "." (only a "." after the last "/"), or the
// whole name up to its last non-blank when it has none, followed by ending.
// The entry length of newname is its field width (512 when empty); the
// result is blank-padded to it.
void krcfe(std::string_view name, std::string_view ending, std::string& newname, std::string& err);
// A new temporary file name "krxx1" ... "krx99" followed by the suffix, in
// the current directory, avoiding `avoid` (case ignored). Each candidate is
// created exclusively (never over an existing file or link) and removed
// again, so the name was free and creatable when returned; when none is,
// the result is an error (never a name that may exist).
void krtmn2(std::string_view suffix, std::string_view avoid, std::string& name, std::string& err);
// The i-th temporary file name "krxx1" ... "krx99", "kr100" ... followed by
// the suffix: the digits end at the fifth character.
std::string temp_name(int i, std::string_view suffix);
// krtmn2 with nothing to avoid.
void krtmpn(std::string_view suffix, std::string& name, std::string& err);
// What a search for a free name found: status 0 and the name taken, or the
// status that ended the search (EEXIST when every name was taken, none
// tried included) and the name last tried.
struct FreeName {
  int status = 0;
  std::string name;
};
// The first free name of a series, taken: name_of(1), name_of(2), ...
// name_of(most), in that order, each handed to take, which creates its file
// exclusively (never over an existing file or link) and gives 0, or the
// status of its failure. A name already taken sends the search on to the
// next: one whose creation the system refuses as existing (EEXIST), and,
// with look_first, one whose file a look (fio::exists) finds before the
// creation is tried. Any other failure ends the search. Every search for a
// temporary or work file's name is this one; each caller keeps its own
// names, its own creation and its own messages.
FreeName take_free_name(int most, bool look_first, const std::function<std::string(int)>& name_of,
                        const std::function<int(const std::string&)>& take);
// take_free_name where a name is taken by opening it on unit as spec says
// (its status "new": created exclusively; its name set here).
FreeName open_free_name(int unit, const fio::OpenSpec& spec, int most, bool look_first,
                        const std::function<std::string(int)>& name_of);
// The temporary directory: TEMP, else TMPDIR, else "." (trailing blanks and
// a trailing "/" removed).
std::string temp_directory();

// Whether two names are one file, existing or not: the run's one answer to
// that question. Both existing: the same file (device and inode, so another
// spelling, an absolute path or a link is found too). Else the same place
// once the folders of each are resolved as the system resolves them (".",
// "..", links of folders, each ".." taken from where a link leads), so
// "n.har", "./n.har", "sub/../n.har" and its absolute path are one file
// before it is made. A last part that is a link to no existing file leads
// where the link points, link after link as the system follows them, so a
// link "sl" to "n.har" is "n.har" before either exists: the system makes
// one file under either name. Where a folder of a name cannot be
// reached, the rest of the name counts as written ("nosuch/../n.har" is not
// "n.har": the system would not make it). Trailing blanks are no part of a
// name; a blank name is no file.
bool one_file(std::string_view a, std::string_view b);

}  // namespace services

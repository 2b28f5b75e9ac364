#include "lifecycle/register.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

#include "lifecycle/newfiles.h"
#include "services/alloc.h"
#include "services/cmdline.h"
#include "services/errors.h"
#include "services/fio.h"
#include "services/kr_types.h"
#include "services/message.h"
#include "services/run_state.h"
#include "services/units.h"

namespace lifecycle {

using namespace services;

namespace {

struct Entry {
  std::string key;
  Role role = Role::input;
  std::string kind;
  std::string name;
  bool later = false;  // named before the inputs are known, made once all are named
  bool made = false;   // made by the run (a file it writes)
  bool provisional = false;  // one the run may not make (name_provisional)
};

struct Register {
  std::vector<Entry> entries;
};
Register reg;

bool writes(Role r) {
  switch (r) {
    case Role::command:
    case Role::stored_input:
    case Role::auxiliary:
    case Role::program:
    case Role::input:
      return false;
    default:
      return true;
  }
}

bool data_file(Role r) { return r == Role::input || r == Role::data || r == Role::output; }

// Whether two files of these roles, each of them provisional or not, may not
// be one file here: one of them is written, and they are not two data files,
// nor the Display file and a data file that may be written (which the naming
// of the data files compares itself), nor a data file and a file the run may
// not make.
bool exclusive(Role a, bool a_provisional, Role b, bool b_provisional) {
  if (!writes(a) && !writes(b)) return false;
  if (data_file(a) && data_file(b)) return false;
  if ((a == Role::display && data_file(b) && b != Role::input) ||
      (b == Role::display && data_file(a) && a != Role::input))
    return false;
  if ((a_provisional && data_file(b)) || (b_provisional && data_file(a))) return false;
  return true;
}

Entry* find(std::string_view key) {
  for (Entry& e : reg.entries)
    if (e.key == key) return &e;
  return nullptr;
}

// The running program's name, as the run knows it.
std::string program_name() {
  if (krbas1.exeknown != 0 && !kr::rtrim(krbas1.exepath).empty()) return std::string(kr::rtrim(krbas1.exepath));
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("/proc/self/exe") : p.string();
}

// Every file of the run with an entry or known from the start.
std::vector<Entry> all_files() {
  std::vector<Entry> all = reg.entries;
  auto implicit = [&](const char* key, Role role, const char* kind, std::string_view name) {
    const std::string n(kr::rtrim(name));
    if (!n.empty() && find(key) == nullptr) all.push_back(Entry{key, role, kind, n, false, false});
  };
  implicit("cmf", Role::command, "Command", krbas1.cmffn);
  implicit("sti", Role::stored_input, "Stored-input", krbas1.stifn);
  implicit("program", Role::program, "Program", program_name());
  return all;
}

// The file of the run that `name`, a file of role to be entered under key
// (provisional: as one the run may not make), would be one file with: first
// among the files of the register, then among the other files the run has
// open (for a file the run writes). nullopt when there is none.
std::optional<Entry> clash_of(std::string_view key, Role role, std::string_view name, bool provisional) {
  const std::vector<Entry> all = all_files();
  for (const Entry& e : all)
    if (e.key != key && exclusive(role, provisional, e.role, e.provisional) && one_file(name, e.name)) return e;
  if (!writes(role)) return std::nullopt;
  // Only an existing file can be one the run has open.
  if (!fio::exists(kr::rtrim(name))) return std::nullopt;
  for (int unit = kFirstUnit; unit <= kLastUnit; ++unit) {
    std::string open;
    if (!fio::connected(unit) || !fio::name_of(unit, open) || !one_file(name, open)) continue;
    // A file of the register open on a unit was judged above by its role.
    bool entered = false;
    for (const Entry& e : all) entered = entered || one_file(open, e.name);
    if (!entered) return Entry{"", Role::open, "", std::string(kr::rtrim(open)), false, true};
  }
  return std::nullopt;
}

// The check of name_file; true when the name may be entered. Of the two
// files, the one refused is the new name, but for an earlier file the run
// would have made over it: a file named for later (and the new one is not),
// or any file still to be made when the new one is only read (an input, an
// Auxiliary file, the Command file). That one is refused in its own words,
// leaves the register and is never made; a file named for later whose name
// is refused with the new one's is not made either.
bool passes(std::string_view key, Role role, std::string_view kind, std::string_view name, bool later,
            bool provisional, std::string_view routine, std::string& err) {
  const auto other = clash_of(key, role, name, provisional);
  if (!other) return true;
  const bool earlier = !other->key.empty() && !other->made &&
                       ((other->later && !later) || (!writes(role) && writes(other->role)));
  if (earlier) {
    const Entry refused = *other;
    forget_file(refused.key);
    give_up_named(refused.key);
    refuse_same_file(refused.kind, refused.name, kr::rtrim(name), role, routine, err);
    return false;
  }
  // A file named for later whose name the run has refused is not made
  // either: the file of that name keeps what it holds.
  if (other->later && !other->made && !other->key.empty()) {
    forget_file(other->key);
    give_up_named(other->key);
  }
  refuse_same_file(kind, kr::rtrim(name), other->name, other->role, routine, err);
  return false;
}

}  // namespace

std::string data_key(std::string_view logical_name) {
  std::string name(kr::rtrim(logical_name));
  for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
  return "data:" + name;
}

std::string_view what_it_is(Role role) {
  switch (role) {
    case Role::command:
      return "the run's Command file";
    case Role::stored_input:
    case Role::stored_add:
      return "the run's Stored-input file";
    case Role::auxiliary:
      return "an Auxiliary file of the program";
    case Role::program:
      return "the program itself";
    case Role::input:
      return "which the run reads";
    case Role::data:
      return "a data file of the run";
    case Role::output:
    case Role::written:
      return "which the run writes";
    case Role::display:
      return "the run's Display file";
    case Role::log:
      return "the run's log file";
    case Role::sif:
      return "the run's file of stored inputs";
    case Role::report:
      return "the run's Report file";
    case Role::work:
      return "a work file of the run";
    case Role::open:
      return "which the run has open";
  }
  return "";
}

void refuse_same_file(std::string_view kind, std::string_view name, std::string_view other, Role other_role,
                      std::string_view routine, std::string& err) {
  const std::string k(kind);
  const std::string second = "\\n  is the same file as '%t', " + std::string(what_it_is(other_role)) + ".";
  krtog('t', 0, "\\n \\%\\% The name of the %t file '%t'", second, "\\n You must change one of these names and rerun this.",
        k, kr::rtrim(name), kr::rtrim(other), 0, 0, 0.0f, 0.0f, err);
  if (iserr(err)) return peret(routine);
  seterr(err, "E-" + k + " file is same as for another file");
  peretm(routine, err);
}

void check_name(std::string_view key, Role role, std::string_view kind, std::string_view name, bool later,
                std::string_view routine, std::string& err) {
  passes(key, role, kind, name, later, false, routine, err);
}

namespace {

// name_file, and name_provisional for a provisional file.
void enter(std::string_view key, Role role, std::string_view kind, std::string_view name, bool later,
           bool provisional, std::string_view routine, std::string& err) {
  if (!passes(key, role, kind, name, later, provisional, routine, err)) return;
  Entry e{std::string(key), role, std::string(kind), std::string(kr::rtrim(name)), later, false, provisional};
  if (Entry* old = find(key)) {
    *old = std::move(e);
    return;
  }
  try {
    reg.entries.push_back(std::move(e));
  } catch (const std::bad_alloc&) {
    alloc_failed(kStatNoMemory, routine, err);
  }
}

}  // namespace

void name_file(std::string_view key, Role role, std::string_view kind, std::string_view name, bool later,
               std::string_view routine, std::string& err) {
  enter(key, role, kind, name, later, false, routine, err);
}

void name_provisional(std::string_view key, Role role, std::string_view kind, std::string_view name,
                      std::string_view routine, std::string& err) {
  enter(key, role, kind, name, false, true, routine, err);
}

void forget_provisional(std::string_view key) {
  if (const Entry* e = find(key); e != nullptr && e->provisional) forget_file(key);
}

void check_before_making(std::string_view key, std::string_view routine, std::string& err) {
  const Entry* e = find(key);
  if (e == nullptr) return;
  const Entry self = *e;
  if (const auto other = clash_of(self.key, self.role, self.name, self.provisional))
    refuse_same_file(self.kind, self.name, other->name, other->role, routine, err);
}

void file_made(std::string_view key) {
  if (Entry* e = find(key)) {
    e->later = false;
    e->made = true;
  }
}

void forget_file(std::string_view key) {
  std::erase_if(reg.entries, [&](const Entry& e) { return e.key == key; });
}

std::string registered_name(std::string_view key) {
  const Entry* e = find(key);
  return e != nullptr ? e->name : std::string();
}

void reset_register() { services::reset_to_start(reg); }

}  // namespace lifecycle

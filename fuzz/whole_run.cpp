/*
 * Turns the bytes of an input into a command line and a few small files, and runs a model program
 * on them. run_program parses first and returns without a run when the input is refused. Otherwise
 * it hands run_one a callback that writes the files, sets the arguments and the end handler, and
 * then enters fxprog. run_input_bytes goes the other way, from a RunInput to bytes in the same
 * format.
 */
#include "whole_run.h"

#include <algorithm>

#include "common.h"
#include "services/cmdline.h"
#include "services/run_end.h"

namespace krfuzz {

namespace {

// The mark begins with the newline that ends the line before it, so "@@ " in the middle of a line
// starts no file.
constexpr std::string_view kFileMark = "\n@@ ";
constexpr std::size_t kMaxFiles = 8;
constexpr std::size_t kMaxName = 40;

bool plain_name(const std::string& n) {
  if (n.empty() || n.size() > kMaxName || n[0] == '.') return false;
  return std::all_of(n.begin(), n.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

bool names_a_path(std::string_view text) { return text.find_first_of("/\\") != std::string_view::npos; }

[[noreturn]] void end_by_throw(int code) { throw RunEnded{code == 0 ? "" : "E-", code}; }

}  // namespace

bool parse_run_input(const std::uint8_t* data, std::size_t size, RunInput& in) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t eol = all.find('\n');
  const std::string_view line = all.substr(0, eol);
  if (names_a_path(line)) return false;
  in = RunInput{};
  for (std::size_t p = 0; p < line.size();) {
    // Without a further blank, find gives npos and min turns it into the line's end. In "a  b" the
    // words found are at 0 and 3; the empty stretch at 2 is skipped.
    const std::size_t q = std::min(line.find(' ', p), line.size());
    if (q > p) in.args.emplace_back(line.substr(p, q - p));
    p = q + 1;
  }
  if (eol == std::string_view::npos) return true;
  // The files: after each mark, a name line and the bytes up to the next mark.
  std::size_t at = eol;
  // Text after the command line that does not start with a mark is passed over, and the input
  // counts as one without files.
  while (at < all.size() && all.substr(at, kFileMark.size()) == kFileMark) {
    const std::size_t name_at = at + kFileMark.size();
    const std::size_t name_end = all.find('\n', name_at);
    if (name_end == std::string_view::npos) return false;
    std::string name(all.substr(name_at, name_end - name_at));
    if (!plain_name(name) || in.files.size() >= kMaxFiles) return false;
    const std::size_t next = std::min(all.find(kFileMark, name_end), all.size());
    in.files.emplace_back(std::move(name), std::string(all.substr(name_end + 1, next - name_end - 1)));
    at = next;
  }
  for (const auto& [name, bytes] : in.files)
    if (std::find(in.args.begin(), in.args.end(), name) != in.args.end() && names_a_path(bytes)) return false;
  return true;
}

std::string run_input_bytes(const RunInput& in) {
  std::string s;
  for (const std::string& a : in.args) s += (s.empty() ? "" : " ") + a;
  for (const auto& [name, bytes] : in.files) s += std::string(kFileMark) + name + "\n" + bytes;
  return s;
}

void run_program(const driver::ProgramEntry& entry, const std::uint8_t* data, std::size_t size) {
  RunInput in;
  if (!parse_run_input(data, size, in)) return;
  run_one(
      [&] {
        for (const auto& [name, bytes] : in.files)
          write_input(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        services::krbas1.given_args = in.args;
        // Set before fxprog is entered, so that an end of the run unwinds out of it as a RunEnded
        // exception.
        services::set_process_end(&end_by_throw);
        driver::fxprog(entry);
      },
      &entry);
}

}  // namespace krfuzz

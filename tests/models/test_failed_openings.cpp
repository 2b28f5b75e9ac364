// A data file named on the Command file that does not open: both programs
// run as real processes on a copy of their example, the name of one input or
// output replaced. An input that is not there (no such file, a folder on its
// road missing or a plain file on it, a link to nothing or to itself), a
// folder or a pipe of its name; an output in a folder that is not there,
// through a link to nothing or to itself, a folder, pipe or device of its
// name, in a read-only place.
// Each run ends with exit code 1, and from the line that names the file to
// the end of its traceback it says why (the I/O status and the system's
// reason where the system gave one, or what the name is), then the traceback
// with "(E-File not opened)": on the terminal and in the log file alike.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "cmf_edit.h"
#include "example_dir.h"
#include "kr_test.h"
#include "opener_lines.h"
#include "read_only.h"
#include "run_checks.h"
#include "run_process.h"

namespace modeltest {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The lines of an I/O status and the I/O library's explanation of it.
Lines iostat(int status, bool inquiry = false) {
  return {"      (IOSTAT value is " + std::to_string(status) + (inquiry ? ", an Inquire error.)" : ".)"),
          "  %% The I/O library gives this explanation:", " " + std::string(std::strerror(status))};
}

Lines joined(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// What the opener says of an input it cannot open, and of a new file.
Lines input_lines(const std::string& name) {
  return {"  **UNABLE TO OPEN FILE '" + name + "'.",
          "  This may be because this file does not exist, or",
          "   because this is not a legal file name,",
          "   or an existing version of this file may be in use",
          "   in another application. If so, you will need to",
          "   close the file in that application before",
          "   proceeding here."};
}
Lines new_lines(const std::string& name) {
  return {"  **UNABLE TO OPEN NEW FILE '" + name + "'.",
          "  This may be because this is not a legal file name, or",
          "  an existing version of this file may be in use",
          "  in another application. If so, you will need to close the",
          "  file in that application before proceeding here."};
}
const Lines kNewFolder = krtest::new_file_folder_lines("v1");
const Lines kNewNotAFile = {"  **UNABLE TO OPEN NEW FILE 'v1'.",
                            "  This is the name of a device, a pipe or a socket, not of a",
                            "  regular file: it is kept as it is, and this file cannot be written to it."};
const Lines kNewTextPipe = {"  **UNABLE TO OPEN NEW FILE 'v1'.",
                            "  This is the name of a pipe, which is kept as it is: a data file",
                            "  is opened again for each write, which a pipe cannot take."};
const Lines kInputPipe = {"  **UNABLE TO OPEN EXISTING FILE 'v1'.",
                          "  This is the name of a device, a pipe or a socket, not of a",
                          "  regular file: an input is opened more than once, which only a file can take."};
const Lines kTraceback = {"   (ERROR RETURN FROM ROUTINE: FXOADF)", "   (E-File not opened)"};

class FailedOpenings : public ExampleDir {
 protected:
  void TearDown() override {
    unmount();
    ExampleDir::TearDown();
  }
  // "ro", a folder in which no file can be made: a read-only view of the
  // empty folder "ro0" where the tests run as root, a folder without write
  // permission otherwise. The system's refusal in refusal; false when
  // neither can be had.
  bool read_only_place() {
    fs::create_directory("ro");
    if (::geteuid() == 0) {
      fs::create_directory("ro0");
      if (!read_only_view(dir.file("ro0"), dir.file("ro"))) return false;
      mounted = dir.file("ro");
      refusal = EROFS;
      return true;
    }
    refusal = EACCES;
    return ::chmod("ro", 0555) == 0;
  }
  void unmount() {
    if (!mounted.empty()) ::umount2(mounted.c_str(), MNT_DETACH);
    mounted.clear();
  }
  // A character device named v1 that gives nothing and takes everything: a
  // node of the null device where one can be made, else a link to it.
  static void null_device() {
    if (::mknod("v1", S_IFCHR | 0666, makedev(1, 3)) != 0) fs::create_symlink("/dev/null", "v1");
  }

  // The lines from the one that names logical file lname to the end of the
  // traceback of the naming, without the empty ones.
  static Lines report(const Lines& all, const std::string& lname) {
    Lines got;
    bool in = false;
    for (const std::string& l : all) {
      in = in || l == "  (Data file with logical name '" + lname + "')";
      if (!in || l.find_first_not_of(' ') == std::string::npos) continue;
      got.push_back(l);
      if (l == kTraceback.back()) break;
    }
    return got;
  }

  std::string mounted;
  int refusal = 0;
};

TEST_F(FailedOpenings, EachEndsWithItsReasonAndItsErrorText) {
  struct Case {
    const char* what;
    const char* program;
    const char* lname;
    std::string name;
    std::function<bool()> setup;  // false: the place cannot be had here
    std::function<Lines()> says;  // between the naming line and the traceback
  };
  auto none = [] { return true; };
  auto fixed = [](Lines l) { return [l] { return l; }; };
  // v1 made as a link to nothing or to itself, a folder, a pipe, a device.
  auto made = [](const char* what) {
    return [what] {
      const std::string s = what;
      if (s == "dangling") fs::create_symlink("x.har", "v1");
      if (s == "self") fs::create_symlink("v1", "v1");
      if (s == "folder") fs::create_directory("v1");
      if (s == "fifo") ::mkfifo("v1", 0644);
      if (s == "device") null_device();
      return true;
    };
  };
  const auto read_only = [this] { return read_only_place(); };
  const auto refused = [this] {
    return joined({iostat(refusal),
                   {"  **UNABLE TO OPEN NEW FILE 'ro/x.har'.", "  Unable to write to new file", " ro/x.har",
                    "  Is this file open in another application or", "  is writing not permitted in this directory?"}});
  };
  std::vector<Case> cases;
  for (const char* program : {"ledora", "decomp"}) {
    const char* out = std::string(program) == "ledora" ? "VIEWS" : "WELFOUT";
    const std::vector<Case> each = {
        {"an input that is not there", program, "BASEDATA", "nosuch.har", none,
         fixed(joined({iostat(ENOENT), input_lines("nosuch.har")}))},
        {"an input in a folder that is not there", program, "BASEDATA", "nodir/b.har", none,
         fixed(joined({iostat(ENOENT), input_lines("nodir/b.har")}))},
        {"an input through a plain file", program, "BASEDATA", "run.cmf/b.har", none,
         fixed(joined({iostat(ENOTDIR), input_lines("run.cmf/b.har")}))},
        {"an input through a link to nothing", program, "BASEDATA", "v1", made("dangling"),
         fixed(joined({iostat(ENOENT), input_lines("v1")}))},
        {"an input through a link to itself", program, "BASEDATA", "v1", made("self"),
         fixed(joined({iostat(ELOOP, true), input_lines("v1")}))},
        {"an input that is a folder", program, "BASEDATA", "v1", made("folder"),
         fixed(joined({iostat(EISDIR), input_lines("v1")}))},
        {"an input that is a pipe", program, "BASEDATA", "v1", made("fifo"), fixed(kInputPipe)},
        {"an output in a folder that is not there", program, out, "nodir/x.har", none,
         fixed(joined({iostat(ENOENT), new_lines("nodir/x.har")}))},
        {"an output through a link to nothing", program, out, "v1", made("dangling"),
         fixed(joined({iostat(EEXIST), new_lines("v1")}))},
        {"an output through a link to itself", program, out, "v1", made("self"),
         fixed(joined({iostat(EEXIST), new_lines("v1")}))},
        {"an output that is a folder", program, out, "v1", made("folder"), fixed(kNewFolder)},
        {"an output that is a pipe", program, out, "v1", made("fifo"), fixed(kNewNotAFile)},
        {"an output that is a device", program, out, "v1", made("device"), fixed(kNewNotAFile)},
        {"an output in a read-only place", program, out, "ro/x.har", read_only, refused},
    };
    cases.insert(cases.end(), each.begin(), each.end());
  }
  cases.push_back({"a text output that is a pipe", "ledora", "SUMMARY", "v1", made("fifo"), fixed(kNewTextPipe)});
  cases.push_back({"a text output in a folder that is not there", "ledora", "SUMMARY", "nodir/s.txt", none,
                   fixed(joined({iostat(ENOENT), new_lines("nodir/s.txt")}))});

  for (Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + ": " + c.what + " (file " + c.lname + " = " + c.name + ")");
    unmount();
    if (fs::exists("ro")) ::chmod("ro", 0755);
    example(c.program);
    const std::string stmt = std::string("file ") + c.lname;
    krtest::write_file("run.cmf", replaced(stmt, stmt + " = " + c.name + " ;")(krtest::read_file("run.cmf")));
    if (!c.setup()) {
      std::cout << "[ SKIPPED ] " << c.what << ": no place where no file can be made\n";
      continue;
    }
    const drvtest::Outcome r = run(c.program, {"-cmf", "run.cmf"});
    EXPECT_EQ(r.code, 1) << r.out;
    const Lines expected =
        joined({{"  (Data file with logical name '" + std::string(c.lname) + "')"}, c.says(), kTraceback});
    EXPECT_EQ(report(r.lines, c.lname), expected) << r.out;
    EXPECT_EQ(report(krtest::lines(krtest::read_file("run.log")), c.lname), expected) << r.out;
  }
}

// The same inputs given as answers, in a Stored-input file and typed at the
// terminal: the system's reason comes before the opener's lines, and the run
// ends with the error of an answer it cannot use in a batch run, or, at the
// terminal, once the user gives up trying another name.
TEST_F(FailedOpenings, AnAnsweredInputThatIsNotThereGivesItsReason) {
  struct Case {
    const char* program;
    const char* answers;  // the answers, %s for BASEDATA's
  };
  const Case programs[] = {{"ledora", "\ni.dis\nsets.har\n%s\ni-views.har\ni-checks.har\ni-summary.txt\n"},
                           {"decomp", "\nsets.har\n%s\nupdated.har\ndecomposition.har\ni-welfare.har\n"}};
  auto non_blank = [](const Lines& all) {
    Lines got;
    for (const std::string& l : all)
      if (l.find_first_not_of(' ') != std::string::npos) got.push_back(l);
    return got;
  };
  auto holds = [](const Lines& all, const Lines& block) {
    return std::search(all.begin(), all.end(), block.begin(), block.end()) != all.end();
  };
  for (const Case& p : programs) {
    for (const auto& [name, status] : {std::pair<std::string, int>{"nosuch.har", ENOENT},
                                       {"nodir/b.har", ENOENT},
                                       {"sets.har/b.har", ENOTDIR}}) {
      for (const bool typed : {false, true}) {
        SCOPED_TRACE(std::string(p.program) + ", " + name + (typed ? ", typed" : ", stored"));
        example(p.program);
        std::string answers = p.answers;
        answers.replace(answers.find("%s"), 2, typed ? name + "\nn" : name);
        krtest::write_file("a.sti", answers);
        const drvtest::Outcome r = typed ? run(p.program, {}, dir.file("a.sti")) : run(p.program, {"-sti", "a.sti"});
        EXPECT_EQ(r.code, 1) << r.out;
        const Lines lines = non_blank(r.lines);
        EXPECT_TRUE(holds(lines, joined({{" " + name}, iostat(status), input_lines(name)}))) << r.out;
        EXPECT_TRUE(holds(lines, {typed ? "   (E-Unable to open original data file)"
                                        : "   (E-Unexpected input in non-recovery mode)"}))
            << r.out;
      }
    }
  }
}

// A Command file or a Stored-input file named on the command line that is
// not there: the system's reason, once, before the opener's lines, as for a
// data file, and the run ends with its error text, once.
TEST_F(FailedOpenings, AMissingCommandOrStoredInputFileGivesItsReason) {
  struct Case {
    const char* option;
    const char* name;
    int status;
    const char* error;
  };
  const Case cases[] = {{"-cmf", "nosuch.cmf", ENOENT, "   (E-Unable to open Command file)"},
                        {"-cmf", "nodir/run.cmf", ENOENT, "   (E-Unable to open Command file)"},
                        {"-cmf", "run.cmf/x.cmf", ENOTDIR, "   (E-Unable to open Command file)"},
                        {"-sti", "nosuch.sti", ENOENT, nullptr},
                        {"-sti", "nodir/a.sti", ENOENT, nullptr},
                        {"-sti", "run.cmf/a.sti", ENOTDIR, nullptr}};
  auto count = [](const Lines& all, const std::string& line) { return std::count(all.begin(), all.end(), line); };
  for (const char* program : {"ledora", "decomp"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program) + " " + c.option + " " + c.name);
      example(program);
      const drvtest::Outcome r = run(program, {c.option, c.name});
      EXPECT_EQ(r.code, 1) << r.out;
      Lines said;
      for (const std::string& l : r.lines)
        if (l.find_first_not_of(' ') != std::string::npos) said.push_back(l);
      const Lines block = joined({iostat(c.status), input_lines(c.name)});
      EXPECT_NE(std::search(said.begin(), said.end(), block.begin(), block.end()), said.end()) << r.out;
      EXPECT_EQ(count(said, iostat(c.status)[0]), 1) << r.out;
      EXPECT_EQ(count(said, iostat(c.status)[2]), 1) << r.out;
      EXPECT_EQ(count(said, input_lines(c.name)[0]), 1) << r.out;
      if (c.error != nullptr) {
        EXPECT_EQ(count(said, c.error), 1) << r.out;
      }
      for (const std::string& l : said) {
        if (l.rfind("   (E-", 0) == 0) {
          EXPECT_EQ(count(said, l), 1) << l << "\n" << r.out;
        }
      }
    }
  }
}

}  // namespace
}  // namespace modeltest

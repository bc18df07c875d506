// kqhost: the time-and-attendance host of the report plug-ins (kqhost --help).
#include <stdio.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/db/host_schema.h"
#include "host/kqhost/export_command.h"
#include "host/kqhost/installation.h"
#include "host/kqhost/script_runner.h"
#include "host/kqhost/script_source.h"
#include "host/kqhost/show_command.h"
#include "platform/basic/runtime_error.h"

#if defined(__SANITIZE_ADDRESS__)
// The desktop toolkit's font library keeps its caches until the process ends, which the leak
// checker of a sanitized build would report at every `kqhost show`.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
#endif

namespace {

using kq::host::DemoOptions;
using kq::host::Installation;

// Printed on standard output for --help, and on standard error with status 2 when Main finds no
// command that fits the arguments. A change to a command's arguments has to be made here and in
// Main's tests of args.size().
constexpr const char* kUsage =
    "usage: kqhost init DIR [--seed N] [--employees N] [--month YYYY-MM] [--server CONNECTION|-]\n"
    "       kqhost demo [DIR]\n"
    "       kqhost run DIR SCRIPT|-\n"
    "       kqhost export DIR monthsheet|tallysheet [--title TITLE] [--table TABLE] [--user USER]\n"
    "              [--month YYYY-MM | --from YYYY-MM-DD --to YYYY-MM-DD] [--node NODE]\n"
    "              [--employee ID]... [--wagetype NAME] [--caption TEXT] [--out FOLDER] [--pdf]\n"
    "       kqhost show DIR monthsheet|tallysheet user=U title=T table=TBL [date=D] [lang=N]\n"
    "              [caption=C] [--gui] [--snapshot FILE.png]\n"
    "       kqhost schema\n"
    "       kqhost --help\n";

// Printed only for --help and always after kUsage, so it opens with an empty line to set the two
// apart.
constexpr const char* kHelp =
    "\n"
    "init     makes or refreshes the installation DIR (bin, Model, Excel, system) with a\n"
    "         generated database:\n"
    "  --seed N             the generator's seed\n"
    "  --employees N        how many employees it generates, 1 to 9999\n"
    "  --month YYYY-MM      the month of attendance it generates\n"
    "  --server CONNECTION  a MariaDB server instead of system/host.db (- reads the connection\n"
    "                       string from standard input, keeping a password out of the process list)\n"
    "demo     init DIR (default kq-demo), then three exports from a built-in script\n"
    "run      runs a script (- reads it from standard input) against DIR; docs/scripting.md\n"
    "         exit status: 0 every line ran, 1 an expect failed, 2 a line cannot be understood,\n"
    "         3 the installation or the database cannot be used\n"
    "export   one report without a script; prints the path of each file written, and the\n"
    "         dialog's status texts and boxes on standard error:\n"
    "  --title TITLE        the report's title (考勤月报表, 考勤汇总表)\n"
    "  --table TABLE        its table (AttenResult, AttenSum)\n"
    "  --user USER          the host's user (admin)\n"
    "  --month YYYY-MM      the month (the current one); monthsheet also takes\n"
    "  --from D --to D      a range of days\n"
    "  --node NODE          the organisation tree's node (Root; Root.0.1 as in scripts)\n"
    "  --employee ID        only this employee of the node; repeat for more\n"
    "  --wagetype NAME      tallysheet: the wage type\n"
    "  --caption TEXT       the caption the host passes to the plug-in\n"
    "  --out FOLDER         also copies the files written into FOLDER\n"
    "  --pdf                also prints the report sheet to a PDF beside it (LibreOffice)\n"
    "         exit status: 0 saved, 1 no report was made (nothing copied into --out),\n"
    "         2 usage, 3 the installation or the database cannot be used\n"
    "show     opens the dialog on the desktop (Qt); docs/desktop.md\n"
    "  --gui                Qt's offscreen platform, without a display\n"
    "  --snapshot FILE.png  writes a picture of each window shown\n"
    "schema   prints the SQL of the host's tables\n";

// What the demonstration does on a fresh installation: the three reports exported as a user
// of the host would, then saved where the exports put them.
constexpr const char* kDemoScript = R"(clock 2024-01-31 09:30:05
# The monthly report for every employee of the factory 一厂.
showa monthsheet user=admin title=考勤月报表 table=AttenResult
node Root.0
confirm
close
# The attendance summary of January 2024 for everyone.
showa tallysheet user=admin title=考勤汇总表 table=AttenSum date=2024-01-31
node Root
confirm
close
# The wage detail of January 2024 for the monthly paid.
showa tallysheet user=admin title=工资明细报表 table=WageDetail date=2024-01-31
wagetype 月薪
node Root
confirm
close
# The user saves the three workbooks.
save
)";

// Prints commands the user can paste from any working directory, which is why dir is made absolute
// before a path is built from it. It speaks of finished workbooks, so the caller runs it only
// after the demo script ended with kRunOk.
void PrintDemoEnd(const std::string& dir) {
  const std::filesystem::path root = std::filesystem::absolute(dir);
  const std::string excel = (root / "Excel").string();
  std::cout << "\nThe three workbooks are in " << excel << "/.\n"
            << "Open them with LibreOffice:  libreoffice --calc " << excel << "/*.xls\n"
            << "Check a template:            " << (kq::host::ProgramFolder() / "kqcheck").string()
            << " monthsheet " << (root / "Model").string() << "/考勤月报表.xls --db "
            << (root / "system/host.db").string() << "\n"
            << "Run a script of your own:    " << (kq::host::ProgramFolder() / "kqhost").string()
            << " run " << root.string() << " my-script.txt   (docs/scripting.md)\n";
}

// Converts the whole text or throws. std::stol stops at the first character that is no digit and
// reports how far it got: for "12x" used is 2 while the size is 3, so the text is refused. A text
// without digits, or a number too large for long, makes std::stol throw by itself; those
// exceptions also end in main's handler.
long Number(const std::string& option, const std::string& text) {
  size_t used = 0;
  long n = std::stol(text, &used);
  if (used != text.size()) throw std::invalid_argument(option + " wants a number, not " + text);
  return n;
}

// What the command line of init asks for. Fields that no option sets keep their defaults, and demo
// passes the structure with nothing set at all.
struct InitOptions {
  DemoOptions demo;
  std::string server;  // a connection string; empty: the installation's SQLite file
};

// "-" stands for one line of standard input, which keeps a password out of the process list.
std::string ServerConnection(const std::string& value) {
  // Any other value is returned as it is, an empty one included; ParseInitOptions refuses that
  // one.
  if (value != "-") return value;
  std::string line;
  // End of input and an empty line are refused alike, so the line has at least one character when
  // back() is called below.
  if (!std::getline(std::cin, line) || line.empty())
    throw std::invalid_argument("--server - wants a connection string on standard input");
  // std::getline removes only the line feed, so a line that ended in CR LF still carries the CR,
  // which would become part of the connection string. A line holding nothing but a CR turns empty
  // here and is refused by the caller.
  if (line.back() == '\r') line.pop_back();
  return line;
}

// Reads the options as pairs of name and value, starting at index from, which is 2 after "init
// DIR". An option other than --server may be repeated, and the last value wins.
InitOptions ParseInitOptions(const std::vector<std::string>& args, size_t from) {
  InitOptions options;
  DemoOptions& o = options.demo;
  for (size_t i = from; i < args.size(); i += 2) {
    // With "init DIR --seed" there are three arguments: i is 2 and i + 1 is 3, so the option has
    // no value, and this test keeps the next line from reading past the end.
    if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " wants a value");
    const std::string& v = args[i + 1];
    if (args[i] == "--server") {
      // A server that is not empty can only come from an earlier --server, because an empty one
      // has already ended the parsing. The test comes before ServerConnection, so a second "-"
      // does not consume another line of input.
      if (!options.server.empty()) throw std::invalid_argument("--server is given twice");
      options.server = ServerConnection(v);
      // An empty server stands for the SQLite file, so letting one through would quietly build a
      // different database from the one asked for.
      if (options.server.empty()) throw std::invalid_argument("--server wants a connection string");
    } else if (args[i] == "--seed") o.seed = static_cast<uint64_t>(Number(args[i], v));
    else if (args[i] == "--employees") o.employeeCount = static_cast<int>(Number(args[i], v));
    else if (args[i] == "--month" && v.size() == 7 && v[4] == '-') {
      // The branch has checked only the length and the dash; Number refuses anything that is not
      // numeric on either side. "2024-01" is cut into "2024" and "01", giving year 2024 and month
      // 1.
      o.year = static_cast<int>(Number(args[i], v.substr(0, 4)));
      o.month = static_cast<int>(Number(args[i], v.substr(5)));
    } else if (args[i] == "--month") {
      // Takes the --month values that the branch above turned down for their shape, such as
      // "2024-1" with its six characters. It has to stay behind that branch, or it would refuse
      // every month.
      throw std::invalid_argument("--month wants YYYY-MM, not " + v);
    } else {
      // The value is not repeated: it may be a password meant for --server.
      throw std::invalid_argument("unknown option " + args[i]);
    }
  }
  return options;
}

// The folder is made absolute against the current directory before it is handed on. Failures
// arrive as exceptions, so returning at all means success and the callers have no status to check.
void Init(const std::string& dir, const InitOptions& options) {
  kq::host::InitInstallation(Installation{std::filesystem::absolute(dir)},
                             kq::host::ProgramFolder(), options.demo, options.server, std::cout);
}

// Runs one script from any stream against the installation and returns the runner's status as the
// exit status of the process. The flush pushes out what the run has printed before the caller
// prints more or returns.
int Run(const std::string& dir, std::istream& script) {
  kq::host::ScriptRunner runner(Installation{std::filesystem::absolute(dir)}, std::cout);
  int status = runner.Run(script);
  std::cout.flush();
  return status;
}

// Chooses the command by its name and, for most commands, by the number of arguments. A known
// command with the wrong count matches no branch and falls through to the usage text: "run DIR"
// without a script ends there with status 2. The commands export and show receive whatever follows
// their name, without a count being checked here.
int Main(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string& command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage << kHelp;
    return 0;
  }
  if (command == "export") return kq::host::ExportCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
  if (command == "init" && args.size() >= 2) {
    Init(args[1], ParseInitOptions(args, 2));
    return 0;
  }
  if (command == "demo" && args.size() <= 2) {
    const std::string dir = args.size() == 2 ? args[1] : "kq-demo";
    // Default options leave the server empty, so the demo works on the installation's SQLite file.
    // If Init throws, the script is not started.
    Init(dir, InitOptions{});
    std::istringstream script(kDemoScript);
    const int status = Run(dir, script);
    if (status == kq::host::kRunOk) PrintDemoEnd(dir);
    return status;
  }
  if (command == "run" && args.size() == 3) {
    // Declared outside the try block because the stream below reads through this buffer without
    // owning it; the source must live until Run has returned.
    std::unique_ptr<kq::host::ScriptSource> source;
    try {
      // Descriptor 0 is standard input; the text beside it takes the place of a file name.
      source = args[2] == "-" ? std::make_unique<kq::host::ScriptSource>(0, "on standard input")
                              : std::make_unique<kq::host::ScriptSource>(args[2]);
    } catch (const std::runtime_error& e) {
      // Covers only the opening of the script. What Run throws passes on to the handlers in main,
      // which return the same kRunFailed.
      std::cerr << "kqhost: " << e.what() << "\n";
      return kq::host::kRunFailed;
    }
    std::istream script(source.get());
    return Run(args[1], script);
  }
  if (command == "show") return kq::host::ShowCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
  if (command == "schema" && args.size() == 1) {
    std::cout << kq::host::HostSchemaSql();
    return 0;
  }
  // Reached by an unknown command and by a known one whose argument count did not fit.
  std::cerr << kUsage;
  return 2;
}

}  // namespace

// Turns whatever exception leaves Main into one line on standard error and the status kRunFailed.
// The handler for kq::RuntimeError comes first because it prints the error's number as well as its
// description.
int main(int argc, char** argv) {
  // Each event line reaches a pipe or a file when it is printed, in one write.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  // A stream's buffering has to be set before anything is written to it, so both calls stay ahead
  // of Main. They also serve std::cout and std::cerr, which write through stdio as long as the
  // default synchronisation is kept.
  setvbuf(stderr, nullptr, _IOLBF, 0);
  try {
    // The program's own name is left out, so args[0] is the command.
    return Main(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const kq::RuntimeError& e) {
    std::cerr << "kqhost: " << e.number() << ":" << e.description() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "kqhost: " << e.what() << "\n";
  }
  // Reached only after one of the handlers has printed its message.
  return kq::host::kRunFailed;
}

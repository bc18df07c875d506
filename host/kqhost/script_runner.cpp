// The run, its command table and the commands that set up its world (clock, edition,
// database). The other families live beside it: script_dialog_commands.cpp,
// script_box_commands.cpp, script_file_commands.cpp and script_check_commands.cpp.
#include "host/kqhost/script_runner.h"

#include "host/kqhost/script_source.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <string_view>

#include "host/db/host_schema.h"
#include "host/kqhost/script_values.h"
#include "platform/ado/ado_error.h"
#include "platform/ado/connection.h"
#include "platform/basic/clock.h"
#include "platform/basic/runtime_error.h"
#include "platform/com/create_object.h"
#include "platform/com/registry.h"
#include "platform/ui/edition.h"

namespace kq::host {
namespace {

using com::Arg;
using com::CallByName;
using com::InvokeKind;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A command that takes any number of words.
constexpr size_t kAnyCount = SIZE_MAX;

void Require(const std::vector<ScriptWord>& words, size_t count, const char* usage) {
  if (words.size() < count) throw ScriptError(std::string("usage: ") + usage);
}

// At least `least` and at most `most` words, the command included. A word too many is most
// often a value whose blanks were not quoted, which would otherwise be cut short silently.
void Require(const std::vector<ScriptWord>& words, size_t least, size_t most, const char* usage) {
  Require(words, least, usage);
  // The first surplus word sits at index `most`, since the count includes the command. With `db my
  // file.db` there are 3 words against a most of 2, so the message names "file.db". A `most` of
  // kAnyCount can't be exceeded.
  if (words.size() > most)
    throw ScriptError("\"" + words[most].text +
                      "\" is one word too many (values with blanks are written in double quotes); "
                      "usage: " + usage);
}

}  // namespace

// The toolkit calls back into this runner before it prints a box, so a status that changed earlier
// in the same command is printed ahead of the box.
ScriptRunner::ScriptRunner(Installation installation, std::ostream& out)
    : installation_(std::move(installation)), out_(out) {
  toolkit_ = std::make_shared<ScriptToolkit>(out_, [this] { FlushStatus(); });
}

// The status bars are shared references and can outlive the runner, so each watch still connected
// is taken off here. An entry without a bar has no watch to remove.
ScriptRunner::~ScriptRunner() {
  for (auto& [name, d] : deliverables_)
    if (d.bar) d.bar->PanelTextChange.Disconnect(d.barHook);
}

// The installation must be usable before any line is read, otherwise the result is kRunFailed.
// What happens after the lines doesn't depend on how they ended: workbooks are saved even after a
// script error, and unused answers only give a note and leave the status as it is.
int ScriptRunner::Run(std::istream& script) {
  try {
    UseInstallation(installation_);
  } catch (const std::exception& e) {
    out_ << "error: " << e.what() << "\n";
    return kRunFailed;
  }
  ui::SetCurrentToolkit(toolkit_);
  const int status = RunLines(script);
  SaveWhatIsLeft();
  if (size_t unused = toolkit_->PendingAnswers())
    out_ << "note: " << unused << " queued answer" << (unused == 1 ? " was" : "s were") << " not used\n";
  return status;
}

// Differs from Run in the toolkit it makes current and in what it leaves out: no saving at the end
// and no note on queued answers.
int ScriptRunner::RunWith(std::shared_ptr<ui::Toolkit> toolkit, std::istream& script) {
  try {
    UseInstallation(installation_);
  } catch (const std::exception& e) {
    out_ << "error: " << e.what() << "\n";
    return kRunFailed;
  }
  ui::SetCurrentToolkit(std::move(toolkit));
  return RunLines(script);
}

// The kind of exception decides whether the run goes on. A RuntimeError is printed and the next
// line follows, with the exit status unchanged; std::invalid_argument, ScriptError included, ends
// the run with kRunScriptError; any other std::exception ends it with kRunFailed. Code called from
// a command picks the outcome by what it throws.
int ScriptRunner::RunLines(std::istream& script) {
  std::string line;
  for (;;) {
    try {
      if (!ReadScriptLine(script, line)) break;
    } catch (const std::length_error& e) {
      // The line being read has not been counted yet, hence the + 1: a failure while reading the
      // third line finds lineNumber_ at 2.
      out_ << "error: line " << lineNumber_ + 1 << ": " << e.what() << "\n";
      return kRunScriptError;
    } catch (const std::system_error& e) {
      out_ << "error: line " << lineNumber_ + 1 << ": " << e.what() << "\n";
      return kRunFailed;
    }
    // Counted before the line is split, so blank and comment lines count too and the numbers match
    // those of an editor.
    ++lineNumber_;
    // An editor's byte-order mark is invisible and no part of the first command.
    if (lineNumber_ == 1 && line.rfind(kByteOrderMark, 0) == 0) line.erase(0, kByteOrderMark.size());
    try {
      auto words = SplitScriptLine(line);
      if (words.empty()) continue;
      try {
        Execute(words);
      } catch (const RuntimeError& e) {
        out_ << "error: line " << lineNumber_ << ": " << e.number() << ":" << EscapeForEvent(e.description())
             << "\n";
      }
      // Reached after a RuntimeError as well, because the inner catch has dealt with it. Status
      // changes and workbooks that a failing command still produced are therefore printed before
      // the next line runs.
      FlushStatus();
      FlushHandedOver();
      // Tested after both flushes so that the events of the stopping line still come out. The
      // result is then exitStatus_, not one of the error statuses.
      if (stop_) break;
    } catch (const std::invalid_argument& e) {
      // Must stand before the std::exception handler, which would otherwise catch these too and
      // report a script mistake as kRunFailed.
      out_ << "error: line " << lineNumber_ << ": " << e.what() << "\n";
      return kRunScriptError;
    } catch (const std::exception& e) {
      out_ << "error: line " << lineNumber_ << ": " << e.what() << "\n";
      return kRunFailed;
    }
  }
  return exitStatus_;
}

// Joins the words with one blank each, whatever stood between them in the script, and drops their
// quotes: `clock 2024-01-31 08:00:00` gives "2024-01-31 08:00:00" from index 1. No words from
// `from` on gives an empty text.
std::string ScriptRunner::Rest(const Words& words, size_t from) const {
  std::string text;
  for (size_t i = from; i < words.size(); ++i) text += (i > from ? " " : "") + words[i].text;
  return text;
}

// Both counts include the command word, so 2, 3 for clock means one or two values. A handler may
// index the words below `least` without checking; optional ones it has to check itself.
const ScriptRunner::Command ScriptRunner::kCommands[] = {
    {"clock", 2, 3, "clock YYYY-MM-DD [HH:MM:SS]", &ScriptRunner::Clock},
    {"edition", 2, 2, "edition simplified|traditional", &ScriptRunner::SetEdition},
    {"db", 2, 2, "db PATH", &ScriptRunner::UseDatabase},
    {"showa", 2, kAnyCount,
     "showa monthsheet|tallysheet user=U title=T table=TBL [date=D] [lang=N] [caption=C]",
     &ScriptRunner::ShowA},
    {"node", 2, 2, "node KEY", &ScriptRunner::ClickNode},
    {"find", 1, kAnyCount, "find [id=TEXT] [name=TEXT]", &ScriptRunner::Find},
    {"key", 3, 3, "key id|name CODE", &ScriptRunner::PressKey},
    {"select", 2, kAnyCount, "select I [J ...]", &ScriptRunner::Select},
    {"spin", 3, 3, "spin year|month N", &ScriptRunner::Spin},
    {"dates", 3, 3, "dates YYYY-MM-DD YYYY-MM-DD", &ScriptRunner::SetDates},
    {"wagetype", 1, kAnyCount, "wagetype [TEXT]", &ScriptRunner::ChooseWageType},
    {"title", 1, kAnyCount, "title TEXT", &ScriptRunner::TypeTitle},
    {"answer", 2, kAnyCount, "answer TEXT|ok|cancel|yes|no", &ScriptRunner::QueueAnswer},
    {"confirm", 1, 1, "confirm", &ScriptRunner::Confirm},
    {"close", 1, 1, "close", &ScriptRunner::Close},
    {"save", 1, 2, "save [DIR]", &ScriptRunner::Save},
    {"pdf", 1, 2, "pdf [DIR]", &ScriptRunner::PrintPdf},
    {"expect", 2, kAnyCount, "expect status TEXT", &ScriptRunner::Expect},
    {"dump", 2, 2, "dump CONTROL|context|settings", &ScriptRunner::DumpCommand},
};

// Takes the first entry whose name matches exactly, upper and lower case being distinct, and
// checks the counts before the handler is called.
void ScriptRunner::Execute(const Words& words) {
  const std::string& name = words[0].text;
  for (const Command& command : kCommands) {
    if (name != command.name) continue;
    Require(words, command.least, command.most, command.usage);
    (this->*command.run)(words);
    return;
  }
  throw ScriptError("unknown command \"" + name + "\"");
}

void ScriptRunner::Clock(const Words& words) { SetClock(DateOf(Rest(words, 1))); }

void ScriptRunner::SetEdition(const Words& words) {
  if (words[1].text == "simplified") ui::SetEdition(ui::Edition::Simplified);
  else if (words[1].text == "traditional") ui::SetEdition(ui::Edition::Traditional);
  else throw ScriptError("edition is simplified or traditional, not \"" + words[1].text + "\"");
}

void ScriptRunner::UseDatabase(const Words& words) {
  OpenDatabase("Provider=SQLite;Data Source=" + words[1].text);
}

// Leaves database_ set only when the file opened and every host table answered; each failure path
// resets it first. The errors are raised as std::runtime_error instead of RuntimeError, because
// RunLines would merely print the latter and carry on without a database.
void ScriptRunner::OpenDatabase(const std::string& connectionString) {
  RequireRegistry();
  // A second `db` line reuses the object and calls Open on it again.
  if (!database_) database_ = com::CreateObject("Corekit.Cls_DataBase");
  Arg open[] = {Arg::ByVal(connectionString)};
  const std::string path = ShownConnectionString(connectionString);
  try {
    CallByName(database_, "Open", InvokeKind::Method, open);
  } catch (const RuntimeError& e) {
    database_.reset();
    throw std::runtime_error("cannot open the database " + path + ": " + e.description());
  }
  // An empty or foreign file opens as a database all the same; the plug-ins would then
  // meet one missing table after another.
  auto connection = QueryAs<ado::Connection>(
      CallByName(database_, "ActiveCn", InvokeKind::PropertyGet).ToObject());
  std::vector<std::string> missing;
  std::string why;
  // Each table is asked for with a condition no row meets, so the query reads no data but fails
  // when the table is absent. All tables are tried before giving up, so that the message can list
  // every one that is missing.
  for (const TableDef& table : HostTables()) {
    try {
      // Without a connection the loop raises the error itself, so this case goes through the same
      // handling as a failed query.
      if (!connection) throw RuntimeError(ErrorNumber::kObjectNotSet);
      connection->Execute("SELECT * FROM " + table.name + " WHERE 1=0");
    } catch (const RuntimeError& e) {
      // A busy or unreadable file is no answer about its tables.
      if (ado::IsDatabaseUnavailable(e)) {
        database_.reset();
        throw std::runtime_error("cannot read the database " + path + ": " + e.description());
      }
      missing.push_back(table.name);
      // Only the first reason is kept; the message gives it once, after the list of names.
      if (why.empty()) why = e.description();
    }
  }
  if (missing.empty()) return;
  database_.reset();
  std::string names;
  for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
  throw std::runtime_error("the database " + path + " is not the host's: it lacks the tables " + names +
                           " (" + why + ")");
}

// Remembers success only, so the registry is loaded once per runner however many databases are
// opened. It has to run before CreateObject.
void ScriptRunner::RequireRegistry() {
  if (registryChecked_) return;
  const std::string path = installation_.Registry().string();
  std::error_code ec;
  // With an error code the test doesn't throw: a path that can't be examined counts as missing.
  if (!std::filesystem::exists(installation_.Registry(), ec))
    throw std::runtime_error("the registry " + path + " is missing; kqhost init makes it");
  try {
    (void)com::Registry::Load(installation_.Registry());
  } catch (const RuntimeError& e) {
    // Turned into std::runtime_error so that RunLines ends the run; a RuntimeError would only be
    // printed.
    throw std::runtime_error("the registry " + path + " cannot be used: " + e.description());
  }
  registryChecked_ = true;
}

}  // namespace kq::host

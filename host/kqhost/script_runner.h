#pragma once
#include <istream>
#include <map>
#include <memory>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "host/kqhost/installation.h"
#include "host/kqhost/script_line.h"
#include "host/kqhost/script_toolkit.h"
#include "platform/com/dispatch.h"
#include "platform/ui/form.h"
#include "platform/ui/status_bar.h"

namespace kq::host {

// Exit statuses of a run.
inline constexpr int kRunOk = 0;
inline constexpr int kRunExpectFailed = 1;
inline constexpr int kRunScriptError = 2;  // a line that cannot be understood
inline constexpr int kRunFailed = 3;       // the installation or the database is unusable

// One scripted run of the host against an installation (docs/scripting.md): the host's
// database, the plug-ins called through ShowA, their open dialog driven through its
// controls, every event printed to `out` as one line.
class ScriptRunner {
 public:
  ScriptRunner(Installation installation, std::ostream& out);
  ~ScriptRunner();

  // Runs every line of `script`; returns one of the exit statuses above.
  int Run(std::istream& script);
  // Runs the lines with a person's toolkit instead of the script's boxes (kqhost show). The
  // dialogs stay open afterwards and the workbooks are the person's to save.
  int RunWith(std::shared_ptr<ui::Toolkit> toolkit, std::istream& script);

 private:
  struct Deliverable {
    Ref<com::IDispatch> kq;  // the object of the last showa
    Ref<ui::Form> form;      // its dialog, while one was shown
    Ref<ui::StatusBar> bar;  // the dialog's status bar, watched while the run lasts
    int barHook = 0;         // the watch's id on `bar`
  };
  using Words = std::vector<ScriptWord>;
  // One command of docs/scripting.md: its word counts (the command included) are checked
  // before `run` sees the line.
  struct Command {
    const char* name;
    size_t least;
    size_t most;
    const char* usage;
    void (ScriptRunner::*run)(const Words& words);
  };
  static const Command kCommands[];

  int RunLines(std::istream& script);
  void Execute(const Words& words);
  std::string Rest(const Words& words, size_t from) const;

  // The world of the run (script_runner.cpp).
  void Clock(const Words& words);
  void SetEdition(const Words& words);
  void UseDatabase(const Words& words);
  // Opens the host's database and checks that it holds the host's tables.
  void OpenDatabase(const std::string& connectionString);
  // The installation's registry must exist and read, or nothing can be created from it.
  void RequireRegistry();

  // The plug-ins and their dialog (script_dialog_commands.cpp).
  void ShowA(const Words& words);
  void ClickNode(const Words& words);
  void Find(const Words& words);
  void PressKey(const Words& words);
  void Select(const Words& words);
  void Spin(const Words& words);
  void SetDates(const Words& words);
  void ChooseWageType(const Words& words);
  void TypeTitle(const Words& words);
  void Confirm(const Words& words);
  void Close(const Words& words);
  ui::Form& Dialog();
  void FlushStatus();
  // Prints the dialog's status each time its first panel changes, mid-command included.
  void WatchStatus(Deliverable& d);

  // Boxes (script_box_commands.cpp).
  void QueueAnswer(const Words& words);

  // Files and output (script_file_commands.cpp).
  void Save(const Words& words);
  // Prints the report sheet of every workbook in the user's hands to a PDF beside it, or
  // into the folder given (PrintReportSheet).
  void PrintPdf(const Words& words);
  // Prints every workbook newly in the user's hands.
  void FlushHandedOver();
  void SaveWorkbooks();
  // Saves a copy of every workbook in the user's hands into `folder` under its own name, as
  // "save as" does: the workbook is then that file.
  void SaveWorkbooksInto(const std::string& folder);
  // A batch run ends with every workbook in the user's hands saved to its own file.
  void SaveWhatIsLeft();

  // Checks (script_check_commands.cpp).
  void Expect(const Words& words);
  void DumpCommand(const Words& words);
  void Dump(const std::string& what);
  void DumpControl(const std::string& name);
  void DumpContext();
  void DumpSettings();

  Installation installation_;
  std::ostream& out_;
  std::shared_ptr<ScriptToolkit> toolkit_;
  Ref<com::IDispatch> database_;  // Corekit.Cls_DataBase, once the database is open
  std::map<std::string, Deliverable> deliverables_;
  std::string current_;                              // deliverable of the last showa
  std::map<const ui::Form*, std::string> statuses_;  // last printed status per dialog
  std::set<std::string> handedOver_;                 // workbooks already reported
  std::set<std::string> saved_;                      // workbooks the run has saved
  int lineNumber_ = 0;
  int exitStatus_ = kRunOk;
  bool registryChecked_ = false;
  bool stop_ = false;  // a failed expect ends the run after its line
};

}  // namespace kq::host

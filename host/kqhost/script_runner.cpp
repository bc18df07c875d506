#include "host/kqhost/script_runner.h"

#include <cstdint>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "platform/basic/clock.h"
#include "platform/basic/runtime_error.h"
#include "platform/com/create_object.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/command_button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/edition.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/spin_control.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/text_box.h"
#include "platform/ui/tree_view.h"
#include "platform/excel/desktop.h"
#include "platform/excel/workbook.h"

namespace kq::host {
namespace {

using com::Arg;
using com::CallByName;
using com::InvokeKind;

// The plug-ins' one dialog; both deliverables name it so.
constexpr const char* kDialogName = "frmMonthSheet";
// The read-only view of a plug-in's module state that its KQ object offers.
const Guid& ContextProbeIid() {
  static const Guid iid = Guid::Parse("{46A46519-0541-49F0-AA46-00CB311BB03F}");
  return iid;
}

// A line the run cannot understand; an unclosed quote raises the same kind.
struct ScriptError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

int WholeNumber(const std::string& text, const std::string& what) {
  try {
    size_t used = 0;
    int n = std::stoi(text, &used);
    if (used == text.size()) return n;
  } catch (const std::exception&) {
  }
  throw ScriptError(what + " must be a whole number, not \"" + text + "\"");
}

Date DateOf(const std::string& text) {
  try {
    return Date::Parse(text);
  } catch (const RuntimeError&) {
    throw ScriptError("\"" + text + "\" is not a date (YYYY-MM-DD[THH:MM:SS])");
  }
}

std::string Quoted(const std::string& text) { return "\"" + EscapeForEvent(text) + "\""; }

std::string DateText(Date d) {
  return d.serial() == d.DatePart().serial() ? d.Format("yyyy-mm-dd") : d.Format("yyyy-mm-dd hh:nn:ss");
}

std::string ValueText(const Variant& v) {
  switch (v.type()) {
    case VarType::String: return Quoted(v.ToString());
    case VarType::Date: return DateText(v.ToDate());
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    default: return v.ToString();
  }
}

void Require(const std::vector<ScriptWord>& words, size_t count, const char* usage) {
  if (words.size() < count) throw ScriptError(std::string("usage: ") + usage);
}

// At least `least` and at most `most` words, the command included. A word too many is most
// often a value whose blanks were not quoted, which would otherwise be cut short silently.
void Require(const std::vector<ScriptWord>& words, size_t least, size_t most, const char* usage) {
  Require(words, least, usage);
  if (words.size() > most)
    throw ScriptError("\"" + words[most].text +
                      "\" is one word too many (values with blanks are written in double quotes); "
                      "usage: " + usage);
}

}  // namespace

ScriptRunner::ScriptRunner(Installation installation, std::ostream& out)
    : installation_(std::move(installation)), out_(out) {
  toolkit_ = std::make_shared<ScriptToolkit>(out_, [this] { FlushStatus(); });
}

ScriptRunner::~ScriptRunner() {
  for (auto& [name, d] : deliverables_)
    if (d.bar) d.bar->PanelTextChange.Disconnect(d.barHook);
}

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

int ScriptRunner::RunLines(std::istream& script) {
  std::string line;
  while (std::getline(script, line)) {
    ++lineNumber_;
    try {
      auto words = SplitScriptLine(line);
      if (words.empty()) continue;
      Outcome outcome = Outcome::Next;
      try {
        outcome = Execute(words);
      } catch (const RuntimeError& e) {
        out_ << "error: line " << lineNumber_ << ": " << e.number() << ":" << EscapeForEvent(e.description())
             << "\n";
      }
      FlushStatus();
      FlushHandedOver();
      if (outcome == Outcome::Stop) break;
    } catch (const std::invalid_argument& e) {
      out_ << "error: line " << lineNumber_ << ": " << e.what() << "\n";
      return kRunScriptError;
    } catch (const std::exception& e) {
      out_ << "error: line " << lineNumber_ << ": " << e.what() << "\n";
      return kRunFailed;
    }
  }
  return exitStatus_;
}

std::string ScriptRunner::Rest(const std::vector<ScriptWord>& words, size_t from) const {
  std::string text;
  for (size_t i = from; i < words.size(); ++i) text += (i > from ? " " : "") + words[i].text;
  return text;
}

ScriptRunner::Outcome ScriptRunner::Execute(const std::vector<ScriptWord>& words) {
  const std::string& command = words[0].text;
  if (command == "clock") {
    Require(words, 2, 3, "clock YYYY-MM-DD [HH:MM:SS]");
    SetClock(DateOf(Rest(words, 1)));
  } else if (command == "edition") {
    Require(words, 2, 2, "edition simplified|traditional");
    if (words[1].text == "simplified") ui::SetEdition(ui::Edition::Simplified);
    else if (words[1].text == "traditional") ui::SetEdition(ui::Edition::Traditional);
    else throw ScriptError("edition is simplified or traditional, not \"" + words[1].text + "\"");
  } else if (command == "db") {
    Require(words, 2, 2, "db PATH");
    OpenDatabase(words[1].text);
  } else if (command == "showa") {
    ShowA(words);
  } else if (command == "node") {
    Require(words, 2, 2, "node KEY");
    Dialog().Get<ui::TreeView>("tvwGroup").ClickNode(words[1].text);
  } else if (command == "find") {
    auto id = NamedValue(words, 1, "id");
    auto name = NamedValue(words, 1, "name");
    for (size_t i = 1; i < words.size(); ++i)
      if (words[i].text.rfind("id=", 0) != 0 && words[i].text.rfind("name=", 0) != 0)
        throw ScriptError("find takes id=TEXT and name=TEXT, not \"" + words[i].text + "\"");
    ui::Form& form = Dialog();
    form.Get<ui::TextBox>("TxtEmpID").Enter(id.value_or(""));
    form.Get<ui::TextBox>("TxtEmployee").Enter(name.value_or(""));
    form.Get<ui::TextBox>("TxtEmpID").PressKey(ui::TextBox::kEnter);
  } else if (command == "key") {
    Require(words, 3, 3, "key id|name CODE");
    const std::string box = words[1].text == "id"     ? "TxtEmpID"
                            : words[1].text == "name" ? "TxtEmployee"
                                                      : throw ScriptError("key goes to id or name, not \"" +
                                                                          words[1].text + "\"");
    Dialog().Get<ui::TextBox>(box).PressKey(WholeNumber(words[2].text, "a character code"));
  } else if (command == "select") {
    Require(words, 2, "select I [J ...]");
    std::vector<int> positions;
    for (size_t i = 1; i < words.size(); ++i) positions.push_back(WholeNumber(words[i].text, "an entry"));
    auto& list = Dialog().Get<ui::ListBox>("lstEmpInfo");
    // The whole selection first, then one click: the dialog sees the final choice only.
    for (int p : positions) list.List(p);  // raises for an entry outside the list, before any change
    for (int i = 0; i < list.ListCount(); ++i) list.SetSelected(i, false);
    for (int p : positions) list.SetSelected(p, true);
    list.Click.Raise();
  } else if (command == "spin") {
    Require(words, 3, 3, "spin year|month N");
    const std::string spin = words[1].text == "year"    ? "UDYear"
                             : words[1].text == "month" ? "UDMonth"
                                                        : throw ScriptError("spin year or spin month, not \"" +
                                                                            words[1].text + "\"");
    Dialog().Get<ui::SpinControl>(spin).SetValue(WholeNumber(words[2].text, "a spin value"));
  } else if (command == "dates") {
    Require(words, 3, 3, "dates YYYY-MM-DD YYYY-MM-DD");
    Date begin = DateOf(words[1].text), end = DateOf(words[2].text);
    Dialog().Get<ui::DatePicker>("dtpBeginDate").SetValue(begin);
    Dialog().Get<ui::DatePicker>("dtpEndDate").SetValue(end);
  } else if (command == "wagetype") {
    Dialog().Get<ui::ComboBox>("CmbWageType").SetText(Rest(words, 1));
  } else if (command == "title") {
    Dialog().Get<ui::TextBox>("TextTitle").Enter(Rest(words, 1));
  } else if (command == "answer") {
    Require(words, 2, "answer TEXT|ok|cancel|yes|no");
    ScriptWord answer = words[1];
    if (words.size() > 2) answer = {Rest(words, 1), true};
    toolkit_->QueueAnswer(answer);
  } else if (command == "confirm") {
    Require(words, 1, 1, "confirm");
    Dialog().Get<ui::CommandButton>("CmdConfirm").Press();
  } else if (command == "close") {
    Require(words, 1, 1, "close");
    Dialog().Get<ui::CommandButton>("cmdClose").Press();
  } else if (command == "save") {
    Require(words, 1, 1, "save");
    SaveWorkbooks();
  } else if (command == "expect") {
    Require(words, 2, "expect status TEXT");
    if (words[1].text != "status") throw ScriptError("expect knows status only, not \"" + words[1].text + "\"");
    const std::string expected = Rest(words, 2);
    FlushStatus();
    const std::string actual = Dialog().Get<ui::StatusBar>("StatusBar").PanelText(1);
    if (actual != expected) {
      out_ << "expect failed: line " << lineNumber_ << ": status is " << Quoted(actual) << ", not "
           << Quoted(expected) << "\n";
      exitStatus_ = kRunExpectFailed;
      return Outcome::Stop;
    }
  } else if (command == "dump") {
    Require(words, 2, 2, "dump CONTROL|context|settings");
    Dump(words[1].text);
  } else {
    throw ScriptError("unknown command \"" + command + "\"");
  }
  return Outcome::Next;
}

void ScriptRunner::OpenDatabase(const std::string& path) {
  if (!database_) database_ = com::CreateObject("Corekit.Cls_DataBase");
  Arg open[] = {Arg::ByVal("Provider=SQLite;Data Source=" + path)};
  try {
    CallByName(database_, "Open", InvokeKind::Method, open);
  } catch (const RuntimeError& e) {
    database_.reset();
    throw std::runtime_error("cannot open the database " + path + ": " + e.description());
  }
}

void ScriptRunner::ShowA(const std::vector<ScriptWord>& words) {
  Require(words, 2, "showa monthsheet|tallysheet user=U title=T table=TBL [date=D] [lang=N] [caption=C]");
  const std::string name = words[1].text;
  if (name != "monthsheet" && name != "tallysheet")
    throw ScriptError("showa monthsheet or showa tallysheet, not \"" + name + "\"");
  auto user = NamedValue(words, 2, "user");
  auto title = NamedValue(words, 2, "title");
  auto table = NamedValue(words, 2, "table");
  if (!user || !title || !table) throw ScriptError("showa needs user=, title= and table=");
  std::set<std::string> named;
  for (size_t i = 2; i < words.size(); ++i) {
    const std::string& w = words[i].text;
    const std::string key = w.substr(0, w.find('='));
    if (w.find('=') == std::string::npos ||
        !std::set<std::string>{"user", "title", "table", "date", "lang", "caption"}.count(key))
      throw ScriptError("showa takes user=, title=, table=, date=, lang= and caption=, not \"" + w + "\"");
    if (!named.insert(key).second) throw ScriptError("showa names " + key + "= twice");
  }
  auto date = NamedValue(words, 2, "date");
  auto lang = NamedValue(words, 2, "lang");
  std::optional<int16_t> language;
  if (lang) {
    int n = WholeNumber(*lang, "lang");
    if (n < INT16_MIN || n > INT16_MAX)
      throw ScriptError("lang is a 16-bit whole number (-32768 to 32767), not \"" + *lang + "\"");
    language = static_cast<int16_t>(n);
  }
  Variant varUser(*user), varTitle(*title), varCaption(NamedValue(words, 2, "caption").value_or(""));
  Variant varSysDate = date ? Variant(DateOf(*date)) : Variant();
  Arg args[] = {Arg::ByRef(varUser),
                Arg::ByRef(varTitle),
                Arg::ByVal(*table),
                Arg::ByRef(varCaption),
                date ? Arg::ByRef(varSysDate) : Arg::Missing(),
                language ? Arg::ByVal(*language) : Arg::Missing()};

  if (!database_) OpenDatabase(installation_.Database().string());
  Deliverable& d = deliverables_[name];
  current_ = name;
  d.kq = com::CreateObject(name + ".KQ");
  CallByName(d.kq, "ShowA", InvokeKind::Method, args);
  if (ui::Form* form = ui::CurrentToolkit().FindOpenForm(kDialogName)) {
    // A dialog loaded afresh starts from an empty status; forget the last one's.
    if (d.form && d.form.get() != form) statuses_.erase(d.form.get());
    d.form = Ref<ui::Form>::Share(form);
    WatchStatus(d);
  }
}

ui::Form& ScriptRunner::Dialog() {
  auto it = deliverables_.find(current_);
  if (it == deliverables_.end() || !it->second.form || !it->second.form->IsLoaded())
    throw ScriptError("no dialog is open (showa first)");
  return *it->second.form;
}

void ScriptRunner::FlushStatus() {
  for (auto& [name, d] : deliverables_) {
    if (!d.form || !d.form->IsLoaded()) continue;
    auto* bar = dynamic_cast<ui::StatusBar*>(d.form->FindControl("StatusBar"));
    if (!bar) continue;
    const std::string& text = bar->PanelText(1);
    std::string& last = statuses_[d.form.get()];
    if (text != last) {
      out_ << "status: " << EscapeForEvent(text) << "\n";
      last = text;
    }
  }
}

void ScriptRunner::WatchStatus(Deliverable& d) {
  auto* bar = dynamic_cast<ui::StatusBar*>(d.form->FindControl("StatusBar"));
  if (bar == d.bar.get()) return;
  if (d.bar) d.bar->PanelTextChange.Disconnect(d.barHook);
  d.bar = Ref<ui::StatusBar>::Share(bar);
  if (bar) d.barHook = bar->PanelTextChange.Connect([this](int panel) {
    if (panel == 1) FlushStatus();
  });
}

void ScriptRunner::FlushHandedOver() {
  for (const auto& workbook : excel::Desktop::Instance().Workbooks()) {
    std::string path = workbook.FullName();
    if (handedOver_.insert(path).second) out_ << "handed-over: " << EscapeForEvent(path) << "\n";
  }
}

void ScriptRunner::SaveWorkbooks() {
  FlushHandedOver();
  auto& desktop = excel::Desktop::Instance();
  desktop.SaveAll();
  for (const auto& workbook : desktop.Workbooks()) {
    saved_.insert(workbook.FullName());
    out_ << "saved: " << EscapeForEvent(workbook.FullName()) << "\n";
  }
}

void ScriptRunner::SaveWhatIsLeft() {
  FlushHandedOver();
  for (auto workbook : excel::Desktop::Instance().Workbooks()) {
    const std::string path = workbook.FullName();
    if (saved_.count(path)) continue;
    try {
      workbook.Save();
      saved_.insert(path);
      out_ << "saved: " << EscapeForEvent(path) << "\n";
    } catch (const RuntimeError& e) {
      out_ << "error: end of run: " << e.number() << ":" << EscapeForEvent(e.description()) << "\n";
    }
  }
}

void ScriptRunner::Dump(const std::string& what) {
  if (what == "context") DumpContext();
  else if (what == "settings") DumpSettings();
  else DumpControl(what);
}

void ScriptRunner::DumpContext() {
  auto it = deliverables_.find(current_);
  if (it == deliverables_.end()) throw ScriptError("no plug-in was called (showa first)");
  auto probe = Ref<com::IDispatch>::Adopt(
      static_cast<com::IDispatch*>(it->second.kq->QueryInterface(ContextProbeIid())));
  if (!probe) throw RuntimeError(ErrorNumber::kNoSuchMember, "the plug-in offers no view of its context");
  for (const char* field : {"User", "Title", "PeriodDate", "PersonTable", "IsDimission", "ReportTable",
                            "LanguageType", "DateQuote", "HasConnection", "HasLanguage", "GroupCondition",
                            "DialogOpen", "BeginDateFlag", "EndDateFlag", "BeginDateValue", "EndDateValue"})
    out_ << "context: " << field << " = " << ValueText(CallByName(probe, field, InvokeKind::PropertyGet)) << "\n";
}

void ScriptRunner::DumpSettings() {
  std::ifstream in(installation_.Settings());
  if (!in) {
    out_ << "settings: (no file)\n";
    return;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out_ << "settings: " << line << "\n";
  }
}

void ScriptRunner::DumpControl(const std::string& name) {
  ui::Control* control = Dialog().FindControl(name);
  if (!control) throw ScriptError("the dialog has no control \"" + name + "\"");
  const std::string& n = control->Name();
  if (auto* tree = dynamic_cast<ui::TreeView*>(control)) {
    out_ << n << ": " << tree->Count() << " nodes\n";
    std::function<void(const ui::TreeNode&)> walk = [&](const ui::TreeNode& node) {
      out_ << n << ": " << std::string(2 * node.Level(), ' ') << node.key << " " << Quoted(node.text)
           << (node.expanded ? " expanded" : "") << (tree->SelectedNode() == &node ? " selected" : "") << "\n";
      for (const auto* child : node.children) walk(*child);
    };
    for (const auto* root : tree->Roots()) walk(*root);
  } else if (auto* list = dynamic_cast<ui::ListBox*>(control)) {
    out_ << n << ": " << list->ListCount() << " entries, " << list->SelCount() << " selected\n";
    for (int i = 0; i < list->ListCount(); ++i)
      out_ << n << "[" << i << "]: " << Quoted(list->List(i)) << (list->Selected(i) ? " selected" : "") << "\n";
  } else if (auto* combo = dynamic_cast<ui::ComboBox*>(control)) {
    out_ << n << ": " << Quoted(combo->Text()) << ", entries:";
    for (int i = 0; i < combo->ListCount(); ++i) out_ << " " << Quoted(combo->List(i));
    out_ << "\n";
  } else if (auto* text = dynamic_cast<ui::TextBox*>(control)) {
    out_ << n << ": " << Quoted(text->Text()) << "\n";
  } else if (auto* spin = dynamic_cast<ui::SpinControl*>(control)) {
    out_ << n << ": " << spin->Value() << " (" << spin->Min() << " to " << spin->Max() << ")\n";
  } else if (auto* picker = dynamic_cast<ui::DatePicker*>(control)) {
    out_ << n << ": " << DateText(picker->Value()) << "\n";
  } else if (auto* bar = dynamic_cast<ui::StatusBar*>(control)) {
    out_ << n << ":";
    for (int i = 1; i <= bar->PanelCount(); ++i) out_ << (i > 1 ? " |" : "") << " " << Quoted(bar->PanelText(i));
    out_ << "\n";
  } else {
    out_ << n << ": " << Quoted(control->Caption()) << (control->Visible() ? "" : " hidden") << "\n";
  }
}

}  // namespace kq::host

#include "host/kqhost/script_runner.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "host/db/host_schema.h"
#include "platform/ado/connection.h"
#include "platform/basic/clock.h"
#include "platform/basic/runtime_error.h"
#include "platform/com/create_object.h"
#include "platform/com/registry.h"
#include "platform/excel/desktop.h"
#include "platform/excel/workbook.h"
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
#include "plugin/context_probe_iid.h"

namespace kq::host {
namespace {

using com::Arg;
using com::CallByName;
using com::InvokeKind;

// The plug-ins' one dialog; both deliverables name it so.
constexpr const char* kDialogName = "frmMonthSheet";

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

constexpr int32_t kInvalidPropertyValue = 380;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A key press carries one character code of the 16-bit range the dialog's key event knows.
constexpr int kLastCharacterCode = 0xFFFF;

// A command that takes any number of words.
constexpr size_t kAnyCount = SIZE_MAX;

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

int ScriptRunner::RunLines(std::istream& script) {
  std::string line;
  while (std::getline(script, line)) {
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
      FlushStatus();
      FlushHandedOver();
      if (stop_) break;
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

std::string ScriptRunner::Rest(const Words& words, size_t from) const {
  std::string text;
  for (size_t i = from; i < words.size(); ++i) text += (i > from ? " " : "") + words[i].text;
  return text;
}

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
    {"expect", 2, kAnyCount, "expect status TEXT", &ScriptRunner::Expect},
    {"dump", 2, 2, "dump CONTROL|context|settings", &ScriptRunner::DumpCommand},
};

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

void ScriptRunner::ClickNode(const Words& words) {
  Dialog().Get<ui::TreeView>("tvwGroup").ClickNode(words[1].text);
}

void ScriptRunner::Find(const Words& words) {
  auto id = NamedValue(words, 1, "id");
  auto name = NamedValue(words, 1, "name");
  for (size_t i = 1; i < words.size(); ++i)
    if (words[i].text.rfind("id=", 0) != 0 && words[i].text.rfind("name=", 0) != 0)
      throw ScriptError("find takes id=TEXT and name=TEXT, not \"" + words[i].text + "\"");
  ui::Form& form = Dialog();
  form.Get<ui::TextBox>("TxtEmpID").Enter(id.value_or(""));
  form.Get<ui::TextBox>("TxtEmployee").Enter(name.value_or(""));
  form.Get<ui::TextBox>("TxtEmpID").PressKey(ui::TextBox::kEnter);
}

void ScriptRunner::PressKey(const Words& words) {
  const std::string box = words[1].text == "id"     ? "TxtEmpID"
                          : words[1].text == "name" ? "TxtEmployee"
                                                    : throw ScriptError("key goes to id or name, not \"" +
                                                                        words[1].text + "\"");
  const int code = WholeNumber(words[2].text, "a character code");
  if (code < 0 || code > kLastCharacterCode)
    throw ScriptError("a character code is 0 to " + std::to_string(kLastCharacterCode) + ", not \"" +
                      words[2].text + "\"");
  Dialog().Get<ui::TextBox>(box).PressKey(code);
}

void ScriptRunner::Select(const Words& words) {
  std::vector<int> positions;
  for (size_t i = 1; i < words.size(); ++i) positions.push_back(WholeNumber(words[i].text, "an entry"));
  auto& list = Dialog().Get<ui::ListBox>("lstEmpInfo");
  // The whole selection first, then one click: the dialog sees the final choice only.
  for (int p : positions) list.List(p);  // raises for an entry outside the list, before any change
  for (int i = 0; i < list.ListCount(); ++i) list.SetSelected(i, false);
  for (int p : positions) list.SetSelected(p, true);
  list.Click.Raise();
}

void ScriptRunner::Spin(const Words& words) {
  const std::string spin = words[1].text == "year"    ? "UDYear"
                           : words[1].text == "month" ? "UDMonth"
                                                      : throw ScriptError("spin year or spin month, not \"" +
                                                                          words[1].text + "\"");
  Dialog().Get<ui::SpinControl>(spin).SetValue(WholeNumber(words[2].text, "a spin value"));
}

void ScriptRunner::SetDates(const Words& words) {
  Date begin = DateOf(words[1].text), end = DateOf(words[2].text);
  Dialog().Get<ui::DatePicker>("dtpBeginDate").SetValue(begin);
  Dialog().Get<ui::DatePicker>("dtpEndDate").SetValue(end);
}

void ScriptRunner::ChooseWageType(const Words& words) {
  auto& combo = Dialog().Get<ui::ComboBox>("CmbWageType");
  const std::string wanted = Rest(words, 1);
  try {
    combo.SetText(wanted);
  } catch (const RuntimeError&) {
    // A drop-down list takes only its own entries, and its own refusal says no more than
    // that its text is read-only.
    std::string entries;
    for (int i = 0; i < combo.ListCount(); ++i) entries += (i ? ", " : "") + Quoted(combo.List(i));
    throw RuntimeError(kInvalidPropertyValue,
                       "CmbWageType has no entry " + Quoted(wanted) + "; its entries are " + entries);
  }
}

void ScriptRunner::TypeTitle(const Words& words) {
  Dialog().Get<ui::TextBox>("TextTitle").Enter(Rest(words, 1));
}

void ScriptRunner::QueueAnswer(const Words& words) {
  ScriptWord answer = words[1];
  if (words.size() > 2) answer = {Rest(words, 1), true};
  toolkit_->QueueAnswer(answer);
}

void ScriptRunner::Confirm(const Words&) { Dialog().Get<ui::CommandButton>("CmdConfirm").Press(); }

void ScriptRunner::Close(const Words&) { Dialog().Get<ui::CommandButton>("cmdClose").Press(); }

void ScriptRunner::Save(const Words& words) {
  if (words.size() == 1) SaveWorkbooks();
  else SaveWorkbooksInto(words[1].text);
}

void ScriptRunner::Expect(const Words& words) {
  if (words[1].text != "status") throw ScriptError("expect knows status only, not \"" + words[1].text + "\"");
  const std::string expected = Rest(words, 2);
  FlushStatus();
  const std::string actual = Dialog().Get<ui::StatusBar>("StatusBar").PanelText(1);
  if (actual != expected) {
    out_ << "expect failed: line " << lineNumber_ << ": status is " << Quoted(actual) << ", not "
         << Quoted(expected) << "\n";
    exitStatus_ = kRunExpectFailed;
    stop_ = true;
  }
}

void ScriptRunner::DumpCommand(const Words& words) { Dump(words[1].text); }

void ScriptRunner::OpenDatabase(const std::string& connectionString) {
  RequireRegistry();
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
  for (const TableDef& table : HostTables()) {
    try {
      if (!connection) throw RuntimeError(ErrorNumber::kObjectNotSet);
      connection->Execute("SELECT * FROM " + table.name + " WHERE 1=0");
    } catch (const RuntimeError& e) {
      missing.push_back(table.name);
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

void ScriptRunner::RequireRegistry() {
  if (registryChecked_) return;
  const std::string path = installation_.Registry().string();
  std::error_code ec;
  if (!std::filesystem::exists(installation_.Registry(), ec))
    throw std::runtime_error("the registry " + path + " is missing; kqhost init makes it");
  try {
    (void)com::Registry::Load(installation_.Registry());
  } catch (const RuntimeError& e) {
    throw std::runtime_error("the registry " + path + " cannot be used: " + e.description());
  }
  registryChecked_ = true;
}

void ScriptRunner::ShowA(const Words& words) {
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

  if (!database_) OpenDatabase(HostConnectionString(installation_));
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

void ScriptRunner::SaveWorkbooksInto(const std::string& folder) {
  FlushHandedOver();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw RuntimeError(ErrorNumber::kPathNotFound, "Path not found: " + folder + ": " + ec.message());
  for (auto workbook : excel::Desktop::Instance().Workbooks()) {
    const std::string path = (std::filesystem::path(folder) / workbook.Name()).string();
    workbook.SaveAs(path);
    // Now the workbook's own file: neither handed over anew nor saved again at the end.
    handedOver_.insert(path);
    saved_.insert(path);
    out_ << "saved: " << EscapeForEvent(path) << "\n";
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
      static_cast<com::IDispatch*>(it->second.kq->QueryInterface(common::IID_ContextProbe())));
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

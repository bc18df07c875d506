// The commands that call a plug-in and drive its open dialog through its controls, and the
// watch on the dialog's status bar.
#include "host/kqhost/script_runner.h"

#include <optional>
#include <set>

#include "host/kqhost/script_values.h"
#include "platform/basic/runtime_error.h"
#include "platform/com/create_object.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/command_button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/list_box.h"
#include "platform/ui/spin_control.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/text_box.h"
#include "platform/ui/tree_view.h"

namespace kq::host {
namespace {

using com::Arg;
using com::CallByName;
using com::InvokeKind;

// The plug-ins' one dialog; both deliverables name it so.
constexpr const char* kDialogName = "frmMonthSheet";

// ChooseWageType raises its own message under this number, in place of the error the combo box
// gave.
constexpr int32_t kInvalidPropertyValue = 380;

// A key press carries one character code of the 16-bit range the dialog's key event knows.
constexpr int kLastCharacterCode = 0xFFFF;

}  // namespace

// Checks the whole line before it touches anything: a misspelt key or a bad number throws before
// the database is opened or a plug-in created, so an earlier dialog stays as it was. Only then
// does it create the object, call its ShowA and look for the dialog that call has opened.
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
    // Without a "=" find returns npos and the key is the whole word, which the next test refuses.
    // Only the first "=" separates, so a title may contain further ones.
    const std::string key = w.substr(0, w.find('='));
    if (w.find('=') == std::string::npos ||
        !std::set<std::string>{"user", "title", "table", "date", "lang", "caption"}.count(key))
      throw ScriptError("showa takes user=, title=, table=, date=, lang= and caption=, not \"" + w + "\"");
    // insert reports false for a key already in the set. Without this, one of two values for the
    // same key would be dropped in silence.
    if (!named.insert(key).second) throw ScriptError("showa names " + key + "= twice");
  }
  auto date = NamedValue(words, 2, "date");
  auto lang = NamedValue(words, 2, "lang");
  std::optional<int16_t> language;
  if (lang) {
    int n = WholeNumber(*lang, "lang");
    // The plug-in takes a 16-bit number. A value such as 40000 fits an int, but the cast below
    // would turn it into -25536.
    if (n < INT16_MIN || n > INT16_MAX)
      throw ScriptError("lang is a 16-bit whole number (-32768 to 32767), not \"" + *lang + "\"");
    language = static_cast<int16_t>(n);
  }
  // These are named variables because the arguments passed by reference point to them; they have
  // to live until CallByName returns. A caption left out is passed as an empty text, while a date
  // or language left out is passed as a missing argument.
  Variant varUser(*user), varTitle(*title), varCaption(NamedValue(words, 2, "caption").value_or(""));
  Variant varSysDate = date ? Variant(DateOf(*date)) : Variant();
  Arg args[] = {Arg::ByRef(varUser),
                Arg::ByRef(varTitle),
                Arg::ByVal(*table),
                Arg::ByRef(varCaption),
                date ? Arg::ByRef(varSysDate) : Arg::Missing(),
                language ? Arg::ByVal(*language) : Arg::Missing()};

  // The first showa opens the database, and later ones go on with the one already open.
  if (!database_) OpenDatabase(HostConnectionString(installation_));
  // Each plug-in name has one entry. A second showa of the same name replaces the object in it but
  // finds the previous form still there, which is how the code below recognises a freshly loaded
  // dialog.
  Deliverable& d = deliverables_[name];
  // From here on Dialog and DumpContext work on this plug-in.
  current_ = name;
  d.kq = com::CreateObject(name + ".KQ");
  CallByName(d.kq, "ShowA", InvokeKind::Method, args);
  if (ui::Form* form = ui::CurrentToolkit().FindOpenForm(kDialogName)) {
    // A dialog loaded afresh starts from an empty status; forget the last one's.
    if (d.form && d.form.get() != form) statuses_.erase(d.form.get());
    // Holding a reference keeps the form object alive after the dialog closes, so Dialog and
    // FlushStatus can still ask it whether it is loaded.
    d.form = Ref<ui::Form>::Share(form);
    WatchStatus(d);
  }
}

// The way for commands to reach the dialog of the latest showa. It gives the same error when
// nothing was called, when the call opened no form and when the form has since been unloaded. The
// reference is owned by the deliverable, so callers use it at once and do not keep it.
ui::Form& ScriptRunner::Dialog() {
  auto it = deliverables_.find(current_);
  if (it == deliverables_.end() || !it->second.form || !it->second.form->IsLoaded())
    throw ScriptError("no dialog is open (showa first)");
  return *it->second.form;
}

// Prints the first status panel of each loaded dialog if its text differs from the one last
// printed for that form. It can therefore be called at any time without repeating a line. A new
// form starts with an empty entry in statuses_, so an empty status prints nothing until there has
// been some text.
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
  // The same bar is connected already; going on would only replace its handler. Two nulls compare
  // equal too, and there is nothing to watch then.
  if (bar == d.bar.get()) return;
  if (d.bar) d.bar->PanelTextChange.Disconnect(d.barHook);
  d.bar = Ref<ui::StatusBar>::Share(bar);
  // The handler goes through FlushStatus instead of printing the panel itself, so the check for
  // repeated texts applies here as well. It captures this, so the runner must exist for as long as
  // the connection does.
  if (bar) d.barHook = bar->PanelTextChange.Connect([this](int panel) {
    if (panel == 1) FlushStatus();
  });
}

void ScriptRunner::ClickNode(const Words& words) {
  Dialog().Get<ui::TreeView>("tvwGroup").ClickNode(words[1].text);
}

// Fills both boxes and presses Enter in the ID box, even if only name= was given. A value left out
// empties its box, so nothing stays from an earlier find: after "find id=7" the name box is empty.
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

// The box and the code are both checked before the dialog is asked for, so a faulty line is
// reported as such even with no dialog open.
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
  // Clearing every entry first makes the result exactly the positions named: if entry 1 was
  // selected, "select 0 2" leaves 0 and 2. Positions count from 0, as dump prints them.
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
  // Both dates are converted before either picker changes, so a bad second date leaves the first
  // picker untouched.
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
    // The entries go into the message so that whoever wrote the script can see the spelling the
    // list expects.
    for (int i = 0; i < combo.ListCount(); ++i) entries += (i ? ", " : "") + Quoted(combo.List(i));
    throw RuntimeError(kInvalidPropertyValue,
                       "CmbWageType has no entry " + Quoted(wanted) + "; its entries are " + entries);
  }
}

void ScriptRunner::TypeTitle(const Words& words) {
  Dialog().Get<ui::TextBox>("TextTitle").Enter(Rest(words, 1));
}

// Changes of the first status panel made while the button's handler runs are printed as they
// happen, through the connection made by WatchStatus.
void ScriptRunner::Confirm(const Words&) { Dialog().Get<ui::CommandButton>("CmdConfirm").Press(); }

// Once the form is unloaded, Dialog refuses further commands until another showa opens one.
void ScriptRunner::Close(const Words&) { Dialog().Get<ui::CommandButton>("cmdClose").Press(); }

}  // namespace kq::host

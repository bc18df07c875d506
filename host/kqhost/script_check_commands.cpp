// The commands that look without touching: expect compares the dialog's status, dump prints
// a control, the plug-in's context or the settings file.
#include "host/kqhost/script_runner.h"

#include <fstream>
#include <functional>

#include "host/kqhost/script_values.h"
#include "platform/basic/runtime_error.h"
#include "platform/com/create_object.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/list_box.h"
#include "platform/ui/spin_control.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/text_box.h"
#include "platform/ui/tree_view.h"
#include "plugin/context_probe_iid.h"

namespace kq::host {

using com::CallByName;
using com::InvokeKind;

// Compares the status text exactly. A mismatch is a result of the run and not an exception: it
// prints one line, sets the exit status and asks the run to stop through stop_. A word other than
// "status" is a mistake in the script and throws ScriptError.
void ScriptRunner::Expect(const Words& words) {
  if (words[1].text != "status") throw ScriptError("expect knows status only, not \"" + words[1].text + "\"");
  const std::string expected = Rest(words, 2);
  // Prints a status not reported yet, so the output shows the text before the line that complains
  // about it.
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

// Two words are reserved and everything else is taken as the name of a control in the open dialog.
void ScriptRunner::Dump(const std::string& what) {
  if (what == "context") DumpContext();
  else if (what == "settings") DumpSettings();
  else DumpControl(what);
}

void ScriptRunner::DumpContext() {
  auto it = deliverables_.find(current_);
  if (it == deliverables_.end()) throw ScriptError("no plug-in was called (showa first)");
  // By COM's rule QueryInterface has already counted a reference for its caller, so Adopt takes
  // that one over where Share would add another. A plug-in without the interface gives null, which
  // the next line reports.
  auto probe = Ref<com::IDispatch>::Adopt(
      static_cast<com::IDispatch*>(it->second.kq->QueryInterface(common::IID_ContextProbe())));
  if (!probe) throw RuntimeError(ErrorNumber::kNoSuchMember, "the plug-in offers no view of its context");
  for (const char* field : {"User", "Title", "PeriodDate", "PersonTable", "IsDimission", "ReportTable",
                            "LanguageType", "DateQuote", "HasConnection", "HasLanguage", "GroupCondition",
                            "DialogOpen", "BeginDateFlag", "EndDateFlag", "BeginDateValue", "EndDateValue"})
    out_ << "context: " << field << " = " << ValueText(CallByName(probe, field, InvokeKind::PropertyGet)) << "\n";
}

// Reads the file afresh at each call, so it shows what is on disk at that moment. A file that
// cannot be opened is reported as a line of output and does not fail the command.
void ScriptRunner::DumpSettings() {
  std::ifstream in(installation_.Settings());
  if (!in) {
    out_ << "settings: (no file)\n";
    return;
  }
  std::string line;
  while (std::getline(in, line)) {
    // A file with CR LF line ends leaves the CR on each line, and it would otherwise reach the
    // output.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out_ << "settings: " << line << "\n";
  }
}

// Prints a control according to the first type in the chain that it can be cast to. A control of
// none of these types ends in the last branch with its caption and, if it applies, "hidden". A new
// type needs a branch of its own ahead of that one. The printed name is the control's own, not the
// spelling in the script.
void ScriptRunner::DumpControl(const std::string& name) {
  ui::Control* control = Dialog().FindControl(name);
  if (!control) throw ScriptError("the dialog has no control \"" + name + "\"");
  const std::string& n = control->Name();
  if (auto* tree = dynamic_cast<ui::TreeView*>(control)) {
    out_ << n << ": " << tree->Count() << " nodes\n";
    // A std::function because the lambda calls itself for the children. Each parent is printed
    // before its children, indented two spaces per level, so a node at level 2 starts four spaces
    // in.
    std::function<void(const ui::TreeNode&)> walk = [&](const ui::TreeNode& node) {
      out_ << n << ": " << std::string(2 * node.Level(), ' ') << node.key << " " << Quoted(node.text)
           << (node.expanded ? " expanded" : "") << (tree->SelectedNode() == &node ? " selected" : "") << "\n";
      for (const auto* child : node.children) walk(*child);
    };
    for (const auto* root : tree->Roots()) walk(*root);
  } else if (auto* list = dynamic_cast<ui::ListBox*>(control)) {
    out_ << n << ": " << list->ListCount() << " entries, " << list->SelCount() << " selected\n";
    // The printed index counts from 0 and is the number that Select takes for the same entry.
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
    // Panels count from 1, unlike list entries. The bar goes in front of every panel but the
    // first, so three panels read as a | b | c.
    for (int i = 1; i <= bar->PanelCount(); ++i) out_ << (i > 1 ? " |" : "") << " " << Quoted(bar->PanelText(i));
    out_ << "\n";
  } else {
    out_ << n << ": " << Quoted(control->Caption()) << (control->Visible() ? "" : " hidden") << "\n";
  }
}

}  // namespace kq::host

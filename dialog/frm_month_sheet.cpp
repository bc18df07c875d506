/*
 * Runs the selection dialog from opening to close. ShowModeless creates one shared dialog object,
 * connects its events and shows the form, which triggers LoadStep and the initialisation of the
 * current flavour. Tree clicks and searches build a query, have an access component fill the
 * employee list and set or empty the module-wide condition; confirming hands the dialog to the
 * export command. UnloadStep writes the remembered settings back and releases the components, so
 * handlers relying on them need a loaded dialog. The range settings and the condition live at
 * module level and outlast a single dialog.
 */
#include "dialog/frm_month_sheet.h"

#include <functional>

#include "dialog/employee_query.h"
#include "dialog/entry_rules.h"
#include "dialog/org_tree_builder.h"
#include "dialog/settings_rules.h"
#include "export/export_command.h"
#include "module/flavour.h"
#include "module/module_folder.h"
#include "module/report_context.h"
#include "module/res_string.h"
#include "module/skip_on_failure.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "platform/ui/boxes.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/command_button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/spin_control.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/text_box.h"
#include "platform/ui/tree_view.h"
#include "resources/string_table.h"

namespace kq::common {
namespace {

// The dialog of this module. A closed dialog is kept until the next one replaces it, so
// that nothing is destroyed while one of its own events is still running.
std::shared_ptr<FrmMonthSheet> g_dialog;
std::string g_groupCondition;
// Filled from the settings file at initialisation and applied on month changes; in monthsheet the
// unload step replaces it with what the pickers show.
RangeSettings g_range;

struct RangeKey {
  const char* name;
  Int16 RangeSettings::*field;
  Int16 fallback;
};
// The position in this table is also the index into rangeRead_, which has four slots, so a further
// key needs a larger array there.
constexpr RangeKey kRangeKeys[] = {
    {"BeginDateFlag", &RangeSettings::BeginDateFlag, kDefaultRangeSettings.BeginDateFlag},
    {"EndDateFlag", &RangeSettings::EndDateFlag, kDefaultRangeSettings.EndDateFlag},
    {"BeginDateValue", &RangeSettings::BeginDateValue, kDefaultRangeSettings.BeginDateValue},
    {"EndDateValue", &RangeSettings::EndDateValue, kDefaultRangeSettings.EndDateValue},
};

// A handler that runs only while the dialog object still exists.
template <class... Args, class Body>
std::function<void(Args...)> Bind(const std::weak_ptr<FrmMonthSheet>& weak, Body body) {
  // Capturing a weak pointer avoids a cycle in which the form's handlers would keep their own
  // dialog alive. The locked pointer holds the object until body returns, even if the handler
  // closes the dialog.
  return [weak, body](Args... args) {
    if (auto self = weak.lock()) body(*self, args...);
  };
}

}  // namespace

std::string& GroupCondition() { return g_groupCondition; }
RangeSettings& RangeSettingsOfModule() { return g_range; }

FrmMonthSheet* FrmMonthSheet::Open() {
  // g_dialog may still hold a closed dialog, so a non-null pointer is not enough; the form's
  // loaded state decides.
  return g_dialog && g_dialog->form_->IsLoaded() ? g_dialog.get() : nullptr;
}

void FrmMonthSheet::ResetModule() {
  if (FrmMonthSheet* open = Open()) {
    // Must be set before Unload, which raises Unloading: UnloadStep would otherwise write settings
    // to the file in the middle of a reset.
    open->skipUnloadStep_ = true;
    open->form_->Unload();
  }
  g_dialog.reset();
  g_groupCondition.clear();
  g_range = RangeSettings();
}

void FrmMonthSheet::ShowModeless() {
  if (FrmMonthSheet* open = Open()) {
    open->form_->BringToFront();
    return;
  }
  // The constructor is private, so std::make_shared cannot reach it. The shared pointer has to
  // exist before ConnectEvents, because weak_from_this yields an empty pointer until then and no
  // handler would ever run.
  std::shared_ptr<FrmMonthSheet> dialog(new FrmMonthSheet());
  dialog->ConnectEvents();
  // Releases the closed predecessor and keeps the new dialog alive after this function returns;
  // the event handlers hold only weak references.
  g_dialog = dialog;
  try {
    dialog->form_->Show();
  } catch (...) {
    // A dialog whose load step failed is not left on the screen half made.
    dialog->skipUnloadStep_ = true;
    dialog->form_->Unload();
    throw;
  }
}

FrmMonthSheet::FrmMonthSheet()
    : form_(ui::BuildForm(resources::DialogLayout(CurrentDeliverable()))) {}

FrmMonthSheet::~FrmMonthSheet() = default;

std::string& FrmMonthSheet::GroupCondition() { return common::GroupCondition(); }

void FrmMonthSheet::SetStatus(const std::string& text) {
  form_->Get<ui::StatusBar>("StatusBar").SetPanelText(1, text);
}

std::string FrmMonthSheet::Status() const {
  return form_->Get<ui::StatusBar>("StatusBar").PanelText(1);
}

void FrmMonthSheet::ConnectEvents() {
  const std::weak_ptr<FrmMonthSheet> weak = weak_from_this();
  ui::Form& f = *form_;
  // Connected before Show, since LoadStep runs inside it.
  f.Loading.Connect(Bind<>(weak, [](FrmMonthSheet& d) { d.LoadStep(); }));
  f.Unloading.Connect(Bind<bool&>(weak, [](FrmMonthSheet& d, bool&) { d.UnloadStep(); }));
  if (!IsTallysheet()) {
    auto recompute = Bind<>(weak, [](FrmMonthSheet& d) { d.OnYearOrMonthChange(); });
    f.Get<ui::TextBox>("TxtYear").Change.Connect(recompute);
    f.Get<ui::TextBox>("TxtMonth").Change.Connect(recompute);
  }
  f.Get<ui::TreeView>("tvwGroup")
      .NodeClick.Connect(Bind<ui::TreeNode&>(
          weak, [](FrmMonthSheet& d, ui::TreeNode& node) { d.OnNodeClick(node.key); }));
  for (const char* name : {"TxtEmpID", "TxtEmployee"}) {
    ui::TextBox& box = f.Get<ui::TextBox>(name);
    box.KeyPress.Connect(
        Bind<int32_t&>(weak, [](FrmMonthSheet& d, int32_t& key) { d.OnSearchKey(key); }));
    // The handler belongs to the box it points to and needs nothing from the dialog, so a raw
    // pointer is enough here.
    ui::TextBox* raw = &box;
    box.GotFocus.Connect([raw] { raw->SelectAll(); });
  }
  f.Get<ui::ListBox>("lstEmpInfo").Click.Connect(Bind<>(weak, [](FrmMonthSheet& d) {
    d.OnListClick();
  }));
  f.Get<ui::CommandButton>("CmdConfirm").Click.Connect(Bind<>(weak, [](FrmMonthSheet& d) {
    d.OnConfirm();
  }));
  f.Get<ui::CommandButton>("cmdClose").Click.Connect(Bind<>(weak, [](FrmMonthSheet& d) {
    d.form_->Unload();
  }));
}

// tallysheet keeps a section for each report title, while monthsheet uses one section named by a
// string resource.
std::string FrmMonthSheet::SettingsSection() const {
  return IsTallysheet() ? Context().Title : ResString(1015);
}

// Creates utility_ first because both initialisations read the settings through it. An error
// raised here directly, such as for an absent connection, passes through Show to ShowModeless,
// which unloads the form and rethrows.
void FrmMonthSheet::LoadStep() {
  ReportContext& ctx = Context();
  utility_ = SharedUtility::Create();
  if (!ctx.Connection) throw RuntimeError(ErrorNumber::kObjectNotSet);
  ctx.DateQuote = DateQuoteFor(ctx.Connection->ConnectionString(), ctx.DateQuote);
  if (IsTallysheet()) {
    form_->Get<ui::Label>("lblWageType").SetCaption(ResString(1041));
    InitialiseTallysheet();
  } else {
    InitialiseMonthsheet();
  }
}

// In tolerant mode each key fails alone and its field keeps the value g_range already had.
// Otherwise the first failure ends the loop and reaches the caller, leaving the remaining keys
// marked as unread.
void FrmMonthSheet::ReadRangeSettings(const std::string& section, const std::string& path,
                                      bool tolerant) {
  for (size_t i = 0; i < std::size(kRangeKeys); ++i) {
    const RangeKey& key = kRangeKeys[i];
    auto read = [&] {
      const std::string text = utility_->GetIniString(section, key.name, path);
      g_range.*key.field = ParseRangeSetting(text, key.fallback);
      // Set only after the value was parsed and stored, as the tallysheet unload step takes this
      // mark as permission to write the key back.
      rangeRead_[i] = true;
    };
    if (tolerant)
      SkipOnFailure(read);
    else
      read();
  }
}

// Each step is guarded separately, so a failing one does not stop those after it; they run with
// whatever it left, for example an empty path or section.
void FrmMonthSheet::InitialiseMonthsheet() {
  ReportContext& ctx = Context();
  ui::Form& f = *form_;
  initialising_ = true;
  // Clears the flag on every way out, exceptions included. If it stayed set, OnYearOrMonthChange
  // would rethrow from the user's later changes instead of showing a message.
  struct EndOfInitialisation {
    bool& flag;
    ~EndOfInitialisation() { flag = false; }
  } endOfInitialisation{initialising_};
  SkipOnFailure([&] { f.Get<ui::ListBox>("lstEmpInfo").Clear(); });
  // A recompute triggered by these two steps still works with the earlier g_range; the pickers get
  // their final values after the settings have been read.
  SkipOnFailure([&] { f.Get<ui::SpinControl>("UDYear").SetValue(ctx.PeriodDate.Year()); });
  SkipOnFailure([&] { f.Get<ui::SpinControl>("UDMonth").SetValue(ctx.PeriodDate.Month()); });
  std::string path;
  SkipOnFailure([&] { path = SettingsFilePath(); });
  std::string section;
  SkipOnFailure([&] { section = SettingsSection(); });
  ReadRangeSettings(section, path, /*tolerant=*/true);
  SkipOnFailure([&] {
    // From the first of the reference date's month, as the month boxes' changes and the
    // unload step form it: from the date itself, a reference date after the first would
    // move the stored range by its day at every open and close.
    const Date month = Date::FromYmd(ctx.PeriodDate.Year(), ctx.PeriodDate.Month(), 1);
    const DateRange range = ComputeDateRange(month, g_range);
    f.Get<ui::DatePicker>("dtpBeginDate").SetValue(range.begin);
    f.Get<ui::DatePicker>("dtpEndDate").SetValue(range.end);
  });
  SkipOnFailure([&] { access_ = AccessAuth::Create("hub_Access.Auth"); });
  // If the creation above failed, RequireAccess raises and this step is skipped as well.
  SkipOnFailure([&] { RequireAccess().InitMainTree(f.Get<ui::TreeView>("tvwGroup")); });
  std::optional<LanguageComponent> language;
  SkipOnFailure([&] {
    language = LanguageComponent::Create();
    ctx.Language = language->object();
  });
  SkipOnFailure([&] {
    if (!language) throw RuntimeError(ErrorNumber::kObjectNotSet);
    language->LoadControlInfo("monthsheet", f);
  });
}

// All steps share one try block, so the first failure ends the initialisation with a message while
// the dialog stays open. rangeRead_, titleRead_ and rights_pending record how far it came, for the
// catch block and for UnloadStep.
void FrmMonthSheet::InitialiseTallysheet() {
  ReportContext& ctx = Context();
  ui::Form& f = *form_;
  bool rights_pending = false;  // the tree is the dictionary's, not yet limited to the user's
  try {
    f.Get<ui::ListBox>("lstEmpInfo").Clear();
    f.Get<ui::SpinControl>("UDYear").SetValue(ctx.PeriodDate.Year());
    f.Get<ui::SpinControl>("UDMonth").SetValue(ctx.PeriodDate.Month());
    const std::string path = SettingsFilePath();
    ReadRangeSettings(ctx.Title, path, /*tolerant=*/false);
    const std::string title = utility_->GetIniString(ctx.Title, "Title", path);
    f.Get<ui::TextBox>("TextTitle").SetText(title.empty() ? ctx.Title : title);
    // Set once the box shows the title; before that, the unload step would store the box's design
    // text over the remembered title.
    titleRead_ = true;
    if (!ctx.Connection) throw RuntimeError(ErrorNumber::kObjectNotSet);
    BuildOrgTree(*ctx.Connection, ctx.PersonTable, f.Get<ui::TreeView>("tvwGroup"));
    rights_pending = true;
    access_ = AccessAuth::Create("hub_Access.Auth");
    access_->InitMainTree(f.Get<ui::TreeView>("tvwGroup"));
    rights_pending = false;
    LanguageComponent language = LanguageComponent::Create();
    ctx.Language = language.object();
    language.LoadControlInfo("tallysheet", f);
    f.SetCaption(ctx.Title);
    FillWageTypes();
  } catch (const RuntimeError& e) {
    ui::MsgBox(FailureText(e), ui::MsgBoxButtons::OKOnly);
    // The dictionary's tree knows no rights: when the user's could not be applied, nothing
    // of it stays to be clicked, and no earlier condition stands in for a click.
    if (rights_pending) {
      f.Get<ui::TreeView>("tvwGroup").Clear();
      g_groupCondition.clear();
    }
  }
}

void FrmMonthSheet::FillWageTypes() {
  ui::ComboBox& combo = form_->Get<ui::ComboBox>("CmbWageType");
  combo.Clear();
  // The blank entry stands for no restriction: NodeQuery adds no wage-type clause for it.
  combo.AddItem("");
  Ref<ado::Recordset> rs = Context().Connection->Execute(WageTypeQuery(Context().PersonTable));
  const int32_t count = rs->RecordCount();
  for (int32_t i = 0; i < count; ++i) {
    combo.AddItem(rs->Fields("SubItem").ToString());
    rs->MoveNext();
  }
}

// Applies the unchanged g_range to the month now in the boxes. Dates the user picked by hand are
// overwritten, because picker values enter g_range only at unload.
void FrmMonthSheet::OnYearOrMonthChange() {
  try {
    const Date m = MonthStart(form_->Get<ui::TextBox>("TxtYear").Text(),
                              form_->Get<ui::TextBox>("TxtMonth").Text());
    const DateRange range = ComputeDateRange(m, g_range);
    form_->Get<ui::DatePicker>("dtpBeginDate").SetValue(range.begin);
    form_->Get<ui::DatePicker>("dtpEndDate").SetValue(range.end);
  } catch (const RuntimeError& e) {
    // Remembered month distances can leave the calendar. Inside the initialisation this is
    // the failing step, skipped there; from the user's spin it must not escape the event.
    if (initialising_) throw;
    ui::MsgBox(FailureText(e), ui::MsgBoxButtons::OKOnly, ui::MsgBoxIcon::None, BoxTitle());
  }
}

// Saves first and releases the components last, since writing needs utility_. A RuntimeError while
// saving is shown and does not keep the form from closing or the components from being released.
void FrmMonthSheet::UnloadStep() {
  if (skipUnloadStep_) return;
  ui::Form& f = *form_;
  try {
    if (!utility_) throw RuntimeError(ErrorNumber::kObjectNotSet);
    const std::string path = SettingsFilePath();
    const std::string section = SettingsSection();
    // Month distances from a year the spin never showed would be stored as hundreds of
    // months and move every later range; the settings then stay as they were.
    const bool write_range = IsTallysheet() || YearBoxHoldsASpinYear();
    if (!IsTallysheet() && write_range) {
      const Date m = MonthStart(f.Get<ui::TextBox>("TxtYear").Text(),
                                f.Get<ui::TextBox>("TxtMonth").Text());
      // With year 2024, month 3 and pickers at 2024-02-26 and 2024-03-25 this stores -1, 0, 26 and
      // 25, from which ComputeDateRange forms the same two days again.
      g_range = RangeSettingsFromPickers(m, f.Get<ui::DatePicker>("dtpBeginDate").Value(),
                                         f.Get<ui::DatePicker>("dtpEndDate").Value());
    }
    for (size_t i = 0; i < std::size(kRangeKeys); ++i) {
      if (!write_range || (IsTallysheet() && !rangeRead_[i])) continue;
      const RangeKey& key = kRangeKeys[i];
      utility_->WriteIniFile(section, key.name, std::to_string((g_range.*key.field).value()), path);
    }
    if (IsTallysheet() && titleRead_)
      utility_->WriteIniFile(section, "Title", f.Get<ui::TextBox>("TextTitle").Text(), path);
  } catch (const RuntimeError& e) {
    ui::MsgBox(FailureText(e), ui::MsgBoxButtons::OKOnly, ui::MsgBoxIcon::None, BoxTitle());
  }
  access_.reset();
  utility_.reset();
}

bool FrmMonthSheet::YearBoxHoldsASpinYear() const {
  const std::string text = Trim(form_->Get<ui::TextBox>("TxtYear").Text());
  // std::stoi throws on an empty text and on one beyond int, and UnloadStep catches only
  // RuntimeError. Nine digits, at most 999999999, still fit a 32-bit int.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const int year = std::stoi(text);
  const ui::SpinControl& spin = form_->Get<ui::SpinControl>("UDYear");
  return year >= spin.Min() && year <= spin.Max();
}

// Turns an absent component, after a failed creation or after unload, into a RuntimeError that the
// event handlers can show.
AccessAuth& FrmMonthSheet::RequireAccess() {
  if (!access_) throw RuntimeError(ErrorNumber::kObjectNotSet);
  return *access_;
}

// The number of dots in the key tells what the node is. In the tree built by BuildOrgTree,
// "Root.0.2" has two, so its own text is the Dept and the text of "Root.0" the Factory; a third
// dot makes the node a Team and needs two ancestors.
void FrmMonthSheet::OnNodeClick(const std::string& key) {
  ReportContext& ctx = Context();
  try {
    if (!utility_) throw RuntimeError(ErrorNumber::kObjectNotSet);
    const int32_t level = utility_->GetTimerInStr(key, ".");
    const ui::TreeNode& node = form_->Get<ui::TreeView>("tvwGroup").Node(key);
    auto ancestorText = [&](int up) -> std::string {
      const ui::TreeNode* n = &node;
      for (int i = 0; i < up; ++i) {
        n = n->parent;
        if (!n) throw RuntimeError(ErrorNumber::kObjectNotSet);
      }
      return n->text;
    };
    const std::string parent = level >= 2 && level <= 3 ? ancestorText(1) : "";
    const std::string grandparent = level == 3 ? ancestorText(2) : "";
    const std::string condition = NodeCondition(level, node.text, parent, grandparent);
    // Below level 3 the condition is empty: monthsheet then keeps the previous one, tallysheet
    // stores the empty one. The assignment comes before the query, so the condition stays even
    // when filling the list fails.
    if (level <= 3 || IsTallysheet()) g_groupCondition = condition;
    const std::string wage =
        IsTallysheet() ? form_->Get<ui::ComboBox>("CmbWageType").Text() : std::string();
    const std::string query = NodeQuery(CurrentFlavour(), ctx.PersonTable, condition, wage);
    // tallysheet creates an access component for each click, monthsheet reuses the one from its
    // initialisation. auth may refer into fresh, which therefore has to live until the list is
    // filled.
    std::optional<AccessAuth> fresh;
    if (IsTallysheet()) fresh = AccessAuth::Create("Hub_Access.Auth");
    AccessAuth& auth = fresh ? *fresh : RequireAccess();
    const EmployeeNodeResult r = auth.EmployeeNode(query, form_->Get<ui::ListBox>("lstEmpInfo"));
    SetStatus(r.text + " " + ResString(1017) + std::to_string(r.count));
  } catch (const RuntimeError& e) {
    ui::MsgBox(FailureText(e, ","), ui::MsgBoxButtons::OKOnly, ui::MsgBoxIcon::Information,
               BoxTitle());
  }
}

// Runs for each key press in either search box and acts only on Enter with at least one box
// filled. The key is taken by value, so the press goes on unchanged.
void FrmMonthSheet::OnSearchKey(int32_t key) {
  ReportContext& ctx = Context();
  const std::string number = Trim(form_->Get<ui::TextBox>("TxtEmpID").Text());
  const std::string name = Trim(form_->Get<ui::TextBox>("TxtEmployee").Text());
  if (key != ui::TextBox::kEnter || (number.empty() && name.empty())) return;
  // A failure of the host here is shown the way the tree click shows its failures, rather
  // than escaping from the key-press event.
  try {
    const std::string query = SearchQuery(CurrentFlavour(), ctx.PersonTable, number, name);
    std::optional<AccessAuth> fresh;
    // Created before anything is cleared: if this fails, list and condition stay as they were. The
    // check in RequireAccess comes after the clearing, so a failure there leaves both empty.
    if (IsTallysheet()) fresh = AccessAuth::Create("Hub_Access.Auth");
    ui::ListBox& list = form_->Get<ui::ListBox>("lstEmpInfo");
    list.Clear();
    // The list is about to show search results, which the last clicked node's condition no longer
    // describes.
    g_groupCondition.clear();
    AccessAuth& auth = fresh ? *fresh : RequireAccess();
    const EmployeeNodeResult r = auth.EmployeeNode(query, list);
    SetStatus(r.text + " " + ResString(1017) + std::to_string(r.count));
  } catch (const RuntimeError& e) {
    ui::MsgBox(FailureText(e, ","), ui::MsgBoxButtons::OKOnly, ui::MsgBoxIcon::Information,
               BoxTitle());
  }
}

void FrmMonthSheet::OnListClick() {
  SetStatus(ResString(1016) + std::to_string(form_->Get<ui::ListBox>("lstEmpInfo").SelCount()));
}

// A RunExportCommand that only throws because the build cannot export also ends here, and its
// description becomes the message the user sees.
void FrmMonthSheet::OnConfirm() {
  try {
    RunExportCommand(*this);
  } catch (const RuntimeError& e) {
    ui::MsgBox(FailureText(e), ui::MsgBoxButtons::OKOnly, ui::MsgBoxIcon::None, BoxTitle());
  }
}

}  // namespace kq::common

// dialog/: the selection dialog, its tree, list and rules; uses export/, module/, platform.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "dialog/date_range.h"
#include "export/export_dialog.h"
#include "module/host_components.h"
#include "platform/basic/unknown.h"
#include "platform/ui/form.h"

namespace kq::common {

// The selection dialog of both deliverables, built from the deliverable's layout. One per
// loaded plug-in: ShowModeless loads it the first time (and again after a close) and only
// brings it to the front while it is open.
class FrmMonthSheet final : public std::enable_shared_from_this<FrmMonthSheet>,
                            public ExportDialog {
 public:
  // Load step and initialisation run inside the first Show. A failure of the load step
  // itself leaves no dialog behind and propagates to the caller.
  static void ShowModeless();
  // The open dialog, or nullptr when none is loaded.
  static FrmMonthSheet* Open();
  // Forgets the dialog and the module-wide dialog state, as a fresh load of the plug-in.
  static void ResetModule();

  ui::Form& form() const override { return *form_; }
  // Text of the first status panel.
  void SetStatus(const std::string& text) override;
  std::string& GroupCondition() override;
  std::string Status() const;

  FrmMonthSheet(const FrmMonthSheet&) = delete;
  FrmMonthSheet& operator=(const FrmMonthSheet&) = delete;
  ~FrmMonthSheet();

 private:
  FrmMonthSheet();

  void ConnectEvents();
  void LoadStep();
  void InitialiseMonthsheet();
  void InitialiseTallysheet();
  void UnloadStep();
  // Whether TxtYear shows a year that UDYear accepts. It keeps its design text when the
  // reference date's year is outside the spin's range, and no range is formed from that.
  bool YearBoxHoldsASpinYear() const;
  void OnYearOrMonthChange();
  void OnNodeClick(const std::string& key);
  void OnSearchKey(int32_t key);
  void OnListClick();
  void OnConfirm();
  void ReadRangeSettings(const std::string& section, const std::string& path, bool tolerant);
  void FillWageTypes();
  AccessAuth& RequireAccess();
  std::string SettingsSection() const;

  Ref<ui::Form> form_;
  bool skipUnloadStep_ = false;         // the load failed, or the module is being reset
  bool initialising_ = false;             // monthsheet: inside its initialisation
  std::optional<SharedUtility> utility_;  // created at load, goes with the dialog
  std::optional<AccessAuth> access_;      // created at initialisation, released at unload
  // tallysheet: which range keys and whether the title were read by this dialog's
  // initialisation; only those are written back, so a stopped initialisation cannot wipe
  // what the settings file remembers.
  bool rangeRead_[4] = {false, false, false, false};
  bool titleRead_ = false;
};

// The condition of the last clicked tree node; emptied by a search. Module-wide: it
// survives a close and reopening of the dialog, as nothing at load empties it.
std::string& GroupCondition();

// The four date-range settings, module-wide (all 0 at load).
RangeSettings& RangeSettingsOfModule();

}  // namespace kq::common

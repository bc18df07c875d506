#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/basic/checked_int.h"
#include "platform/basic/unknown.h"
#include "platform/com/dispatch.h"

namespace kq::ui {
class Form;
class ListBox;
class TreeView;
}  // namespace kq::ui

namespace kq::common {

// Thin callers of the host's automation classes. Each object is created by ProgID and
// called by name; a failure of the host is a RuntimeError of the calling step. Arguments
// the host takes by reference are passed so, and what the host leaves in them is kept.

// hub_Shared.ClassModule: settings file and text helpers.
class SharedUtility {
 public:
  static SharedUtility Create();
  std::string GetIniString(const std::string& section, const std::string& key,
                           const std::string& file);
  void WriteIniFile(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& file);
  // Occurrences of `part` in `text`.
  int32_t GetTimerInStr(const std::string& text, const std::string& part);

 private:
  explicit SharedUtility(Ref<com::IDispatch> obj) : obj_(std::move(obj)) {}
  Ref<com::IDispatch> obj_;
};

struct EmployeeNodeResult {
  std::string text;
  int32_t count = 0;
};

// hub_Access.Auth: the tree and the employee list under the user's rights.
class AccessAuth {
 public:
  // `progId` as the caller spells it ("hub_Access.Auth" or "Hub_Access.Auth").
  static AccessAuth Create(const std::string& progId);
  // Connection, user and title are the context's; what the host leaves in them is kept.
  void InitMainTree(ui::TreeView& tree);
  EmployeeNodeResult EmployeeNode(const std::string& sql, ui::ListBox& list);

 private:
  explicit AccessAuth(Ref<com::IDispatch> obj) : obj_(std::move(obj)) {}
  Ref<com::IDispatch> obj_;
};

// hub_Locale.cls_Language: localisation of the dialog and of messages.
class LanguageComponent {
 public:
  static LanguageComponent Create();
  explicit LanguageComponent(Ref<com::IDispatch> obj) : obj_(std::move(obj)) {}
  // Captions of `form` for the context's LanguageType; `name` is the deliverable's.
  void LoadControlInfo(const std::string& name, ui::Form& form);
  // `text` with "'|01", "'|02", ... replaced by `values` in order.
  std::string ReplaceRes(const std::string& text, const std::vector<std::string>& values);
  const Ref<com::IDispatch>& object() const { return obj_; }

 private:
  Ref<com::IDispatch> obj_;
};

// ReplaceRes on the language component the dialog keeps in the context; raises 91 when it
// has none.
std::string ReplaceResInContext(const std::string& text, const std::vector<std::string>& values);

}  // namespace kq::common

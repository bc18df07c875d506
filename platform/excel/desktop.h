#pragma once
#include <mutex>
#include <vector>

#include "platform/basic/api.h"
#include "platform/basic/unknown.h"
#include "platform/excel/application.h"
#include "platform/excel/workbook.h"

namespace kq::excel {

// The user's desktop: the spreadsheet applications made visible, kept alive after the
// programs that made them have let go, with their workbooks open and unsaved until the
// user (the host) saves or closes them.
class KQ_API Desktop {
 public:
  static Desktop& Instance();

  std::vector<Ref<excel::Application>> Applications() const;
  // The open workbooks of every application held, application by application.
  std::vector<excel::Workbook> Workbooks() const;
  // Saves every open workbook to its own file, but for those whose file holds them as they
  // are (Workbook::FileIsCurrent); a new workbook without a file raises 1004 after the
  // others were saved.
  void SaveAll();
  // Quits every application held; unsaved changes are discarded.
  void CloseAll();

  // Used by Application::SetVisible and Quit.
  void Hold(excel::Application& app);
  void Let(excel::Application& app);

 private:
  Desktop() = default;
  mutable std::mutex mutex_;
  std::vector<Ref<excel::Application>> apps_;
};

}  // namespace kq::excel

#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/basic/api.h"
#include "platform/basic/unknown.h"
#include "platform/basic/variant.h"
#include "platform/com/dispatch_object.h"
#include "platform/excel/window.h"
#include "platform/excel/workbook.h"
#include "platform/excel/workbooks.h"

namespace kq::excel {

struct OpenWorkbook;

// The spreadsheet application: one instance per CreateObject("Excel.Application"). It
// starts hidden with no workbooks. Handles (Workbook, Worksheet, Range, ...) hold a
// reference to it, so it lives while any of them does; when the last reference goes, an
// application that was not handed to the user (Visible) closes its workbooks unsaved.
//
// It is an automation object of its own (one IUnknown base), so that QueryAs<Application>
// recovers it from what CreateObject returns; late-bound callers reach Visible,
// DisplayAlerts, CutCopyMode and Quit by name, with the runtime's checks of every call.
class KQ_API Application : public com::DispatchObject {
 public:
  static const Guid& Iid();
  static const Guid& Clsid();
  static Ref<Application> Create();

  excel::Workbooks Workbooks();
  // The workbook opened or activated last; an empty handle when none is open.
  Workbook ActiveWorkbook();
  // The active workbook's window; an empty handle when none is open.
  Window ActiveWindow();

  // True hands the application to the user: the desktop keeps it alive after every
  // reference of the caller is gone. False takes it back.
  bool Visible() const;
  void SetVisible(bool visible);
  bool DisplayAlerts() const;
  void SetDisplayAlerts(bool value);
  // xlCopy while the clipboard holds copied cells, False otherwise; setting False empties it.
  Variant CutCopyMode() const;
  void SetCutCopyMode(const Variant& mode);
  // Closes every workbook without saving and leaves the desktop. The application answers
  // nothing after that but 1004.
  void Quit();
  bool HasQuit() const { return quit_; }

 private:
  friend class excel::Workbooks;
  friend class excel::Workbook;
  friend class Window;
  Application();
  ~Application() override;
  void CheckRunning() const;
  std::shared_ptr<OpenWorkbook> Adopt(std::unique_ptr<workbook::Workbook> model, std::string path,
                                      std::string name);
  void Activate(const std::shared_ptr<OpenWorkbook>& book);
  void Close(const std::shared_ptr<OpenWorkbook>& book);
  Ref<Application> Self();

  std::vector<std::shared_ptr<OpenWorkbook>> books_;  // in opening order
  std::shared_ptr<OpenWorkbook> active_;
  int untitled_ = 0;  // new books named Book1, Book2, ...
  bool visible_ = false;
  bool displayAlerts_ = true;
  bool quit_ = false;
};

// The factory behind "Excel.Application", registered with the in-process classes when
// this library is loaded; callable again after a test unregistered it.
KQ_API void RegisterApplicationClass();

}  // namespace kq::excel

/*
 * Implements the spreadsheet application object: its open workbooks, the active one, and whether
 * it is visible or has quit. Adopt, Activate and Close maintain the list and the active book, and
 * the handles given out carry a counted reference made by Self. Visibility decides whether the
 * Desktop holds a reference too, so hiding or quitting may release the last one. The members
 * registered in the constructor forward calls by name to the same methods that C++ callers use.
 */
#include "platform/excel/application.h"

#include <algorithm>

#include "platform/basic/runtime_error.h"
#include "platform/com/create_object.h"
#include "platform/excel/clipboard.h"
#include "platform/excel/constants.h"
#include "platform/excel/desktop.h"
#include "platform/excel/open_workbook.h"

namespace kq::excel {

const Guid& Application::Iid() {
  static const Guid iid = Guid::Parse("{0A1AE262-ABB3-4459-8A5A-C66DDDD89116}");
  return iid;
}

const Guid& Application::Clsid() {
  static const Guid clsid = Guid::Parse("{2C19338C-B1D1-499B-912D-944AE2996BDE}");
  return clsid;
}

Ref<Application> Application::Create() { return Ref<Application>::Adopt(new Application()); }

Application::Application() {
  AddInterface(Iid(), this);
  AddPropertyGet("Visible", [this](std::span<com::Arg>) { return Variant(Visible()); });
  AddPropertyPut("Visible", [this](std::span<com::Arg> args) {
    SetVisible(com::ArgAt(args, 0).ToBool());
    return Variant();
  });
  AddPropertyGet("DisplayAlerts", [this](std::span<com::Arg>) { return Variant(DisplayAlerts()); });
  AddPropertyPut("DisplayAlerts", [this](std::span<com::Arg> args) {
    SetDisplayAlerts(com::ArgAt(args, 0).ToBool());
    return Variant();
  });
  AddPropertyGet("CutCopyMode", [this](std::span<com::Arg>) { return CutCopyMode(); });
  AddPropertyPut("CutCopyMode", [this](std::span<com::Arg> args) {
    SetCutCopyMode(com::ArgAt(args, 0));
    return Variant();
  });
  AddMethod("Quit", com::Arity{}, [this](std::span<com::Arg>) {
    Quit();
    return Variant();
  });
}

// A book can outlive the application through another shared_ptr; MarkClosed clears its plain
// pointer back to this object.
Application::~Application() {
  for (auto& book : books_) book->MarkClosed();
}

Ref<Application> Application::Self() { return Ref<Application>::Share(this); }

void Application::CheckRunning() const {
  if (quit_)
    throw RuntimeError(ErrorNumber::kApplication, "The spreadsheet application has quit.");
}

excel::Workbooks Application::Workbooks() {
  CheckRunning();
  return excel::Workbooks(Self());
}

Workbook Application::ActiveWorkbook() {
  CheckRunning();
  if (!active_) return Workbook();
  return Workbook(Self(), active_);
}

Window Application::ActiveWindow() {
  CheckRunning();
  if (!active_) return Window();
  return Window(Self(), active_);
}

bool Application::Visible() const { return visible_; }

void Application::SetVisible(bool visible) {
  CheckRunning();
  if (visible == visible_) return;
  visible_ = visible;
  // Holding can drop the last reference to this application: do it last.
  if (visible)
    Desktop::Instance().Hold(*this);
  else
    Desktop::Instance().Let(*this);
}

bool Application::DisplayAlerts() const { return displayAlerts_; }
void Application::SetDisplayAlerts(bool value) { displayAlerts_ = value; }

Variant Application::CutCopyMode() const {
  if (Clipboard::Instance().HoldsCells()) return Variant(static_cast<int32_t>(xlCopy));
  return Variant(false);
}

// Empty counts as False and is tested first, so ToBool is not asked about it. A true mode changes
// nothing. The clipboard belongs to the process, so False also drops cells copied in another
// application.
void Application::SetCutCopyMode(const Variant& mode) {
  if (mode.IsEmpty() || !mode.ToBool()) Clipboard::Instance().Empty();
}

void Application::Quit() {
  if (quit_) return;
  Ref<Application> keep = Self();  // the desktop may hold the last reference
  while (!books_.empty()) Close(books_.back());
  quit_ = true;
  // The flag is cleared directly because SetVisible would raise once quit_ is set.
  if (visible_) {
    visible_ = false;
    Desktop::Instance().Let(*this);
  }
}

std::shared_ptr<OpenWorkbook> Application::Adopt(std::unique_ptr<workbook::Workbook> model,
                                                 std::string path, std::string name) {
  auto book = std::make_shared<OpenWorkbook>();
  book->model = std::move(model);
  book->path = std::move(path);
  book->name = std::move(name);
  // A plain pointer: the application owns its books, and a counted reference back would keep both
  // alive for good.
  book->application = this;
  // The stamp reads the model through the book, so it must follow the move above.
  book->savedAs = workbook::WorkbookStamp::Of(*book->model);
  books_.push_back(book);
  active_ = book;
  return book;
}

void Application::Activate(const std::shared_ptr<OpenWorkbook>& book) { active_ = book; }

void Application::Close(const std::shared_ptr<OpenWorkbook>& book) {
  // Quit passes books_.back() itself, so `book` may refer to the very element erased next. The
  // copy keeps the workbook alive for MarkClosed and the comparison below.
  std::shared_ptr<OpenWorkbook> keep = book;
  std::erase(books_, keep);
  keep->MarkClosed();
  // Closing the active book activates the last one left in the list: with A, B and C open and C
  // active, closing C activates B.
  if (active_ == keep) active_ = books_.empty() ? nullptr : books_.back();
}

void RegisterApplicationClass() {
  com::RegisterProcessClass("Excel.Application", Application::Clsid(), [] {
    Ref<Application> app = Application::Create();
    return Ref<com::IDispatch>(app);
  });
}

namespace {
// Loading the library makes "Excel.Application" creatable, as installing Excel would.
const bool registered = (RegisterApplicationClass(), true);
}  // namespace

}  // namespace kq::excel

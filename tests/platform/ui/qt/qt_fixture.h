/*
 * Gives the Qt tests a running dialog over a real installation on disk. SetUpTestSuite builds the
 * installation with the kqhost program and creates the toolkit; Show then feeds a short script to
 * a ScriptRunner and returns the window of the form it opened. Tests drive the widgets, call
 * Settle so that queued events take effect, and compare widgets with the form's model. TearDown
 * unloads what is still open, so the shared toolkit starts the next test without forms.
 */
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "host/kqhost/installation.h"
#include "host/kqhost/script_runner.h"
#include "platform/ui/edition.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/form_window.h"
#include "platform/ui/qt/qt_entry.h"
#include "platform/ui/qt/qt_toolkit.h"
#include "tests/support/test_paths.h"

namespace kq::ui::qt {

namespace fs = std::filesystem;

struct ShellResult {
  std::string out;
  // Stays -1 when the command could not be started or did not exit normally.
  int status = -1;
};

inline ShellResult Shell(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return {};
  ShellResult r;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) r.out.append(buffer, n);
  // The output is read to its end first, so the command cannot block on a full pipe while pclose
  // waits for it.
  const int raw = ::pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

inline const std::string& Kqhost() {
  static const std::string path = kq::test::BinDir() + "/kqhost";
  return path;
}

// One installation for the whole binary, made by kqhost init, and the Qt toolkit over Qt's
// offscreen platform. Each test shows a dialog through the host's script run and drives its
// widgets.
class QtDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Qt chooses its platform when the application object is built, so this has to be set before
    // the toolkit is created.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // This runs once for each suite derived from the fixture; the toolkit is kept between them,
    // while the installation is made anew.
    if (!toolkit_) toolkit_.reset(static_cast<QtToolkit*>(kq_ui_qt_create_toolkit(nullptr)));
    root_ = fs::temp_directory_path() / ("kq_qt_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    const ShellResult init = Shell(Kqhost() + " init '" + root_.string() + "' --seed 11 --employees 30");
    ASSERT_EQ(init.status, 0) << init.out;
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  void TearDown() override {
    for (const Ref<Form>& form : toolkit_->OpenForms()) form->Unload();
    // Widgets given to deleteLater wait for an event loop that a test does not run, so their
    // deletion is forced here, before the runner goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    runner_.reset();
    SetEdition(std::nullopt);
  }

  // showa with these words; returns the dialog's window.
  FormWindow& Show(const std::string& words, Edition edition = Edition::Simplified) {
    // Set before the script runs, because the dialog takes its words from the edition while it
    // opens.
    SetEdition(edition);
    runner_ = std::make_unique<host::ScriptRunner>(host::Installation{root_}, log_);
    // The fixed clock gives the tests their dates: the year 2024 and the range 1 to 31 January.
    std::istringstream script("clock 2024-01-31 09:30:05\nshowa " + words + "\n");
    EXPECT_EQ(runner_->RunWith(toolkit_, script), host::kRunOk) << log_.str();
    Form* form = CurrentToolkit().FindOpenForm("frmMonthSheet");
    EXPECT_NE(form, nullptr) << log_.str();
    FormWindow* window = form ? toolkit_->WindowOf(*form) : nullptr;
    // A fatal gtest assertion cannot be used in a function that returns a value, so a missing
    // window ends the test by an exception.
    if (!window) throw std::runtime_error("no window: " + log_.str());
    Settle();
    return *window;
  }
  // The host's language code follows the edition (0 Simplified, 1 Traditional).
  FormWindow& ShowMonthsheet(Edition e = Edition::Simplified) {
    return Show(std::string("monthsheet user=admin title=考勤月报表 table=AttenResult lang=") +
                    (e == Edition::Traditional ? "1" : "0"), e);
  }
  FormWindow& ShowTallysheet(Edition e = Edition::Simplified) {
    return Show(std::string("tallysheet user=admin title=考勤汇总表 table=AttenSum lang=") +
                    (e == Edition::Traditional ? "1" : "0"), e);
  }

  // Lets posted events and deferred updates run.
  static void Settle() {
    // Handling one event may post another, hence several rounds.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // Runs `act` on the next modal box that opens while `open` runs (which shows it).
  static void OnNextBox(const std::function<void(QWidget&)>& act) {
    // Call this before opening the box: the opening call blocks, and the timer fires inside the
    // box's own event loop. `act` is copied into the timer, but what it captures by reference must
    // still be alive then.
    QTimer::singleShot(0, [act] {
      QWidget* box = QApplication::activeModalWidget();
      if (!box) {
        ADD_FAILURE() << "no box was open";
        return;
      }
      act(*box);
    });
  }

  template <class T>
  static T& Widget(FormWindow& window, const std::string& name) {
    // The cast gives null both for a missing widget and for one of another type, and both end the
    // test.
    T* w = dynamic_cast<T*>(window.WidgetOf(name));
    if (!w) throw std::runtime_error("no widget " + name);
    return *w;
  }

  static inline std::shared_ptr<QtToolkit> toolkit_;
  static inline fs::path root_;
  std::ostringstream log_;
  std::unique_ptr<host::ScriptRunner> runner_;
};

}  // namespace kq::ui::qt

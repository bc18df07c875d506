// What the host looks up after loading the library (dlsym), so that nothing else of the
// process links Qt.
#include <QApplication>
#include <QFont>

#include "platform/ui/qt/qt_toolkit.h"
#include "platform/ui/qt/qt_entry.h"

extern "C" __attribute__((visibility("default"))) kq::ui::Toolkit* kq_ui_qt_create_toolkit(const char* snapshot) {
  if (!QApplication::instance()) {
    // Qt keeps these for the application's life, which is the process's.
    static int argc = 1;
    static char name[] = "kqhost";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kqhost"));
  }
  return new kq::ui::qt::QtToolkit(snapshot ? std::optional<std::string>(snapshot) : std::nullopt);
}

#pragma once
// The one entry point of libkq_ui_qt.so, for dlsym: makes the application object when there is
// none yet and returns a new toolkit, owned by the caller. `snapshot` is a PNG path or null
// (QtToolkit's constructor).
namespace kq::ui {
class Toolkit;
}

extern "C" kq::ui::Toolkit* kq_ui_qt_create_toolkit(const char* snapshot);
inline constexpr const char* kQtToolkitLibrary = "libkq_ui_qt.so";
inline constexpr const char* kQtToolkitEntry = "kq_ui_qt_create_toolkit";

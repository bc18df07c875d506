#pragma once
#include <QIcon>
#include <string>

namespace kq::ui::qt {

// The pictures of an image list's keys ("root": the organisation, "node": a group), drawn at
// the list's size; an unknown key gets a plain square. And the dialog's own icon by name.
QIcon ImageOfKey(const std::string& key, int width, int height);
QIcon WindowIcon(const std::string& name);

}  // namespace kq::ui::qt

#pragma once
#include <functional>

#include "platform/basic/api.h"

namespace kq::excel {

class Worksheet;

// What Worksheet::PrintPreview shows: a toolkit that can show a preview installs a handler
// that returns when the user closes it. Without one (headless) the preview returns at once.
using PrintPreviewHandler = std::function<void(const Worksheet&)>;
KQ_API void SetPrintPreviewHandler(PrintPreviewHandler handler);

}  // namespace kq::excel

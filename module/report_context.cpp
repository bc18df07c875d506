/*
 * Keeps the one module-wide context; a reset assigns over it, so references already handed out
 * stay valid.
 */
#include "module/report_context.h"

namespace kq::common {
namespace {
ReportContext g_context;
}

ReportContext& Context() { return g_context; }
void ResetContext() { g_context = ReportContext(); }

}  // namespace kq::common

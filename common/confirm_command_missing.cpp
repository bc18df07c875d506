// Built only while common/export_command.cpp is not in the tree: confirming says plainly
// that this build cannot export, instead of doing nothing.
#include "common/confirm_command.h"

#include "platform/basic/runtime_error.h"

namespace kq::common {

void RunExportCommand(FrmMonthSheet&) {
  throw RuntimeError(ErrorNumber::kCantCreateObject,
                     "The export command is not part of this build of the plug-in");
}

}  // namespace kq::common

#pragma once
#include <string>

#include "platform/basic/checked_int.h"
#include "platform/basic/date.h"

namespace kq::common {

// The host's arguments of ShowA, already converted to their declared types.
struct ShowAArgs {
  std::string VarUser;
  std::string VarTitle;
  std::string varTable;
  std::string VarCaption;  // accepted, never used
  Date varSysDate;         // the zero date when omitted
  Int16 vLanType;          // 0 when omitted
};

// Records the context and shows the dialog modelessly, returning at once. A failure to
// reach the host's database component propagates; only LanguageType has changed then.
void ShowA(const ShowAArgs& args);

}  // namespace kq::common

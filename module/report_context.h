// module/: the loaded plug-in's state and its host callers; uses the platform and resources/.
#pragma once
#include <string>

#include "platform/basic/checked_int.h"
#include "platform/basic/date.h"
#include "platform/basic/unknown.h"
#include "platform/ado/connection.h"
#include "platform/com/dispatch.h"

namespace kq::common {

// The module-wide record of one loaded deliverable: empty at load, overwritten field by
// field by each ShowA, kept after the dialog closes.
struct ReportContext {
  Ref<ado::Connection> Connection;  // the host's open connection, as ActiveCn returned it
  std::string User;
  std::string Title;
  Date PeriodDate;
  std::string PersonTable;  // "Persinfo" or "DimissionInfo"
  bool IsDimission = false;
  std::string ReportTable;  // the host's table name, letter case kept
  Int16 LanguageType;
  std::string DateQuote;         // set by the dialog's load step
  Ref<com::IDispatch> Language;  // the host's cls_Language of the open dialog
};

// This deliverable's one context.
ReportContext& Context();
// Back to the state of a freshly loaded plug-in (tests load each case afresh this way).
void ResetContext();

}  // namespace kq::common

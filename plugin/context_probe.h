#pragma once
#include "platform/basic/unknown.h"
#include "platform/com/dispatch.h"

namespace kq::common {

// A read-only view of this module's state for tests that reach the deliverable only
// through COM: properties User, Title, PeriodDate, PersonTable, IsDimission, ReportTable,
// LanguageType, DateQuote, HasConnection, HasLanguage, GroupCondition, DialogOpen, Dialog (the open
// form, or Empty) and the four range settings. Reached by asking a KQ object for IID_ContextProbe.
Ref<com::IDispatch> CreateContextProbe();

}  // namespace kq::common

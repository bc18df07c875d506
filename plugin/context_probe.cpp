/*
 * Answers COM property reads with the module's present state. The constructor registers one getter
 * per name, and a getter fetches its value when the client asks, not when the probe is made, so a
 * probe kept across a later ShowA call reports the new context. No setter is registered, and the
 * object holds no copy of the state.
 */
#include "plugin/context_probe.h"

#include "dialog/frm_month_sheet.h"
#include "module/report_context.h"
#include "platform/com/dispatch_object.h"

namespace kq::common {
namespace {

class ContextProbe final : public com::DispatchObject {
 public:
  ContextProbe() {
    Get("User", [] { return Variant(Context().User); });
    Get("Title", [] { return Variant(Context().Title); });
    Get("PeriodDate", [] { return Variant(Context().PeriodDate); });
    Get("PersonTable", [] { return Variant(Context().PersonTable); });
    Get("IsDimission", [] { return Variant(Context().IsDimission); });
    Get("ReportTable", [] { return Variant(Context().ReportTable); });
    Get("LanguageType", [] { return Variant(Context().LanguageType.value()); });
    Get("DateQuote", [] { return Variant(Context().DateQuote); });
    // The client learns whether a connection is held, not the connection itself; HasLanguage does
    // the same for the language component.
    Get("HasConnection", [] { return Variant(static_cast<bool>(Context().Connection)); });
    Get("HasLanguage", [] { return Variant(static_cast<bool>(Context().Language)); });
    Get("GroupCondition", [] { return Variant(GroupCondition()); });
    Get("DialogOpen", [] { return Variant(FrmMonthSheet::Open() != nullptr); });
    Get("Dialog", [] {
      FrmMonthSheet* open = FrmMonthSheet::Open();
      return open ? Variant(Ref<ui::Form>::Share(&open->form())) : Variant();
    });
    Get("BeginDateFlag", [] { return Variant(RangeSettingsOfModule().BeginDateFlag.value()); });
    Get("EndDateFlag", [] { return Variant(RangeSettingsOfModule().EndDateFlag.value()); });
    Get("BeginDateValue", [] { return Variant(RangeSettingsOfModule().BeginDateValue.value()); });
    Get("EndDateValue", [] { return Variant(RangeSettingsOfModule().EndDateValue.value()); });
  }

 private:
  // Adapts a reader without parameters to the handler signature of AddPropertyGet, ignoring the
  // arguments passed. The lambda captures `read` by value because the handler outlives this call.
  void Get(const char* name, std::function<Variant()> read) {
    AddPropertyGet(name, [read](std::span<com::Arg>) { return read(); });
  }
};

}  // namespace

Ref<com::IDispatch> CreateContextProbe() { return Ref<com::IDispatch>::Adopt(new ContextProbe()); }

}  // namespace kq::common

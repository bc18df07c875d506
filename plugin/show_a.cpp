/*
 * Carries out ShowA: fetches the host's active connection, fills the shared ReportContext from the
 * arguments, then opens the dialog. The steps that can fail on the host's side come before the
 * bulk of the context is written.
 */
#include "plugin/show_a.h"

#include "dialog/entry_rules.h"
#include "dialog/frm_month_sheet.h"
#include "module/flavour.h"
#include "module/report_context.h"
#include "platform/basic/clock.h"
#include "platform/com/create_object.h"

namespace kq::common {

void ShowA(const ShowAArgs& args) {
  ReportContext& ctx = Context();
  ctx.LanguageType = args.vLanType;

  // Held locally until it is checked, so a failure below leaves the context's former connection in
  // place.
  Ref<ado::Connection> connection;
  {
    Ref<com::IDispatch> database = com::CreateObject("Corekit.Cls_DataBase");
    const Variant cn = com::CallByName(database, "ActiveCn", com::InvokeKind::PropertyGet);
    const Ref<IUnknown> object = cn.ToObject();
    connection = QueryAs<ado::Connection>(object);
    // Set on a typed variable: Nothing is taken, anything but a connection is a type mismatch.
    if (!connection && !(cn.IsObject() && !object))
      throw RuntimeError(ErrorNumber::kTypeMismatch);
  }
  ctx.Connection = connection;

  ctx.User = args.VarUser;
  ctx.Title = args.VarTitle;
  ctx.PeriodDate = ChoosePeriodDate(args.varSysDate, Now());
  // One call yields both the table and the dimission flag, which keeps the two consistent.
  const PersonTableChoice choice = ChoosePersonTable(CurrentFlavour(), args.varTable);
  ctx.PersonTable = choice.PersonTable;
  ctx.IsDimission = choice.IsDimission;
  ctx.ReportTable = args.varTable;

  FrmMonthSheet::ShowModeless();
}

}  // namespace kq::common

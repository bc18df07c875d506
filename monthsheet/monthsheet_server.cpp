// The monthsheet deliverable's class registration and its four entry points.
#include "export/report_engine.h"
#include "module/flavour.h"
#include "monthsheet/monthly_engine.h"
#include "platform/com/in_process_server.h"
#include "plugin/kq_class.h"

namespace {

// What makes this copy of the plug-in the monthsheet deliverable, fixed when the library is
// loaded, before any entry point can run.
const bool kDeliverableFixed = [] {
  kq::common::SetFlavour(kq::common::Flavour::Monthsheet);
  kq::common::InstallReportEngine(&kq::monthsheet::ExportMonthlyReport);
  return true;
}();

kq::com::ServerDescription DescribeMonthsheet() {
  (void)kDeliverableFixed;
  return kq::common::DescribeServer();
}

}  // namespace

KQ_IN_PROCESS_SERVER(DescribeMonthsheet)

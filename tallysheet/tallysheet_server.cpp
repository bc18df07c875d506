// The tallysheet deliverable's class registration and its four entry points.
#include "export/report_engine.h"
#include "module/flavour.h"
#include "platform/com/in_process_server.h"
#include "plugin/kq_class.h"
#include "tallysheet/summary_engine.h"

namespace {

// What makes this copy of the plug-in the tallysheet deliverable, fixed when the library is
// loaded, before any entry point can run.
const bool kDeliverableFixed = [] {
  kq::common::SetFlavour(kq::common::Flavour::Tallysheet);
  kq::common::InstallReportEngine(&kq::tallysheet::ExportSummaryReport);
  return true;
}();

kq::com::ServerDescription DescribeTallysheet() {
  (void)kDeliverableFixed;
  return kq::common::DescribeServer();
}

}  // namespace

KQ_IN_PROCESS_SERVER(DescribeTallysheet)

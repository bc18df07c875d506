// The monthsheet deliverable's class registration and its four entry points.
#include "common/flavour.h"
#include "common/kq_class.h"
#include "platform/com/in_process_server.h"

namespace {

// Fixed when the library is loaded, before any entry point can run.
const bool kFlavourFixed = [] {
  kq::common::SetFlavour(kq::common::Flavour::Monthsheet);
  return true;
}();

kq::com::ServerDescription DescribeMonthsheet() {
  (void)kFlavourFixed;
  return kq::common::DescribeServer();
}

}  // namespace

KQ_IN_PROCESS_SERVER(DescribeMonthsheet)

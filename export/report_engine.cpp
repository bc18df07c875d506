#include "export/report_engine.h"

#include "platform/basic/runtime_error.h"

namespace kq::common {
namespace {

// A function-local static, so that a deliverable may install its engine from a static
// initialiser of its own.
ReportEngine& Installed() {
  static ReportEngine engine;
  return engine;
}

}  // namespace

void InstallReportEngine(ReportEngine engine) { Installed() = std::move(engine); }

Int16 RunReportEngine(ExportRequest& request) {
  // A copy, so that an engine that installs another one does not destroy itself mid-call.
  ReportEngine engine = Installed();
  if (!engine) throw RuntimeError(ErrorNumber::kObjectNotSet, "No report engine is installed");
  return engine(request);
}

}  // namespace kq::common

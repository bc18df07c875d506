#pragma once
// The monthly report's finishing, after the last block: every step ignores its own failure.
namespace kq::common {
class EngineRun;
}
namespace kq::excel {
class Worksheet;
}

namespace kq::monthsheet {

struct BlockShape;
struct TemplateLayout;
struct WalkResult;

// The print area over every block, a page break before each block and the template sheet's
// paper size, print quality and orientation; then the report saved (a failure fails the
// run), the application handed to the user, the preview option, the clipboard emptied and
// the progress bar hidden.
void FinishMonthlyReport(common::EngineRun& run, excel::Worksheet& report,
                         const TemplateLayout& layout, const BlockShape& shape,
                         const WalkResult& walk);

}  // namespace kq::monthsheet

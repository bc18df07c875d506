// libmonthsheet.so loaded through the registry, as the host loads it.
#include <fstream>

// These definitions stand above the include because the preprocessor sees only what is defined
// before it. MonthsheetServer is also the fixture name that the TEST_F below relies on.
#define KQ_DELIVERABLE_NAME "monthsheet"
#define KQ_DELIVERABLE_CLSID "{6A5A03BC-6B4F-47BF-9836-D2ABD258E7BF}"
#define KQ_DELIVERABLE_LIBID "{736347DF-E3AC-4B56-853E-44597B94709A}"
#define KQ_DELIVERABLE_IID "{42151D8C-BFED-4120-8EE1-6CE5B2F27EB4}"
#define KQ_SERVER_FIXTURE MonthsheetServer
#include "tests/plugin/deliverable_cases.h"

namespace kq::testing {
namespace {

TEST_F(MonthsheetServer, MonthsheetDimissionOnlyForTheExactTable) {
  com::RegisterServer(Library());
  Ref<com::IDispatch> kq = com::CreateObject("MONTHSHEET.kq");
  // With DimAtten as the table, PersonTable must still be Persinfo.
  CallShowA(kq, "a", "报表", "DimAtten");
  EXPECT_EQ(Probe(ProbeOf(kq), "PersonTable").ToString(), "Persinfo");
}

}  // namespace
}  // namespace kq::testing

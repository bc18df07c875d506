// An in-process server for the tests, built twice under different identities
// (KQ_PROBE_* definitions). Its module-wide state shows whether two servers loaded in one
// process stay apart.
#include <string>
#include <vector>

#include "platform/com/in_process_server.h"

namespace {

using kq::Variant;
using kq::com::Arg;
using kq::com::Arity;
using kq::com::InvokeKind;

int showCalls = 0;  // module-wide: one per loaded copy of the server

class Probe final : public kq::com::DispatchObject {
 public:
  Probe() {
    // ShowA(ByRef user, ByRef title, ByVal table, ByRef caption, [ByRef date], [lanType = 0]):
    // answers in `caption` what it received, and marks `user` as seen.
    AddMethod("ShowA", Arity{4, 2}, [](std::span<Arg> a) {
      ++showCalls;
      std::string date = kq::com::HasArg(a, 4) ? kq::com::ArgAt(a, 4).ToString() : "missing";
      int lanType = kq::com::ArgOr(a, 5, int16_t{0}).ToInt16();
      kq::com::ArgAt(a, 3) = kq::com::ArgAt(a, 0).ToString() + "|" +
                             kq::com::ArgAt(a, 1).ToString() + "|" +
                             kq::com::ArgAt(a, 2).ToString() + "|" + date + "|" +
                             std::to_string(lanType) + "|" KQ_PROBE_PROGID;
      kq::com::ArgAt(a, 0) = kq::com::ArgAt(a, 0).ToString() + " seen";
      // Written into a by-value argument: the caller must not see it.
      kq::com::ArgAt(a, 2) = "changed";
      return Variant();
    });
    AddPropertyGet("Calls", [](std::span<Arg>) { return Variant(int32_t{showCalls}); });
    AddPropertyGet("Name", [this](std::span<Arg>) { return Variant(name_); });
    AddPropertyPut("Name", [this](std::span<Arg> a) {
      name_ = a[0].get().ToString();
      return Variant();
    });
    AddMethod("Fail", Arity{0, 0}, [](std::span<Arg>) -> Variant {
      throw kq::RuntimeError(kq::ErrorNumber::kApplication, "probe failure");
    });
  }

 private:
  std::string name_;  // per object
};

kq::com::ServerDescription DescribeClass(const char* progId, const char* libName, const char* clsid,
                                         const char* libId, const char* iid) {
  kq::com::ServerDescription d;
  d.clsid = kq::Guid::Parse(clsid);
  d.progId = progId;
  d.typeLibName = libName;
  d.typeLibId = kq::Guid::Parse(libId);
  d.interfaceId = kq::Guid::Parse(iid);
  d.members = {{"ShowA", InvokeKind::Method},
               {"Calls", InvokeKind::PropertyGet},
               {"Name", InvokeKind::PropertyGet},
               {"Name", InvokeKind::PropertyPut},
               {"Fail", InvokeKind::Method}};
  d.factory = [] { return kq::Ref<kq::com::DispatchObject>::Adopt(new Probe); };
  return d;
}

#ifdef KQ_PROBE_SECOND_PROGID
// Two classes in one library.
std::vector<kq::com::ServerDescription> Describe() {
  return {DescribeClass(KQ_PROBE_PROGID, KQ_PROBE_LIBNAME, KQ_PROBE_CLSID, KQ_PROBE_LIBID,
                        KQ_PROBE_IID),
          DescribeClass(KQ_PROBE_SECOND_PROGID, KQ_PROBE_LIBNAME, KQ_PROBE_SECOND_CLSID,
                        KQ_PROBE_LIBID, KQ_PROBE_SECOND_IID)};
}
#else
kq::com::ServerDescription Describe() {
  return DescribeClass(KQ_PROBE_PROGID, KQ_PROBE_LIBNAME, KQ_PROBE_CLSID, KQ_PROBE_LIBID,
                       KQ_PROBE_IID);
}
#endif

}  // namespace

KQ_IN_PROCESS_SERVER(Describe)

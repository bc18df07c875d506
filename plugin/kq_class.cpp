/*
 * Puts the KQ class before COM clients: it converts the loosely typed arguments of ShowA into
 * ShowAArgs, hands them to the free function ShowA, and describes the server that creates such
 * objects.
 */
#include "plugin/kq_class.h"

#include "plugin/context_probe.h"
#include "plugin/context_probe_iid.h"
#include "plugin/server_identity.h"
#include "plugin/show_a.h"

namespace kq::common {
namespace {

class KQ final : public com::DispatchObject {
 public:
  KQ() {
    AddMethod("ShowA", com::Arity{4, 2}, [](std::span<com::Arg> a) {
      // Arguments take their declared types before the body runs: a date that is no date fails
      // the call before anything of the context changes.
      ShowAArgs args;
      args.VarUser = com::ArgAt(a, 0).ToString();
      args.VarTitle = com::ArgAt(a, 1).ToString();
      args.varTable = com::ArgAt(a, 2).ToString();
      args.VarCaption = com::ArgAt(a, 3).ToString();
      // The two optional arguments are tested separately by position, so a call with five
      // arguments sets the date and leaves the language at 0.
      args.varSysDate = com::HasArg(a, 4) ? com::ArgAt(a, 4).ToDate() : Date();
      args.vLanType = Int16(com::HasArg(a, 5) ? com::ArgAt(a, 5).ToInt16() : int16_t{0});
      ShowA(args);
      return Variant();
    });
  }

  IUnknown* QueryInterface(const Guid& iid) override {
    // Each such query builds a new probe. detach() keeps the temporary Ref from releasing it on
    // return: the reference passes to the caller, who must release it.
    if (iid == IID_ContextProbe()) return CreateContextProbe().detach();
    return DispatchObject::QueryInterface(iid);
  }
};

}  // namespace

Ref<com::DispatchObject> CreateKQ() { return Ref<com::DispatchObject>::Adopt(new KQ()); }

com::ServerDescription DescribeServer() {
  const ServerIdentity& id = CurrentIdentity();
  com::ServerDescription d;
  d.clsid = id.clsid;
  d.progId = id.progId;
  d.typeLibName = id.typeLibName;
  d.typeLibId = id.libId;
  d.interfaceId = id.iid;
  // The name must match the one the KQ constructor registers.
  d.members = {{"ShowA", com::InvokeKind::Method}};
  d.factory = [] { return CreateKQ(); };
  return d;
}

}  // namespace kq::common

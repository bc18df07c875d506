#include "host/components/employee_list.h"
#include "host/components/host_classes.h"
#include "host/components/main_tree.h"
#include "platform/basic/runtime_error.h"

namespace kq::host {
namespace {

template <class T>
Ref<T> Object(std::span<com::Arg> args, size_t index) {
  Variant& v = com::ArgAt(args, index);
  if (!v.IsObject() || !v.ToObject()) throw RuntimeError(ErrorNumber::kObjectNotSet);
  auto object = QueryAs<T>(v.ToObject());
  if (!object) throw RuntimeError(ErrorNumber::kTypeMismatch);
  return object;
}

class Auth : public com::DispatchObject {
 public:
  Auth() {
    // InitMainTree(connection, tree, user, title, flag): the title and the flag are accepted
    // and not used; rights do not depend on the report.
    AddMethod("InitMainTree", com::Arity{3, 2}, [](std::span<com::Arg> args) -> Variant {
      auto connection = Object<ado::Connection>(args, 0);
      auto tree = Object<ui::TreeView>(args, 1);
      FillMainTree(*connection, *tree, com::ArgAt(args, 2).ToString());
      return {};
    });
    // EmployeeNode(sql, user, title, connection, text out, count out, list, blanks, three
    // unused, isDimission).
    AddMethod("EmployeeNode", com::Arity{7, 5}, [](std::span<com::Arg> args) -> Variant {
      const std::string sql = com::ArgAt(args, 0).ToString();
      const std::string user = com::ArgAt(args, 1).ToString();
      auto connection = Object<ado::Connection>(args, 3);
      auto list = Object<ui::ListBox>(args, 6);
      int blanks = com::ArgOr(args, 7, Variant(static_cast<int16_t>(kMinEntryBlanks))).ToInt16();
      bool dimission = com::ArgOr(args, 11, Variant(false)).ToBool();
      EmployeeListResult result = FillEmployeeList(*connection, sql, user, *list, blanks, dimission);
      com::ArgAt(args, 4) = Variant(result.status);
      com::ArgAt(args, 5) = Variant(result.count);
      return Variant(true);
    });
  }
};

}  // namespace

Ref<com::DispatchObject> NewAuth() { return Ref<com::DispatchObject>::Adopt(new Auth()); }

}  // namespace kq::host

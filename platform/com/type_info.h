#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/basic/api.h"
#include "platform/basic/unknown.h"
#include "platform/com/dispatch.h"

namespace kq::com {

// One member of an interface; a property with a getter and a setter is two members.
struct KQ_API MemberInfo {
  std::string name;
  InvokeKind kind = InvokeKind::Method;
  bool operator==(const MemberInfo&) const = default;
};

// What a type library says of one interface.
struct KQ_API InterfaceInfo {
  std::string name;  // e.g. "_KQ"
  Guid iid;
  bool hidden = false;
  bool dual = false;
  bool oleAutomation = false;
  std::vector<MemberInfo> members;  // in declaration order
  bool operator==(const InterfaceInfo&) const = default;

  // Whether a member of that name (letter case ignored) is declared, of any kind.
  bool HasMember(const std::string& memberName) const;
};

// A registered type library.
struct KQ_API TypeLibInfo {
  std::string name;  // e.g. "monthsheet"
  Guid libId;
  int major = 1;
  int minor = 0;
  std::string path;  // the file that holds it (for an in-process server, the library itself)
  bool operator==(const TypeLibInfo&) const = default;
};

// Offered by objects that can describe their default interface.
class KQ_API IProvideTypeInfo : public IUnknown {
 public:
  static const Guid& Iid();
  virtual InterfaceInfo GetTypeInfo() = 0;
};

}  // namespace kq::com

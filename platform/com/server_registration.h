#pragma once
#include <optional>
#include <string>

#include "platform/basic/api.h"
#include "platform/basic/unknown.h"
#include "platform/com/registry.h"
#include "platform/com/type_info.h"

namespace kq::com {

// Everything an in-process server records about its one class. In the registry:
//
//   CLSID\{clsid}=<className>
//   CLSID\{clsid}\ProgID=<progId>
//   CLSID\{clsid}\InprocServer32=<library path>
//   CLSID\{clsid}\InprocServer32\ThreadingModel=<threadingModel>
//   CLSID\{clsid}\TypeLib={libId}
//   CLSID\{clsid}\DefaultInterface={iid}
//   ProgID\<progId>=<className>
//   ProgID\<progId>\CLSID={clsid}
//   Interface\{iid}=<interface name>
//   Interface\{iid}\Flags=<"hidden", "dual", "oleautomation", separated by blanks>
//   Interface\{iid}\Members=<name:kind ...>  (kind: method, get, put, putref)
//   Interface\{iid}\TypeLib={libId}
//   Interface\{iid}\TypeLib\Version=<major.minor>
//   TypeLib\{libId}\<major.minor>=<type library name>
//   TypeLib\{libId}\<major.minor>\Path=<library path>
//
// A library path inside the tree the registry file belongs to (the folder above its own) is
// written relative to the registry's folder, beginning "./" or "../", and read back as the
// path it names from there; any other path stays as given.
struct KQ_API ClassRegistration {
  Guid clsid;
  std::string className;  // e.g. "KQ"
  std::string progId;     // e.g. "monthsheet.KQ"
  std::string libraryPath;
  std::string threadingModel = "Apartment";
  TypeLibInfo typeLib;
  InterfaceInfo defaultInterface;
  bool operator==(const ClassRegistration&) const = default;
};

// Replaces whatever the registry held for this class (see RemoveClass) with `reg`.
KQ_API void WriteClass(Registry& registry, const ClassRegistration& reg);
// Removes the class's own entries: its CLSID, interface and type library keys, and its
// ProgID only while that ProgID still points at this CLSID. Every other line stays.
KQ_API void RemoveClass(Registry& registry, const ClassRegistration& reg);

// The class registered under `progId` (letter case ignored); nothing when the ProgID or
// its CLSID is not registered. Parts that are missing stay empty.
KQ_API std::optional<ClassRegistration> FindClassByProgId(const Registry& registry,
                                                          const std::string& progId);
KQ_API std::optional<ClassRegistration> FindClass(const Registry& registry, const Guid& clsid);
KQ_API std::optional<InterfaceInfo> FindInterface(const Registry& registry, const Guid& iid);

}  // namespace kq::com

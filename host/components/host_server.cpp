// The host's component library: one in-process server for four classes.

#include "host/components/host_classes.h"
#include "platform/com/in_process_server.h"

namespace kq::host {
namespace {

// One row of the class table. The GUIDs stay text here and are parsed in Describe. Rows are filled
// by position and the first six fields share a type, so a swapped pair would still compile.
struct HostClass {
  const char* progId;
  const char* className;
  const char* typeLibName;
  const char* clsid;
  const char* typeLibId;
  const char* interfaceId;
  // A property has one entry for each way it can be invoked, hence the three for ActiveCn.
  std::vector<com::MemberInfo> members;
  // A plain function pointer to the matching New function, so building the table creates no host
  // object.
  Ref<com::DispatchObject> (*create)();
};

using com::InvokeKind;

// The member names are written separately from the AddMethod and AddPropertyGet calls in the class
// constructors, so a renamed or added member has to be changed in both places. ShowA creates
// Corekit.Cls_DataBase by its progId, so that text must stay as it is.
std::vector<HostClass> HostClassTable() {
  return {
      {"Corekit.Cls_DataBase", "Cls_DataBase", "Corekit",
       "{FF7F1D13-673A-4780-B483-73557EAC1850}", "{EE16861E-5C69-4BAF-A09D-7C6C943B73E4}",
       "{842E78B2-0780-4A08-BF05-A73289218FCA}",
       {{"ActiveCn", InvokeKind::PropertyGet},
        {"ActiveCn", InvokeKind::PropertyPut},
        {"ActiveCn", InvokeKind::PropertyPutRef},
        {"Open", InvokeKind::Method},
        {"Close", InvokeKind::Method}},
       &NewClsDataBase},
      {"hub_Shared.ClassModule", "ClassModule", "hub_Shared",
       "{0978835E-3654-4CC2-A0BE-A1998E71423E}", "{7758D0B1-3BB1-400C-A1C4-A5B290391850}",
       "{67C9316C-8C7A-4B7D-AFCD-8B557DEAA340}",
       {{"GetIniString", InvokeKind::Method},
        {"writeinifile", InvokeKind::Method},
        {"GetTimerInStr", InvokeKind::Method}},
       &NewClassModule},
      {"hub_Access.Auth", "Auth", "hub_Access", "{C9C29C6A-A5A0-4DE8-B434-8981C4AA881C}",
       "{D667C58F-B92A-4DBB-B962-25BBEC7DC9A8}", "{3480AC8F-E843-4A77-BA3C-449D45D4F69A}",
       {{"InitMainTree", InvokeKind::Method}, {"EmployeeNode", InvokeKind::Method}},
       &NewAuth},
      {"hub_Locale.cls_Language", "cls_Language", "hub_Locale",
       "{5003A147-6553-4BAE-A938-B5CF9094C0AF}", "{BAC6D4D0-7DA2-49C4-9DEE-DF6DD0274145}",
       "{8E3C9C6F-97BA-4091-8894-F871E5584BF9}",
       {{"LoadControlInfo", InvokeKind::Method}, {"ReplaceRes", InvokeKind::Method}},
       &NewClsLanguage},
  };
}

// Turns a table row into the form the in-process server takes.
com::ServerDescription Describe(const HostClass& c) {
  com::ServerDescription d;
  d.clsid = Guid::Parse(c.clsid);
  d.className = c.className;
  d.progId = c.progId;
  d.typeLibName = c.typeLibName;
  d.typeLibId = Guid::Parse(c.typeLibId);
  // The interface name is derived rather than stored: Auth gives _Auth.
  d.interfaceName = std::string("_") + c.className;
  d.interfaceId = Guid::Parse(c.interfaceId);
  d.members = c.members;
  d.factory = c.create;
  return d;
}

// Builds the table afresh on each call and keeps its order. The descriptions own copies of the
// member lists, so they outlive the temporary table.
std::vector<com::ServerDescription> DescribeHostClasses() {
  std::vector<com::ServerDescription> classes;
  for (const auto& c : HostClassTable()) classes.push_back(Describe(c));
  return classes;
}

}  // namespace
}  // namespace kq::host

// One server for the four classes: registered and unregistered in one change of the
// registry, and never destroyed, since a plug-in's context may hold an object of these
// classes until the process has released this library's statics.
KQ_IN_PROCESS_SERVER(kq::host::DescribeHostClasses)

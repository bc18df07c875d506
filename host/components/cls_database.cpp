#include <dlfcn.h>

#include <filesystem>

#include "host/components/host_classes.h"
#include "host/text/connection_record.h"
#include "platform/ado/connection.h"
#include "platform/basic/runtime_error.h"

namespace kq::host {
namespace {

// The host's one connection, shared by every Cls_DataBase object of the process.
Ref<ado::Connection>& SharedConnection() {
  static Ref<ado::Connection> connection;
  return connection;
}

// The installation's database: the server connection recorded in
// <folder of this library>/../system, or the file host.db there.
std::string DefaultConnectionString() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&DefaultConnectionString), &info) || !info.dli_fname)
    throw RuntimeError(ErrorNumber::kPathNotFound, "Path not found: the host component library");
  const std::filesystem::path system =
      std::filesystem::absolute(info.dli_fname).parent_path().parent_path() / "system";
  try {
    if (auto recorded = ReadRecordedConnection(system)) return *recorded;
  } catch (const std::runtime_error& e) {
    throw RuntimeError(ErrorNumber::kPathFileAccess, e.what());
  }
  return "Provider=SQLite;Data Source=" + (system / "host.db").string();
}

Ref<ado::Connection> OpenReadOnly(const std::string& connectionString) {
  auto connection = ado::Connection::Create();
  connection->Open(connectionString, /*readOnly=*/true);
  return connection;
}

class ClsDataBase : public com::DispatchObject {
 public:
  ClsDataBase() {
    // The host's open connection; opened from the installation on first use when the host
    // has not handed one over.
    AddPropertyGet("ActiveCn", [](std::span<com::Arg>) -> Variant {
      auto& shared = SharedConnection();
      if (!shared) shared = OpenReadOnly(DefaultConnectionString());
      return Variant(shared);
    });
    // The host hands over a connection it opened itself.
    auto put = [](std::span<com::Arg> args) -> Variant {
      auto connection = QueryAs<ado::Connection>(com::ArgAt(args, 0).ToObject());
      if (!connection) throw RuntimeError(ErrorNumber::kTypeMismatch);
      SharedConnection() = connection;
      return {};
    };
    AddPropertyPut("ActiveCn", put);
    // Open(connection string): the host's database, for reading only.
    AddMethod("Open", com::Arity{1, 0}, [](std::span<com::Arg> args) -> Variant {
      SharedConnection() = OpenReadOnly(com::ArgAt(args, 0).ToString());
      return {};
    });
    AddMethod("Close", com::Arity{0, 0}, [](std::span<com::Arg>) -> Variant {
      if (auto& shared = SharedConnection()) {
        shared->Close();
        shared.reset();
      }
      return {};
    });
  }
};

}  // namespace

Ref<com::DispatchObject> NewClsDataBase() {
  return Ref<com::DispatchObject>::Adopt(new ClsDataBase());
}

}  // namespace kq::host

#pragma once
#include <filesystem>
#include <ostream>

#include "host/db/demo_generator.h"

namespace kq::host {

// The folders of an installation of the host and its plug-ins. The plug-ins find Model,
// Excel and system beside the bin folder that holds them.
struct Installation {
  std::filesystem::path root;

  std::filesystem::path Bin() const { return root / "bin"; }
  std::filesystem::path Model() const { return root / "Model"; }
  std::filesystem::path Excel() const { return root / "Excel"; }
  std::filesystem::path System() const { return root / "system"; }
  std::filesystem::path Settings() const { return System() / "public.sys"; }
  std::filesystem::path Database() const { return System() / "host.db"; }
  std::filesystem::path Registry() const { return System() / "registry"; }
};

// The libraries an installation's bin folder receives from the build's: the two plug-ins,
// the host component library and the platform libraries.
inline constexpr const char* kHostComponentsLibrary = "libkqhost_components.so";
inline constexpr const char* kPlugInLibraries[] = {"libmonthsheet.so", "libtallysheet.so"};

// Creates or refreshes the installation at `root`: folders, libraries copied from
// `buildBin` (each replaced through a rename, never rewritten in place), the settings file
// and the demo database when they are missing (existing ones are kept), and every server
// of bin registered in the installation's registry, which becomes this process's registry
// ($KQ_REGISTRY). With a `server` connection string the demo database is the server's
// (WriteDemoToServer; one that holds the host's tables is kept) and the connection is
// recorded (connection_record.h); without one, a connection recorded earlier stays in use.
// Tells `log` what it did, never showing a password. Throws std::runtime_error or
// RuntimeError naming what failed: the options and the server are checked before anything
// is made, and a failure removes the folders this call made (the root included), so a
// fresh folder is left as it was.
void InitInstallation(const Installation& installation, const std::filesystem::path& buildBin,
                      const DemoOptions& demo, const std::string& server, std::ostream& log);

// The connection string of the installation's database: the recorded server connection, or
// the SQLite file system/host.db.
std::string HostConnectionString(const Installation& installation);

// A connection string as it may be shown: the file of an SQLite one, any other without its
// password.
std::string ShownConnectionString(const std::string& connectionString);

// Makes the installation's registry this process's registry; raises when the installation
// has no bin folder.
void UseInstallation(const Installation& installation);

// The folder of the running program.
std::filesystem::path ProgramFolder();

}  // namespace kq::host

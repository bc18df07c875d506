#pragma once
// An installation on disk for the export tests: <root>/bin is the application folder, with
// real Model and Excel folders beside it, and a report engine that records each request.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "export/export_request.h"
#include "export/report_engine.h"
#include "export/template_discovery.h"

namespace kq::testing {

struct Installation {
  explicit Installation(const std::string& root) : app(root + "/bin"), root(root) {
    std::filesystem::create_directories(app);
    std::filesystem::create_directories(root + "/Model");
    common::SetApplicationFolder(app);
  }
  ~Installation() { common::SetApplicationFolder(std::nullopt); }
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  // The folders as the plug-in names them: beside bin, written plainly.
  std::string Model() const { return root + "/Model/"; }
  std::string Excel() const { return root + "/Excel/"; }

  // A small real file with its own name as content, so that a rename can be told from a copy.
  static void Write(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "workbook " << std::filesystem::path(path).filename().string();
    if (!out) throw std::runtime_error("cannot write " + path);
  }
  void AddTemplates(const std::vector<std::string>& names) const {
    for (const std::string& n : names) Write(Model() + n);
  }
  void AddOutputs(const std::vector<std::string>& names) const {
    std::filesystem::create_directories(Excel());
    for (const std::string& n : names) Write(Excel() + n);
  }
  static std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // File names in a folder, sorted; empty when the folder is missing.
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> ModelNames() const { return Names(Model()); }
  std::vector<std::string> ExcelNames() const { return Names(Excel()); }

  std::string app;
  std::string root;
};

// Installs itself as the report engine for one test: records a copy of every request and
// the status text it found on entry, and answers with `result` and `error`.
struct RecordingEngine {
  RecordingEngine() {
    common::InstallReportEngine([this](common::ExportRequest& r) -> Int16 {
      requests.push_back(r);
      if (on_run) on_run(r);
      if (!error.empty()) r.LastErrorText = error;
      return result;
    });
  }
  ~RecordingEngine() { common::InstallReportEngine(nullptr); }
  RecordingEngine(const RecordingEngine&) = delete;
  RecordingEngine& operator=(const RecordingEngine&) = delete;

  std::vector<common::ExportRequest> requests;
  std::function<void(common::ExportRequest&)> on_run;
  Int16 result = 0;
  std::string error;
};

}  // namespace kq::testing

#include "export/template_discovery.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

#include "module/flavour.h"
#include "module/host_components.h"
#include "module/module_folder.h"
#include "module/res_string.h"
#include "platform/basic/ascii_case.h"
#include "platform/basic/clock.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "platform/fs/file_system.h"
#include "platform/fs/held_temporary.h"
#include "platform/ui/boxes.h"

namespace kq::common {
namespace {

constexpr size_t kMaxTemplates = 11;

// The extension of a workbook name, as written: ".xls" or ".xlsx" in any letter case; empty
// for any other name.
std::string_view WorkbookExtension(std::string_view name) {
  for (std::string_view extension : {std::string_view(".xlsx"), std::string_view(".xls")})
    if (name.size() > extension.size() &&
        EqualsIgnoringAsciiCase(name.substr(name.size() - extension.size()), extension))
      return name.substr(name.size() - extension.size());
  return {};
}

// The workbooks among the files `pattern` lists (its last part ending in "*"), in the
// listing's order: a listing for "*.xls" on the original platform returned ".xlsx" names too.
std::vector<std::string> ListWorkbooks(const std::string& pattern) {
  std::vector<std::string> names = fs::ListFiles(pattern);
  std::erase_if(names, [](const std::string& n) { return WorkbookExtension(n).empty(); });
  return names;
}

std::optional<std::string>& FolderOverride() {
  static std::optional<std::string> folder;
  return folder;
}

std::string FolderPartOf(const std::string& pattern) {
  const auto slash = pattern.rfind('/');
  return slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
}

// Gives the legacy templates of the Model folder names with the report prefix. The names
// are taken from one listing, so that each file is adopted once even when the new name
// still begins with the legacy prefix.
void AdoptLegacyTemplates(const std::string& model, const std::string& reportPrefix,
                          const std::string& legacyPrefix) {
  for (const std::string& name : ListWorkbooks(model + legacyPrefix + "*")) {
    const std::string adopted = Replace(name, legacyPrefix, reportPrefix + "_");
    // The listing ignores letter case but the replacement does not: "att_x.xls" keeps its name.
    if (adopted == name) continue;
    fs::Rename(model + name, model + adopted);
  }
}

void ShowNoTemplateBox(const std::string& applicationFolder, const std::string& reportPrefix) {
  const std::string lineBreak = "\n\r";
  std::vector<std::string> values{lineBreak};
  if (IsTallysheet()) values.push_back(reportPrefix);
  std::string text = ReplaceResInContext(ResString(1024), values);
  // The text names the folder from the application's in the original platform's notation;
  // the person is shown the Model folder itself.
  constexpr std::string_view kRelativeModel = "\\..\\Model";
  std::string folder = applicationFolder;
  if (text.rfind(kRelativeModel, 0) == 0) {
    text.erase(0, kRelativeModel.size());
    folder = ModelFolderOf(applicationFolder);
    folder.pop_back();
  }
  ui::MsgBox(folder + text, ui::MsgBoxButtons::OKOnly, ui::MsgBoxIcon::None, BoxTitle());
}

// The installation's folder `name` beside the application's folder, as "<folder>/../NAME"
// reaches it, written as that folder itself (the ".." resolved, a link of the application's
// folder followed as ".." would follow it), so that every path shown reads plainly.
std::string SiblingFolder(const std::string& applicationFolder, const char* name) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::weakly_canonical(applicationFolder, ec);
  if (ec || folder.empty()) folder = std::filesystem::absolute(applicationFolder, ec).lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();
  return (folder.parent_path() / name).string() + "/";
}

// Position 0 .. names.size() - 1, or nullopt when the user declines the first template.
std::optional<size_t> ChooseTemplate(const std::vector<std::string>& names,
                                     const std::function<void(const std::string&)>& setStatus) {
  if (names.size() == 1) return 0;
  std::string list;
  for (size_t j = 0; j < names.size(); ++j) list += "\n" + std::to_string(j) + "，" + names[j];
  const std::string answer = ui::InputBox(ResString(1020) + list, ResString(1021), "0");
  if (auto position = ParseTemplateChoice(answer, static_cast<int>(names.size())))
    return static_cast<size_t>(*position);
  if (ui::MsgBox(ResString(1011), ui::MsgBoxButtons::YesNo, ui::MsgBoxIcon::None, BoxTitle()) ==
      ui::MsgBoxResult::Yes)
    return 0;
  if (setStatus) setStatus(ResString(1012));
  return std::nullopt;
}

}  // namespace

std::string ApplicationFolder() { return FolderOverride() ? *FolderOverride() : ModuleFolder(); }

void SetApplicationFolder(std::optional<std::string> folder) {
  FolderOverride() = std::move(folder);
}

std::string ExcelFolderOf(const std::string& applicationFolder) {
  return SiblingFolder(applicationFolder, "Excel");
}

std::string ModelFolderOf(const std::string& applicationFolder) {
  return SiblingFolder(applicationFolder, "Model");
}

void EnsureFolder(const std::string& path) {
  try {
    fs::CreateFolder(path);
  } catch (const RuntimeError&) {
  }
}

void DeleteMatchingFiles(const std::string& pattern,
                         const std::function<bool(const std::string& name)>& which) {
  std::vector<std::string> names;
  try {
    names = fs::ListFiles(pattern);
  } catch (const RuntimeError&) {
    return;
  }
  const std::string folder = FolderPartOf(pattern);
  for (const std::string& name : names) {
    if (which && !which(name)) continue;
    try {
      fs::Delete(folder + name);
    } catch (const RuntimeError&) {
    }
  }
}

bool IsOutputOf(const std::string& name, const std::string& reportPrefix) {
  constexpr size_t kStampDigits = 14;
  const std::string_view n(name);
  const size_t prefix = reportPrefix.size();
  const std::string_view extension = WorkbookExtension(n);
  if (extension.empty() || n.size() < prefix + 1 + kStampDigits + 2 + extension.size()) return false;
  if (!EqualsIgnoringAsciiCase(n.substr(0, prefix), reportPrefix)) return false;
  const std::string_view middle = n.substr(prefix, n.size() - prefix - extension.size());
  auto digits = [](std::string_view d) {
    return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return middle[0] == '_' && digits(middle.substr(1, kStampDigits)) &&
         middle[1 + kStampDigits] == '_' && digits(middle.substr(2 + kStampDigits));
}

void DeleteEarlierOutputs(const std::string& excelFolder, const std::string& reportPrefix) {
  DeleteMatchingFiles(excelFolder + reportPrefix + "_*",
                      [&](const std::string& name) { return IsOutputOf(name, reportPrefix); });
}

std::optional<int> ParseTemplateChoice(const std::string& answer, int count) {
  if (answer.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : answer) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value >= count) value = count;  // saturates: already too large, stays too large
  }
  if (value > count - 1) return std::nullopt;
  return static_cast<int>(value);
}

std::string OutputFileName(const std::string& reportPrefix, Date now, int32_t employeeCount,
                           const std::string& templateName) {
  const std::string extension = EqualsIgnoringAsciiCase(WorkbookExtension(templateName), ".xlsx") ? ".xlsx" : ".xls";
  return reportPrefix + "_" + now.Format("yyyymmddhhnnss") + "_" + std::to_string(employeeCount) +
         extension;
}

std::optional<TemplateAndOutput> ResolveTemplateAndOutput(
    const std::string& reportPrefix, const std::string& legacyPrefix, int32_t employeeCount,
    const std::function<void(const std::string&)>& setStatus) {
  // The prefix names files inside Model and Excel. A separator in it (a title from the host
  // such as "../x") would point the deletion and the search at other folders, and a wildcard
  // ("*") or no name at all would widen them to every workbook there, the other
  // deliverable's included.
  if (reportPrefix.empty())
    throw RuntimeError(ErrorNumber::kPathFileAccess,
                       "Path/File access error: the report name '' is empty");
  if (reportPrefix.find_first_of("/\\*?") != std::string::npos)
    throw RuntimeError(ErrorNumber::kPathFileAccess,
                       "Path/File access error: the report name '" + reportPrefix +
                           "' holds a folder separator or a wildcard");
  const std::string application = ApplicationFolder();
  const std::string excel = ExcelFolderOf(application);
  const std::string model = ModelFolderOf(application);

  if (fs::ListFiles(excel).empty()) EnsureFolder(excel);
  std::shared_ptr<fs::NamedLock> exportLock;
  try {
    exportLock =
        fs::NamedLock::Acquire(application + "/../system/." + reportPrefix + ".export-lock");
  } catch (const RuntimeError&) {
  }
  // Only this report's own outputs: the prefix alone would also take other reports whose
  // names begin with it, and workbooks users saved there under names of their own.
  DeleteEarlierOutputs(excel, reportPrefix);
  fs::RemoveAbandonedTemporaries(excel, reportPrefix);

  const std::string templatePattern = model + reportPrefix + "*";
  std::vector<std::string> found = ListWorkbooks(templatePattern);
  if (found.empty()) {
    AdoptLegacyTemplates(model, reportPrefix, legacyPrefix);
    found = ListWorkbooks(templatePattern);
    if (found.empty()) {
      ShowNoTemplateBox(application, reportPrefix);
      return std::nullopt;
    }
  }
  if (found.size() > kMaxTemplates) found.resize(kMaxTemplates);

  const std::optional<size_t> position = ChooseTemplate(found, setStatus);
  if (!position) return std::nullopt;
  return TemplateAndOutput{model + found[*position],
                           excel + OutputFileName(reportPrefix, Now(), employeeCount, found[*position]),
                           std::move(exportLock)};
}

}  // namespace kq::common

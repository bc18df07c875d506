#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/basic/date.h"
#include "platform/fs/named_lock.h"

namespace kq::common {

// The folder that Model and Excel are formed from: the folder of the deliverable's own file
// (ModuleFolder), unless an installation or a test has set another. nullopt goes back.
std::string ApplicationFolder();
void SetApplicationFolder(std::optional<std::string> folder);

// The folders Excel/ and Model/ beside the application's folder ("<folder>/../Excel/"), as
// the folders themselves: "/opt/kq/Excel/" for "/opt/kq/bin", ".." resolved.
std::string ExcelFolderOf(const std::string& applicationFolder);
std::string ModelFolderOf(const std::string& applicationFolder);

// Creates the folder; every failure (it exists, no parent, no right) is ignored.
void EnsureFolder(const std::string& path);

// Deletes the ordinary files matching `pattern` (wildcards in its last part) whose names
// `which` accepts (every one without it), one by one; a file that cannot be deleted stays,
// and no failure leaves the function.
void DeleteMatchingFiles(const std::string& pattern,
                         const std::function<bool(const std::string& name)>& which = {});

// Whether `name` is an output of the report `reportPrefix`: the whole name is the prefix,
// "_", 14 digits, "_", a count and ".xls" or ".xlsx", letters compared as the file listing
// compares them. A name that merely begins with the prefix (another report's output, a user's own
// workbook) is not.
bool IsOutputOf(const std::string& name, const std::string& reportPrefix);

// Deletes the earlier outputs of `reportPrefix` (IsOutputOf) in `excelFolder`, as
// DeleteMatchingFiles does: failures ignored, every other file left.
void DeleteEarlierOutputs(const std::string& excelFolder, const std::string& reportPrefix);

// The position an answer of the choice box names among `count` templates: decimal digits
// only ("01" is 1), at most count - 1. nullopt for any other answer, "" included.
std::optional<int> ParseTemplateChoice(const std::string& answer, int count);

// "<prefix>_yyyymmddhhnnss_<count>.xls", or ".xlsx" when the template's name ends so: the
// report is saved in its template's format.
std::string OutputFileName(const std::string& reportPrefix, Date now, int32_t employeeCount,
                           const std::string& templateName = ".xls");

struct TemplateAndOutput {
  std::string TemplatePath;
  std::string OutputPath;
  // Held from before the clearing until the caller has run the engine: another export of
  // the same report in the same installation waits, so that its clearing cannot take this
  // one's files. Empty when the system folder cannot hold the lock.
  std::shared_ptr<fs::NamedLock> ExportLock;
};

// Takes the report's export lock (a hidden file "." + prefix + ".export-lock" in the system
// folder beside Model and Excel),
// clears the earlier outputs of `reportPrefix` from the Excel folder (DeleteEarlierOutputs)
// and what killed exports of it left (fs::RemoveAbandonedTemporaries), finds the templates of
// the Model folder (adopting files named with `legacyPrefix` when there are none), lets the
// user choose among several and forms the output path with the clock's time. nullopt is a
// stop the user has already been told of; `setStatus` receives string 1012 when the user
// declines the first template. Failures of a listing or of an adoption are RuntimeErrors, and
// so is a prefix holding "/", "\", "*" or "?" (75), before anything is touched.
std::optional<TemplateAndOutput> ResolveTemplateAndOutput(
    const std::string& reportPrefix, const std::string& legacyPrefix, int32_t employeeCount,
    const std::function<void(const std::string&)>& setStatus);

}  // namespace kq::common

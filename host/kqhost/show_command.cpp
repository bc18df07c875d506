/*
 * Shows a plug-in's dialog to a person instead of driving it from a script. ShowCommand loads the
 * desktop toolkit, runs a single `showa` line through ScriptRunner and then stays in the toolkit's
 * loop until the dialogs are closed. While it loops, each workbook that turns up on the desktop
 * goes to OfferWorkbook once, where it can be saved, opened or previewed. PreviewWorkbook also
 * serves the plug-ins' own print previews through a handler that is set only for the time of the
 * loop.
 */
#include "host/kqhost/show_command.h"

#include "host/kqhost/display_probe.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "host/kqhost/installation.h"
#include "host/kqhost/program.h"
#include "host/kqhost/report_pdf.h"
#include "host/kqhost/script_runner.h"
#include "host/text/ini_file.h"
#include "platform/basic/runtime_error.h"
#include "platform/excel/desktop.h"
#include "platform/excel/print_preview.h"
#include "platform/excel/worksheet.h"
#include "platform/ui/edition.h"
#include "platform/ui/qt/qt_entry.h"
#include "platform/xls/codec.h"

namespace kq::host {
namespace {

namespace fs = std::filesystem;

// The Debian packages the desktop toolkit is built with (scripts/bootstrap).
constexpr const char* kQtPackages = "qt6-base-dev fonts-wqy-microhei";

constexpr const char* kShowUsage =
    "usage: kqhost show DIR monthsheet|tallysheet user=U title=T table=TBL [date=D] [lang=N] "
    "[caption=C] [--gui] [--snapshot FILE.png]\n";

// The host's own words in the boxes it adds, by edition.
struct Words {
  const char* ready;
  const char* saved;
  const char* save;
  const char* save_as;
  const char* open;
  const char* preview;
  const char* close;
  const char* no_office;
  const char* no_pages;
  const char* failed;
  const char* cleared;
  const char* action_failed;  // after the action's name: "保存失败：76:..."
};
// The texts are matched to the fields of Words by position, so a new field needs its text at the
// same place in both tables. The edition is looked up at each call.
const Words& Text() {
  static const Words simplified{"报表已输出：", "已保存：", "保存", "另存为…", "打开", "预览", "关闭",
                                "没有安装 LibreOffice，无法预览。",
                                "没有安装 pdftoppm (poppler-utils)，无法显示预览：",
                                "预览失败：",
                                "下次输出同一报表时会清理此文件夹，请另选一个文件夹保存：",
                                "失败："};
  static const Words traditional{"報表已輸出：", "已儲存：", "儲存", "另存新檔…", "開啟", "預覽", "關閉",
                                 "沒有安裝 LibreOffice，無法預覽。",
                                 "沒有安裝 pdftoppm (poppler-utils)，無法顯示預覽：",
                                 "預覽失敗：",
                                 "下次輸出同一報表時會清理此資料夾，請另選一個資料夾儲存：",
                                 "失敗："};
  return ui::CurrentEdition() == ui::Edition::Traditional ? traditional : simplified;
}

void Tell(ui::Toolkit& toolkit, const std::string& text, ui::MsgBoxIcon icon = ui::MsgBoxIcon::Information) {
  ui::MessageBoxRequest box;
  box.text = text;
  box.icon = icon;
  toolkit.ShowMessageBox(box);
}

// A script word that keeps blanks and quotes.
std::string Quote(const std::string& text) {
  // Doubles inner quotes, the form in which SplitScriptLine reads them back: a"b becomes "a""b".
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

// Goes from workbook to PDF to one picture per page, all in a scratch folder. The problems it
// checks for are told in a box and end the preview, so the caller's dialog carries on.
void PreviewWorkbook(const excel::Workbook& book, ui::Toolkit& toolkit) {
  if (FindOffice().empty()) {
    Tell(toolkit, Text().no_office, ui::MsgBoxIcon::Exclamation);
    return;
  }
  std::error_code ec;
  std::optional<ScratchFolder> scratch;
  try {
    scratch.emplace("kqhost-preview");
  } catch (const std::runtime_error& e) {
    Tell(toolkit, std::string(Text().failed) + e.what(), ui::MsgBoxIcon::Critical);
    return;
  }
  const fs::path& folder = scratch->path();
  const fs::path pdf = folder / "report.pdf";
  try {
    // The pages a print of the report gives: its report sheet alone.
    PrintReportSheet(book, pdf);
  } catch (const std::exception& e) {
    Tell(toolkit, std::string(Text().failed) + e.what(), ui::MsgBoxIcon::Critical);
    return;
  }
  const std::string pdftoppm = FindProgram("pdftoppm");
  if (pdftoppm.empty()) {
    Tell(toolkit, std::string(Text().no_pages) + pdf.string(), ui::MsgBoxIcon::Exclamation);
    return;
  }
  // Writes page-N.png files at 80 dots per inch beside report.pdf, which is why the listing below
  // picks files by extension.
  RunProgram({pdftoppm, "-png", "-r", "80", pdf.string(), (folder / "page").string()});
  std::vector<std::string> pages;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().extension() == ".png") pages.push_back(entry.path().string());
  // page-1 ... page-10 sort as numbers only when they have as many digits, which pdftoppm
  // gives them.
  std::sort(pages.begin(), pages.end());
  toolkit.ShowPages(book.Name(), pages);
}

namespace {

// The folder the person saved a report into last, kept in the installation's settings.
constexpr const char* kSaveSection = "kqhost";
constexpr const char* kSaveFolderKey = "SaveFolder";

// Compares resolved paths, so a symbolic link or a ".." can't make the output folder look like
// another one. The paths need not exist in full.
bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

}  // namespace

// Keeps asking what to do with the workbook until it is saved or the box is closed. The output
// folder is never accepted as a place to save, since the next export of the same report clears it.
void OfferWorkbook(excel::Workbook book, ui::Toolkit& toolkit, const fs::path& settingsFile) {
  const Words& w = Text();
  const bool can_open = !FindProgram("xdg-open").empty();
  // Where the export put it, and clears again at the next export of the same report.
  const fs::path outputFolder = fs::path(book.FullName()).parent_path();
  // Gives an empty path when nothing is stored, the folder is gone, or it is the output folder;
  // the callers take empty as "ask the person".
  auto remembered = [&]() -> fs::path {
    std::error_code ec;
    const fs::path folder = ReadIniString(settingsFile.string(), kSaveSection, kSaveFolderKey);
    if (folder.empty() || !fs::is_directory(folder, ec) || SameFolder(folder, outputFolder)) return {};
    return folder;
  };
  // A file the person chooses outside the output folder; nothing when they cancel.
  auto choose = [&](fs::path folder) -> std::optional<fs::path> {
    if (folder.empty()) {
      const char* home = getenv("HOME");
      // Without a usable HOME the suggestion is the folder above the output folder, as the output
      // folder itself would be refused below.
      folder = home && *home ? fs::path(home) : outputFolder.parent_path();
    }
    for (;;) {
      ui::SaveFileRequest where;
      where.suggestedPath = (folder / book.Name()).string();
      where.filter = "Excel 97-2003 (*.xls)";
      std::optional<std::string> path = toolkit.ChooseSaveFile(where);
      if (!path) return std::nullopt;
      // Made absolute first, so that a bare file name also has a parent folder to compare and to
      // remember.
      const fs::path chosen = fs::absolute(*path).lexically_normal();
      if (!SameFolder(chosen.parent_path(), outputFolder)) return chosen;
      Tell(toolkit, w.cleared + outputFolder.lexically_normal().string(), ui::MsgBoxIcon::Exclamation);
    }
  };
  enum Action { kSave, kSaveAs, kOpen, kPreview, kClose };
  // Positions matter: the box returns an index into the choices, which are built from this list in
  // the same order. Without xdg-open, Open is left out and Preview moves from index 3 to 2.
  std::vector<Action> actions{kSave, kSaveAs};
  if (can_open) actions.push_back(kOpen);
  actions.push_back(kPreview);
  actions.push_back(kClose);
  bool saved = false;
  for (;;) {
    ui::ChoiceRequest request;
    request.text = std::string(w.ready) + "\n" + fs::path(book.FullName()).lexically_normal().string();
    for (Action a : actions)
      request.choices.push_back(a == kSave ? w.save : a == kSaveAs ? w.save_as : a == kOpen ? w.open
                                : a == kPreview ? w.preview : w.close);
    std::optional<int> chosen = toolkit.ShowChoice(request);
    // Dismissing the box counts as Close.
    if (!chosen || actions[static_cast<size_t>(*chosen)] == kClose) return;
    try {
      switch (actions[static_cast<size_t>(*chosen)]) {
        case kSave:
        case kSaveAs: {
          // Save goes into the folder chosen before, asking once; Save as always asks.
          const fs::path folder = remembered();
          std::optional<fs::path> target;
          if (actions[static_cast<size_t>(*chosen)] == kSave && !folder.empty()) target = folder / book.Name();
          else target = choose(folder);
          // Leaves only the switch, so a cancelled file choice brings the box back.
          if (!target) break;
          // Comes before the folder is remembered: if saving fails, the stored folder stays as it
          // was, the error is shown and the box returns.
          book.SaveAs(target->string());
          try {
            WriteIniString(settingsFile.string(), kSaveSection, kSaveFolderKey, target->parent_path().string());
          } catch (const RuntimeError&) {
            // The report is saved; only the next save asks again.
          }
          Tell(toolkit, w.saved + target->string());
          return;
        }
        case kOpen:
          // Once: a file the person changed in the program it opens in stays theirs.
          if (!saved && !book.FileIsCurrent()) book.Save();
          saved = true;
          RunProgram({"xdg-open", book.FullName()}, false);
          break;
        case kPreview:
          PreviewWorkbook(book, toolkit);
          break;
        case kClose:
          return;
      }
    } catch (const RuntimeError& e) {
      // The platform's own description stays (it names the file), behind the edition's words
      // for what failed.
      std::string action = request.choices[static_cast<size_t>(*chosen)];
      // Cuts the ellipsis off the button's label before the failure text is added: "另存为…" becomes
      // "另存为失败：" followed by the error number and description.
      if (const size_t dots = action.find("…"); dots != std::string::npos) action.erase(dots);
      Tell(toolkit, action + w.action_failed + std::to_string(e.number()) + ":" + e.description(),
           ui::MsgBoxIcon::Critical);
    }
  }
}

// Options may stand anywhere among the arguments; what remains is the installation folder, the
// sheet kind and the words for `showa`. At least the first two are required.
int ShowCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool gui = false;
  std::optional<std::string> snapshot;
  std::vector<std::string> words;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--gui") gui = true;
    else if (args[i] == "--snapshot" && i + 1 < args.size()) snapshot = args[++i];
    else words.push_back(args[i]);
  }
  if (words.size() < 2) {
    err << kShowUsage;
    return kRunScriptError;
  }
  if (gui) {
    // Set before the toolkit is loaded, so that Qt finds it when it picks its platform. This
    // branch also skips the display check.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  } else if (const std::optional<std::string> problem = DisplayProblem()) {
    err << "kqhost: " << *problem << ", so the dialog cannot be shown.\n"
           "Run it from a script instead: kqhost run "
        << words[0] << " SCRIPT (docs/scripting.md), or add --gui to use Qt's offscreen platform.\n";
    return kRunScriptError;
  }
  const fs::path library = ProgramFolder() / kQtToolkitLibrary;
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    err << "kqhost: the desktop toolkit cannot be loaded (" << dlerror()
        << ").\nIt is built where Qt 6 is installed: as root, apt-get install --no-install-recommends "
        << kQtPackages << ", then make demo again.\nOr run the dialog from a script: kqhost run " << words[0]
        << " SCRIPT\n";
    return kRunScriptError;
  }
  // Never closed: the toolkit's code runs until the process ends.
  auto create = reinterpret_cast<decltype(&kq_ui_qt_create_toolkit)>(dlsym(handle, kQtToolkitEntry));
  if (!create) {
    err << "kqhost: " << library.string() << " has no " << kQtToolkitEntry << "\n";
    return kRunFailed;
  }
  std::shared_ptr<ui::Toolkit> toolkit(create(snapshot ? snapshot->c_str() : nullptr));

  // Every word is quoted, so blanks and "#" in a value survive the splitting: title=A #1 would
  // otherwise end at the "#".
  std::string line = "showa " + Quote(words[1]);
  for (size_t i = 2; i < words.size(); ++i) line += " " + Quote(words[i]);
  const Installation installation{fs::absolute(words[0])};
  ScriptRunner runner(installation, out);
  std::istringstream script(line + "\n");
  const int status = runner.RunWith(toolkit, script);
  if (status != kRunOk) return status;
  // Needed besides the status: RunLines only prints a RuntimeError from `showa` and still returns
  // kRunOk, so a plug-in that failed this way is noticed by its missing dialog.
  if (ui::CurrentToolkit().OpenForms().empty()) {
    err << "kqhost: the plug-in showed no dialog\n";
    return kRunFailed;
  }
  // The handler refers to the local `toolkit`, so it has to be removed again before this function
  // returns.
  excel::SetPrintPreviewHandler([&toolkit](const excel::Worksheet& sheet) { PreviewWorkbook(sheet.Parent(), *toolkit); });
  std::set<std::string> offered;
  toolkit->RunUntilClosed([&] {
    for (const excel::Workbook& book : excel::Desktop::Instance().Workbooks())
      if (offered.insert(book.FullName()).second) {
        OfferWorkbook(book, *toolkit, installation.Settings());
        // Saved elsewhere, it has a new name, but it is the workbook already offered.
        offered.insert(book.FullName());
      }
  });
  excel::SetPrintPreviewHandler(nullptr);
  out.flush();
  return kRunOk;
}

}  // namespace kq::host

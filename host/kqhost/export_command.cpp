/*
 * Makes one report from a command line by feeding short scripts to the plug-in's dialog.
 * ParseOptions settles what can be judged from the words alone; Export::Run then opens the dialog,
 * checks the wage type, node and employees against what its controls hold, and passes them on as
 * script lines. The scripts share one toolkit, so each goes on with the dialog the one before
 * left. After the last script Deliver takes the workbooks from the Excel desktop, prints PDFs if
 * asked and hands the files to CopyInto. Each step returns an exit status, and the first that is
 * not 0 ends the run.
 */
#include "host/kqhost/export_command.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "host/kqhost/installation.h"
#include "host/kqhost/report_pdf.h"
#include "host/kqhost/script_runner.h"
#include "host/kqhost/script_toolkit.h"
#include "platform/basic/date.h"
#include "platform/basic/runtime_error.h"
#include "platform/excel/desktop.h"
#include "platform/fs/file_system.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/form.h"
#include "platform/ui/list_box.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/tree_view.h"

namespace kq::host {

// The header's extern declaration gives this const pointer external linkage; without it the name
// would be local to this source and other users would not link.
const char* const kExportUsageText =
    "kqhost export DIR monthsheet|tallysheet [--title TITLE] [--table TABLE] [--user USER]\n"
    "              [--month YYYY-MM | --from YYYY-MM-DD --to YYYY-MM-DD] [--node NODE]\n"
    "              [--employee ID]... [--wagetype NAME] [--caption TEXT] [--out FOLDER] [--pdf]\n";

namespace {

namespace fs = std::filesystem;

// The plug-ins' one dialog.
constexpr const char* kDialogName = "frmMonthSheet";

// A mistake in the command line. ExportCommand answers it with the message, the usage lines and
// kExportUsage.
struct UsageError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// The parsed command line. Title and table have no default here because theirs depends on the
// kind; an empty caption or out means none was asked for, while wagetype is optional because an
// empty name is a value to look up.
struct ExportOptions {
  std::string dir;
  std::string kind;  // monthsheet or tallysheet
  std::string title, table, user = "admin", node = "Root", caption, out;
  std::optional<std::string> wagetype;
  std::optional<Date> month, from, to;
  std::vector<std::string> employees;
  bool pdf = false;
};

Date DateArgument(const std::string& option, const std::string& text) {
  // The shape is tested first so that other spellings Date::Parse might take are refused; a shaped
  // text it raises on falls through to the same usage error.
  const bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-' &&
                      text.find_first_not_of("0123456789-") == std::string::npos;
  try {
    if (shaped) return Date::Parse(text);
  } catch (const RuntimeError&) {
  }
  throw UsageError(option + " wants a date YYYY-MM-DD, not \"" + text + "\"");
}

Date MonthArgument(const std::string& text) {
  if (text.size() == 7 && text[4] == '-' && text.find_first_not_of("0123456789-") == std::string::npos) {
    const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(5));
    // A month stands for its first day: "2024-03" becomes 2024-03-01, while "2024-13" fails the
    // range and reaches the throw below.
    if (month >= 1 && month <= 12 && year >= 1900) return Date::FromYmd(year, month, 1);
  }
  throw UsageError("--month wants YYYY-MM, not \"" + text + "\"");
}

ExportOptions ParseOptions(const std::vector<std::string>& args) {
  if (args.size() < 2) throw UsageError("an installation folder and monthsheet or tallysheet are needed");
  ExportOptions o;
  o.dir = args[0];
  o.kind = args[1];
  if (o.kind != "monthsheet" && o.kind != "tallysheet")
    throw UsageError("the report is monthsheet or tallysheet, not \"" + o.kind + "\"");
  const bool monthly = o.kind == "monthsheet";
  o.title = monthly ? "考勤月报表" : "考勤汇总表";
  o.table = monthly ? "AttenResult" : "AttenSum";
  bool titled = false, tabled = false, usered = false, noded = false, captioned = false, outed = false;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--pdf") {
      o.pdf = true;
      continue;
    }
    if (flag.rfind("--", 0) != 0) throw UsageError("\"" + flag + "\" is not an option");
    static const std::set<std::string> kValued{"--title", "--table",  "--user", "--node",    "--caption",
                                               "--out",   "--wagetype", "--month", "--from", "--to", "--employee"};
    if (!kValued.count(flag)) throw UsageError("unknown option " + flag);
    if (i + 1 >= args.size()) throw UsageError(flag + " wants a value");
    // The next word is taken whatever it looks like, so "--title --pdf" sets the title to "--pdf".
    // `flag` still refers to the option, as it was bound before the index moved.
    const std::string& value = args[++i];
    // Title, table, user and node already hold defaults, so their text cannot tell whether the
    // option was given; a separate flag does. The optional fields below answer that themselves.
    auto once = [&](bool& given) {
      if (given) throw UsageError(flag + " is given twice");
      given = true;
    };
    auto once_optional = [&](const auto& given) {
      if (given) throw UsageError(flag + " is given twice");
    };
    if (flag == "--title") once(titled), o.title = value;
    else if (flag == "--table") once(tabled), o.table = value;
    else if (flag == "--user") once(usered), o.user = value;
    else if (flag == "--node") once(noded), o.node = value;
    else if (flag == "--caption") once(captioned), o.caption = value;
    else if (flag == "--out") once(outed), o.out = value;
    else if (flag == "--wagetype") once_optional(o.wagetype), o.wagetype = value;
    else if (flag == "--month") once_optional(o.month), o.month = MonthArgument(value);
    else if (flag == "--from") once_optional(o.from), o.from = DateArgument(flag, value);
    else if (flag == "--to") once_optional(o.to), o.to = DateArgument(flag, value);
    else o.employees.push_back(value);
    // An empty caption counts as none, and an empty wage type is looked up in the dialog's list
    // like any other. --employee may be repeated, so it has no check for a second use.
    if (value.empty() && flag != "--caption" && flag != "--wagetype") throw UsageError(flag + " wants a value");
  }
  if (o.month && (o.from || o.to)) throw UsageError("--month and --from/--to exclude each other");
  // Must come before the next two checks: once both or neither are known to be given, testing
  // `from` is enough to read `to`.
  if (o.from.has_value() != o.to.has_value()) throw UsageError("--from and --to go together");
  if (o.from && o.to->serial() < o.from->serial()) throw UsageError("--to is before --from");
  if (o.from && !monthly) throw UsageError("--from and --to are for monthsheet; tallysheet takes --month");
  if (o.wagetype && monthly) throw UsageError("--wagetype is for tallysheet");
  return o;
}

// A script word that keeps blanks and quotes as they are.
std::string Word(const std::string& text) {
  // Quotes inside are doubled: 5" wide becomes "5"" wide".
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The employee number of a list entry ("0001     杨平").
std::string EntryNumber(const std::string& entry) { return entry.substr(0, entry.find(' ')); }

// One run of the command. It keeps references to the options and streams, so the caller's objects
// must outlive it.
class Export {
 public:
  Export(const ExportOptions& o, std::ostream& out, std::ostream& err)
      : o_(o), out_(out), err_(err), runner_(Installation{fs::absolute(o.dir)}, err),
        toolkit_(std::make_shared<ScriptToolkit>(err, [] {})) {}

  int Run() {
    std::string showa = "showa " + o_.kind + " " + Word("user=" + o_.user) + " " + Word("title=" + o_.title) +
                        " " + Word("table=" + o_.table);
    if (o_.month) showa += " date=" + o_.month->Format("yyyy-mm-dd");
    if (!o_.caption.empty()) showa += " " + Word("caption=" + o_.caption);
    if (int status = Lines(showa)) return status;
    // The pointer is used again after later scripts, so no script before the last one may close
    // the dialog.
    ui::Form* form = ui::CurrentToolkit().FindOpenForm(kDialogName);
    if (!form) return Fail("the plug-in showed no dialog");

    // The settings are gathered and run as one script, so a wrong wage type or node returns before
    // any of them reaches the dialog.
    std::string lines;
    if (o_.from) lines += "dates " + o_.from->Format("yyyy-mm-dd") + " " + o_.to->Format("yyyy-mm-dd") + "\n";
    if (o_.wagetype) {
      // Looked up here, not left to the script, so that a wrong name ends with kExportUsage and a
      // list of the valid ones instead of a refused step.
      auto& combo = form->Get<ui::ComboBox>("CmbWageType");
      std::string entries;
      bool known = false;
      for (int i = 0; i < combo.ListCount(); ++i) {
        known = known || combo.List(i) == *o_.wagetype;
        entries += (i ? ", " : "") + Word(combo.List(i));
      }
      if (!known) return Usage("the wage type " + Word(*o_.wagetype) + " is not in the list: " + entries);
      lines += "wagetype " + Word(*o_.wagetype) + "\n";
    }
    if (!form->Get<ui::TreeView>("tvwGroup").FindNode(o_.node))
      return Usage("the organisation tree has no node " + o_.node +
                   " (Root, its children Root.0, Root.1, theirs Root.0.1, ...)");
    lines += "node " + Word(o_.node) + "\n";
    if (int status = Lines(lines)) return status;

    if (!o_.employees.empty()) {
      // Read after the node step has run, since the employees are looked for under the chosen
      // node.
      const auto& list = form->Get<ui::ListBox>("lstEmpInfo");
      // The script takes positions counted from 0, not employee numbers: if "0002" is the second
      // entry, the line becomes "select 1". The first entry with the number wins.
      std::string select = "select";
      for (const std::string& id : o_.employees) {
        int position = -1;
        for (int i = 0; i < list.ListCount() && position < 0; ++i)
          if (EntryNumber(list.List(i)) == id) position = i;
        if (position < 0) return Usage("no employee " + id + " under the node " + o_.node);
        select += " " + std::to_string(position);
      }
      if (int status = Lines(select)) return status;
    }
    if (int status = Lines("confirm\nclose\nsave")) return status;
    return Deliver();
  }

 private:
  // Runs script lines on the shared toolkit. 0 means go on; anything else is the exit status to
  // return, with kExportUnusable kept apart from a step the dialog refused.
  int Lines(const std::string& lines) {
    std::istringstream script(lines + "\n");
    const int status = runner_.RunWith(toolkit_, script);
    if (status == kRunFailed) return kExportUnusable;
    if (status != kRunOk) return Fail("a step of the dialog was refused");
    return 0;
  }
  int Usage(const std::string& why) {
    err_ << "kqhost export: " << why << "\n";
    return kExportUsage;
  }
  int Fail(const std::string& why) {
    err_ << "kqhost export: " << why << "; no report was made\n";
    return kExportNone;
  }

  // The saved reports, their PDFs, and their copies in --out.
  int Deliver() {
    std::vector<excel::Workbook> books = excel::Desktop::Instance().Workbooks();
    if (books.empty()) return Fail("the export handed over no workbook");
    std::vector<fs::path> written;
    for (const excel::Workbook& book : books) {
      const fs::path report = fs::path(book.FullName()).lexically_normal();
      std::error_code ec;
      // A workbook can have a name without a file behind it, so the disk decides whether it was
      // saved.
      if (!fs::is_regular_file(report, ec)) return Fail(report.string() + " was not saved");
      written.push_back(report);
      out_ << report.string() << "\n";
      if (!o_.pdf) continue;
      const fs::path pdf = PdfBeside(report);
      try {
        PrintReportSheet(book, pdf);
      } catch (const std::exception& e) {
        err_ << "kqhost export: " << e.what() << "\n";
        // A failed PDF ends the command before anything is copied; the workbook stays where the
        // export saved it, and its path has already been printed.
        return kExportNone;
      }
      written.push_back(pdf);
      out_ << pdf.string() << "\n";
    }
    if (o_.out.empty()) return kExportSaved;
    return CopyInto(fs::path(o_.out), written);
  }

  // Every file or none: a failed copy takes the earlier ones back.
  int CopyInto(const fs::path& folder, const std::vector<fs::path>& files) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::vector<fs::path> copies;
    try {
      // Thrown inside the try so that a folder that cannot be made is reported in the same way as
      // a failed copy.
      if (ec) throw std::runtime_error("cannot make the folder " + folder.string() + ": " + ec.message());
      for (const fs::path& file : files) {
        const fs::path copy = (fs::absolute(folder) / file.filename()).lexically_normal();
        kq::fs::CopyFile(file.string(), copy.string());
        // Listed after the copy succeeds, so the clean-up below deals with finished copies.
        copies.push_back(copy);
      }
    } catch (const std::exception& e) {
      // The error code keeps a failed removal from throwing, which would lose the message about
      // the copy.
      for (const fs::path& copy : copies) fs::remove(copy, ec);
      const auto* r = dynamic_cast<const RuntimeError*>(&e);
      err_ << "kqhost export: nothing was copied into " << folder.string() << ": "
           << (r ? r->description() : std::string(e.what())) << "\n";
      return kExportNone;
    }
    // Printed once all copies are in place, so `out` names no copy that was taken back.
    for (const fs::path& copy : copies) out_ << copy.string() << "\n";
    return kExportSaved;
  }

  const ExportOptions& o_;
  std::ostream& out_;
  std::ostream& err_;
  ScriptRunner runner_;
  std::shared_ptr<ScriptToolkit> toolkit_;
};

}  // namespace

int ExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ExportOptions options;
  try {
    options = ParseOptions(args);
  } catch (const UsageError& e) {
    err << "kqhost export: " << e.what() << "\nusage: " << kExportUsageText;
    return kExportUsage;
  }
  // `options` lives until Run returns, as Export needs.
  return Export(options, out, err).Run();
}

}  // namespace kq::host

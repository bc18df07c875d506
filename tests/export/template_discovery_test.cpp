// Template search, legacy adoption, the choice box and output naming in a real installation.
#include "export/template_discovery.h"

#include <gtest/gtest.h>

#include "module/flavour.h"
#include "module/host_components.h"
#include "module/report_context.h"
#include "platform/basic/clock.h"
#include "platform/ui/edition.h"
#include "tests/export/export_fixture.h"
#include "tests/module/fake_host.h"

namespace kq::testing {
namespace {

using common::Flavour;
using Names = std::vector<std::string>;

// The title Resolve uses when a test gives none: templates are then sought as 考勤月报表*.xls or .xlsx,
// and outputs are named 考勤月报表_<clock>_<count>.
const std::string kPrefix = "考勤月报表";

// An accepted answer holds ASCII digits only and has a value below count. Leading zeros do not
// matter, so length alone decides nothing: 24 digits ending in 1 still give position 1. A number
// too large for any integer type must be refused, not wrapped into range.
TEST(TemplateChoice, Answers) {
  const struct {
    const char* answer;
    int count;
    // Empty means refused. It has to differ from 0, which is the position of the first template.
    std::optional<int> position;
  } cases[] = {
      {"0", 2, 0},
      {"1", 2, 1},
      {"01", 2, 1},
      {"00", 2, 0},
      {"2", 2, {}},
      {"-1", 2, {}},
      {" 1", 2, {}},
      {"1 ", 2, {}},
      {"a", 2, {}},
      {"", 2, {}},
      {"+1", 2, {}},
      {"1.0", 2, {}},
      {"１", 2, {}},
      {"10", 11, 10},
      {"11", 11, {}},
      {"0", 1, 0},
      {"000000000000000000000001", 2, 1},
      {"99999999999999999999999", 11, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(common::ParseTemplateChoice(c.answer, c.count), c.position)
        << "'" << c.answer << "' of " << c.count;
}

// The clock part is always 14 digits with each field padded by zeros: 23:04:09 on 2023-12-05 gives
// 20231205230409. The count is not padded and may be 0. With no template name given, the extension
// is .xls.
TEST(OutputName, PrefixClockAndCount) {
  EXPECT_EQ(common::OutputFileName(kPrefix, Date::FromYmdHms(2024, 1, 31, 9, 30, 5), 25),
            "考勤月报表_20240131093005_25.xls");
  EXPECT_EQ(common::OutputFileName("工资明细报表", Date::FromYmdHms(2023, 12, 5, 23, 4, 9), 0),
            "工资明细报表_20231205230409_0.xls");
  EXPECT_EQ(common::OutputFileName("R", Date::FromYmdHms(2024, 2, 29, 0, 0, 0), 32767),
            "R_20240229000000_32767.xls");
}

// A temporary installation with a host, a fixed clock and boxes answered from a script. A test
// fills the Model and Excel folders through install, queues the answers it expects to be asked
// for, and calls Resolve; it then checks the returned paths, the boxes shown, the status texts and
// the files left on disk. Members are built in declaration order before SetUp runs, so root comes
// first, because host and install take its path.
class Discovery : public ::testing::Test {
 protected:
  void SetUp() override { Use(Flavour::Monthsheet); }
  // May be called again within a test to change the flavour. It puts the edition back to
  // Simplified, so a test that wants Traditional sets that afterwards. Language is filled in last
  // because the context is reset just before.
  void Use(Flavour flavour) {
    common::SetFlavour(flavour);
    ui::SetEdition(ui::Edition::Simplified);
    common::ResetContext();
    common::Context().Language = common::LanguageComponent::Create().object();
  }
  // Flavour, edition, clock and context are set through free functions and outlive the fixture
  // object, so they are put back here; otherwise a later test would start with this one's
  // settings.
  void TearDown() override {
    common::ResetContext();
    ResetClock();
    ui::SetEdition(std::nullopt);
    common::SetFlavour(Flavour::Monthsheet);
  }
  // Queue the answers before calling: the boxes are shown and answered inside the call. An empty
  // result means that the export must stop.
  std::optional<common::TemplateAndOutput> Resolve(const std::string& prefix = kPrefix,
                                                   const std::string& legacy = "Att_",
                                                   int32_t count = 25) {
    return common::ResolveTemplateAndOutput(prefix, legacy, count,
                                            [this](const std::string& t) { status.push_back(t); });
  }
  // The prompt of the choice box for these names, as the user reads it.
  static std::string Prompt(const Names& names) {
    // For A.xls and B.xls the lines "0，A.xls" and "1，B.xls" follow the heading. The numbers are
    // positions counted from zero, the same ones ParseTemplateChoice returns.
    std::string p = "系统检测到有多个模版文件，请输入数字键选择模版：";
    for (size_t j = 0; j < names.size(); ++j) p += "\n" + std::to_string(j) + "，" + names[j];
    return p;
  }

  TempFolder root;
  std::unique_ptr<FakeHost> host{
      std::make_unique<FakeHost>(OpenHostDatabase(CreateHostDatabase(root.path, "")))};
  Installation install{root.path};
  ScopedHeadless boxes;
  std::vector<std::string> status;
  const Date now = Date::FromYmdHms(2024, 1, 31, 9, 30, 5);
  // A member only so that its initializer runs during construction. It has to stay below now,
  // which the lambda reads.
  bool clock_set = [this] {
    SetClock(now);
    return true;
  }();
};

// The clock of 09:30:05 on 2024-01-31 and the default count of 25 can both be read back from the
// expected output name.
TEST_F(Discovery, OneTemplateNeedsNoQuestionAndNamesTheOutputByTheClock) {
  install.AddTemplates({"考勤月报表.xls"});
  const auto r = Resolve();
  ASSERT_TRUE(r);
  // The folders beside bin, as they are: no "bin/.." in a path the person sees.
  EXPECT_EQ(r->TemplatePath, install.root + "/Model/考勤月报表.xls");
  EXPECT_EQ(r->OutputPath, install.root + "/Excel/考勤月报表_20240131093005_25.xls");
  EXPECT_TRUE(boxes.toolkit->Shown().empty());
  EXPECT_TRUE(status.empty());
  // The missing Excel folder was made; the output itself is the engine's to write.
  EXPECT_TRUE(std::filesystem::is_directory(install.Excel()));
  EXPECT_TRUE(install.ExcelNames().empty());
}

TEST_F(Discovery, AnExcelFolderThatCannotBeMadeIsNoFailure) {
  // A file where the Excel folder belongs: creating the folder fails and is ignored, and the
  // paths are formed all the same (the engine's copy is what fails later).
  Installation::Write(root.path + "/Excel");
  install.AddTemplates({"考勤月报表.xls"});
  const auto r = Resolve();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->OutputPath, install.Excel() + "考勤月报表_20240131093005_25.xls");
  // The file in the way is left as it was, neither replaced nor removed.
  EXPECT_TRUE(std::filesystem::is_regular_file(root.path + "/Excel"));
  EXPECT_TRUE(boxes.toolkit->Shown().empty());
}

TEST_F(Discovery, AMissingModelFolderMeansNoTemplate) {
  std::filesystem::remove_all(install.Model());
  EXPECT_FALSE(Resolve());
  ASSERT_EQ(boxes.toolkit->Shown().size(), 1u);
  EXPECT_EQ(boxes.toolkit->Shown()[0].title, "提示信息");
  // Model is not created when missing, unlike the Excel folder.
  EXPECT_FALSE(std::filesystem::exists(root.path + "/Model"));
}

// Three of these names have the full output form and go: _3.xls, _0.XLS and _4.xlsx. The rest lack
// the 14 digits and count, end in another extension, or begin with another title. The expected
// list is in byte order, where a space sorts before a full stop, and that before an underscore.
TEST_F(Discovery, EarlierOutputsOfTheReportGoOthersStay) {
  install.AddTemplates({"考勤月报表.xls"});
  install.AddOutputs({"考勤月报表_20231201080000_3.xls", "考勤月报表_20231201080000_0.XLS",
                      "考勤月报表备份.XLS", "考勤月报表.txt", "工资明细报表_20231201080000_3.xls",
                      "Att_x.xls", "考勤月报表 年度总结(手工).xls", "考勤月报表_20231201080000_4.xlsx",
                      "考勤月报表_20231201080000_4.xlsx.bak"});
  ASSERT_TRUE(Resolve());
  EXPECT_EQ(install.ExcelNames(),
            (Names{"Att_x.xls", "工资明细报表_20231201080000_3.xls", "考勤月报表 年度总结(手工).xls",
                   "考勤月报表.txt", "考勤月报表_20231201080000_4.xlsx.bak", "考勤月报表备份.XLS"}));
}

// Another report whose title begins with this one's keeps its outputs, and so does a user's
// workbook named after the report.
TEST_F(Discovery, OutputsOfReportsSharingThePrefixStay) {
  Use(Flavour::Tallysheet);
  install.AddTemplates({"考勤.xls"});
  // All of these match 考勤*.xls, so a deletion by pattern alone would take them. They stay because
  // 考勤 is not followed at once by an underscore, or because no count follows the 14 digits.
  Names others{"考勤2_20231201080000_4.xls", "考勤_20231201080000_.xls", "考勤汇总表 年度总结(手工).xls",
               "考勤汇总表_20231201080000_3.xls", "考勤月报表_20231201080000_5.xls"};
  // ExcelNames is compared element by element, so the expected names need the listing's order.
  std::sort(others.begin(), others.end());
  install.AddOutputs(others);
  install.AddOutputs({"考勤_20231201080000_3.xls"});
  ASSERT_TRUE(Resolve("考勤", "ReportAtt_", 1));
  EXPECT_EQ(install.ExcelNames(), others);
}

// The form is the prefix, an underscore, exactly 14 digits, an underscore, at least one digit,
// then .xls or .xlsx with nothing after it.
TEST(OutputOfAReport, WholeNameHasTheOutputForm) {
  struct Case {
    const char* name;
    bool output;
  } cases[] = {
      {"R_20240131093005_25.xls", true},
      {"r_20240131093005_0.XLS", true},    // letters as the listing compares them
      {"R_20240131093005_25.xls.bak", false},
      {"R_20240131093005_25.xlsx", true},
      {"R_20240131093005_25.XLSX", true},
      {"R_20240131093005_25.xlsx.bak", false},
      {"R_20240131093005_25.xlsm", false},
      {"R_2024013109300_25.xls", false},   // 13 digits
      {"R_202401310930055_25.xls", false}, // 15 digits
      {"R_20240131093005_.xls", false},    // no count
      {"R_20240131093005_-1.xls", false},
      {"R_20240131093005_2a.xls", false},
      {"R_20240131093005-25.xls", false},
      {"RR_20240131093005_25.xls", false},
      {"R_x_20240131093005_25.xls", false},
      {"R.xls", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(common::IsOutputOf(c.name, "R"), c.output) << c.name;
  // One name, two titles: the longer title owns the file. For 考勤 the text after the prefix is 月报表
  // instead of an underscore, so the shorter title must not claim it.
  EXPECT_TRUE(common::IsOutputOf("考勤月报表_20240131093005_25.xls", "考勤月报表"));
  EXPECT_FALSE(common::IsOutputOf("考勤月报表_20240131093005_25.xls", "考勤"));
}

TEST_F(Discovery, TemplatesMatchThePrefixAndAWorkbookExtension) {
  install.AddTemplates({"考勤月报表.xls", "考勤月报表备份.xls", "月报表.xls", "考勤月报表.xlsx",
                        "考勤月报表说明.doc", "考勤月报表.xlsx.bak", "考勤月报表新.XLSX"});
  // Position 1 is the .xlsx template, chosen so that the output's extension can be seen to follow
  // the template and not the .xls default.
  boxes.toolkit->QueueInput("1");
  const auto r = Resolve();
  ASSERT_TRUE(r);
  ASSERT_EQ(boxes.toolkit->Shown().size(), 1u);
  // One listing in name order, both formats together.
  EXPECT_EQ(boxes.toolkit->Shown()[0].text,
            Prompt({"考勤月报表.xls", "考勤月报表.xlsx", "考勤月报表备份.xls", "考勤月报表新.XLSX"}));
  EXPECT_EQ(r->TemplatePath, install.Model() + "考勤月报表.xlsx");
  // The report takes its template's format.
  EXPECT_EQ(r->OutputPath.substr(r->OutputPath.size() - 5), ".xlsx") << r->OutputPath;
}

// Only the extension comes from the template, and it is written in small letters: R_new.XLSX adds
// .xlsx, while _new does not reach the output name.
TEST(OutputOfAReport, NameTakesTheTemplatesExtension) {
  const Date at = Date::FromYmdHms(2024, 1, 31, 9, 30, 5);
  EXPECT_EQ(common::OutputFileName("R", at, 3, "R.xlsx"), "R_20240131093005_3.xlsx");
  EXPECT_EQ(common::OutputFileName("R", at, 3, "R_new.XLSX"), "R_20240131093005_3.xlsx");
  EXPECT_EQ(common::OutputFileName("R", at, 3, "R.xls"), "R_20240131093005_3.xls");
  EXPECT_EQ(common::OutputFileName("R", at, 3), "R_20240131093005_3.xls");
}

// A valid answer shows one box. An invalid answer or Cancel brings a second box, where Yes falls
// back to the first template and No ends the search with a status text.
TEST_F(Discovery, ChoiceBoxAndItsAnswers) {
  const struct {
    const char* answer;                        // nullptr: Cancel
    std::optional<ui::MsgBoxResult> question;  // the Yes/No answer, when asked
    const char* chosen;                        // nullptr: stop
  } cases[] = {
      {"0", {}, "考勤月报表_A.xls"},
      {"1", {}, "考勤月报表_B.xls"},
      {"01", {}, "考勤月报表_B.xls"},
      {"2", ui::MsgBoxResult::Yes, "考勤月报表_A.xls"},
      {"-1", ui::MsgBoxResult::Yes, "考勤月报表_A.xls"},
      {" 1", ui::MsgBoxResult::Yes, "考勤月报表_A.xls"},
      {"a", ui::MsgBoxResult::Yes, "考勤月报表_A.xls"},
      {"", ui::MsgBoxResult::Yes, "考勤月报表_A.xls"},
      {nullptr, ui::MsgBoxResult::Yes, "考勤月报表_A.xls"},
      {"2", ui::MsgBoxResult::No, nullptr},
      {nullptr, ui::MsgBoxResult::No, nullptr},
  };
  install.AddTemplates({"考勤月报表_A.xls", "考勤月报表_B.xls"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer ? std::string("'") + c.answer + "'" : std::string("Cancel"));
    // All cases share one fixture, so boxes and status texts of the previous case would otherwise
    // be counted again.
    boxes.toolkit->ClearRecord();
    status.clear();
    // An empty string is OK pressed on an empty field, and a null pointer is Cancel. They are
    // queued differently, yet both must lead to the Yes/No question.
    if (c.answer)
      boxes.toolkit->QueueInput(c.answer);
    else
      boxes.toolkit->QueueInputCancel();
    if (c.question) boxes.toolkit->QueueButton(*c.question);
    const auto r = Resolve();

    const auto& shown = boxes.toolkit->Shown();
    // An assertion that ends the test, because shown[1] is read below.
    ASSERT_EQ(shown.size(), c.question ? 2u : 1u);
    EXPECT_EQ(shown[0].kind, ui::ShownBox::Kind::Input);
    EXPECT_EQ(shown[0].text, Prompt({"考勤月报表_A.xls", "考勤月报表_B.xls"}));
    EXPECT_EQ(shown[0].title, "选择模版……");
    EXPECT_EQ(shown[0].defaultText, "0");
    if (c.question) {
      EXPECT_EQ(shown[1].kind, ui::ShownBox::Kind::Message);
      EXPECT_EQ(shown[1].text, "输入非法字符，系统将使用第一个模版输出，确认吗?");
      EXPECT_EQ(shown[1].title, "提示信息");
      EXPECT_EQ(shown[1].buttons, ui::MsgBoxButtons::YesNo);
      // Confirms that the button queued above gave the answer.
      EXPECT_EQ(shown[1].answered, ui::ShownBox::Answered::Scripted);
    }
    if (c.chosen) {
      ASSERT_TRUE(r);
      EXPECT_EQ(r->TemplatePath, install.Model() + c.chosen);
      EXPECT_TRUE(status.empty());
    } else {
      EXPECT_FALSE(r);
      // The status text appears only when the person declines; a fallback to the first template
      // leaves it empty.
      EXPECT_EQ(status, Names{"没有选择合适的模版，输出被用户中止"});
    }
  }
}

// The names run from _a to _l. Answer "10" takes _k, the eleventh. Answer "11" would be _l, but it
// counts as invalid, so the Yes queued for the second box leads back to _a.
TEST_F(Discovery, TwelveTemplatesOfferTheFirstElevenOnly) {
  Names all;
  for (int i = 0; i < 12; ++i) all.push_back(kPrefix + "_" + char('a' + i) + ".xls");
  install.AddTemplates(all);
  const Names offered(all.begin(), all.begin() + 11);

  boxes.toolkit->QueueInput("10");
  auto r = Resolve();
  ASSERT_TRUE(r);
  EXPECT_EQ(boxes.toolkit->Shown().at(0).text, Prompt(offered));
  EXPECT_EQ(r->TemplatePath, install.Model() + all[10]);

  // The twelfth cannot be chosen.
  boxes.toolkit->ClearRecord();
  boxes.toolkit->QueueInput("11");
  boxes.toolkit->QueueButton(ui::MsgBoxResult::Yes);
  r = Resolve();
  ASSERT_TRUE(r);
  EXPECT_EQ(boxes.toolkit->Shown().size(), 2u);
  EXPECT_EQ(r->TemplatePath, install.Model() + all[0]);
}

// With no template under the report's own title, workbooks beginning with the legacy prefix are
// renamed and the search goes on with the new names. Att_ becomes the title plus an underscore, so
// Att_A.xls turns into 考勤月报表_A.xls. Att_D.doc keeps its name because it is no workbook.
TEST_F(Discovery, LegacyTemplatesAreAdoptedAndOffered) {
  install.AddTemplates({"Att_A.xls", "Att_B.xls", "Other.xls", "Att_C.xlsx", "Att_D.doc"});
  boxes.toolkit->QueueInput("1");
  const auto r = Resolve();
  ASSERT_TRUE(r);
  EXPECT_EQ(install.ModelNames(),
            (Names{"Att_D.doc", "Other.xls", "考勤月报表_A.xls", "考勤月报表_B.xls", "考勤月报表_C.xlsx"}));
  // Renamed, not copied: the content still names the old file.
  EXPECT_EQ(Installation::Content(install.Model() + "考勤月报表_A.xls"), "workbook Att_A.xls");
  EXPECT_EQ(boxes.toolkit->Shown().at(0).text,
            Prompt({"考勤月报表_A.xls", "考勤月报表_B.xls", "考勤月报表_C.xlsx"}));
  EXPECT_EQ(r->TemplatePath, install.Model() + "考勤月报表_B.xls");
}

// Replacing just the first occurrence would give 考勤月报表_Att_x.xls for the first file.
TEST_F(Discovery, EveryLegacyPrefixInANameIsReplaced) {
  install.AddTemplates({"Att_Att_x.xls", "Att_日报.xls"});
  boxes.toolkit->QueueInput("0");
  ASSERT_TRUE(Resolve());
  EXPECT_EQ(install.ModelNames(), (Names{"考勤月报表_日报.xls", "考勤月报表_考勤月报表_x.xls"}));
}

// A single template under the report's own title is enough to prevent adoption. The legacy file is
// not offered either, so one candidate remains and no box is shown.
TEST_F(Discovery, LegacyFilesBesideATemplateStay) {
  install.AddTemplates({"Att_A.xls", "考勤月报表.xls"});
  const auto r = Resolve();
  ASSERT_TRUE(r);
  EXPECT_EQ(install.ModelNames(), (Names{"Att_A.xls", "考勤月报表.xls"}));
  EXPECT_TRUE(boxes.toolkit->Shown().empty());
}

TEST_F(Discovery, AdoptionEndsWhenThePrefixBeginsWithTheLegacyPrefix) {
  // Each new name still matches "ReportAtt_*.xls": every file is adopted once, no more.
  install.AddTemplates({"ReportAtt_1.xls", "ReportAtt_2.xls"});
  boxes.toolkit->QueueInput("0");
  // Taking up ReportAtt_月_1.xls a second time would turn it into ReportAtt_月_月_1.xls, and so on
  // without end.
  const auto r = Resolve("ReportAtt_月", "ReportAtt_", 2);
  ASSERT_TRUE(r);
  EXPECT_EQ(install.ModelNames(), (Names{"ReportAtt_月_1.xls", "ReportAtt_月_2.xls"}));
  EXPECT_EQ(r->TemplatePath, install.Model() + "ReportAtt_月_1.xls");
}

TEST_F(Discovery, LegacyNameInAnotherLetterCaseKeepsItsName) {
  // The listing ignores letter case, the replacement does not: nothing to adopt.
  install.AddTemplates({"att_a.xls"});
  EXPECT_FALSE(Resolve());
  EXPECT_EQ(install.ModelNames(), Names{"att_a.xls"});
  EXPECT_EQ(boxes.toolkit->Shown().size(), 1u);  // the no-template box
}

TEST_F(Discovery, LegacyNamesFoundOnlyByIgnoringLetterCaseEndTheAdoption) {
  // The listing of "Att_*.xls" also yields these names; the exact replacement leaves a name
  // without the legacy prefix as it is, and a renamed file is never taken up again.
  const struct {
    const char* prefix;
    const char* legacy;
    Names before;
    Names after;
    bool found;  // false: the no-template box ends the search
  } cases[] = {
      {"考勤月报表", "Att_", {"ATT_x.xls"}, {"ATT_x.xls"}, false},
      {"考勤月报表", "Att_", {"ATT_x.xls", "Att_y.xls"}, {"ATT_x.xls", "考勤月报表_y.xls"}, true},
      // The prefix inside the name is replaced; the result is no template of this report.
      {"考勤月报表", "Att_", {"att_Att_x.xls"}, {"att_考勤月报表_x.xls"}, false},
      // Every new name matches "ReportAtt_*.xls" again when letter case is ignored.
      {"reportatt_月",
       "ReportAtt_",
       {"ReportAtt_1.xls", "ReportAtt_2.xls"},
       {"reportatt_月_1.xls", "reportatt_月_2.xls"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before.front());
    // Files adopted in one case would count as templates in the next and prevent its adoption, so
    // each case starts with an empty Model folder.
    std::filesystem::remove_all(install.Model());
    std::filesystem::create_directories(install.Model());
    boxes.toolkit->ClearRecord();
    install.AddTemplates(c.before);
    // Only the last case ends with two templates and asks. The others find one template or none
    // and never read this answer.
    boxes.toolkit->QueueInput("0");
    const auto r = Resolve(c.prefix, c.legacy, 1);
    EXPECT_EQ(install.ModelNames(), c.after);
    EXPECT_EQ(r.has_value(), c.found);
    if (r) {
      // rfind with start position 0 can match at the beginning only, so this tests that the path
      // starts with the folder and prefix.
      EXPECT_EQ(r->TemplatePath.rfind(install.Model() + c.prefix, 0), 0u) << r->TemplatePath;
    } else {
      ASSERT_EQ(boxes.toolkit->Shown().size(), 1u);
      EXPECT_EQ(boxes.toolkit->Shown()[0].kind, ui::ShownBox::Kind::Message);
    }
  }
}

TEST_F(Discovery, AdoptionThatCannotRenameFailsAndKeepsWhatWasDone) {
  install.AddTemplates({"Att_1.xls", "Att_2.xls"});
  // A folder holds the name that Att_2.xls needs. It does not count as a template, or adoption
  // would not start at all. Att_1.xls is renamed first, then the second rename fails, and the
  // first one is not undone.
  std::filesystem::create_directory(install.Model() + "考勤月报表_2.xls");  // the new name is taken
  install.AddOutputs({"考勤月报表_20231201080000_3.xls"});
  try {
    Resolve();
    FAIL() << "no failure";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), ErrorNumber::kFileExists);
  }
  EXPECT_EQ(install.ModelNames(), (Names{"Att_2.xls", "考勤月报表_1.xls", "考勤月报表_2.xls"}));
  // The earlier output is gone although the call failed: clearing the Excel folder comes before
  // adoption.
  EXPECT_TRUE(install.ExcelNames().empty());
  EXPECT_TRUE(boxes.toolkit->Shown().empty());
}

TEST_F(Discovery, NoTemplateTellsWhereTemplatesBelongAndStops) {
  install.AddOutputs({"考勤月报表_20231201080000_3.xls", "考勤月报表_old.xls"});
  EXPECT_FALSE(Resolve());
  ASSERT_EQ(boxes.toolkit->Shown().size(), 1u);
  const ui::ShownBox& box = boxes.toolkit->Shown()[0];
  EXPECT_EQ(box.text, install.root +
                          "/Model 文件夹中没有可用的模版文件，请先设计模版文件再输出！\n\r"
                          "模版文件是以[考勤月报表]开头的Excel文件，里面有报表格式。");
  EXPECT_EQ(box.title, "提示信息");
  EXPECT_EQ(box.buttons, ui::MsgBoxButtons::OKOnly);
  // The status text belongs to a choice the person declined, so a missing template leaves it
  // empty.
  EXPECT_TRUE(status.empty());
  // Earlier outputs are gone all the same; a workbook of the user's own stays.
  EXPECT_EQ(install.ExcelNames(), Names{"考勤月报表_old.xls"});
}

// The title is put into the text exactly as passed, so 考勤汇总表 keeps its simplified characters
// inside the traditional sentence. The quotation marks and the box title do change with the
// edition.
TEST_F(Discovery, NoTemplateBoxOfTallysheetNamesThePrefixInBothEditions) {
  Use(Flavour::Tallysheet);
  EXPECT_FALSE(Resolve("考勤汇总表", "ReportAtt_", 3));
  ui::SetEdition(ui::Edition::Traditional);
  EXPECT_FALSE(Resolve("考勤汇总表", "ReportAtt_", 3));
  const auto& shown = boxes.toolkit->Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text,
            install.root +
                "/Model 文件夹中没有可用的模版文件，请先设计模版文件再输出！\n\r"
                "模版文件是以“考勤汇总表”开头的Excel文件，里面有报表格式。");
  EXPECT_EQ(shown[0].title, "提示信息");
  EXPECT_EQ(shown[1].text,
            install.root +
                "/Model 文件夾中沒有可用的模版文件，請先設計模版文件再輸出！\n\r"
                "模版文件是以\"考勤汇总表\"開頭的Excel文件，裏面有報表格式。");
  EXPECT_EQ(shown[1].title, "提示資訊");
}

// In this flavour the traditional text keeps the square brackets, and the box title stays 提示信息,
// where Tallysheet shows 提示資訊.
TEST_F(Discovery, NoTemplateBoxOfMonthsheetInTheTraditionalEdition) {
  ui::SetEdition(ui::Edition::Traditional);
  EXPECT_FALSE(Resolve("考勤月報表", "Att_", 3));
  ASSERT_EQ(boxes.toolkit->Shown().size(), 1u);
  EXPECT_EQ(boxes.toolkit->Shown()[0].text,
            install.root +
                "/Model 文件夾中沒有可用的模版文件，請先設計模版文件再輸出！\n\r"
                "模版文件是以[考勤月報表]開頭的Excel文件，裏面有報表格式。");
  EXPECT_EQ(boxes.toolkit->Shown()[0].title, "提示信息");
}

// Model is empty here, so the search reaches the no-template box, which needs the Language object.
// The failure comes out as an error instead of a box without text.
TEST_F(Discovery, WithoutTheLanguageObjectTheNoTemplateBoxFails) {
  common::Context().Language = nullptr;
  try {
    Resolve();
    FAIL() << "no failure";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), ErrorNumber::kObjectNotSet);
  }
}

TEST_F(Discovery, PrefixWithAFolderSeparatorTouchesNothing) {
  install.AddTemplates({"考勤月报表.xls"});
  install.AddOutputs({"考勤月报表_old.xls"});
  // Lies one level above Model and Excel, exactly where a pattern built from "../x" would reach.
  Installation::Write(root.path + "/x_outside.xls");
  // Both kinds of slash are refused, and so is "a/b", which does not climb out of the folder.
  for (const char* prefix : {"../x", "..\\x", "a/b"}) {
    SCOPED_TRACE(prefix);
    try {
      Resolve(prefix, "ReportAtt_", 1);
      ADD_FAILURE() << "no failure";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), ErrorNumber::kPathFileAccess);
      EXPECT_NE(e.description().find(prefix), std::string::npos) << e.description();
    }
  }
  EXPECT_TRUE(std::filesystem::exists(root.path + "/x_outside.xls"));
  EXPECT_EQ(install.ExcelNames(), Names{"考勤月报表_old.xls"});
  EXPECT_TRUE(boxes.toolkit->Shown().empty());
}

TEST_F(Discovery, PrefixWithAWildcardTouchesNothing) {
  // A title from the host is a name, not a pattern: "*" would clear every workbook of the
  // Excel folder, the other deliverable's included, and offer every template of Model.
  install.AddTemplates({"考勤月报表.xls", "工资明细报表.xls"});
  install.AddOutputs({"考勤月报表_old.xls", "工资明细报表_old.xls"});
  // An empty title is as wide: "*.xls" in both folders.
  for (const char* prefix : {"*", "工资*", "考勤月报?", ""}) {
    SCOPED_TRACE(prefix);
    try {
      Resolve(prefix, "ReportAtt_", 1);
      ADD_FAILURE() << "no failure";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), ErrorNumber::kPathFileAccess);
      // The quotes make the check work for the empty prefix too: an empty search text would be
      // found in any description, whereas '' has to be there.
      EXPECT_NE(e.description().find("'" + std::string(prefix) + "'"), std::string::npos)
          << e.description();
    }
  }
  EXPECT_EQ(install.ExcelNames(), (Names{"工资明细报表_old.xls", "考勤月报表_old.xls"}));
  EXPECT_EQ(install.ModelNames(), (Names{"工资明细报表.xls", "考勤月报表.xls"}));
  EXPECT_TRUE(boxes.toolkit->Shown().empty());
}

TEST(EnsureFolder, CreatesAndIgnoresEveryFailure) {
  TempFolder root;
  common::EnsureFolder(root.path + "/new/");
  EXPECT_TRUE(std::filesystem::is_directory(root.path + "/new"));
  EXPECT_NO_THROW(common::EnsureFolder(root.path + "/new/"));            // exists
  EXPECT_NO_THROW(common::EnsureFolder(root.path + "/no/parent/here"));  // parent missing
  // Only the last folder of a path is created. With its parent missing nothing is made, not even
  // the parent.
  EXPECT_FALSE(std::filesystem::exists(root.path + "/no"));
}

// The pattern ignores letter case, so R_2.XLS goes, but it must match to the end of the name, so
// R_1.xlsx stays. R_folder.xls matches and stays because it is a folder.
TEST(DeleteMatchingFiles, DeletesMatchingOrdinaryFilesOnly) {
  TempFolder root;
  const std::string dir = root.path + "/Excel/";
  std::filesystem::create_directories(dir + "R_folder.xls");
  for (const char* n : {"R_1.xls", "R_2.XLS", "R.xls", "R_1.xlsx", "S_1.xls"})
    Installation::Write(dir + n);
  common::DeleteMatchingFiles(dir + "R*.xls");
  EXPECT_EQ(Installation::Names(dir), (Names{"R_1.xlsx", "R_folder.xls", "S_1.xls"}));
  EXPECT_NO_THROW(common::DeleteMatchingFiles(dir + "R*.xls"));             // nothing left
  EXPECT_NO_THROW(common::DeleteMatchingFiles(root.path + "/none/*.xls"));  // no folder
}

TEST(DeleteMatchingFiles, DeletesOnlyTheNamesAccepted) {
  TempFolder root;
  const std::string dir = root.path + "/Excel/";
  std::filesystem::create_directories(dir);
  for (const char* n : {"R_1.xls", "R_2.xls", "R_3.xls"}) Installation::Write(dir + n);
  // The filter is given the bare file name. With a full path the comparison would hold for every
  // file, and R_2.xls would be deleted as well.
  common::DeleteMatchingFiles(dir + "R*.xls", [](const std::string& name) { return name != "R_2.xls"; });
  EXPECT_EQ(Installation::Names(dir), (Names{"R_2.xls"}));
}

}  // namespace
}  // namespace kq::testing

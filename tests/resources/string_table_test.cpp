#include "resources/string_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "platform/basic/runtime_error.h"
#include "tests/support/test_paths.h"

namespace kq::resources {
namespace {

constexpr auto kMonth = Deliverable::MonthSheet;
constexpr auto kTally = Deliverable::TallySheet;

// A number has a meaning only together with its deliverable: 1026 is 结束 for the tally sheet but a
// message about a missing row end mark for the month sheet.
struct Expected {
  Deliverable deliverable;
  int number;
  const char* simplified;
  const char* traditional;
};

// The numbers that differ between the deliverables, and texts with placeholders and marks.
const Expected kTexts[] = {
    {kMonth, 101, "提示信息", "提示信息"},
    {kTally, 101, "提示信息", "提示資訊"},
    {kMonth, 102, "结束", "結束"},
    {kMonth, 103, "行基准点", "行基準點"},
    {kTally, 102, "标题", "標題"},
    {kTally, 103, "年", "年"},
    {kTally, 104, "月", "月"},
    {kTally, 1026, "结束", "結束"},
    {kTally, 1027, "行基准点", "行基準點"},
    {kMonth, 1026, "模版没有行结束标志，无法输出。", "模版沒有行結束標誌，無法輸出。"},
    {kMonth, 1027, "行结束标志是：'结束'两个字", "行結束標誌是：'結束'兩個字"},
    {kMonth, 104, "是", "是"},
    {kMonth, 108, "补班", "補班"},
    {kMonth, 1000, "年份", "年份"},
    {kTally, 1002, "工号", "工號"},
    {kMonth, 1006, "确定", "確定"},
    {kTally, 1006, "確定", "确定"},
    {kMonth, 1015, "考勤月报表", "考勤月報表"},
    {kMonth, 1018, "您已选取['|01]人的信息进行输出，正在处理中……",
     "您已選取['|01]人的信息進行輸出，正在處理中……"},
    {kTally, 1018, "您已选取['|01]人的信息进行输出，正在处理中……",
     "您已選取['|01]人的資訊進行輸出，正在處理中……"},
    {kMonth, 1024,
     "\\..\\Model 文件夹中没有可用的模版文件，请先设计模版文件再输出！'|01模版文件是以[考勤月报表]"
     "开头的Excel文件，里面有报表格式。",
     "\\..\\Model 文件夾中沒有可用的模版文件，請先設計模版文件再輸出！'|01模版文件是以[考勤月報表]"
     "開頭的Excel文件，裏面有報表格式。"},
    {kTally, 1024,
     "\\..\\Model 文件夹中没有可用的模版文件，请先设计模版文件再输出！'|01模版文件是以\u201c'|02\u201d"
     "开头的Excel文件，里面有报表格式。",
     "\\..\\Model 文件夾中沒有可用的模版文件，請先設計模版文件再輸出！'|01模版文件是以\"'|02\""
     "開頭的Excel文件，裏面有報表格式。"},
    {kTally, 1038, "文件或路径找不到.'|01模版文件：'|02 '生成的新文件：'|03",
     "文件或路徑找不到.'|01模版文件：'|02 生成的新文件：'|03"},
    {kMonth, 1032, "没有纪录可输出！", "沒有紀錄可輸出！"},
    {kTally, 1035, "没有记录可输出！", "沒有記錄可輸出！"},
    {kTally, 1034, "字段必须以'['、']'括起来。", "欄位必須以'['、']'括起來。"},
    {kMonth, 1031, "字段必须以'['、']'括起来。", "字段必須以'['、']'括起來。"},
    {kTally, 1025, "报表模版文件不存在，请按以下路径及文件名先创建文件，再使用此功能！",
     "報表模版文件不存在，請按以下路徑及檔案名先創建文件，再使用此功能！"},
    {kTally, 1039, "工资明细报表", "工資明細報表"},
    {kTally, 1041, "薪资类别：", "薪資類別："},
    {kTally, 1008, "无信息记录", "無資訊記錄"},
};

TEST(StringTable, TextsInBothEditions) {
  for (const auto& e : kTexts) {
    const char* which = e.deliverable == kMonth ? "monthsheet " : "tallysheet ";
    EXPECT_EQ(LoadResString(e.deliverable, Edition::Simplified, e.number), e.simplified)
        << which << e.number;
    EXPECT_EQ(LoadResString(e.deliverable, Edition::Traditional, e.number), e.traditional)
        << which << e.number;
  }
}

TEST(StringTable, TheEditionInUseIsTheProcesssEdition) {
  SetEdition(Edition::Traditional);
  EXPECT_EQ(LoadResString(kTally, 101), "提示資訊");
  EXPECT_EQ(LoadResString(kMonth, 1015), "考勤月報表");
  SetEdition(Edition::Simplified);
  EXPECT_EQ(LoadResString(kMonth, 1015), "考勤月报表");
  // Withdraws the choice; the setting outlives the test, so Simplified would otherwise stay in
  // force for later tests in the same process.
  SetEdition(std::nullopt);
}

// 1015 is a month sheet number, 1039 and 1041 are tally sheet numbers, and each is asked of the
// other deliverable here, so a lookup that fell back to the wrong table would be caught.
TEST(StringTable, ANumberTheTableDoesNotHoldIsAResourceError) {
  struct Case {
    Deliverable deliverable;
    int number;
  } cases[] = {{kTally, 1015}, {kMonth, 1041}, {kMonth, 1039}, {kTally, 105}, {kMonth, 0},
               {kMonth, -1}, {kTally, 99999}};
  for (const auto& c : cases) {
    try {
      LoadResString(c.deliverable, Edition::Simplified, c.number);
      ADD_FAILURE() << c.number << " found";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 326);
      EXPECT_EQ(e.description(),
                "Resource with identifier '" + std::to_string(c.number) + "' not found");
    }
  }
}

TEST(StringTable, TablesAreOrderedAndComplete) {
  for (Deliverable d : {kMonth, kTally}) {
    auto table = StringTable(d);
    // An empty table would pass the loop below without a single check.
    ASSERT_FALSE(table.empty());
    for (size_t i = 0; i < table.size(); ++i) {
      EXPECT_FALSE(table[i].simplified.empty()) << table[i].number;
      EXPECT_FALSE(table[i].traditional.empty()) << table[i].number;
      EXPECT_EQ(table[i].simplified.find('\r'), std::string_view::npos) << table[i].number;
      // The first entry has no predecessor, and i - 1 would wrap around at 0. Strictly rising
      // numbers also rule out duplicates.
      if (i > 0) {
        EXPECT_LT(table[i - 1].number, table[i].number);
      }
    }
  }
  // Texts both deliverables share carry the same number in both.
  for (int n : {1000, 1001, 1002, 1003, 1004, 1005, 1007, 1012, 1016, 1017, 1021, 1023}) {
    // 1018 is not among these numbers, as its traditional texts differ: 信息 for the month sheet, 資訊
    // for the tally sheet.
    EXPECT_EQ(LoadResString(kMonth, Edition::Simplified, n),
              LoadResString(kTally, Edition::Simplified, n)) << n;
    EXPECT_EQ(LoadResString(kMonth, Edition::Traditional, n),
              LoadResString(kTally, Edition::Traditional, n)) << n;
  }
}

std::string ReadSourceFile(const std::string& relative) {
  std::ifstream in(kq::test::SourceDir() + "/" + relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(StringTable, TheEmbeddedTablesHoldEveryLineOfTheDataFiles) {
  struct Case {
    Deliverable deliverable;
    const char* file;
  } cases[] = {{kMonth, "resources/strings/monthsheet.tsv"},
               {kTally, "resources/strings/tallysheet.tsv"}};
  for (const auto& c : cases) {
    std::istringstream lines(ReadSourceFile(c.file));
    std::string line;
    size_t entries = 0;
    while (std::getline(lines, line)) {
      if (line.empty() || line[0] == '#') continue;
      ++entries;
      int number = std::stoi(line.substr(0, line.find('\t')));
      // Splits at the first tab only, leaving both texts joined by the second: 101, tab, 提示信息,
      // tab, 提示資訊 gives number 101 and the two texts with a tab between them, the same shape as
      // the joined lookups below.
      std::string rest = line.substr(line.find('\t') + 1);
      EXPECT_EQ(LoadResString(c.deliverable, Edition::Simplified, number) + "\t" +
                    LoadResString(c.deliverable, Edition::Traditional, number),
                rest)
          << c.file << " " << number;
    }
    // The loop shows that each line is in the table; the equal counts show that the table holds
    // nothing more.
    EXPECT_EQ(StringTable(c.deliverable).size(), entries) << c.file;
  }
}

TEST(DialogLayout, TheEmbeddedLayoutsAreTheFilesByteForByte) {
  EXPECT_EQ(DialogLayout(kMonth), ReadSourceFile("resources/layouts/monthsheet.layout"));
  EXPECT_EQ(DialogLayout(kTally), ReadSourceFile("resources/layouts/tallysheet.layout"));
}

}  // namespace
}  // namespace kq::resources

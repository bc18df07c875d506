/*
 * Builds one month of invented attendance and wage data from a seed and writes it into a SQLite
 * file or a MariaDB database. Both targets run the same Generator through a HostDbWriter. It
 * writes the dictionaries, users and captions first, then makes the employees, and totals each
 * person's daily rows into the summary and wage rows. Everything random comes from one Random, so
 * an added, dropped or moved draw shifts all the draws after it. Options are checked before a
 * target is touched, and the rows for either target go in one transaction.
 */
#include "host/db/demo_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

#include "host/db/host_schema.h"
#include "host/db/server_writer.h"
#include "host/db/sqlite_writer.h"
#include "platform/ado/connection.h"
#include "platform/ado/connection_string.h"
#include "platform/ado/sql_literal.h"
#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"
#include "platform/fs/atomic_write.h"

namespace kq::host {
namespace {

// splitmix64: the same sequence for a seed on every platform and compiler, unlike the
// standard distributions.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform over 0 to n - 1, apart from the negligible bias of the modulo. n must be positive:
  // zero would divide by zero.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }

 private:
  uint64_t state_;
};

// One calendar day of the generated month. Text() gives the year-month-day form with leading
// zeros, so dates sort as text in calendar order.
struct Day {
  int year, month, day;
  int weekday;  // 1 = Sunday ... 7 = Saturday
  std::string Text() const {
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", year, month, day);
    return b;
  }
  bool Weekend() const { return weekday == 1 || weekday == 7; }
};

int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

// Sakamoto's method, shifted to Sunday = 1.
int Weekday(int y, int m, int d) {
  // Month offsets for a year counted from March. 2024-05-01: 2024 + 506 - 20 + 5 + 0 + 1 = 2516,
  // which leaves 3 modulo 7, and plus 1 gives 4, a Wednesday.
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so that a leap day moves only the dates after
  // it.
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7 + 1;
}

// Minutes since midnight as hours and minutes: 470 gives "07:50". Nothing wraps at 24 hours; the
// latest time used here is 21:00.
std::string Clock(int minutes) {
  char b[32];
  std::snprintf(b, sizeof b, "%02d:%02d", minutes / 60, minutes % 60);
  return b;
}

// Rounds to two decimals, halves away from zero.
double Round2(double v) { return std::round(v * 100.0) / 100.0; }

// Public holidays of the demo calendar by month and day.
std::string HolidayName(int month, int day) {
  // The key holds no year, so the same dates are holidays in whatever year is generated.
  static const std::map<std::pair<int, int>, std::string> holidays = {
      {{1, 1}, "元旦"},   {{4, 4}, "清明节"}, {{5, 1}, "劳动节"}, {{5, 2}, "劳动节"},
      {{5, 3}, "劳动节"}, {{6, 10}, "端午节"}, {{9, 17}, "中秋节"}, {{10, 1}, "国庆节"},
      {{10, 2}, "国庆节"}, {{10, 3}, "国庆节"}};
  auto it = holidays.find({month, day});
  return it == holidays.end() ? std::string() : it->second;
}

// A team with its place in the organisation. `production` decides which wage types its members can
// have and whether they may work overtime on a Saturday.
struct Team {
  std::string factory, dept, team;
  bool production;
};

// Employee::team points into this vector, so it has to stay static and unchanged once built. Teams
// of one department share their factory and dept texts, from which WriteTreeDictionary builds the
// tree.
const std::vector<Team>& Teams() {
  static const std::vector<Team> teams = {
      {"一厂", "生产部", "装配一组", true}, {"一厂", "生产部", "装配二组", true},
      {"一厂", "品管部", "品检组", false},  {"一厂", "品管部", "化验组", false},
      {"一厂", "行政部", "人事组", false},  {"一厂", "行政部", "总务组", false},
      {"二厂", "生产部", "注塑组", true},   {"二厂", "生产部", "包装组", true},
      {"二厂", "仓储部", "收货组", false},  {"二厂", "仓储部", "发货组", false}};
  return teams;
}

// The order matters: MakeEmployee gives entry 0 to people outside production and entry 1 or 2 to
// production teams. WriteMonth compares the first two texts literally to choose the base wage.
const std::vector<std::string> kWageTypes = {"月薪", "计时", "计件"};

struct Employee {
  std::string id, name, sex, wageType, joinDate, cardNo;
  const Team* team = nullptr;  // null: not yet placed in the organisation
  int lastDay = 0;             // last day of the month with results (dimission)
  std::string dimissionReason;
};

// Sums over one person's month, filled by WriteDay and read by WriteMonth. workHours leaves
// overtime out, and absences are counted in days while leave is counted in hours.
struct MonthTotals {
  double should = 0, workDays = 0, workHours = 0, leaveHours = 0, otHours = 0, weekendOt = 0,
         holidayOt = 0, absentDays = 0;
  int lateTimes = 0, lateMinutes = 0, earlyTimes = 0, earlyMinutes = 0;
};

// Holds references to the writer and the options, so both must outlive it. Run is meant for one
// call per object, because the employee lists and the id counters carry on from where they stand.
class Generator {
 public:
  Generator(HostDbWriter& db, const DemoOptions& o) : db_(db), o_(o), rnd_(o.seed) {
    for (int d = 1; d <= DaysInMonth(o.year, o.month); ++d)
      days_.push_back({o.year, o.month, d, Weekday(o.year, o.month, d)});
  }

  // MakeEmployees must come before the person and month rows, which loop over the lists it fills.
  // The four steps before it draw no random numbers, so changing their tables leaves the employees
  // of a seed as they were.
  void Run() {
    WriteDictionary();
    WriteTreeDictionary();
    WriteUsers();
    WriteCaptions();
    MakeEmployees();
    for (auto& e : current_) WritePerson("Persinfo", e, false);
    for (auto& e : dimission_) WritePerson("DimissionInfo", e, true);
    for (auto& e : current_) WriteMonth(e, "AttenResult", "AttenSum", "WageDetail");
    for (auto& e : dimission_) WriteMonth(e, "DimAttenResult", "DimAttenSum", "DimWageDetail");
  }

 private:
  void WriteDictionary() {
    for (const auto& t : HostTables()) {
      if (!t.inDictionary) continue;
      // SortNo starts again at 1 for each table and follows the column order of the schema.
      int sort = 0;
      for (const auto& c : t.columns)
        db_.Insert("TableInfo", {"TableName", "FieldName", "Info", "FieldType", "FieldLength", "SortNo"},
                   {t.name, c.name, c.caption, c.fieldType, int64_t{c.fieldLength}, int64_t{++sort}});
    }
  }

  // Adds one entry and returns its id for use as the parent of others; parent 0 marks a top entry.
  // Ids run from 1 through the whole dictionary, while SortNo runs from 1 under each parent, since
  // operator[] starts a new parent at 0.
  int64_t AddDict(int64_t parent, const std::string& text) {
    int64_t id = ++lastDictId_;
    db_.Insert("Dict_Pub", {"ChiID", "ParID", "SubItem", "SortNo"},
               {id, parent, text, int64_t{++dictSort_[parent]}});
    return id;
  }

  // The organisation under the caption of Persinfo.Factory, then the wage types under the
  // caption of Persinfo.WageType, each as a branch of the tree dictionary.
  void WriteTreeDictionary() {
    // The branch names are taken from the schema, so they equal the captions that WriteDictionary
    // stores in TableInfo.
    const auto& person = HostTable("Persinfo");
    std::string factoryCaption, wageCaption;
    for (const auto& c : person.columns) {
      if (c.name == "Factory") factoryCaption = c.caption;
      if (c.name == "WageType") wageCaption = c.caption;
    }
    int64_t root = AddDict(0, factoryCaption);
    // Teams() repeats factory and department on each line; these maps keep the id of the first
    // occurrence so that each gets one entry. The root is 1, the first factory 2, its first
    // department 3 and that department's teams 4 and 5.
    std::map<std::string, int64_t> factories, depts;
    for (const auto& t : Teams()) {
      if (!factories.count(t.factory)) factories[t.factory] = AddDict(root, t.factory);
      // The factory is part of the key because both factories have a department 生产部, and each
      // needs an entry of its own.
      std::string deptKey = t.factory + "/" + t.dept;
      if (!depts.count(deptKey)) depts[deptKey] = AddDict(factories[t.factory], t.dept);
      AddDict(depts[deptKey], t.team);
    }
    int64_t wages = AddDict(0, wageCaption);
    for (const auto& w : kWageTypes) AddDict(wages, w);
  }

  void WriteUsers() {
    const std::vector<std::string> cols = {"UserName", "FullName", "IsAdmin"};
    db_.Insert("HostUser", cols, {"admin", "系统管理员", int64_t{1}});
    db_.Insert("HostUser", cols, {"zhang", "张主管", int64_t{0}});
    db_.Insert("HostUser", cols, {"li", "李组长", int64_t{0}});
    db_.Insert("HostUser", cols, {"guest", "访客", int64_t{0}});
    // The rights show each width: zhang has a whole factory, li one whole department and one
    // single team elsewhere. A null Dept or Team widens the right to the level above. guest gets
    // no right at all, and admin needs none.
    const std::vector<std::string> right = {"UserName", "Factory", "Dept", "Team"};
    db_.Insert("HostUserRight", right, {"zhang", "一厂", SqlValue{}, SqlValue{}});
    db_.Insert("HostUserRight", right, {"li", "二厂", "生产部", SqlValue{}});
    db_.Insert("HostUserRight", right, {"li", "一厂", "品管部", "品检组"});
  }

  void WriteCaptions() {
    struct Caption {
      const char* project;
      int tag;
      const char* simplified;
      const char* traditional;
      const char* english;
    };
    static const Caption captions[] = {
        {"monthsheet", 1000, "年份：", "年份：", "Year:"},
        {"monthsheet", 1001, "月份：", "月份：", "Month:"},
        {"monthsheet", 1002, "工号：", "工號：", "No.:"},
        {"monthsheet", 1003, "姓名：", "姓名：", "Name:"},
        {"monthsheet", 1004, "日期：", "日期：", "Date:"},
        {"monthsheet", 1005, "至", "至", "to"},
        {"monthsheet", 1006, "确定", "確定", "OK"},
        {"monthsheet", 1007, "退出", "退出", "Exit"},
        {"tallysheet", 1000, "年份：", "年份：", "Year:"},
        {"tallysheet", 1001, "月份：", "月份：", "Month:"},
        {"tallysheet", 1002, "工号：", "工號：", "No.:"},
        {"tallysheet", 1003, "姓名：", "姓名：", "Name:"},
        // The title label of tallysheet carries tag 1004.
        {"tallysheet", 1004, "标题：", "標題：", "Title:"},
        {"tallysheet", 1006, "确定", "確定", "OK"},
        {"tallysheet", 1007, "退出", "退出", "Exit"},
    };
    for (const auto& c : captions) {
      // The position in this array is the LanguageType stored: 0 simplified, 1 traditional, 2
      // English. The 15 captions make 45 rows.
      const char* texts[] = {c.simplified, c.traditional, c.english};
      for (int lang = 0; lang < 3; ++lang)
        db_.Insert("LanguageCaption", {"Project", "Tag", "LanguageType", "Caption"},
                   {c.project, int64_t{c.tag}, int64_t{lang}, texts[lang]});
    }
  }

  std::string RandomName() {
    static const char* surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                     "徐", "孙", "马", "朱", "胡", "郭", "何", "林", "罗", "高"};
    static const char* given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋",
                                  "勇", "艳", "杰", "娟", "涛", "明", "超", "秀", "霞", "平",
                                  "刚", "桂", "英", "华", "建", "文", "玉", "兰", "志", "红"};
    // The bounds 20 and 30 are the lengths of the two arrays and must change with them. Two names
    // in three get a second given character.
    std::string name = surnames[rnd_.Below(20)];
    name += given[rnd_.Below(30)];
    if (!rnd_.OneIn(3)) name += given[rnd_.Below(30)];
    return name;
  }

  Employee MakeEmployee(int number) {
    Employee e;
    char id[32];
    // Four digits with leading zeros, 7 becoming "0007", so that numbers sort as text in numeric
    // order up to 9999.
    std::snprintf(id, sizeof id, "%04d", number);
    e.id = id;
    e.name = RandomName();
    e.sex = rnd_.OneIn(2) ? "男" : "女";
    e.team = &Teams()[rnd_.Below(static_cast<int>(Teams().size()))];
    e.wageType = e.team->production ? kWageTypes[1 + rnd_.Below(2)] : kWageTypes[0];
    // The day stops at 28 so that the date exists in every month. The year lies one to six years
    // before the generated one, so everybody joined before the month begins.
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", o_.year - 1 - rnd_.Below(6),
                  1 + rnd_.Below(12), 1 + rnd_.Below(28));
    e.joinDate = date;
    char card[32];
    // The sum lies between 10000000 and 99999999, so a card number has eight digits without
    // padding.
    std::snprintf(card, sizeof card, "%08d", 10000000 + rnd_.Below(90000000));
    e.cardNo = card;
    // The whole month by default; MakeEmployees shortens it for people who leave.
    e.lastDay = static_cast<int>(days_.size());
    return e;
  }

  void MakeEmployees() {
    for (int i = 0; i < o_.employeeCount; ++i) current_.push_back(MakeEmployee(i + 1));
    // Names with an apostrophe and people not yet placed occur in real data.
    if (current_.size() >= 8) current_[7].name = "Anna O'Neil";
    // The twelfth person has no team, which gives null Factory, Dept and Team in every row about
    // them. Smaller demos have no such person.
    if (current_.size() >= 12) current_[11].team = nullptr;
    // One leaver for every eight employees, rounded down, but at least one: 5 employees give 1 and
    // 100 give 12.
    const int leavers = std::max(1, o_.employeeCount / 8);
    static const char* reasons[] = {"个人原因", "合同到期", "家庭原因", "另谋高就"};
    // Leavers take the numbers after the current staff, so no number is used twice. The limit on
    // numbers can cut them short, and with the full number of employees there are none.
    for (int i = 0; i < leavers && o_.employeeCount + i + 1 <= kMostDemoEmployees; ++i) {
      Employee e = MakeEmployee(o_.employeeCount + i + 1);
      // Days 10 to 24, which exist in every month, so lastDay - 1 is a valid index into days_.
      e.lastDay = 10 + rnd_.Below(15);
      e.dimissionReason = reasons[rnd_.Below(4)];
      dimission_.push_back(e);
    }
  }

  // Null, not empty text, for a person without a team. The member pointer chooses which of the
  // three texts is read.
  static SqlValue Opt(const Employee& e, const std::string Team::*field) {
    if (!e.team) return SqlValue{};
    return e.team->*field;
  }

  // The five values that open every row about a person. Column lists built on it must begin with
  // EmpID, Employee, Factory, Dept, Team in this order.
  std::vector<SqlValue> Who(const Employee& e) {
    return {e.id, e.name, Opt(e, &Team::factory), Opt(e, &Team::dept), Opt(e, &Team::team)};
  }

  void WritePerson(const std::string& table, const Employee& e, bool dimission) {
    std::vector<std::string> cols = {"EmpID",    "Employee", "Factory",  "Dept",  "Team",
                                     "Sex",      "WageType", "JoinDate", "CardNo"};
    auto values = Who(e);
    values.insert(values.end(), {e.sex, e.wageType, e.joinDate, e.cardNo});
    // Columns and values are matched by position, so both lists grow together. The leaving date is
    // the last day that has results.
    if (dimission) {
      cols.insert(cols.end(), {"DimissionDate", "DimissionReason"});
      values.insert(values.end(), {days_[e.lastDay - 1].Text(), e.dimissionReason});
    }
    db_.Insert(table, cols, values);
  }

  void WriteMonth(const Employee& e, const std::string& daily, const std::string& summary,
                  const std::string& wages) {
    // One in four exchanges a weekday for a Saturday: rests on the weekday, works the Saturday.
    int restDay = 0, workSaturday = 0;
    // The choice is made before any daily row, because WriteDay needs both days while it goes
    // through the month. Only days up to lastDay qualify, and holidays are not offered as the
    // weekday to rest on.
    if (rnd_.OneIn(4)) {
      std::vector<int> weekdays, saturdays;
      for (const auto& d : days_) {
        if (d.day > e.lastDay) break;
        if (d.weekday == 7) saturdays.push_back(d.day);
        else if (!d.Weekend() && HolidayName(d.month, d.day).empty()) weekdays.push_back(d.day);
      }
      // Without an exchange both days stay 0, which equals no day number, so the comparisons in
      // the loop below are false throughout.
      if (!weekdays.empty() && !saturdays.empty()) {
        restDay = weekdays[rnd_.Below(static_cast<int>(weekdays.size()))];
        workSaturday = saturdays[rnd_.Below(static_cast<int>(saturdays.size()))];
        db_.Insert("Ex_Rest", {"ID", "EmpID", "WorkDate", "RestDate", "Remark"},
                   {++lastExRestId_, e.id, days_[restDay - 1].Text(),
                    days_[workSaturday - 1].Text(), "调休"});
      }
    }

    MonthTotals t;
    for (const auto& d : days_) {
      // A leaver gets no daily rows after the last day, and those days do not count as days due
      // either.
      if (d.day > e.lastDay) break;
      WriteDay(daily, e, d, d.day == restDay, d.day == workSaturday, t);
    }

    auto values = Who(e);
    char mon[32];
    // The month is stored as two-digit text, "05" for May, and the year as text too.
    std::snprintf(mon, sizeof mon, "%02d", o_.month);
    values.insert(values.end(), {std::to_string(o_.year), std::string(mon)});
    // The summary and the wage row open with the same seven values, so each extends its own copy.
    auto sumValues = values;
    sumValues.insert(sumValues.end(),
                     {t.should, t.workDays, Round2(t.workHours), int64_t{t.lateTimes},
                      int64_t{t.lateMinutes}, int64_t{t.earlyTimes}, int64_t{t.earlyMinutes},
                      t.absentDays, t.leaveHours, t.otHours, t.weekendOt, t.holidayOt});
    db_.Insert(summary,
               {"EmpID", "Employee", "Factory", "Dept", "Team", "Yea", "Mon", "ShouldDays",
                "WorkDays", "WorkHours", "LateTimes", "LateMinutes", "EarlyTimes", "EarlyMinutes",
                "AbsentDays", "LeaveHours", "OTHours", "WeekendOTHours", "HolidayOTHours"},
               sumValues);

    // Monthly pay is 4000 to 5900 in steps of 100, hourly pay 22 for each regular hour worked, and
    // piecework 3000 to 5999. The hourly branch draws nothing.
    double base = e.wageType == "月薪"   ? 4000.0 + 100 * rnd_.Below(20)
                  : e.wageType == "计时" ? Round2(t.workHours * 22.0)
                                         : 3000.0 + rnd_.Below(3000);
    double otPay = Round2(t.otHours * 30 + t.weekendOt * 40 + t.holidayOt * 60);
    double allowance = rnd_.OneIn(2) ? 200.0 : 300.0;
    double bonus = 50.0 * rnd_.Below(11);
    // One unit for each minute late or early and 150 for each day absent; leave costs nothing.
    double deduction = Round2(t.lateMinutes * 1.0 + t.earlyMinutes * 1.0 + t.absentDays * 150);
    double insurance = Round2(base * 0.105);
    double gross = base + otPay + allowance + bonus;
    // 3 percent of what exceeds 5000 after insurance, and zero below that. Base 5000, overtime
    // 600, allowance 200 and bonus 200 give gross 6000, insurance 525 and tax 14.25; with a
    // deduction of 10 the net pay is 5450.75. The deduction lowers net pay but not the tax.
    double tax = Round2(std::max(0.0, (gross - insurance - 5000.0) * 0.03));
    double net = Round2(gross - deduction - insurance - tax);
    auto wageValues = values;
    wageValues.insert(wageValues.end(),
                      {e.wageType, base, otPay, allowance, bonus, deduction, insurance, tax, net});
    db_.Insert(wages,
               {"EmpID", "Employee", "Factory", "Dept", "Team", "Yea", "Mon", "WageType",
                "BaseWage", "OTPay", "Allowance", "Bonus", "Deduction", "Insurance", "Tax",
                "NetPay"},
               wageValues);
  }

  // Writes one person's row for one day and adds the day to `t`. Days off get a row as well, with
  // the punches null and the hours zero.
  void WriteDay(const std::string& table, const Employee& e, const Day& d, bool rest,
                bool workSaturday, MonthTotals& t) {
    const std::string holiday = HolidayName(d.month, d.day);
    const bool workday = !d.Weekend() && holiday.empty();
    // Counted even when the person is absent, on leave or resting in exchange. The exchanged
    // Saturday is not added, so an exchange leaves the days due unchanged.
    if (workday) t.should += 1;

    SqlValue punch[6];
    double work = 0, ot = 0, absent = 0, leave = 0;
    int late = 0, early = 0;
    SqlValue name = holiday.empty() ? SqlValue{} : SqlValue{holiday};
    // The draw comes last, so it is made only for production staff on an ordinary Saturday that is
    // not an exchanged one.
    bool weekendOvertime = d.weekday == 7 && !workSaturday && holiday.empty() &&
                           e.team && e.team->production && rnd_.OneIn(6);
    bool present = (workday && !rest) || workSaturday || weekendOvertime;
    // Absence is drawn first and leave only if there was none, so a day has at most one of them.
    // Leave thus falls on 29 in 750 workdays, not 1 in 25. An exchanged Saturday is exempt from
    // both.
    if (workday && !rest && rnd_.OneIn(30)) {
      present = false;
      absent = 8;
    } else if (workday && !rest && rnd_.OneIn(25)) {
      present = false;
      leave = 8;
    }
    if (present) {
      // Arrival is 07:50 to 08:10, so nobody is more than 10 minutes late.
      int on1 = 7 * 60 + 50 + rnd_.Below(21);
      int off1 = 12 * 60 + rnd_.Below(6);
      int on2 = 12 * 60 + 50 + rnd_.Below(11);
      // One day in twenty ends between 17:00 and 17:24, which is 30 to 6 minutes early; the others
      // end at 17:30 or up to 15 minutes later.
      int off2 = rnd_.OneIn(20) ? 17 * 60 + rnd_.Below(25) : 17 * 60 + 30 + rnd_.Below(16);
      late = std::max(0, on1 - 8 * 60);
      early = std::max(0, 17 * 60 + 30 - off2);
      punch[0] = Clock(on1);
      punch[1] = Clock(off1);
      punch[2] = Clock(on2);
      punch[3] = Clock(off2);
      // Only the first arrival and the last departure count, not the noon punches: 9 minutes late
      // and 6 early leave 7.75 hours.
      work = Round2(8.0 - (late + early) / 60.0);
      if (weekendOvertime) {
        // The whole day goes to overtime, a flat 8 hours whatever the punches say. Zero regular
        // hours keep it out of the worked days below. No holiday name is lost, since such a day is
        // not a holiday.
        ot = 8;
        work = 0;
        name = std::string("周末加班");
        t.weekendOt += ot;
      } else if (rnd_.OneIn(3)) {
        int off3 = rnd_.OneIn(2) ? 20 * 60 + 30 : 21 * 60;
        punch[4] = Clock(18 * 60 + 30);
        punch[5] = Clock(off3);
        // From 18:30 to 20:30 is 2 hours, to 21:00 it is 2.5.
        ot = (off3 - (18 * 60 + 30)) / 60.0;
        t.otHours += ot;
      }
      if (work > 0) {
        t.workDays += 1;
        t.workHours += work;
      }
      // The comma keeps both updates under the one condition. Minutes late or early are counted on
      // weekend overtime too.
      if (late) ++t.lateTimes, t.lateMinutes += late;
      if (early) ++t.earlyTimes, t.earlyMinutes += early;
    }
    t.absentDays += absent / 8;
    t.leaveHours += leave;

    // The order must match the 19 columns named below: five for the person, the date, six punches
    // and seven results.
    auto values = Who(e);
    values.push_back(d.Text());
    for (auto& p : punch) values.push_back(p);
    values.insert(values.end(),
                  {work, int64_t{late}, int64_t{early}, ot, absent, leave, name});
    db_.Insert(table,
               {"EmpID", "Employee", "Factory", "Dept", "Team", "WkDate", "OnDuty1", "OffDuty1",
                "OnDuty2", "OffDuty2", "OnDuty3", "OffDuty3", "WorkHours", "LateMinutes",
                "EarlyMinutes", "OTHours", "AbsentHours", "LeaveHours", "HoliOTName"},
               values);
  }

  HostDbWriter& db_;
  const DemoOptions& o_;
  Random rnd_;
  std::vector<Day> days_;
  std::vector<Employee> current_, dimission_;
  int64_t lastDictId_ = 0;
  int64_t lastExRestId_ = 0;
  std::map<int64_t, int> dictSort_;  // next SortNo under each parent
};

}  // namespace

// Each entry point calls this first. DaysInMonth indexes its table with the month unchecked, and
// dates and employee numbers are laid out for four digits.
void CheckDemoOptions(const DemoOptions& options) {
  if (options.month < 1 || options.month > 12)
    throw std::invalid_argument("month must be 1 to 12, not " + std::to_string(options.month));
  if (options.year < 1900 || options.year > 9999)
    throw std::invalid_argument("year must be 1900 to 9999, not " + std::to_string(options.year));
  if (options.employeeCount < 1 || options.employeeCount > kMostDemoEmployees)
    throw std::invalid_argument("employee count must be between 1 and 9999, not " +
                                std::to_string(options.employeeCount));
}

namespace {

// The whole database, into the empty file at `file`.
void WriteDemoDatabase(const std::string& file, const DemoOptions& options) {
  SqliteWriter db(file);
  CreateHostSchema(db.handle());
  // One transaction for all rows spares SQLite a commit for each insert. If Run throws, COMMIT is
  // not reached and the exception passes to the caller.
  db.Exec("BEGIN");
  Generator(db, options).Run();
  db.Exec("COMMIT");
  // Closed inside the callback, so the database is no longer open when the atomic write goes on
  // with the file.
  db.Close();
}

// The server's answer to one question of a single number.
int64_t Count(ado::Connection& cn, const std::string& sql) {
  // Expects a result with a row. The value passes through a double, which is exact for counts up
  // to 2^53.
  return static_cast<int64_t>(cn.Execute(sql)->Fields(0).ToDouble());
}

}  // namespace

void GenerateDemoDatabase(const std::string& path, const DemoOptions& options) {
  CheckDemoOptions(options);
  kq::fs::WriteFileAtomically(path,
                              [&](const std::string& file) { WriteDemoDatabase(file, options); });
}

bool GenerateDemoDatabaseIfAbsent(const std::string& path, const DemoOptions& options) {
  CheckDemoOptions(options);
  return kq::fs::CreateFileAtomically(
      path, [&](const std::string& file) { WriteDemoDatabase(file, options); });
}

// The checks run from cheap to costly, and none of them changes the database. Kept means that a
// filled one was found and left alone.
ServerDemo WriteDemoToServer(const std::string& connectionString, const DemoOptions& options) {
  CheckDemoOptions(options);
  const auto provider = ado::ConnectionString::Parse(connectionString).Find("Provider");
  if (!provider || !EqualsIgnoringAsciiCase(*provider, "MariaDB"))
    throw std::invalid_argument("a server database is named by a MariaDB connection string "
                                "(Provider=MariaDB;Server=...;Database=...;User ID=...)");
  auto cn = ado::Connection::Create();
  try {
    cn->Open(connectionString, /*readOnly=*/false);
  } catch (const RuntimeError& e) {
    throw std::runtime_error("cannot open the server database: " + e.description());
  }
  // The plug-ins name tables in other letter cases than the schema ("PersInfo", "dict_pub").
  if (Count(*cn, "SELECT @@lower_case_table_names") == 0)
    throw std::runtime_error("the server compares table names with letter case; the plug-ins "
                             "need lower_case_table_names=1 (see docs/database.md)");
  // Asks information_schema, because a query on the table itself would raise an error when it does
  // not exist.
  const auto tableCount = [&](const std::string& name) {
    return Count(*cn, "SELECT count(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                      "DATABASE() AND TABLE_NAME = " + ado::QuoteLiteral(name));
  };
  // The Generator fills TableInfo first, in the same transaction as everything else, so rows in it
  // mean that an earlier run was committed in full. An empty TableInfo means tables without their
  // data.
  if (tableCount("TableInfo") > 0) {
    if (Count(*cn, "SELECT count(*) FROM TableInfo") > 0) return ServerDemo::Kept;
    throw std::runtime_error("the server database has the host's tables but no field dictionary "
                             "(an interrupted init?); drop those tables or name another database");
  }

  // Table definitions commit at once on the server; the rows go in one transaction. What a
  // failure leaves is removed again, table by table.
  std::vector<std::string> created;
  try {
    const auto statements = ServerSchemaStatements();
    for (size_t i = 0; i < statements.size(); ++i) {
      cn->Execute(statements[i]);
      // Recorded only after the statement succeeded, so the cleanup leaves other tables alone. The
      // statements must stand in the order of HostTables(), since the index pairs them.
      created.push_back(HostTables()[i].name);
    }
    cn->Execute("START TRANSACTION");
    ServerWriter writer(*cn);
    Generator(writer, options).Run();
    // Before COMMIT, so that rows the writer sends only now still belong to the transaction.
    writer.Flush();
    cn->Execute("COMMIT");
  } catch (const std::exception& e) {
    // The rollback precedes the drops, because DROP TABLE would commit an open transaction. Its
    // own failure, such as a lost connection, is swallowed so that the first error is the one
    // reported.
    try {
      cn->Execute("ROLLBACK");
    } catch (const std::exception&) {
    }
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
      // Each drop has its own try, so that one failure does not keep the remaining tables from
      // being removed.
      try {
        cn->Execute("DROP TABLE " + *it);
      } catch (const std::exception&) {
      }
    }
    // The exception was caught by reference, so its real type can still be asked; a RuntimeError
    // gives its message through description().
    const auto* runtime = dynamic_cast<const RuntimeError*>(&e);
    throw std::runtime_error("writing the demo data into the server database: " +
                             (runtime ? runtime->description() : std::string(e.what())));
  }
  return ServerDemo::Written;
}

}  // namespace kq::host

/*
 * Checks three small decisions made when a report is opened: which person table it reads, which
 * date sets its period, and which character encloses dates in SQL. Each is a function of its
 * arguments, so no dialog, host or clock is needed.
 */
#include "dialog/entry_rules.h"

#include <gtest/gtest.h>

namespace kq::common {
namespace {

// Monthsheet compares the whole table name, ignoring case, so one report counts as a dimission
// report. Tallysheet looks at the first three letters, again ignoring case. Nothing is trimmed, so
// " dim" does not match, and "di" is too short.
TEST(PersonTableChoice, DimissionReportsByFlavour) {
  struct Case {
    Flavour flavour;
    const char* table;
    bool dimission;
  } cases[] = {
      {Flavour::Monthsheet, "DimAttenResult", true},
      {Flavour::Monthsheet, "dimattenresult", true},
      {Flavour::Monthsheet, "DIMATTENRESULT", true},
      {Flavour::Monthsheet, "dimAttenResult2", false},
      {Flavour::Monthsheet, "DimAtten", false},
      {Flavour::Monthsheet, "AttenResult", false},
      {Flavour::Monthsheet, "DimWage", false},
      {Flavour::Monthsheet, "", false},
      {Flavour::Tallysheet, "DimWage", true},
      {Flavour::Tallysheet, "dIM", true},
      {Flavour::Tallysheet, "DimAttenResult", true},
      {Flavour::Tallysheet, "AttenResult", false},
      {Flavour::Tallysheet, "di", false},
      {Flavour::Tallysheet, " dim", false},
      {Flavour::Tallysheet, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(FlavourName(c.flavour)) + " " + c.table);
    const PersonTableChoice choice = ChoosePersonTable(c.flavour, c.table);
    EXPECT_EQ(choice.IsDimission, c.dimission);
    EXPECT_EQ(choice.PersonTable, c.dimission ? "DimissionInfo" : "Persinfo");
  }
}

// The current time of 31 January gives 1 January at midnight, while a given date is returned with
// its day and time of day untouched.
TEST(PeriodDate, ZeroDateMeansTheFirstOfTheCurrentMonth) {
  const Date now = Date::FromYmdHms(2024, 1, 31, 9, 30, 5);
  EXPECT_EQ(ChoosePeriodDate(Date(), now).serial(), Date::FromYmd(2024, 1, 1).serial());
  const Date given = Date::FromYmdHms(2021, 3, 15, 14, 0, 0);
  EXPECT_EQ(ChoosePeriodDate(given, now).serial(), given.serial());
  // Only the exact zero date counts as "no date": a time on 30 December 1899 is a date.
  EXPECT_EQ(ChoosePeriodDate(Date(0.5), now).serial(), 0.5);
}

TEST(DateQuote, ByProvider) {
  struct Case {
    const char* connection;
    // The quote in force before the call. It is returned unchanged when the provider is not
    // recognised, as the MSDASQL and empty connection cases show.
    const char* before;
    const char* expected;
  } cases[] = {
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb", "", "#"},
      {"PROVIDER=MICROSOFT.JET.OLEDB.4.0;Data Source=a.mdb", "'", "#"},
      {"Provider=SQLOLEDB.1;Server=x", "", "'"},
      {"Provider=SQLite;Data Source=/tmp/host.db", "", "'"},
      {"Provider=MariaDB;Socket=/run/kq.sock;Database=kq", "#", "'"},
      {"provider=mariadb;Server=db1;Database=kq", "", "'"},
      {"Provider=Microsoft.Jet.OLEDB.4.0", "", ""},  // no semicolon: not recognised
      {"Provider=MSDASQL;DSN=x", "", ""},
      {"Provider=MSDASQL;DSN=x", "#", "#"},
      {"", "'", "'"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DateQuoteFor(c.connection, c.before), c.expected) << c.connection;
}

}  // namespace
}  // namespace kq::common

/*
 * Derives a report's starting values from what the host supplies: person table, opening date and
 * date quote.
 */
#include "dialog/entry_rules.h"

#include "platform/basic/text.h"

namespace kq::common {

PersonTableChoice ChoosePersonTable(Flavour flavour, const std::string& report_table) {
  const std::string t = LCase(report_table);
  // A table named "DimResult" gives DimissionInfo for tallysheet but Persinfo for monthsheet.
  const bool dimission =
      flavour == Flavour::Monthsheet ? t == "dimattenresult" : t.starts_with("dim");
  if (dimission) return {"DimissionInfo", true};
  return {"Persinfo", false};
}

Date ChoosePeriodDate(Date reference, Date now) {
  if (reference != Date()) return reference;
  return Date::FromYmd(now.Year(), now.Month(), 1);
}

std::string DateQuoteFor(const std::string& connection_string, const std::string& current) {
  const std::string cs = LCase(connection_string);
  // The closing semicolon is part of the match; lower-casing both sides makes letter case
  // irrelevant.
  if (cs.find(LCase("Provider=Microsoft.Jet.OLEDB.4.0;")) != std::string::npos) return "#";
  if (cs.find(LCase("Provider=SQLOLEDB.1;")) != std::string::npos) return "'";
  if (cs.find(LCase("Provider=SQLite;")) != std::string::npos) return "'";
  if (cs.find(LCase("Provider=MariaDB;")) != std::string::npos) return "'";
  return current;
}

}  // namespace kq::common

/*
 * Composes the SELECT texts behind the employee list and the wage-type box; running them is left
 * to the callers. A tree click first has its position turned into a condition by NodeCondition and
 * then passes that to NodeQuery, while a typed search goes through SearchQuery alone. The flavour
 * decides which table, extra clauses and order apply.
 */
#include "dialog/employee_query.h"

#include "platform/ado/sql_literal.h"
#include "platform/basic/text.h"

namespace kq::common {

std::string NodeCondition(int level, const std::string& node, const std::string& parent,
                          const std::string& grandparent) {
  switch (level) {
    case 0:
      // Comparing the column with itself keeps each row whose Factory is not null, so the root
      // covers all factories.
      return " Factory=Factory";
    case 1:
      return " Factory=" + ado::QuoteLiteral(node) + " ";
    case 2:
      return " Factory=" + ado::QuoteLiteral(parent) + " AND Dept=" + ado::QuoteLiteral(node) + " ";
    case 3:
      return " Factory=" + ado::QuoteLiteral(grandparent) + " AND Dept=" + ado::QuoteLiteral(parent) +
             " AND Team=" + ado::QuoteLiteral(node) + " ";
    default:
      return "";
  }
}

std::string NodeQuery(Flavour flavour, const std::string& person_table,
                      const std::string& condition, const std::string& wage_type) {
  std::string q = "SELECT EmpID, Employee FROM " + person_table + "  WHERE " + condition;
  if (flavour == Flavour::Tallysheet) {
    const std::string w = Trim(wage_type);
    if (!w.empty()) q += " and WageType=" + ado::QuoteLiteral(w) + " ";
    q += " order by Dept,Team,EmpID";
  }
  return q;
}

std::string SearchQuery(Flavour flavour, const std::string& person_table,
                        const std::string& number, const std::string& name) {
  const bool tally = flavour == Flavour::Tallysheet;
  // The condition 1=1 lets either clause below start with AND, whichever of the two is present.
  std::string q = "SELECT EmpID, Employee FROM " + (tally ? person_table : std::string("PersInfo")) +
                  " WHERE 1=1";
  if (!number.empty())
    q += tally ? " AND EmpID LIKE " + ado::QuoteLiteral("%" + number + "%") : " AND EmpID=" + ado::QuoteLiteral(number);
  if (!name.empty()) q += " AND Employee LIKE " + ado::QuoteLiteral("%" + name + "%");
  return q;
}

std::string WageTypeQuery(const std::string& person_table) {
  // B yields the column's caption, A the entry bearing it, C that entry's children.
  return "SELECT C.SubItem FROM (TableInfo AS B INNER JOIN Dict_Pub AS A ON B.Info = A.SubItem) "
         "INNER JOIN Dict_Pub AS C ON A.ChiID = C.ParID Where B.TableName = " +
         ado::QuoteLiteral(person_table) + " And B.FieldName = 'WageType' ORDER BY C.SubItem";
}

}  // namespace kq::common

/*
 * Pins the exact SQL text for picking employees by tree node, searching them by number and name,
 * and listing wage types. NodeCondition turns a tree level and its captions into a condition,
 * which NodeQuery places in a full statement for one flavour; SearchQuery and WageTypeQuery build
 * theirs alone. Since whole strings are compared, a changed blank, letter case or clause order
 * fails a test.
 */
#include "dialog/employee_query.h"

#include <gtest/gtest.h>

namespace kq::common {
namespace {

// The arguments after the level are the node's own caption, then its parent's, then its
// grandparent's. Level 0 compares Factory with itself, which holds for each row except those where
// Factory is NULL. Levels below the team give no condition.
TEST(NodeCondition, ByLevel) {
  EXPECT_EQ(NodeCondition(0, "All", "", ""), " Factory=Factory");
  EXPECT_EQ(NodeCondition(1, "F1", "All", ""), " Factory='F1' ");
  EXPECT_EQ(NodeCondition(2, "D1", "F1", "All"), " Factory='F1' AND Dept='D1' ");
  EXPECT_EQ(NodeCondition(3, "T1", "D1", "F1"), " Factory='F1' AND Dept='D1' AND Team='T1' ");
  EXPECT_EQ(NodeCondition(4, "X", "T1", "D1"), "");
  EXPECT_EQ(NodeCondition(7, "X", "T1", "D1"), "");
}

TEST(NodeCondition, ApostropheInANameStaysInsideItsLiteral) {
  const std::string plain = NodeCondition(3, "T1", "D1", "F1");
  const std::string quoted = NodeCondition(3, "T1", "O'Neil's", "F1");
  EXPECT_EQ(quoted, " Factory='F1' AND Dept='O''Neil''s' AND Team='T1' ");
  // Apart from the doubled quotes the statement is the same as for a plain name.
  std::string undoubled = quoted;
  // The search text is ten characters long with its doubled quotes. The loop ends because the
  // replacement does not contain the text searched for.
  for (auto at = undoubled.find("O''Neil''s"); at != std::string::npos;
       at = undoubled.find("O''Neil''s"))
    undoubled.replace(at, 10, "D1");
  EXPECT_EQ(undoubled, plain);
  // With its quotes doubled, the whole input stays one literal compared with Factory, and the OR
  // in it is plain text.
  EXPECT_EQ(NodeCondition(1, "x' OR '1'='1", "", ""), " Factory='x'' OR ''1''=''1' ");
}

// Monthsheet ignores the wage type and adds no order. Tallysheet trims the wage type, leaves the
// clause out when nothing remains, and orders by department, team and number either way.
TEST(NodeQuery, ExactTexts) {
  EXPECT_EQ(NodeQuery(Flavour::Monthsheet, "Persinfo", NodeCondition(0, "R", "", ""), "W"),
            "SELECT EmpID, Employee FROM Persinfo  WHERE  Factory=Factory");
  EXPECT_EQ(NodeQuery(Flavour::Monthsheet, "DimissionInfo", " Factory='F' ", ""),
            "SELECT EmpID, Employee FROM DimissionInfo  WHERE  Factory='F' ");
  EXPECT_EQ(NodeQuery(Flavour::Tallysheet, "Persinfo", NodeCondition(3, "T", "D", "F"), "W"),
            "SELECT EmpID, Employee FROM Persinfo  WHERE  Factory='F' AND Dept='D' AND Team='T'  "
            "and WageType='W'  order by Dept,Team,EmpID");
  EXPECT_EQ(NodeQuery(Flavour::Tallysheet, "Persinfo", " Factory=Factory", "  "),
            "SELECT EmpID, Employee FROM Persinfo  WHERE  Factory=Factory order by Dept,Team,EmpID");
  EXPECT_EQ(NodeQuery(Flavour::Tallysheet, "Persinfo", " Factory=Factory", " 月薪 "),
            "SELECT EmpID, Employee FROM Persinfo  WHERE  Factory=Factory and WageType='月薪'  "
            "order by Dept,Team,EmpID");
  EXPECT_EQ(NodeQuery(Flavour::Tallysheet, "Persinfo", " Factory=Factory", "it's"),
            "SELECT EmpID, Employee FROM Persinfo  WHERE  Factory=Factory and WageType='it''s'  "
            "order by Dept,Team,EmpID");
}

// Monthsheet reads PersInfo whatever table it is given and matches the number exactly. Tallysheet
// reads the given table and matches any part of the number. Both match any part of the name, and
// an empty box adds no clause.
TEST(SearchQuery, ExactTextsPerFlavour) {
  struct Case {
    Flavour flavour;
    const char* table;
    const char* number;
    const char* name;
    const char* expected;
  } cases[] = {
      {Flavour::Monthsheet, "DimissionInfo", "0012", "",
       "SELECT EmpID, Employee FROM PersInfo WHERE 1=1 AND EmpID='0012'"},
      {Flavour::Monthsheet, "Persinfo", "", "王",
       "SELECT EmpID, Employee FROM PersInfo WHERE 1=1 AND Employee LIKE '%王%'"},
      {Flavour::Monthsheet, "Persinfo", "7", "王",
       "SELECT EmpID, Employee FROM PersInfo WHERE 1=1 AND EmpID='7' AND Employee LIKE '%王%'"},
      {Flavour::Tallysheet, "DimissionInfo", "0012", "",
       "SELECT EmpID, Employee FROM DimissionInfo WHERE 1=1 AND EmpID LIKE '%0012%'"},
      {Flavour::Tallysheet, "Persinfo", "1", "O'Brien",
       "SELECT EmpID, Employee FROM Persinfo WHERE 1=1 AND EmpID LIKE '%1%' AND Employee LIKE "
       "'%O''Brien%'"},
      {Flavour::Monthsheet, "Persinfo", "1'; DROP TABLE Persinfo; --", "",
       "SELECT EmpID, Employee FROM PersInfo WHERE 1=1 AND EmpID='1''; DROP TABLE Persinfo; --'"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SearchQuery(c.flavour, c.table, c.number, c.name), c.expected);
}

// The caption found for the table's WageType column leads to the dictionary entry of that name,
// whose children are the wage types. In the fixture's dictionary that is entry 10 with children 11
// and 12.
TEST(WageTypeQuery, NamesThePersonTable) {
  EXPECT_EQ(WageTypeQuery("Persinfo"),
            "SELECT C.SubItem FROM (TableInfo AS B INNER JOIN Dict_Pub AS A ON B.Info = A.SubItem) "
            "INNER JOIN Dict_Pub AS C ON A.ChiID = C.ParID Where B.TableName = 'Persinfo' And "
            "B.FieldName = 'WageType' ORDER BY C.SubItem");
}

}  // namespace
}  // namespace kq::common

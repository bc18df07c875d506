#pragma once
#include <string>
#include <vector>

namespace kq::tallysheet {

// The records a summary reports on: `condition` unchanged when it is not empty (condition
// mode), otherwise "EmpID in ('', ...)" with each employee number as a string literal,
// quotes doubled; no numbers give "EmpID in ('')".
std::string SummaryCondition(const std::vector<std::string>& employeeIds,
                             const std::string& condition);

// The summary query as its pieces join, two blanks before "from" and one blank at the end
// included. Year and month are compared as text, so the month keeps its leading zero.
std::string SummaryQueryText(const std::string& selectList, const std::string& reportTable,
                             const std::string& condition, const std::string& yearText,
                             const std::string& monthText);

// The number of records the same query would give, as one column `n`: asked first, so that
// more records than a report holds are refused before they are read.
std::string SummaryCountText(const std::string& reportTable, const std::string& condition,
                             const std::string& yearText, const std::string& monthText);

}  // namespace kq::tallysheet

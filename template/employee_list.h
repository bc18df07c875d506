#pragma once
#include <string>
#include <vector>

namespace kq::common {

// The employee numbers as the engines' queries list them after "EmpID in ": an empty-text
// entry first, then each number as a string literal with its quotes doubled, e.g.
// ('','0012','0031'); no numbers give ('').
std::string EmployeeListText(const std::vector<std::string>& employeeIds);

}  // namespace kq::common

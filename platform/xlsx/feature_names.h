#pragma once
// The package's names for the model's validation, rule and filter enumerations, by number.
#include <string_view>

namespace kq::xlsx {

// By workbook::ValidationType, ValidationOperator and ValidationErrorStyle.
inline constexpr std::string_view kValidationTypes[] = {"none", "whole", "decimal", "list",
                                                        "date", "time",  "textLength", "custom"};
inline constexpr std::string_view kValidationOperators[] = {
    "between", "notBetween", "equal", "notEqual", "greaterThan", "lessThan", "greaterThanOrEqual", "lessThanOrEqual"};
inline constexpr std::string_view kErrorStyles[] = {"stop", "warning", "information"};
// By workbook::ConditionOperator (None has no name).
inline constexpr std::string_view kRuleOperators[] = {
    "",         "between",  "notBetween",         "equal",          "notEqual",
    "greaterThan", "lessThan", "greaterThanOrEqual", "lessThanOrEqual"};
// By workbook::FilterOperator (from 1).
inline constexpr std::string_view kFilterOperators[] = {
    "", "lessThan", "equal", "lessThanOrEqual", "greaterThan", "notEqual", "greaterThanOrEqual"};

}  // namespace kq::xlsx

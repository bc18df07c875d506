#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/basic/api.h"
#include "platform/basic/date.h"
#include "platform/basic/unknown.h"

namespace kq {

enum class VarType { Empty, Null, Boolean, Integer, Long, Double, Date, String, Object, Array };

// A value of the original runtime: what automation calls pass and what fields and cells hold.
// Conversions follow the runtime: numbers round half to even into whole types, a text that
// is not numeric raises 13 "Type mismatch", a result out of range raises 6 "Overflow",
// Null where a value is needed raises 94 "Invalid use of Null".
class KQ_API Variant {
 public:
  using Array = std::vector<Variant>;

  Variant() = default;  // Empty
  static Variant MakeNull();
  Variant(bool v) : v_(v) {}
  Variant(int16_t v) : v_(v) {}
  Variant(int32_t v) : v_(v) {}
  Variant(double v) : v_(v) {}
  Variant(Date v) : v_(v) {}
  Variant(std::string v) : v_(std::move(v)) {}
  Variant(const char* v) : v_(std::string(v)) {}
  Variant(Ref<IUnknown> v) : v_(std::move(v)) {}
  template <class T>
  Variant(const Ref<T>& v) : v_(Ref<IUnknown>(v)) {}
  Variant(Array v) : v_(std::make_shared<Array>(std::move(v))) {}

  VarType type() const;
  bool IsEmpty() const { return type() == VarType::Empty; }
  bool IsNull() const { return type() == VarType::Null; }
  bool IsObject() const { return type() == VarType::Object; }
  // The runtime's IsNumeric: Empty, Booleans, numbers, and texts that read as numbers;
  // not Null, dates, objects or arrays.
  bool IsNumeric() const;

  // Conversions (CBool, CInt, CLng, CDbl, CDate, CStr). Empty converts as 0 or "";
  // True is -1; a text converts when it is numeric (IsNumericText), CBool also takes "True"
  // and "False", CDate also takes what Date::Parse reads; objects and arrays raise 13.
  bool ToBool() const;
  int16_t ToInt16() const;
  int32_t ToInt32() const;
  double ToDouble() const;
  Date ToDate() const;
  // CStr: Empty gives "", Boolean "True"/"False", numbers with at most 15 significant digits
  // ("8.5", "0.3" for 0.1 + 0.2, "1E+16"), dates as "YYYY-MM-DD" with " HH:MM:SS" when there
  // is a time of day, a time on the zero date alone as "HH:MM:SS" (the zero date: "00:00:00").
  // Objects and arrays raise 13.
  std::string ToString() const;
  // The object held, or nullptr when this is not an object (Nothing is an empty object).
  Ref<IUnknown> ToObject() const;
  const Array& ToArray() const;  // raises 13 when not an array

  // The raw value, for code that switches on type().
  const std::variant<std::monostate, std::nullptr_t, bool, int16_t, int32_t, double, Date,
                     std::string, Ref<IUnknown>, std::shared_ptr<Array>>&
  raw() const {
    return v_;
  }

  // The runtime's "=" for two values: numbers, dates, Booleans and numeric texts compare as
  // numbers (Empty as 0, or as "" against a text), two texts as texts (exact), a date and a
  // date text as dates, objects by identity; a Null on either side is never equal. Any other
  // text against a number is unequal. Arrays raise 13.
  bool Equals(const Variant& other) const;

 private:
  std::variant<std::monostate, std::nullptr_t, bool, int16_t, int32_t, double, Date, std::string,
               Ref<IUnknown>, std::shared_ptr<Array>>
      v_;
};

}  // namespace kq

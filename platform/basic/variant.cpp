#include "platform/basic/variant.h"

#include <cmath>
#include <limits>

#include "platform/basic/ascii_case.h"
#include "platform/basic/number.h"
#include "platform/basic/runtime_error.h"

namespace kq {

namespace {

// Raw alternative indices, in the order of VarType.
static_assert(std::variant_size_v<std::decay_t<decltype(std::declval<Variant>().raw())>> == 10);

// Being noreturn, these two can end a switch case without a break: control cannot run on into the
// next case.
[[noreturn]] void TypeMismatch() { throw RuntimeError(ErrorNumber::kTypeMismatch); }
[[noreturn]] void InvalidUseOfNull() { throw RuntimeError(ErrorNumber::kInvalidUseOfNull); }

// The runtime's calendar: 1 January 100 .. 31 December 9999 (whole days of the serial).
constexpr double kFirstSerialDay = -657434;
constexpr double kLastSerialDay = 2958465;

Date DateFromNumber(double v) {
  // Truncation lets the time of day through on the last day: 2958465.75 passes, 2958466 overflows.
  // NaN needs the finite test, as it would pass both comparisons.
  if (!std::isfinite(v) || std::trunc(v) < kFirstSerialDay || std::trunc(v) > kLastSerialDay)
    throw RuntimeError(ErrorNumber::kOverflow);
  return Date(v);
}

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

template <class T>
T ToWhole(const Variant& v) {
  const double rounded = RoundHalfEven(v.ToDouble());
  // The range is tested after rounding: for int16_t, 32767.4 gives 32767, but 32767.5 rounds to
  // 32768 and overflows. The negated form also rejects NaN, and the cast below is undefined for a
  // value out of range.
  if (!(rounded >= std::numeric_limits<T>::min() && rounded <= std::numeric_limits<T>::max()))
    throw RuntimeError(ErrorNumber::kOverflow);
  return static_cast<T>(rounded);
}

// True for the types that "=" compares by value as numbers: Empty counts as 0.
bool IsNumberLike(VarType t) {
  switch (t) {
    case VarType::Empty:
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Double:
    case VarType::Date:
      return true;
    default:
      return false;
  }
}

}  // namespace

Variant Variant::MakeNull() {
  Variant v;
  v.v_ = nullptr;
  return v;
}

// Relies on VarType listing its values in the order of the variant's alternatives; the assertion
// above checks their number, not their order.
VarType Variant::type() const { return static_cast<VarType>(v_.index()); }

bool Variant::IsNumeric() const {
  switch (type()) {
    case VarType::Empty:
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Double:
      return true;
    case VarType::String:
      return IsNumericText(std::get<std::string>(v_));
    default:  // Null, Date, Object, Array
      return false;
  }
}

bool Variant::ToBool() const {
  switch (type()) {
    case VarType::Null:
      InvalidUseOfNull();
    case VarType::Boolean:
      return std::get<bool>(v_);
    case VarType::String: {
      const std::string t = Trimmed(std::get<std::string>(v_));
      if (EqualsIgnoringAsciiCase(t, "true")) return true;
      if (EqualsIgnoringAsciiCase(t, "false")) return false;
      return ToDouble() != 0;
    }
    default:
      return ToDouble() != 0;
  }
}

int16_t Variant::ToInt16() const {
  if (type() == VarType::Integer) return std::get<int16_t>(v_);
  return ToWhole<int16_t>(*this);
}

int32_t Variant::ToInt32() const {
  if (type() == VarType::Long) return std::get<int32_t>(v_);
  if (type() == VarType::Integer) return std::get<int16_t>(v_);
  return ToWhole<int32_t>(*this);
}

double Variant::ToDouble() const {
  switch (type()) {
    case VarType::Empty:
      return 0;
    case VarType::Null:
      InvalidUseOfNull();
    case VarType::Boolean:
      // True is -1, so it also becomes -1 as a whole number.
      return std::get<bool>(v_) ? -1 : 0;
    case VarType::Integer:
      return std::get<int16_t>(v_);
    case VarType::Long:
      return std::get<int32_t>(v_);
    case VarType::Double:
      return std::get<double>(v_);
    case VarType::Date:
      return std::get<Date>(v_).serial();
    case VarType::String: {
      std::optional<double> n = ParseNumber(std::get<std::string>(v_));
      if (!n) TypeMismatch();
      // Text such as "1E999" is well formed but too large, hence overflow and not a type mismatch.
      if (!std::isfinite(*n)) throw RuntimeError(ErrorNumber::kOverflow);
      return *n;
    }
    default:
      TypeMismatch();
  }
}

Date Variant::ToDate() const {
  switch (type()) {
    case VarType::Null:
      InvalidUseOfNull();
    case VarType::Date:
      return std::get<Date>(v_);
    case VarType::String: {
      const std::string& s = std::get<std::string>(v_);
      // Numeric text is taken as a serial before it is tried as a date: "1.5" is 31 December 1899,
      // 12:00.
      if (IsNumericText(s)) return DateFromNumber(ToDouble());
      return Date::Parse(s);
    }
    case VarType::Object:
    case VarType::Array:
      TypeMismatch();
    default:
      return DateFromNumber(ToDouble());
  }
}

std::string Variant::ToString() const {
  switch (type()) {
    case VarType::Empty:
      return "";
    case VarType::Null:
      InvalidUseOfNull();
    case VarType::Boolean:
      return std::get<bool>(v_) ? "True" : "False";
    case VarType::Integer:
      return std::to_string(std::get<int16_t>(v_));
    case VarType::Long:
      return std::to_string(std::get<int32_t>(v_));
    case VarType::Double:
      return FormatNumber(std::get<double>(v_));
    case VarType::Date: {
      const Date d = std::get<Date>(v_);
      const bool has_time = d.Hour() != 0 || d.Minute() != 0 || d.Second() != 0;
      // The zero date is shown as a time alone, even at midnight, so this test comes before
      // has_time: serial 0.5 gives "12:00:00", serial 1 gives "1899-12-31".
      if (d.DatePart().serial() == 0) return d.Format("hh:nn:ss");
      return has_time ? d.Format("yyyy-mm-dd hh:nn:ss") : d.Format("yyyy-mm-dd");
    }
    case VarType::String:
      return std::get<std::string>(v_);
    default:
      TypeMismatch();
  }
}

Ref<IUnknown> Variant::ToObject() const {
  // Other types, Null included, give an empty reference without raising, so the caller must test
  // the result.
  if (type() != VarType::Object) return nullptr;
  return std::get<Ref<IUnknown>>(v_);
}

// The reference points into the shared array and is valid only while some owner keeps that array
// alive.
const Variant::Array& Variant::ToArray() const {
  if (type() != VarType::Array) TypeMismatch();
  return *std::get<std::shared_ptr<Array>>(v_);
}

bool Variant::Equals(const Variant& other) const {
  // Record values and cells are Long and Double above all; a report compares each one it
  // writes, so those two meet without the general conversions.
  const auto plainNumber = [](const auto& v, double& out) {
    if (const int32_t* i = std::get_if<int32_t>(&v)) {
      out = *i;
      return true;
    }
    if (const double* d = std::get_if<double>(&v)) {
      out = *d;
      return true;
    }
    return false;
  };
  double x = 0, y = 0;
  if (plainNumber(v_, x) && plainNumber(other.v_, y)) return x == y;

  const VarType a = type(), b = other.type();
  // Null is unequal to everything, itself included. Testing it before Array means Null against an
  // Array gives false instead of raising.
  if (a == VarType::Null || b == VarType::Null) return false;
  if (a == VarType::Array || b == VarType::Array) TypeMismatch();
  // Objects are equal when they are the same pointer; an object never equals a value of another
  // type.
  if (a == VarType::Object || b == VarType::Object)
    return a == b && std::get<Ref<IUnknown>>(v_) == std::get<Ref<IUnknown>>(other.v_);
  // Two texts compare byte by byte, so "1" and "1.0" differ even though each equals the number 1.
  if (a == VarType::String && b == VarType::String)
    return std::get<std::string>(v_) == std::get<std::string>(other.v_);
  if (IsNumberLike(a) && IsNumberLike(b)) return ToDouble() == other.ToDouble();

  // One side is a text, the other a number, a date or Empty.
  const Variant& text = a == VarType::String ? *this : other;
  const Variant& value = a == VarType::String ? other : *this;
  const std::string& s = std::get<std::string>(text.v_);
  // Empty equals the number 0 but not the text "0", so it must be settled before the text is read
  // as a number.
  if (value.IsEmpty()) return s.empty();
  // A numeric text is read once, not once to see that it is one and again for its value.
  if (const std::optional<double> n = ParseNumber(s); n && std::isfinite(*n))
    return value.ToDouble() == *n;
  // A text that is no date makes the two unequal, so the error from Parse is swallowed here.
  if (value.type() == VarType::Date) {
    try {
      return Date::Parse(s) == std::get<Date>(value.v_);
    } catch (const RuntimeError&) {
      return false;
    }
  }
  return false;
}

}  // namespace kq

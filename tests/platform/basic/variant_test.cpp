/*
 * Pins down the conversions and comparisons of Variant, a value that can hold nothing, Null, a
 * boolean, a number, a date, a text, an object or an array. Most tests walk a table of values and
 * expected results, and failures are checked by runtime error number. The object tests use
 * CountedObject, whose visible count shows each reference a Variant takes or gives back.
 */
#include "platform/basic/variant.h"

#include <gtest/gtest.h>

#include "tests/platform/basic/counted_object.h"
#include "tests/platform/basic/expect_runtime_error.h"

namespace kq {
namespace {

// Null differs from the Empty of a default Variant: Empty converts to 0 or "", while Null raises
// an error in the conversions tested below.
const Variant kNull = Variant::MakeNull();

TEST(VariantTest, TypesOfEachKind) {
  EXPECT_EQ(Variant().type(), VarType::Empty);
  EXPECT_EQ(kNull.type(), VarType::Null);
  EXPECT_EQ(Variant(true).type(), VarType::Boolean);
  // The C++ type picks the kind: int16_t gives Integer and a plain int gives Long, however small
  // the value.
  EXPECT_EQ(Variant(int16_t{1}).type(), VarType::Integer);
  EXPECT_EQ(Variant(1).type(), VarType::Long);
  EXPECT_EQ(Variant(1.0).type(), VarType::Double);
  EXPECT_EQ(Variant(Date(1)).type(), VarType::Date);
  EXPECT_EQ(Variant("x").type(), VarType::String);
  // An empty Ref still makes an Object, not Empty or Null.
  EXPECT_EQ(Variant(Ref<IUnknown>()).type(), VarType::Object);
  EXPECT_EQ(Variant(Variant::Array{1, "a"}).type(), VarType::Array);
}

TEST(VariantTest, WholeNumbersRoundHalvesToEven) {
  // Each value fits 16 bits after rounding, so ToInt16 and ToInt32 must agree. Texts are parsed
  // first and then rounded alike: " 3.5 " gives 4. True counts as -1, and a date rounds its
  // serial, 300.75 to 301.
  const struct {
    Variant value;
    int32_t rounded;
  } cases[] = {
      {2.5, 2},      {3.5, 4},        {-2.5, -2},      {-3.5, -4},    {0.5, 0},
      {1.5, 2},      {2.4999, 2},     {2.5001, 3},     {"2.5", 2},    {" 3.5 ", 4},
      {"-0.5", 0},   {true, -1},      {false, 0},      {Variant(), 0}, {Date(300.75), 301},
      {int16_t{-7}, -7}, {32766.5, 32766}, {-32768.5, -32768}, {"1e3", 1000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.ToInt16(), c.rounded) << c.value.ToString();
    EXPECT_EQ(c.value.ToInt32(), c.rounded) << c.value.ToString();
  }
  // The tie goes down to the even 2147483646 and so still fits.
  EXPECT_EQ(Variant(2147483646.5).ToInt32(), 2147483646);
  EXPECT_EQ(Variant(-2147483648.5).ToInt32(), INT32_MIN);
  EXPECT_EQ(Variant(32768).ToInt32(), 32768);
}

TEST(VariantTest, WholeNumbersOverflowAtTheEdges) {
  // The range is tested after rounding: 32767.5 ties up to the even 32768 and overflows, while
  // 32767.4 below becomes 32767. Likewise -32768.6 becomes -32769, though -32768.5 in the table
  // above ties to -32768 and fits.
  for (const Variant& v : {Variant(32767.5), Variant(32768), Variant(-32769), Variant(-32768.6),
                           Variant("40000"), Variant(1e300), Variant(Date(45292))})
    EXPECT_RUNTIME_ERROR(v.ToInt16(), ErrorNumber::kOverflow);
  // 2147483647.5 rounds to 2147483648, one past the largest int32_t.
  for (const Variant& v : {Variant(2147483647.5), Variant(-2147483649.0), Variant("3e9")})
    EXPECT_RUNTIME_ERROR(v.ToInt32(), ErrorNumber::kOverflow);
  EXPECT_EQ(Variant(32767.4).ToInt16(), 32767);
  EXPECT_EQ(Variant(-32768).ToInt16(), -32768);
}

TEST(VariantTest, ConversionsRaiseTheRuntimesErrors) {
  // An empty or blank text is a mismatch, not zero, unlike an Empty Variant.
  for (const char* text : {"abc", "", " ", "1,5", "12abc", "1 2"}) {
    const Variant v(text);
    EXPECT_RUNTIME_ERROR(v.ToInt16(), ErrorNumber::kTypeMismatch);
    EXPECT_RUNTIME_ERROR(v.ToInt32(), ErrorNumber::kTypeMismatch);
    EXPECT_RUNTIME_ERROR(v.ToDouble(), ErrorNumber::kTypeMismatch);
    EXPECT_RUNTIME_ERROR(v.ToBool(), ErrorNumber::kTypeMismatch);
  }
  EXPECT_RUNTIME_ERROR(kNull.ToInt16(), ErrorNumber::kInvalidUseOfNull);
  EXPECT_RUNTIME_ERROR(kNull.ToInt32(), ErrorNumber::kInvalidUseOfNull);
  EXPECT_RUNTIME_ERROR(kNull.ToDouble(), ErrorNumber::kInvalidUseOfNull);
  EXPECT_RUNTIME_ERROR(kNull.ToBool(), ErrorNumber::kInvalidUseOfNull);
  EXPECT_RUNTIME_ERROR(kNull.ToDate(), ErrorNumber::kInvalidUseOfNull);
  EXPECT_RUNTIME_ERROR(kNull.ToString(), ErrorNumber::kInvalidUseOfNull);
  // The text is a well-formed number, so the error is overflow and not type mismatch.
  EXPECT_RUNTIME_ERROR(Variant("1e400").ToDouble(), ErrorNumber::kOverflow);
  EXPECT_RUNTIME_ERROR(Variant(Ref<IUnknown>()).ToDouble(), ErrorNumber::kTypeMismatch);
  EXPECT_RUNTIME_ERROR(Variant(Variant::Array{}).ToString(), ErrorNumber::kTypeMismatch);
  EXPECT_RUNTIME_ERROR(Variant(1).ToArray(), ErrorNumber::kTypeMismatch);
}

TEST(VariantTest, IsNumericAsTheRuntime) {
  const struct {
    Variant value;
    bool numeric;
  } cases[] = {
      {Variant(), true},  {kNull, false},        {true, true},        {int16_t{3}, true},
      {7, true},          {3.5, true},           {Date(45292), false}, {" 12 ", true},
      {"-1.5e3", true},   {"", false},           {"1a", false},       {Ref<IUnknown>(), false},
      {Variant::Array{}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.IsNumeric(), c.numeric) << int(c.value.type());
}

TEST(VariantTest, EqualsComparesNumbersDatesAndNumericTextsAsNumbers) {
  // Empty equals both 0 and "" but not "0", so equality is not transitive. Null equals nothing,
  // itself included. A text beside a number or date is read as a number or date: "2024-01-01" is
  // serial 45292. Two texts are compared as they stand, with letter case.
  const struct {
    Variant a, b;
    bool equal;
  } cases[] = {
      {0, "0", true},
      {0, "0.0", true},
      {0, " 0 ", true},
      {0.0, "-0", true},
      {0, "", false},
      {0, "abc", false},
      {0, "1e400", false},  // numeric, but past every double
      {Variant(), 0, true},
      {Variant(), 0.0, true},
      {Variant(), "", true},
      {Variant(), "0", false},
      {Variant(), Variant(), true},
      {Date(0), 0, true},
      {Date(0), "0", true},
      {Date(0), "00:00:00", true},
      {Date(45292), "45292", true},
      {Date(45292), "2024-01-01", true},
      {Date(45292), "2024-01-02", false},
      {Date(45292), 45292.0, true},
      {kNull, kNull, false},
      {kNull, 0, false},
      {kNull, Variant(), false},
      {"a", "a", true},
      {"a", "A", false},
      {"8", "8.0", false},  // two texts compare as texts
      {8, "8.0", true},
      {0.5, ".5", true},
      {int16_t{1}, 1.0, true},
      {1, 1.5, false},
      {7, 7.0, true},
      {-0.0, 0, true},
      {2147483647, 2147483647.0, true},
      {2147483647, 2147483646, false},
      {true, -1, true},
      {true, "-1", true},
      {false, 0, true},
      {"考勤", "考勤", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.Equals(c.b), c.equal) << int(c.a.type()) << " vs " << int(c.b.type());
    // Equality must not depend on which side holds the text, date or Empty.
    EXPECT_EQ(c.b.Equals(c.a), c.equal) << "reversed " << int(c.b.type());
  }
}

TEST(VariantTest, EqualsOnObjectsIsIdentityAndArraysMismatch) {
  // These live on the stack, which works because CountedObject's Release only lowers the count and
  // deletes nothing.
  testing::CountedObject one, two;
  const Variant a(Ref<IUnknown>::Share(&one));
  // A second Variant around the same object: equality follows the object's address, not the
  // Variant that holds it.
  const Variant a_again(Ref<IUnknown>::Share(&one));
  const Variant b(Ref<IUnknown>::Share(&two));
  EXPECT_TRUE(a.Equals(a_again));
  EXPECT_FALSE(a.Equals(b));
  EXPECT_FALSE(a.Equals(0));
  EXPECT_RUNTIME_ERROR(Variant(Variant::Array{1}).Equals(Variant(Variant::Array{1})),
                       ErrorNumber::kTypeMismatch);
}

TEST(VariantTest, ToStringAsCStr) {
  // A date at midnight prints only its day, and one on day 0 only its time. In -1.25 the day part
  // is -1, 1899-12-29, and the fraction counts forward from midnight, giving 06:00.
  const struct {
    Variant value;
    const char* text;
  } cases[] = {
      {Variant(), ""},
      {true, "True"},
      {false, "False"},
      {int16_t{-5}, "-5"},
      {2147483647, "2147483647"},
      {8.5, "8.5"},
      {1e16, "1E+16"},
      {0.1 + 0.2, "0.3"},
      {Date(45296), "2024-01-05"},
      {Date::FromYmdHms(2024, 1, 5, 9, 3, 7), "2024-01-05 09:03:07"},
      {Date(0), "00:00:00"},
      {Date(0.5), "12:00:00"},
      {Date(-1.25), "1899-12-29 06:00:00"},
      {"考勤（日报）", "考勤（日报）"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.ToString(), c.text);
}

TEST(VariantTest, ToDateFromTextsAndNumbers) {
  EXPECT_EQ(Variant("2024-01-05").ToDate().serial(), 45296);
  EXPECT_EQ(Variant("00:00:00").ToDate().serial(), 0);
  EXPECT_EQ(Variant("45296.5").ToDate().serial(), 45296.5);
  EXPECT_EQ(Variant(45296).ToDate().serial(), 45296);
  EXPECT_EQ(Variant().ToDate().serial(), 0);
  // February 30 is no day, so the text is refused instead of rolling over into March.
  EXPECT_RUNTIME_ERROR(Variant("2024-02-30").ToDate(), ErrorNumber::kTypeMismatch);
  EXPECT_RUNTIME_ERROR(Variant("abc").ToDate(), ErrorNumber::kTypeMismatch);
  EXPECT_RUNTIME_ERROR(Variant(1e7).ToDate(), ErrorNumber::kOverflow);
  // Serial -657434 is the first day of year 100, so this is one day too early. The -657434.5 below
  // is noon of that first day, because the fraction counts forward, and is accepted.
  EXPECT_RUNTIME_ERROR(Variant(-657435.0).ToDate(), ErrorNumber::kOverflow);
  EXPECT_EQ(Variant(-657434.5).ToDate().Year(), 100);
  // A date read back from its own text is the same date.
  const Date d = Date::FromYmdHms(2024, 2, 29, 23, 59, 59);
  EXPECT_EQ(Variant(Variant(d).ToString()).ToDate(), d);
}

TEST(VariantTest, ToBoolFromTextsAndNumbers) {
  // Any number but zero is true without rounding first: 0.1 is true although ToInt32 would make it
  // 0. The words True and False match in either letter case, with blanks around them allowed.
  const struct {
    Variant value;
    bool b;
  } cases[] = {
      {"True", true}, {"false", false}, {" TRUE ", true}, {"0", false}, {"-2", true},
      {0.0, false},   {0.1, true},      {Variant(), false}, {Date(0), false}, {Date(1), true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.ToBool(), c.b) << c.value.ToString();
}

TEST(VariantTest, HoldsObjectsByReference) {
  testing::CountedObject object;
  {
    // Share takes a reference of its own beside the one the object started with: 1 becomes 2.
    // Copying the Variant makes it 3, and ToObject hands out a fourth.
    Variant v(Ref<testing::CountedObject>::Share(&object));
    EXPECT_TRUE(v.IsObject());
    EXPECT_EQ(object.count, 2u);
    Variant copy = v;
    EXPECT_EQ(object.count, 3u);
    Ref<IUnknown> held = copy.ToObject();
    EXPECT_EQ(held.get(), &object);
    EXPECT_EQ(object.count, 4u);
  }
  // held, copy and v each gave back one reference at the end of the block, leaving the initial
  // one.
  EXPECT_EQ(object.count, 1u);
  // ToObject on a value that is no object returns an empty Ref and raises nothing.
  EXPECT_FALSE(Variant(5).ToObject());
  EXPECT_FALSE(Variant(Ref<IUnknown>()).ToObject()) << "Nothing is an empty object";
}

TEST(VariantTest, ArraysHoldValues) {
  const Variant v(Variant::Array{1, "a", Variant::MakeNull()});
  ASSERT_EQ(v.ToArray().size(), 3u);
  EXPECT_EQ(v.ToArray()[0].ToInt32(), 1);
  EXPECT_EQ(v.ToArray()[1].ToString(), "a");
  EXPECT_TRUE(v.ToArray()[2].IsNull());
}

}  // namespace
}  // namespace kq

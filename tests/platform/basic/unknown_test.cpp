/*
 * Checks the identifier type used to name interfaces and the smart pointer that manages references
 * to counted objects. The identifier tests go from text to bytes and back and reject malformed
 * text. The pointer tests use an object on the stack with a visible count, and compare that count
 * after each copy, move, query or release.
 */
#include "platform/basic/unknown.h"

#include <gtest/gtest.h>

#include "tests/platform/basic/counted_object.h"
#include "tests/platform/basic/expect_runtime_error.h"

namespace kq {
namespace {

using testing::CountedObject;

// Bytes are stored in the order in which they are written, so the first group 0123abcd puts 0x01
// at index 0 and 0xCD at index 3. Input may mix letter case, output is in capitals, and ordering
// follows the value, here decided by the last digit.
TEST(GuidTest, ParsesAndWritesTheBracedForm) {
  const Guid g = Guid::Parse("{0123abcd-4567-89ef-FEDC-BA9876543210}");
  EXPECT_EQ(g.bytes[0], 0x01);
  EXPECT_EQ(g.bytes[3], 0xCD);
  EXPECT_EQ(g.bytes[8], 0xFE);
  EXPECT_EQ(g.bytes[15], 0x10);
  EXPECT_EQ(g.ToString(), "{0123ABCD-4567-89EF-FEDC-BA9876543210}");
  EXPECT_EQ(Guid::Parse(g.ToString()), g);
  EXPECT_NE(Guid::Parse("{0123ABCD-4567-89EF-FEDC-BA9876543211}"), g);
  EXPECT_LT(Guid::Parse("{0123ABCD-4567-89EF-FEDC-BA9876543210}"),
            Guid::Parse("{0123ABCD-4567-89EF-FEDC-BA9876543211}"));
}

TEST(GuidTest, UnknownHasTheWellKnownIdentifier) {
  EXPECT_EQ(IID_IUnknown.ToString(), "{00000000-0000-0000-C000-000000000046}");
  EXPECT_EQ(Guid::Parse("{00000000-0000-0000-c000-000000000046}"), IID_IUnknown);
}

// The rows break one rule at a time: length, braces, dash positions or hex digits. The row with
// the shifted dash has the correct total length, so checking the length alone is not enough.
TEST(GuidTest, BadTextRaises5) {
  for (const char* text : {"", "{}", "0123ABCD-4567-89EF-FEDC-BA9876543210",
                           "{0123ABCD-4567-89EF-FEDC-BA987654321}",
                           "{0123ABCD-4567-89EF-FEDC-BA98765432100}",
                           "{0123ABCD+4567-89EF-FEDC-BA9876543210}",
                           "{0123ABC-D4567-89EF-FEDC-BA9876543210}",
                           "{0123ABCD-4567-89EF-FEDC-BA987654321G}",
                           "(0123ABCD-4567-89EF-FEDC-BA9876543210)"})
    EXPECT_RUNTIME_ERROR(Guid::Parse(text), ErrorNumber::kInvalidCall);
}

TEST(RefTest, CountsReferencesLikeComPointers) {
  CountedObject object;
  {
    Ref<CountedObject> adopted = Ref<CountedObject>::Adopt(&object);
    EXPECT_EQ(object.count, 1u) << "adopting takes over the creator's reference";
    Ref<CountedObject> copy = adopted;
    EXPECT_EQ(object.count, 2u);
    Ref<CountedObject> moved = std::move(copy);
    EXPECT_EQ(object.count, 2u);
    // A move hands the reference over without changing the count and must leave the source empty,
    // or the same reference would be dropped twice.
    EXPECT_FALSE(copy);
    Ref<IUnknown> base = moved;
    EXPECT_EQ(object.count, 3u);
    base = nullptr;
    EXPECT_EQ(object.count, 2u);
    Ref<CountedObject> shared = Ref<CountedObject>::Share(&object);
    EXPECT_EQ(object.count, 3u);
    EXPECT_EQ(shared, adopted);
    // detach gives up ownership without releasing, so the count stays at 3 and the caller owes the
    // Release below.
    CountedObject* raw = shared.detach();
    EXPECT_EQ(raw, &object);
    EXPECT_EQ(object.count, 3u);
    raw->Release();
  }
  // Only adopted and moved still held references at the end of the block, and dropping them takes
  // the count from 2 to 0.
  EXPECT_EQ(object.count, 0u);
}

TEST(RefTest, QueryAsAsksForTheInterface) {
  CountedObject object;
  Ref<IUnknown> unknown = Ref<IUnknown>::Adopt(&object);
  {
    // The query adds a reference of its own, which goes away with the inner block and leaves the
    // one held by unknown.
    Ref<CountedObject> same = QueryAs<CountedObject>(unknown);
    ASSERT_TRUE(same);
    EXPECT_EQ(same.get(), &object);
    EXPECT_EQ(object.count, 2u);
  }
  EXPECT_EQ(object.count, 1u);
  // Querying through an empty pointer gives an empty result instead of a call on null.
  EXPECT_FALSE(QueryAs<CountedObject>(Ref<IUnknown>()));
}

}  // namespace
}  // namespace kq

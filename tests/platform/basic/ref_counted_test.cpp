/*
 * Checks the life cycle of an object that counts its own references and deletes itself when the
 * last one goes. The probe object sets a flag owned by the test from its destructor, so deletion
 * can be observed without touching freed memory. The tests drive the count by hand, through
 * interface queries and from several threads.
 */
#include "platform/basic/ref_counted.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kq {
namespace {

class IProbe : public IUnknown {
 public:
  static const Guid& Iid() {
    static const Guid iid = Guid::Parse("{3B0E55C1-7A52-4C0E-9B7E-2D6A0C1F0A11}");
    return iid;
  }
};

// Tells its owner when it is gone.
class Probe final : public RefCounted<IProbe> {
 public:
  explicit Probe(bool& gone) : gone_(gone) {}
  IUnknown* QueryInterface(const Guid& iid) override { return AnswerIf(iid, {Iid()}); }

 private:
  // Being private, it rules out stack objects and a delete from outside, which leaves Release as
  // the way to end a probe.
  ~Probe() override { gone_ = true; }
  bool& gone_;
};

const Guid kOther = Guid::Parse("{00000000-0000-0000-0000-0000000000AB}");

TEST(RefCountedTest, StartsAtOneAndDeletesItselfAtZero) {
  bool gone = false;
  Probe* p = new Probe(gone);
  EXPECT_EQ(p->AddRef(), 2u);
  EXPECT_EQ(p->Release(), 1u);
  EXPECT_FALSE(gone);
  EXPECT_EQ(p->Release(), 0u);
  EXPECT_TRUE(gone);
}

TEST(RefCountedTest, QueryInterfaceAnswersItsInterfacesWithTheCountRaised) {
  bool gone = false;
  {
    Ref<IProbe> probe = Ref<IProbe>::Adopt(new Probe(gone));
    // The query returns a pointer whose reference is already counted, so it is adopted; sharing it
    // would add a second count that nobody drops.
    Ref<IUnknown> unknown = Ref<IUnknown>::Adopt(probe->QueryInterface(IID_IUnknown));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown.get(), static_cast<IUnknown*>(probe.get()));
    Ref<IProbe> again = QueryAs<IProbe>(unknown);
    EXPECT_EQ(again, probe);
    EXPECT_EQ(probe->QueryInterface(kOther), nullptr);
    // probe, unknown and again hold three references and this call adds the fourth. The Release
    // below balances it, otherwise the object would outlive the block.
    EXPECT_EQ(probe->AddRef(), 4u) << "three references held, a refused query took none";
    probe->Release();
  }
  EXPECT_TRUE(gone);
}

TEST(RefCountedTest, ReferencesMayBeTakenAndDroppedOnSeveralThreads) {
  bool gone = false;
  Ref<IProbe> probe = Ref<IProbe>::Adopt(new Probe(gone));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // Each pass raises and drops the shared count once, 40000 pairs over four threads. Lost
      // updates would show as an early deletion or a wrong count after the joins.
      for (int i = 0; i < 10000; ++i) Ref<IProbe> copy = probe;
    });
  for (auto& t : threads) t.join();
  EXPECT_FALSE(gone);
  EXPECT_EQ(probe->AddRef(), 2u);
  probe->Release();
  probe.reset();
  EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace kq

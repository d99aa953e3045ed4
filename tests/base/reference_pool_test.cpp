/*
 * Checks a pool of reusable records by the addresses it hands out and by six counters for the
 * record type. Resetting or destroying a Pooled pointer gives its record back: the record is
 * cleared and queued for a later Acquire. Two tests turn strict checking on partway, to compare
 * how the same kind of misuse ends without and with it.
 */
#include "base/reference_pool.h"

#include "platform/runtime/type_registry.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using Platform::TypeOf;

struct Record final : IReference {
    // Resetting inner gives the nested record back before this one is queued. failToClear is
    // lowered before the throw, so a later Clear would succeed.
    void Clear() override {
        ++clearCount;
        inner.reset();
        if (std::exchange(failToClear, false)) {
            throw FrameworkException("no");
        }
    }

    int clearCount = 0;
    bool failToClear = false;
    Pooled<Record> inner;
};

struct Stranger {
    virtual ~Stranger() = default;
};

/// Unused, using, acquired, released, added, removed.
std::vector<int> Counters() {
    const ReferencePoolInfo info = PoolInfoOf(TypeOf<Record>());
    return {info.UnusedReferenceCount,  info.UsingReferenceCount, info.AcquireReferenceCount,
            info.ReleaseReferenceCount, info.AddReferenceCount,   info.RemoveReferenceCount};
}

TEST(ReferencePool, HandsOutClearedRecordsInTheOrderOfTheirRelease) {
    auto first = ReferencePool::Acquire<Record>();
    first->inner = ReferencePool::Acquire<Record>();
    const Record* outer = first.get();
    const Record* inner = first->inner.get();
    EXPECT_THAT(Counters(), ElementsAre(0, 2, 2, 0, 2, 0));

    // Clearing the outer record releases the inner one first, so the queue holds inner, then
    // outer, and the next two calls to Acquire return them in that order.
    first.reset();
    const auto byType = ReferencePool::Acquire(TypeOf<Record>());
    const auto typed = ReferencePool::Acquire<Record>();
    EXPECT_EQ(byType.get(), inner);
    EXPECT_EQ(typed.get(), outer);
    EXPECT_EQ(typed->clearCount, 1);
    EXPECT_THAT(Counters(), ElementsAre(0, 2, 4, 2, 2, 0));
}

TEST(ReferencePool, CountsAdditionsRemovalsAndForeignRecords) {
    // This record was not acquired from the pool, so giving it back takes the using count to 0 - 1
    // = -1.
    ReferencePool::Release(Pooled<Record>(new Record));
    EXPECT_THAT(Counters(), ElementsAre(1, -1, 0, 1, 0, 0));
    ReferencePool::Add<Record>(4);
    // Negative counts change nothing: 1 + 4 - 2 leaves 3 unused.
    ReferencePool::Add<Record>(-1);
    ReferencePool::Remove<Record>(-1);
    ReferencePool::Remove<Record>(2);
    EXPECT_THAT(Counters(), ElementsAre(3, -1, 0, 1, 4, 2));
    // With 3 records left, 3 and not 10 are counted as removed, which makes 5. RemoveAll then
    // takes the one just added, which makes 6.
    ReferencePool::Remove<Record>(10);
    ReferencePool::Add<Record>(1);
    ReferencePool::RemoveAll<Record>();
    EXPECT_THAT(Counters(), ElementsAre(0, -1, 0, 1, 5, 6));

    ReferencePool::ClearAll();
    EXPECT_EQ(ReferencePool::Count(), 0);
    // ClearAll has dropped the old counters too, so this first Acquire starts them from zero.
    const auto record = ReferencePool::Acquire<Record>();
    EXPECT_THAT(Counters(), ElementsAre(0, 1, 1, 0, 1, 0));
}

TEST(ReferencePool, NeverQueuesARecordTwiceAndSaysSoWhenStrict) {
    // The temporary pointer dies at the end of this statement and releases the record, so record
    // already points into the pool and the Release below is a repeated one.
    Record* record = ReferencePool::Acquire<Record>().get();
    ReferencePool::Release(Pooled<Record>(record));
    ReferencePool::SetEnableStrictCheck(true);
    EXPECT_FAILS(ReferencePool::Release(Pooled<Record>(record)),
                 "The reference has been released.");
    // Clear runs before the repetition is noticed, hence three clears for three releases. The
    // counters show a single release, so the repeated ones are not counted.
    EXPECT_EQ(record->clearCount, 3);
    EXPECT_THAT(Counters(), ElementsAre(1, 0, 1, 1, 1, 0));
}

TEST(ReferencePool, RefusesWhatIsNoRecord) {
    EXPECT_FAILS(ReferencePool::Release(nullptr), "Reference is invalid.");
    EXPECT_RAISES(ReferencePool::Acquire(TypeOf<Stranger>()), std::bad_cast);
    EXPECT_THROW(ReferencePool::Add(TypeOf<IReference>(), 1), std::invalid_argument);

    // Up to here a wrong type ends in a standard exception. From here on the type is checked
    // first: int is no class, IReference is abstract, and Stranger can be built but is no
    // IReference.
    ReferencePool::SetEnableStrictCheck(true);
    EXPECT_FAILS(ReferencePool::Acquire(TypeOf<int>()),
                 "Reference type is not a non-abstract class type.");
    EXPECT_FAILS(ReferencePool::RemoveAll(TypeOf<IReference>()),
                 "Reference type is not a non-abstract class type.");
    EXPECT_FAILS(ReferencePool::Add(TypeOf<Stranger>(), 1),
                 "Reference type 'QL.Testing.Stranger' is invalid.");
}

TEST(ReferencePool, DropsARecordThatFailsToClear) {
    auto thrown = ReferencePool::Acquire<Record>();
    auto logged = ReferencePool::Acquire<Record>();
    thrown->failToClear = logged->failToClear = true;
    EXPECT_FAILS(ReferencePool::Release(std::move(thrown)), "no");
    // Release passes the failure on to its caller, whereas reset turns it into a log entry.
    // Neither record returns to the queue, and both stay counted as in use.
    logged.reset();
    EXPECT_THAT(TakeErrors(), ElementsAre("QL.FrameworkException: no"));
    EXPECT_THAT(Counters(), ElementsAre(0, 2, 2, 0, 2, 0));
}

}  // namespace
}  // namespace QL::Testing

/*
 * Exercises an event pool through the trace that its handlers leave: a handler made by Noting
 * appends its name and the event's id, and the tests compare the order. FireNow delivers at once,
 * while Fire queues the event until Update. Most of the cases have handlers that subscribe,
 * unsubscribe, fire or shut the pool down in the middle of a delivery.
 */
#include "base/event_pool.h"

#include "support/checks.h"
#include "support/test_event.h"

namespace QL::Testing {
namespace {

using enum EventPoolMode;
using Handler = EventHandler<TestEvent>;

class EventPoolTest : public ::testing::Test {
protected:
    /// Notes its name and the event's id, then does what `then` says.
    Handler Noting(const std::string& name, const std::function<void()>& then = [] {}) {
        // Copies name and then, because the handler outlives both arguments. The trace is written
        // before then runs, so the notes of a nested delivery follow the outer handler's own.
        return [=, this](const std::any&, const TestEvent& e) {
            trace += name + std::to_string(e.id) + " ";
            then();
        };
    }

    std::string Deliver(int id) {
        pool.FireNow({}, TestEvent::Create(id));
        // Hands over the trace and empties it, so consecutive deliveries give separate results.
        return std::exchange(trace, {});
    }

    // Runs while pool still exists, so its destructor cannot be what brings the count down to
    // zero.
    void TearDown() override { EXPECT_EQ(InUse<TestEvent>(), 0); }

    EventPool<TestEvent> pool{AllowNoHandler | AllowMultiHandler | AllowDuplicateHandler};
    std::string trace;
};

TEST_F(EventPoolTest, EnforcesItsMode) {
    const Handler a = Noting("a");
    EventPool<TestEvent> strict(Default);
    strict.Subscribe(7, a);
    EXPECT_FAILS(strict.Subscribe(7, Noting("b")), "Event '7' not allow multi handler.");
    EXPECT_FAILS(strict.FireNow({}, TestEvent::Create(8)), "Event '8' not allow no handler.");
    EXPECT_EQ(strict.Refusal(8), "Event '8' not allow no handler.");
    EXPECT_EQ(strict.Refusal(7), std::nullopt);
    EXPECT_EQ(pool.Refusal(8), std::nullopt);
    // The default handler steps in for ids without a subscription: 8 is no longer refused, while 7
    // still goes to a alone.
    strict.SetDefaultHandler(Noting("default"));
    EXPECT_EQ(strict.Refusal(8), std::nullopt);
    strict.FireNow({}, TestEvent::Create(7));
    strict.FireNow({}, TestEvent::Create(8));
    EXPECT_EQ(trace, "a7 default8 ");

    EventPool<TestEvent> multi(AllowMultiHandler);
    multi.Subscribe(7, a);
    EXPECT_FAILS(multi.Subscribe(7, a), "Event '7' not allow duplicate handler.");

    EXPECT_FAILS(pool.Subscribe(1, nullptr), "Event handler is invalid.");
    EXPECT_FAILS(pool.Unsubscribe(1, nullptr), "Event handler is invalid.");
    EXPECT_FAILS(pool.Check(1, nullptr), "Event handler is invalid.");
    EXPECT_FAILS(pool.Fire({}, nullptr), "Event is invalid.");
    EXPECT_FAILS(pool.FireNow({}, nullptr), "Event is invalid.");
}

TEST_F(EventPoolTest, DeliversQueuedEventsAndThoseThatTheyFireInOneUpdate) {
    pool.Subscribe(1, Noting("a", [&] {
                       pool.Fire("sender", TestEvent::Create(3));
                       pool.FireNow({}, TestEvent::Create(2));
                   }));
    pool.Subscribe(1, Noting("b"));
    pool.Subscribe(2, Noting("c"));
    pool.Subscribe(3, [&](const std::any& sender, const TestEvent&) {
        // The sender travels as std::any, so the cast must name the exact stored type, const
        // char*.
        trace += std::any_cast<const char*>(sender);
    });
    // Update takes 1 first: a notes a1, queues 3 behind 9 and 2, and delivers 2 at once (c2); then
    // b notes b1. Event 9 has no handler and passes silently, 2 gives c2 again, and 3 still
    // arrives in the same update.
    for (const int id : {1, 9, 2}) {
        pool.Fire({}, TestEvent::Create(id));
    }
    EXPECT_EQ(pool.EventCount(), 3);
    pool.Update(0, 0);
    EXPECT_EQ(trace, "a1 c2 b1 c2 sender");
}

TEST_F(EventPoolTest, SkipsOnlyTheSubscriptionThatWasRemoved) {
    const Handler b = Noting("b");
    int idToLeave = 2;
    pool.Subscribe(1, Noting("a", [&] { pool.Unsubscribe(idToLeave, b); }));
    pool.Subscribe(1, b);
    pool.Subscribe(2, b);
    pool.Subscribe(1, b);
    EXPECT_EQ(Deliver(1), "a1 b1 b1 ");
    // Three subscriptions are left, but they share id 1: this number counts ids that have
    // handlers, whereas Count(1) counts the handlers of one id.
    EXPECT_EQ(pool.EventHandlerCount(), 1);

    // The handler reads idToLeave by reference, so it now removes one b from the very list being
    // delivered: the first of two, then the remaining one.
    idToLeave = 1;
    EXPECT_EQ(Deliver(1), "a1 b1 ");
    EXPECT_EQ(Deliver(1), "a1 ");
    EXPECT_EQ(pool.Count(1), 1);
}

TEST_F(EventPoolTest, FollowsSubscriptionsMadeDuringADelivery) {
    Handler once;
    const Handler last = Noting("last", [&] { pool.Subscribe(1, Noting("next")); });
    once = Noting("once", [&] {
        // The handler removes its own subscription while it is running, and the delivery must
        // still go on to b.
        pool.Unsubscribe(1, std::exchange(once, nullptr));
        pool.Subscribe(1, last);
    });
    pool.Subscribe(1, once);
    pool.Subscribe(1, Noting("b"));
    // last was added while b was still to come, so this delivery reaches it. next was added while
    // last, the end of the list, was already running, so it waits for the following delivery.
    EXPECT_EQ(Deliver(1), "once1 b1 last1 ");
    pool.Unsubscribe(1, last);
    EXPECT_EQ(Deliver(1), "b1 next1 ");
}

TEST_F(EventPoolTest, ANestedDeliveryCanRemoveWhatTheOuterOneWouldCall) {
    const Handler b = Noting("b");
    pool.Subscribe(1, Noting("a", [&] { pool.FireNow({}, TestEvent::Create(2)); }));
    pool.Subscribe(1, b);
    pool.Subscribe(2, Noting("x", [&] {
                       pool.Unsubscribe(1, b);
                       // Event 5 is not fired, so this name can show up in the trace only if the
                       // outer delivery goes on from the place that b has given up.
                       pool.Subscribe(5, Noting("reusesTheNode"));
                   }));
    EXPECT_EQ(Deliver(1), "a1 x2 ");
}

TEST_F(EventPoolTest, LosesNoRecordToAFailureOrAShutdown) {
    pool.Subscribe(1, Noting("a", [] { throw FrameworkException("boom"); }));
    pool.Subscribe(2, Noting("b", [&] { pool.Shutdown(); }));
    pool.Subscribe(2, Noting("never"));
    for (const int id : {1, 2, 1}) {
        pool.Fire({}, TestEvent::Create(id));
    }
    EXPECT_FAILS(pool.Update(0, 0), "boom");
    // The failing event has left the queue, so the next Update goes on with 2 instead of repeating
    // it.
    EXPECT_EQ(pool.EventCount(), 2);

    pool.Update(0, 0);
    EXPECT_EQ(trace, "a1 b2 ");
    EXPECT_EQ(pool.EventCount() + pool.EventHandlerCount(), 0);
}

}  // namespace
}  // namespace QL::Testing

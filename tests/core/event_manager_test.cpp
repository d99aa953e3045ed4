/*
 * Checks that fired events wait for the framework's update and then reach only the handlers
 * subscribed to the id of their class, in the order of subscription.
 */
#include "core/event_manager.h"

#include "core/framework_entry.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

Trace s_Trace;

// A different Kind makes a different class, and so a separate event id.
template <int Kind>
struct Signal final : Event::GameEventOf<Signal<Kind>> {
    void Clear() override {}
};

TEST(EventManager, RoutesRecordsByTheirClassInItsUpdate) {
    auto& events = FrameworkEntry::GetModule<Event::IEventManager>();
    const Event::GameEventHandler first = [](const auto&, auto&) { s_Trace.emplace_back("first"); };
    const int id = Signal<1>::s_EventId;
    events.Subscribe(id, first);
    events.Subscribe(id, [](const auto&, auto&) { s_Trace.emplace_back("second"); });
    EXPECT_FAILS(events.Subscribe(id, first),
                 "Event '" + std::to_string(id) + "' not allow duplicate handler.");

    // No handler is subscribed to this class, so it must leave no entry.
    events.Fire({}, ReferencePool::Acquire<Signal<2>>());
    events.Fire({}, ReferencePool::Acquire<Signal<1>>());
    EXPECT_THAT(s_Trace, IsEmpty());
    FrameworkEntry::Update(0, 0);
    // Still queued at the shutdown, which drops it: the handlers ran only once.
    events.Fire({}, ReferencePool::Acquire<Signal<1>>());
    FrameworkEntry::Shutdown();
    EXPECT_THAT(s_Trace, ElementsAre("first", "second"));
}

}  // namespace
}  // namespace QL::Testing

/*
 * Checks delegates through what a caller can observe: equality, the object a call reaches, and the
 * set of handlers a multicast call runs. Small counters record the amounts passed to them, so each
 * total tells which handlers ran. The later tests change a delegate or a handler list from inside
 * its own call.
 */
#include "platform/runtime/multicast_delegate.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using namespace Platform;
using Action = Delegate<void(int)>;

struct Padding {
    std::int64_t unused = 0;
};

struct Counter {
    void Add(int amount) { total += amount; }
    void AddToo(int amount) { total += amount; }
    int total = 0;
};

// Padding comes first, so the Counter part does not start where Derived does. Binding through
// either pointer type must still give equal delegates.
struct Derived : Padding, Counter {};

void Ignore(int /*value*/) {}

TEST(Delegate, IsEqualWhenFunctionAndTargetAre) {
    Derived first;
    Counter second;
    const Action add = Bind<&Counter::Add>(&first);
    EXPECT_EQ(add, Action(Bind<&Counter::Add>(static_cast<Counter*>(&first))));
    EXPECT_NE(add, Action(Bind<&Counter::AddToo>(&first)));
    EXPECT_NE(add, Action(Bind<&Counter::Add>(&second)));
    EXPECT_EQ(Action(Ignore), Action(&Ignore));
    EXPECT_NE(Action(Ignore), Action());

    // A copied closure delegate equals its source, while wrapping the same lambda a second time
    // gives an unequal one.
    const auto lambda = [](int) {};
    const Action closure = lambda;
    EXPECT_EQ(closure, Action(closure));
    EXPECT_NE(closure, Action(lambda));

    add(3);
    EXPECT_EQ(first.total, 3);
    EXPECT_FALSE(Action(static_cast<void (*)(int)>(nullptr)));
}

TEST(Delegate, OutlivesItsOwnRemovalDuringACall) {
    Delegate<std::string()> delegate;
    delegate = [&delegate, text = std::string(100, 'x')] {
        delegate = nullptr;
        return text;
    };
    EXPECT_EQ(delegate(), std::string(100, 'x'));
}

TEST(MulticastDelegate, FollowsChangesMadeDuringACall) {
    Counter removed;
    Counter added;
    MulticastDelegate<int> multicast;
    // Call 1 drops the second handler before its turn and adds one that must wait. Call 10 reaches
    // that one but not the one it adds itself, so the total is 10, not 11 or 20.
    multicast.Add([&](int) {
        multicast.Remove(Bind<&Counter::Add>(&removed));
        multicast.Add(Bind<&Counter::Add>(&added));
    });
    multicast.Add(Bind<&Counter::Add>(&removed));

    multicast(1);
    multicast(10);
    EXPECT_EQ(removed.total, 0);
    EXPECT_EQ(added.total, 10);
}

}  // namespace
}  // namespace QL::Testing

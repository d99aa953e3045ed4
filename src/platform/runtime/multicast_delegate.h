#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/runtime/console.h"
#include "platform/runtime/delegate.h"

namespace QL::Platform {

/// Delegates that are called in the order they were added. One that is added during a call waits
/// for the next call; one that is removed during a call is not called any more. Main thread only.
template <class... Arguments>
class MulticastDelegate {
public:
    using Listener = Delegate<void(Arguments...)>;

    MulticastDelegate() = default;
    MulticastDelegate(const MulticastDelegate&) = delete;
    MulticastDelegate& operator=(const MulticastDelegate&) = delete;
    ~MulticastDelegate() { Clear(); }

    explicit operator bool() const { return m_Slots && !m_Slots->empty(); }

    /// An empty delegate is ignored.
    void Add(Listener listener) {
        if (listener) {
            Edit().push_back(std::make_shared<Listener>(std::move(listener)));
        }
    }

    /// Removes the equal delegate that was added last, if there is one.
    void Remove(const Listener& listener) {
        Slots& slots = Edit();
        const auto found = std::find_if(slots.rbegin(), slots.rend(),
                                        [&](const auto& slot) { return *slot == listener; });
        if (found != slots.rend()) {
            const auto slot = std::move(*found);
            slots.erase(std::next(found).base());
            *slot = nullptr;
        }
    }

    void Clear() {
        if (const auto slots = std::exchange(m_Slots, nullptr)) {
            for (const auto& slot : *slots) {
                *slot = nullptr;
            }
        }
    }

    void operator()(Arguments... arguments) const {
        ForEach([&](const Listener& listener) { listener(arguments...); });
    }

    /// Logs what a listener throws, and goes on with the next.
    void CallGuarded(Arguments... arguments) const {
        ForEach([&](const Listener& listener) { Console::Guard([&] { listener(arguments...); }); });
    }

private:
    using Slots = std::vector<std::shared_ptr<Listener>>;

    template <class Call>
    void ForEach(Call call) const {
        if (const auto slots = m_Slots) {
            for (const auto& slot : *slots) {
                if (*slot) {
                    call(*slot);
                }
            }
        }
    }

    /// Copies the list when a running call holds it.
    Slots& Edit() {
        if (m_Slots.use_count() != 1) {
            m_Slots = m_Slots ? std::make_shared<Slots>(*m_Slots) : std::make_shared<Slots>();
        }
        return *m_Slots;
    }

    std::shared_ptr<Slots> m_Slots;
};

}  // namespace QL::Platform

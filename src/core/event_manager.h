#pragma once

#include "base/event_pool.h"
#include "platform/runtime/type.h"

namespace QL::Event {

/// The base of every record that goes through the event module.
class GameEventArgs : public BaseEventArgs {};

/// Gives the record type `Self` an event id of its own, which holds for the length of the run.
template <class Self>
class GameEventOf : public GameEventArgs {  // NOLINT(bugprone-crtp-constructor-accessibility)
public:
    static const int s_EventId;

    [[nodiscard]] int Id() const final { return s_EventId; }
};

// Far from the small numbers that a game may choose for ids by hand.
template <class Self>
const int GameEventOf<Self>::s_EventId = 0x4000'0000 + Platform::TypeOf<Self>().Index();

using GameEventHandler = EventHandler<GameEventArgs>;

/// The application's publish-and-subscribe channel. An id may have any number of handlers, each at
/// most once; EventPool has the details. Fire is for any thread, the rest for the main thread.
class IEventManager {
public:
    virtual ~IEventManager() = default;

    /// The number of ids that have handlers.
    [[nodiscard]] virtual int EventHandlerCount() const = 0;

    /// The number of queued events.
    [[nodiscard]] virtual int EventCount() const = 0;

    [[nodiscard]] virtual int Count(int id) const = 0;
    [[nodiscard]] virtual bool Check(int id, const GameEventHandler& handler) const = 0;
    virtual void Subscribe(int id, GameEventHandler handler) = 0;
    virtual void Unsubscribe(int id, const GameEventHandler& handler) = 0;
    virtual void SetDefaultHandler(GameEventHandler handler) = 0;

    /// Delivers in the module's next update.
    virtual void Fire(std::any sender, Pooled<GameEventArgs> e) = 0;
    virtual void FireNow(const std::any& sender, Pooled<GameEventArgs> e) = 0;
};

}  // namespace QL::Event

#pragma once

#include "base/reference_pool.h"
#include "core/event_manager.h"

/// What the entry component, the launch stages and the launch screen tell each other.
namespace QL::LaunchView {

/// An event that carries nothing.
template <class Self>
class Signal : public Event::GameEventOf<Self> {  // NOLINT(bugprone-crtp-constructor-accessibility)
public:
    [[nodiscard]] static Pooled<Self> Create() { return ReferencePool::Acquire<Self>(); }

    void Clear() final {}
};

/// The user is to be told why the storage permission is needed.
class Evt_OnShowAndroidPermission final : public Signal<Evt_OnShowAndroidPermission> {};

/// The user has refused it twice, and is to be sent to the system's settings.
class Evt_OnShowGotoSettings final : public Signal<Evt_OnShowGotoSettings> {};

/// The user has granted it.
class Evt_OnGetPermission final : public Signal<Evt_OnGetPermission> {};

}  // namespace QL::LaunchView

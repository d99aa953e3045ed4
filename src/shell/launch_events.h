#pragma once

#include <functional>
#include <string>

#include "base/reference_pool.h"
#include "core/event_manager.h"

/// What the entry component, the launch stages, the game's code and the launch screen tell each
/// other. A record keeps its fields after its release, until the next Create sets them.
namespace QL::LaunchView {

/// The steps that the launch screen has a text for. The system reports GetWebInfo, HotUpdate and
/// LoadDll; the game's code reports Login, Auth and Done.
enum class LaunchStep { InitRes, GetWebInfo, LoadDll, HotUpdate, Login, Auth, Done };

/// An event that carries nothing.
template <class Self>
class Signal : public Event::GameEventOf<Self> {  // NOLINT(bugprone-crtp-constructor-accessibility)
public:
    [[nodiscard]] static Pooled<Self> Create() { return ReferencePool::Acquire<Self>(); }

    void Clear() final {}
};

/// The launch screen is to load its content, and then to call `OnContentLoaded`.
class Evt_LoadLaunchViewContent final : public Event::GameEventOf<Evt_LoadLaunchViewContent> {
public:
    [[nodiscard]] static Pooled<Evt_LoadLaunchViewContent> Create(
        std::function<void()> onContentLoaded) {
        auto record = ReferencePool::Acquire<Evt_LoadLaunchViewContent>();
        record->OnContentLoaded = std::move(onContentLoaded);
        return record;
    }

    void Clear() override {}

    std::function<void()> OnContentLoaded;
};

/// A line of progress for the launch screen.
class Evt_OnLoadingProgress final : public Event::GameEventOf<Evt_OnLoadingProgress> {
public:
    [[nodiscard]] static Pooled<Evt_OnLoadingProgress> Create(std::string msg, float current,
                                                              float total) {
        auto record = ReferencePool::Acquire<Evt_OnLoadingProgress>();
        record->Msg = std::move(msg);
        record->Current = current;
        record->Total = total;
        return record;
    }

    void Clear() override {}

    std::string Msg;
    float Current = 0;
    float Total = 0;
};

/// The launch has reached `Step`. Done hides the launch screen, and destroys it with `NeedDestroy`.
class Evt_OnLaunchStep final : public Event::GameEventOf<Evt_OnLaunchStep> {
public:
    [[nodiscard]] static Pooled<Evt_OnLaunchStep> Create(LaunchStep step, bool needDestroy) {
        auto record = ReferencePool::Acquire<Evt_OnLaunchStep>();
        record->Step = step;
        record->NeedDestroy = needDestroy;
        return record;
    }

    void Clear() override {}

    LaunchStep Step = LaunchStep::InitRes;
    bool NeedDestroy = false;
};

/// The user is to be told why the storage permission is needed.
class Evt_OnShowAndroidPermission final : public Signal<Evt_OnShowAndroidPermission> {};

/// The user has refused it twice, and is to be sent to the system's settings.
class Evt_OnShowGotoSettings final : public Signal<Evt_OnShowGotoSettings> {};

/// The user has granted it.
class Evt_OnGetPermission final : public Signal<Evt_OnGetPermission> {};

}  // namespace QL::LaunchView

#pragma once

#include "platform/scene/search.h"
#include "varo/callback.h"

namespace VARO {
namespace Detail {

// The instances are kept by type inside the library: a static of a template would exist once more
// in every code module.
[[nodiscard]] void*& PlainInstanceSlot(const Platform::Type& type);
[[nodiscard]] Platform::Handle<Platform::Component>& SceneInstanceSlot(const Platform::Type& type);

void PlaceUnderRoot(Platform::SceneObject& object);

}  // namespace Detail

/// A service that is made on first use and lasts for the rest of the run.
template <class T>
class PlainSingleton {
public:
    // NOLINTNEXTLINE(bugprone-crtp-constructor-accessibility)
    PlainSingleton(const PlainSingleton&) = delete;
    PlainSingleton& operator=(const PlainSingleton&) = delete;

    [[nodiscard]] static T& Instance() {
        static void*& s_Slot = Detail::PlainInstanceSlot(Platform::TypeOf<T>());
        if (!s_Slot) {
            s_Slot = new T;
        }
        return *static_cast<T*>(s_Slot);
    }

private:
    friend T;

    PlainSingleton() = default;
};

/// A service that is a component. Unless a scene has brought one, it is made on first use, on an
/// object that bears its class's name under "PublishRoot". It survives the loading of scenes.
template <class T>
class SceneSingleton : public Platform::Component {
public:
    [[nodiscard]] static T& Instance() {
        if (!Slot()) {
            Slot() = Platform::FindComponent<T>();
        }
        if (!Slot()) {
            auto& object = Platform::SceneObject::Create(std::string(Platform::TypeOf<T>().Name()));
            object.template AddComponent<T>();
            Detail::PlaceUnderRoot(object);
        }
        return static_cast<T&>(*Slot());
    }

    virtual void Startup() {}

    /// Runs when the component is created.
    virtual void Init() {}

    virtual void Dispose() {}

    /// The next use makes a new instance.
    void DestroySelf() {
        Dispose();
        Slot() = nullptr;
        Owner().Destroy();
    }

private:
    friend T;

    SceneSingleton() = default;

    static Platform::Handle<Component>& Slot() {
        static auto& s_Slot = Detail::SceneInstanceSlot(Platform::TypeOf<T>());
        return s_Slot;
    }

    void OnCreate() final {
        if (!Slot()) {
            Slot() = this;
        }
        Owner().KeepAcrossScenes();
        Init();
    }
};

}  // namespace VARO

#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/json.h"
#include "platform/runtime/math.h"
#include "platform/runtime/type_builder.h"
#include "platform/scene/component.h"

namespace QL::Platform {

/// A value of a volume component. Without its override flag the stack keeps its default instead.
class VolumeParameterBase {
public:
    VolumeParameterBase() = default;
    VolumeParameterBase(const VolumeParameterBase&) = default;
    VolumeParameterBase& operator=(const VolumeParameterBase&) = default;
    virtual ~VolumeParameterBase() = default;

    /// Takes `other`'s value, which is a parameter of the same type.
    virtual void SetValueFrom(const VolumeParameterBase& other) = 0;

    /// Moves the value the fraction `t` toward `to`'s: numbers and colours blend, the rest switch
    /// as soon as `t` is above 0.
    virtual void BlendToward(const VolumeParameterBase& to, float t) = 0;

    bool overrideState = false;
};

template <class T>
class VolumeParameter : public VolumeParameterBase {
public:
    static void Describe(TypeBuilder& type) {
        type.Field("value", &VolumeParameter::value)
            .Field("overrideState", &VolumeParameterBase::overrideState);
    }

    explicit VolumeParameter(T initial = T(), bool overridden = false) : value(initial) {
        overrideState = overridden;
    }

    [[nodiscard]] T Value() const { return value; }

    void SetValueFrom(const VolumeParameterBase& other) override {
        value = static_cast<const VolumeParameter&>(other).value;
    }

    void BlendToward(const VolumeParameterBase& to, float t) override {
        const T& target = static_cast<const VolumeParameter&>(to).value;
        if constexpr (std::is_same_v<T, float>) {
            value += (target - value) * t;
        } else if constexpr (std::is_same_v<T, Color>) {
            value = {value.r + (target.r - value.r) * t, value.g + (target.g - value.g) * t,
                     value.b + (target.b - value.b) * t, value.a + (target.a - value.a) * t};
        } else if (t > 0) {
            value = target;
        }
    }

    T value;
};

/// A number that reads within its range, whatever was stored.
template <class T>
class ClampedParameter : public VolumeParameter<T> {
public:
    ClampedParameter(T initial, T min, T max, bool overridden = false)
        : VolumeParameter<T>(initial, overridden), m_Min(min), m_Max(max) {}

    [[nodiscard]] T Value() const { return std::clamp(this->value, m_Min, m_Max); }

private:
    T m_Min;
    T m_Max;
};

/// An effect's parameters in the volume system. A class lists its parameters in its `Describe`
/// and enters the type registry, which is how stacks find and blend it.
class VolumeComponent {
public:
    VolumeComponent() = default;
    VolumeComponent(const VolumeComponent&) = delete;
    VolumeComponent& operator=(const VolumeComponent&) = delete;
    virtual ~VolumeComponent() = default;

    [[nodiscard]] virtual bool IsActive() const { return active; }
    [[nodiscard]] virtual bool IsTileCompatible() const { return false; }

    /// Calls `visit` for every parameter field of the most derived class, in declared order.
    void ForEachParameter(const std::function<void(VolumeParameterBase&)>& visit);

    /// Whether a profile's component takes part at all.
    bool active = true;
};

/// Components with the values that a volume imposes. An asset; main thread only.
class VolumeProfile : public Object {
public:
    explicit VolumeProfile(std::string name = {}) : Object(std::move(name)) {}

    /// Reads `[{"type": "<registered name>", <fields>...}, ...]`. Throws JsonError for an entry
    /// whose type is no registered volume component; the profile is unchanged then.
    void LoadComponents(const Json& components, const JsonOptions& options = {});

    template <std::derived_from<VolumeComponent> T>
    T& Add() {
        auto& added = m_Components.emplace_back(std::make_unique<T>());
        return static_cast<T&>(*added);
    }

    template <std::derived_from<VolumeComponent> T>
    [[nodiscard]] T* Get() const {
        for (const auto& component : m_Components) {
            if (auto* found = dynamic_cast<T*>(component.get())) {
                return found;
            }
        }
        return nullptr;
    }

    [[nodiscard]] const std::vector<std::unique_ptr<VolumeComponent>>& Components() const {
        return m_Components;
    }

private:
    std::vector<std::unique_ptr<VolumeComponent>> m_Components;
};

/// Imposes a profile everywhere (global) or within `radius` of its object, fading out over
/// `blendDistance` beyond it (local). Of two volumes the one of higher priority blends last.
class Volume : public Component {
public:
    static void Describe(TypeBuilder& type);

    bool isGlobal = true;
    float priority = 0;
    float weight = 1;
    float radius = 0;
    float blendDistance = 0;
    Handle<VolumeProfile> sharedProfile;

private:
    void OnCreate() override;
    void OnDestroy() override;
};

/// One value of every registered volume component: the defaults, overridden by the volumes that
/// reach a point. Main thread only.
class VolumeStack {
public:
    VolumeStack();

    /// Null only for a type that is not registered.
    template <std::derived_from<VolumeComponent> T>
    [[nodiscard]] T* GetComponent() const {
        const auto found = m_Components.find(&TypeOf<T>());
        return found == m_Components.end() ? nullptr : static_cast<T*>(found->second.get());
    }

    /// Blends the volumes that are enabled now, as seen from `position`.
    void Update(Vector3 position);

private:
    std::map<const Type*, std::unique_ptr<VolumeComponent>> m_Components;
    std::map<const Type*, std::unique_ptr<VolumeComponent>> m_Defaults;
};

}  // namespace QL::Platform

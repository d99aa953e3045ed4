#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/reference.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/type.h"

namespace QL::ObjectPool {

class ObjectBase;

/// The thing that a pooled object stands for, and its identity in the pool. A shared pointer keeps
/// the thing alive and a plain pointer borrows it. When it is Tracked, as scene objects and assets
/// are, the pool notices that it was destroyed behind its back.
class PoolTarget {
public:
    PoolTarget() = default;

    template <class T>
        requires(!std::is_convertible_v<T*, const ObjectBase*>)
    PoolTarget(T* target) {
        Capture(target);
    }

    template <class T>
    PoolTarget(std::shared_ptr<T> target) {
        Capture(target.get());
        m_Owner = std::move(target);
    }

    /// Still names its place in the pool after the object's end.
    template <class T>
    PoolTarget(const Platform::Handle<T>& target) : m_Type(&Platform::TypeOf<T>()) {
        Capture(target.Get());
        m_Life = target.Untyped();
    }

    /// Null for no target.
    [[nodiscard]] const void* Identity() const {
        return m_Life.Identity() ? m_Life.Identity() : m_Address;
    }

    [[nodiscard]] bool IsDestroyed() const { return m_Life.Identity() && !m_Life; }

    /// Null when there is no target or it was destroyed. Throws std::bad_cast when it is no `T`.
    template <class T>
    [[nodiscard]] T* As() const {
        return m_Object && !IsDestroyed() ? &m_Object->As<T>() : nullptr;
    }

    /// Both need a target.
    [[nodiscard]] const Platform::Type& GetType() const { return *m_Type; }
    [[nodiscard]] std::string ToString() const;

private:
    template <class T>
    void Capture(T* target) {
        if (!target) {
            return;
        }
        m_Object = Platform::ObjectRef::To(*target);
        m_Type = &Platform::DynamicTypeOf(*target);
        m_Address = target;
        if constexpr (std::is_polymorphic_v<T>) {
            m_Address = dynamic_cast<const void*>(target);
            m_Life = dynamic_cast<const Platform::Tracked*>(target);
        }
        if constexpr (std::is_arithmetic_v<T> || std::is_convertible_v<T, std::string_view> ||
                      requires { target->ToString(); }) {
            m_ToText = [](Platform::ObjectRef object) { return Platform::ToText(object.As<T>()); };
        }
    }

    // The identity first: the pool reads it on every unspawn.
    const void* m_Address = nullptr;
    Platform::Handle<const Platform::Tracked> m_Life;
    const Platform::Type* m_Type = nullptr;
    std::optional<Platform::ObjectRef> m_Object;
    std::string (*m_ToText)(Platform::ObjectRef object) = nullptr;
    std::shared_ptr<const void> m_Owner;
};

/// What an object pool keeps: a target, with the rules for letting go of it. A derived class takes
/// itself from ReferencePool and calls Initialize.
///
/// It starts a cache line, so that what a spawn and an unspawn read of it lies in one line.
class alignas(64) ObjectBase : public IReference {
public:
    /// Several objects may share a name.
    [[nodiscard]] const std::string& Name() const { return m_Name; }
    [[nodiscard]] const PoolTarget& Target() const { return m_Target; }

    /// No release pass takes a locked object.
    [[nodiscard]] bool Locked() const { return m_Locked; }
    void SetLocked(bool locked) { m_Locked = locked; }

    /// Lower is released first.
    [[nodiscard]] int Priority() const { return m_Priority; }
    void SetPriority(int priority) { m_Priority = priority; }

    [[nodiscard]] Platform::DateTime LastUseTime() const { return m_LastUseTime; }

    /// False vetoes the object's release by a pass.
    [[nodiscard]] virtual bool CustomCanReleaseFlag() const { return true; }

    void Clear() override;

protected:
    void Initialize(std::string_view name, PoolTarget target, bool locked = false,
                    int priority = 0);
    void Initialize(PoolTarget target) { Initialize({}, std::move(target)); }

    void Initialize(std::string_view name, PoolTarget target, int priority) {
        Initialize(name, std::move(target), false, priority);
    }

    virtual void OnSpawn() {}
    virtual void OnUnspawn() {}

    /// Frees the target. The object has left its pool by then, and may use that pool freely.
    virtual void Release(bool isShutdown) = 0;

private:
    friend class ObjectPoolBase;

    // A spawn and an unspawn read the last use time and the target's identity, so they come first.
    Platform::DateTime m_LastUseTime = Platform::DateTime::min();
    bool m_Locked = false;
    int m_Priority = 0;
    PoolTarget m_Target;
    std::string m_Name;
};

/// A copy of what there was to know about a pooled object.
struct ObjectInfo {
    std::string Name;
    bool Locked = false;
    bool CustomCanReleaseFlag = false;
    int Priority = 0;
    Platform::DateTime LastUseTime;
    int SpawnCount = 0;

    [[nodiscard]] bool IsInUse() const { return SpawnCount > 0; }
};

}  // namespace QL::ObjectPool

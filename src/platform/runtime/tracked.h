#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <stop_token>

namespace QL::Platform {

template <class T>
class Handle;

/// An object whose end others can observe: its handles turn empty and its coroutines end.
/// Main thread only.
class Tracked {
public:
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked();

    /// Stopped when the object is destroyed.
    [[nodiscard]] std::stop_token DestroyToken() const;

    /// How many handles refer to the object.
    [[nodiscard]] long HandleCount() const { return m_Life.use_count() - 1; }

protected:
    Tracked();

    /// Stops the token ahead of time, for good.
    void StopRoutines();

    /// Empties the handles, then stops the token. The destructor does it at the latest; a class
    /// whose coroutines touch its members as they unwind calls it first thing in its own.
    void Expire();

private:
    template <class T>
    friend class Handle;

    struct Life {
        Tracked* object = nullptr;
        std::stop_source stop;
    };

    std::shared_ptr<Life> m_Life;
};

/// Throws std::logic_error.
[[noreturn]] void ThrowEmptyHandle();

/// A reference that does not own its object and can tell that it was destroyed. `T` is a class
/// derived from Tracked, or an interface of one.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}

    template <std::derived_from<Tracked> U>
        requires std::convertible_to<U*, T*>
    Handle(U* object) : Handle(object, object) {}

    /// Refers to `object` for as long as `life` lasts.
    Handle(T* object, const Tracked* life)
        : m_Object(object), m_Life(object && life ? life->m_Life : nullptr) {}

    template <class U>
        requires std::convertible_to<U*, T*>
    Handle(const Handle<U>& other) : m_Object(other.Get()), m_Life(other.m_Life) {}

    /// Null when there never was an object, or no longer is.
    [[nodiscard]] T* Get() const { return Life() ? m_Object : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }

    /// Both throw std::logic_error on an empty handle.
    T* operator->() const { return &**this; }
    T& operator*() const {
        if (!Life()) {
            ThrowEmptyHandle();
        }
        return *m_Object;
    }

    /// The object whose life this handle follows, while it lasts.
    [[nodiscard]] Tracked* Life() const { return m_Life ? m_Life->object : nullptr; }

    /// Tells objects apart even after their end, when another may have taken their address.
    [[nodiscard]] const void* Identity() const { return m_Life.get(); }

    /// A handle of the same identity, whatever `T` is.
    [[nodiscard]] Handle<const Tracked> Untyped() const {
        Handle<const Tracked> untyped(Life());
        untyped.m_Life = m_Life;
        return untyped;
    }

    friend bool operator==(const Handle& left, const Handle& right) {
        return left.m_Life == right.m_Life;
    }
    friend bool operator==(const Handle& handle, std::nullptr_t) { return !handle; }

private:
    template <class U>
    friend class Handle;

    T* m_Object = nullptr;
    std::shared_ptr<const Tracked::Life> m_Life;
};

template <class T>
Handle(T*) -> Handle<T>;

}  // namespace QL::Platform

#pragma once

#include <any>
#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <typeinfo>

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

namespace Detail {

/// Reads the handle that a std::any holds, when it holds one of a single handle type.
using ReadHandle = Handle<const Tracked> (*)(const std::any& value);

/// Files `read` for the handles of type `handleType`. Each handle type does so when its code module
/// is loaded, so that a handle of a class that no one here knows can still be read untyped. As with
/// the type registry, a module that has filed one must stay loaded.
bool NoteHandleType(const std::type_info& handleType, ReadHandle read);

}  // namespace Detail

/// A reference that does not own its object and can tell that it was destroyed. `T` is a class
/// derived from Tracked, or an interface of one.
template <class T>
class Handle {
public:
    Handle() { Noted(); }
    Handle(std::nullptr_t) { Noted(); }

    template <std::derived_from<Tracked> U>
        requires std::convertible_to<U*, T*>
    Handle(U* object) : Handle(object, object) {}

    /// Refers to `object` for as long as `life` lasts.
    Handle(T* object, const Tracked* life)
        : m_Object(object), m_Life(object && life ? life->m_Life : nullptr) {
        Noted();
    }

    template <class U>
        requires std::convertible_to<U*, T*>
    Handle(const Handle<U>& other) : m_Object(other.Get()), m_Life(other.m_Life) {
        Noted();
    }

    /// The handle that `value` holds, whatever its handle type, as one of this type with the same
    /// identity. Throws std::bad_cast unless `value` holds a handle whose object, while there is
    /// one, is a `T`.
    /// Rebuilt from the life object, `Handle(object, life)` of two objects comes back as `life`.
    /// It drops `const`: a `Handle<const X>` can come back as a `Handle<Object>`.
    [[nodiscard]] static Handle FromAny(const std::any& value);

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

    static bool NoteType() {
        return Detail::NoteHandleType(typeid(Handle), [](const std::any& value) {
            return std::any_cast<const Handle&>(value).Untyped();
        });
    }

    // Naming it makes every handle type that is ever made file its reader.
    static void Noted() { static_cast<void>(s_Noted); }
    static inline const bool s_Noted = NoteType();

    T* m_Object = nullptr;
    std::shared_ptr<const Tracked::Life> m_Life;
};

template <class T>
Handle(T*) -> Handle<T>;

/// The handle that `value` holds, of whatever handle type; nullopt when it holds none.
[[nodiscard]] std::optional<Handle<const Tracked>> UntypedHandleOf(const std::any& value);

template <class T>
Handle<T> Handle<T>::FromAny(const std::any& value) {
    if (const auto* same = std::any_cast<Handle>(&value)) {
        return *same;
    }
    const std::optional<Handle<const Tracked>> untyped = UntypedHandleOf(value);
    if (!untyped) {
        throw std::bad_cast();
    }
    Handle handle;
    if (Tracked* life = untyped->Life()) {
        handle.m_Object = dynamic_cast<T*>(life);
        if (!handle.m_Object) {
            throw std::bad_cast();
        }
    }
    handle.m_Life = untyped->m_Life;
    return handle;
}

}  // namespace QL::Platform

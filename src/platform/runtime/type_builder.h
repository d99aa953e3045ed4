#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/runtime/type.h"

namespace QL::Platform {

/// Collects a class's members in its `Describe`. A derived class that has a `Describe` of its own
/// calls its base's first.
///
///     static void Describe(TypeBuilder& type) { type.Field("frameRate", &Entry::m_FrameRate); }
class TypeBuilder {
public:
    explicit TypeBuilder(const Type& type) : m_Type(type) {}

    /// A field that JSON texts and scenes store under `name`.
    template <class Owner, class T>
    TypeBuilder& Field(std::string name, T Owner::* field) {
        static_assert(Detail::KindOf<T>() != TypeKind::Opaque, "This type has no stored form.");
        m_Type.m_Fields.push_back(
            {std::move(name), &TypeOf<Owner>(), &TypeOf<T>(),
             [field](void* owner) -> void* { return &(static_cast<Owner*>(owner)->*field); }});
        return *this;
    }

    template <class Owner, class T>
    TypeBuilder& PrivateField(std::string name, T Owner::* field) {
        PrivateMember& member = Add<Owner>(std::move(name), PrivateMember::Kind::Field);
        member.get = [field](void* owner) { return std::any(static_cast<Owner*>(owner)->*field); };
        member.set = [field](void* owner, const std::any& value) {
            static_cast<Owner*>(owner)->*field = Unbox<T>(value);
        };
        return *this;
    }

    template <class Owner, class T, class Argument = T>
    TypeBuilder& PrivateProperty(std::string name, T (Owner::*get)() const,
                                 void (Owner::*set)(Argument) = nullptr) {
        PrivateMember& member = Add<Owner>(std::move(name), PrivateMember::Kind::Property);
        member.get = [get](void* owner) { return std::any((static_cast<Owner*>(owner)->*get)()); };
        if (set) {
            member.set = [set](void* owner, const std::any& value) {
                (static_cast<Owner*>(owner)->*set)(Unbox<Argument>(value));
            };
        }
        return *this;
    }

    template <class Owner, class Result, class... Parameters>
    TypeBuilder& PrivateMethod(std::string name, Result (Owner::*method)(Parameters...)) {
        return AddMethod<Owner, Result, Parameters...>(std::move(name), method,
                                                       std::index_sequence_for<Parameters...>());
    }

    template <class Owner, class Result, class... Parameters>
    TypeBuilder& PrivateMethod(std::string name, Result (Owner::*method)(Parameters...) const) {
        return AddMethod<Owner, Result, Parameters...>(std::move(name), method,
                                                       std::index_sequence_for<Parameters...>());
    }

private:
    template <class T>
    static std::remove_cvref_t<T> Unbox(const std::any& value) {
        if constexpr (std::same_as<std::remove_cvref_t<T>, std::any>) {
            return value;
        } else {
            return std::any_cast<std::remove_cvref_t<T>>(value);
        }
    }

    template <class Owner>
    PrivateMember& Add(std::string name, PrivateMember::Kind kind) {
        PrivateMember& member = m_Type.m_PrivateMembers.emplace_back();
        member.name = std::move(name);
        member.kind = kind;
        member.owner = &TypeOf<Owner>();
        return member;
    }

    template <class Owner, class Result, class... Parameters, class Method, std::size_t... Index>
    TypeBuilder& AddMethod(std::string name, Method method, std::index_sequence<Index...>) {
        Add<Owner>(std::move(name), PrivateMember::Kind::Method).call =
            [method](void* owner, std::span<const std::any> arguments) -> std::any {
            if (arguments.size() != sizeof...(Parameters)) {
                throw std::invalid_argument("The number of arguments does not match the method.");
            }
            if constexpr (std::is_void_v<Result>) {
                (static_cast<Owner*>(owner)->*method)(Unbox<Parameters>(arguments[Index])...);
                return {};
            } else {
                return (static_cast<Owner*>(owner)->*method)(
                    Unbox<Parameters>(arguments[Index])...);
            }
        };
        return *this;
    }

    const Type& m_Type;
};

}  // namespace QL::Platform

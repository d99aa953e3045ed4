#pragma once

#include <cstdint>
#include <stdexcept>

#include "base/decimal.h"
#include "base/variable.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/runtime/bytes.h"
#include "platform/runtime/clock.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

namespace QL {

/// What the kinds below have in common.
template <class Kind, class T>
class VariableKind : public VariableOf<T> {  // NOLINT(bugprone-crtp-constructor-accessibility)
public:
    [[nodiscard]] static Pooled<Kind> Create(T value) {
        Pooled<Kind> variable = ReferencePool::Acquire<Kind>();
        variable->Value() = std::move(value);
        return variable;
    }

    /// The way back, made for lookups that answer null: that throws std::invalid_argument.
    [[nodiscard]] static const T& ValueOf(const Kind* variable) {
        if (!variable) {
            throw std::invalid_argument("There is no variable to take a value from.");
        }
        return variable->Value();
    }

    /// "<Null>" for an absent value.
    [[nodiscard]] std::string ToString() const final;
};

class VarBoolean final : public VariableKind<VarBoolean, bool> {};
class VarByte final : public VariableKind<VarByte, std::uint8_t> {};
class VarSByte final : public VariableKind<VarSByte, std::int8_t> {};
class VarInt16 final : public VariableKind<VarInt16, std::int16_t> {};
class VarUInt16 final : public VariableKind<VarUInt16, std::uint16_t> {};
class VarInt32 final : public VariableKind<VarInt32, std::int32_t> {};
class VarUInt32 final : public VariableKind<VarUInt32, std::uint32_t> {};
class VarInt64 final : public VariableKind<VarInt64, std::int64_t> {};
class VarUInt64 final : public VariableKind<VarUInt64, std::uint64_t> {};
class VarSingle final : public VariableKind<VarSingle, float> {};
class VarDouble final : public VariableKind<VarDouble, double> {};
class VarDecimal final : public VariableKind<VarDecimal, Decimal> {};
class VarChar final : public VariableKind<VarChar, char16_t> {};
class VarString final : public VariableKind<VarString, std::optional<std::string>> {};
class VarByteArray final : public VariableKind<VarByteArray, std::optional<Bytes>> {};
class VarCharArray final : public VariableKind<VarCharArray, std::optional<std::u16string>> {};
class VarDateTime final : public VariableKind<VarDateTime, Platform::DateTime> {};
class VarVector2 final : public VariableKind<VarVector2, Platform::Vector2> {};
class VarVector3 final : public VariableKind<VarVector3, Platform::Vector3> {};
class VarVector4 final : public VariableKind<VarVector4, Platform::Vector4> {};
class VarQuaternion final : public VariableKind<VarQuaternion, Platform::Quaternion> {};
class VarRect final : public VariableKind<VarRect, Platform::Rect> {};
class VarColor final : public VariableKind<VarColor, Platform::Color> {};
class VarColor32 final : public VariableKind<VarColor32, Platform::Color32> {};

class VarSceneObject final
    : public VariableKind<VarSceneObject, Platform::Handle<Platform::SceneObject>> {};
class VarTransform final
    : public VariableKind<VarTransform, Platform::Handle<Platform::Transform>> {};
class VarMaterial final : public VariableKind<VarMaterial, Platform::Handle<Platform::Material>> {};
class VarTexture final : public VariableKind<VarTexture, Platform::Handle<Platform::Texture>> {};

class VarEngineObject final
    : public VariableKind<VarEngineObject, Platform::Handle<Platform::Object>> {};

class VarObject final : public VariableOf<std::any> {
public:
    /// The text of a plain value, else the name of the value's type.
    [[nodiscard]] std::string ToString() const override;
};

}  // namespace QL

/*
 * Names the math types of the runtime and declares the Describe functions through which a
 * TypeBuilder learns of them. Vectors, quaternions and matrices are aliases of GLM's types, while
 * the rectangle and the colours are declared here.
 */
#pragma once

#include <cstdint>

#include <glm/ext/quaternion_float.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/runtime/type_traits.h"

namespace QL::Platform {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

// GLM's constructor takes w first by default, so this is w = 1 with x, y and z zero, the identity
// rotation.
inline constexpr Quaternion NoRotation(1, 0, 0, 0);

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    static void Describe(TypeBuilder& type);
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    static void Describe(TypeBuilder& type);
    friend bool operator==(const Color&, const Color&) = default;
};

struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    static void Describe(TypeBuilder& type);
    friend bool operator==(const Color32&, const Color32&) = default;
};

// An alias of a GLM type cannot be given a static member, so its Describe function lives in a
// specialization.
template <>
struct Description<Vector2> {
    static void Describe(TypeBuilder& type);
};

template <>
struct Description<Vector3> {
    static void Describe(TypeBuilder& type);
};

template <>
struct Description<Vector4> {
    static void Describe(TypeBuilder& type);
};

template <>
struct Description<Quaternion> {
    static void Describe(TypeBuilder& type);
};

}  // namespace QL::Platform

/*
 * Lists the members of the rectangle, colour, vector and quaternion types for a TypeBuilder. The
 * two colour types share one template and the vectors and the quaternion another, so the names and
 * their order agree within each family.
 */
#include "platform/runtime/math.h"

#include "platform/runtime/type_builder.h"

namespace QL::Platform {
namespace {

template <class T>
void DescribeChannels(TypeBuilder& type) {
    type.Field("r", &T::r).Field("g", &T::g).Field("b", &T::b).Field("a", &T::a);
}

template <class T>
void DescribeAxes(TypeBuilder& type) {
    type.Field("x", &T::x).Field("y", &T::y);
    // Decided at compile time, because naming T::z would not compile for a type without it. A
    // length of 2 stops at y, 3 adds z, and 4 adds w as well.
    if constexpr (T::length() > 2) {
        type.Field("z", &T::z);
    }
    if constexpr (T::length() > 3) {
        type.Field("w", &T::w);
    }
}

}  // namespace

void Rect::Describe(TypeBuilder& type) {
    type.Field("x", &Rect::x).Field("y", &Rect::y);
    type.Field("width", &Rect::width).Field("height", &Rect::height);
}

void Color::Describe(TypeBuilder& type) {
    DescribeChannels<Color>(type);
}

void Color32::Describe(TypeBuilder& type) {
    DescribeChannels<Color32>(type);
}

void Description<Vector2>::Describe(TypeBuilder& type) {
    DescribeAxes<Vector2>(type);
}

void Description<Vector3>::Describe(TypeBuilder& type) {
    DescribeAxes<Vector3>(type);
}

void Description<Vector4>::Describe(TypeBuilder& type) {
    DescribeAxes<Vector4>(type);
}

void Description<Quaternion>::Describe(TypeBuilder& type) {
    DescribeAxes<Quaternion>(type);
}

}  // namespace QL::Platform

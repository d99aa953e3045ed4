#include "base/variables.h"

#include "base/utility/converter.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/type_registry.h"

namespace QL {
namespace {

using Platform::Format;

constexpr const char* NullText = "<Null>";

template <class T>
std::string TextOf(const T& value) {
    return Platform::ToText(value);
}

std::string TextOf(const Bytes& bytes) {
    return Format("{0} bytes", bytes.size());
}

std::string TextOf(const std::u16string& units) {
    const ByteView bytes(reinterpret_cast<const std::uint8_t*>(units.data()), units.size() * 2);
    return Utility::Converter::GetString(bytes, Encoding::Utf16);
}

std::string TextOf(const Platform::DateTime& time) {
    return Platform::ToString(time);
}

std::string TextOf(const Platform::Vector2& v) {
    return Format("({0}, {1})", v.x, v.y);
}

std::string TextOf(const Platform::Vector3& v) {
    return Format("({0}, {1}, {2})", v.x, v.y, v.z);
}

std::string TextOf(const Platform::Vector4& v) {
    return Format("({0}, {1}, {2}, {3})", v.x, v.y, v.z, v.w);
}

std::string TextOf(const Platform::Quaternion& q) {
    return TextOf(Platform::Vector4(q.x, q.y, q.z, q.w));
}

std::string TextOf(const Platform::Rect& r) {
    return Format("(x:{0}, y:{1}, width:{2}, height:{3})", r.x, r.y, r.width, r.height);
}

std::string TextOf(const Platform::Color& c) {
    return "RGBA" + TextOf(Platform::Vector4(c.r, c.g, c.b, c.a));
}

std::string TextOf(const Platform::Color32& c) {
    return "RGBA" + TextOf(Platform::Vector4(c.r, c.g, c.b, c.a));
}

template <class T>
std::string TextOf(const Platform::Handle<T>& handle) {
    return handle ? handle->ToString() : NullText;
}

template <class T>
std::string TextOf(const std::optional<T>& value) {
    return value ? TextOf(*value) : NullText;
}

template <class T, class... Others>
std::string TextOfAny(const std::any& value) {
    if (const T* held = std::any_cast<T>(&value)) {
        return TextOf(*held);
    }
    if constexpr (sizeof...(Others) > 0) {
        return TextOfAny<Others...>(value);
    } else {
        return value.has_value() ? Platform::DottedName(value.type()) : NullText;
    }
}

}  // namespace

template <class Kind, class T>
std::string VariableKind<Kind, T>::ToString() const {
    return TextOf(this->Value());
}

std::string VarObject::ToString() const {
    return TextOfAny<std::string, const char*, bool, char16_t, std::int8_t, std::uint8_t,
                     std::int16_t, std::uint16_t, std::int32_t, std::uint32_t, std::int64_t,
                     std::uint64_t, float, double, Decimal, Platform::DateTime, Platform::Vector2,
                     Platform::Vector3, Platform::Vector4, Platform::Quaternion, Platform::Rect,
                     Platform::Color, Platform::Color32>(Value());
}

#define QL_DEFINE_KIND(Kind)                                                                  \
    template class VariableKind<Kind, std::remove_cvref_t<decltype(Kind::ValueOf(nullptr))>>; \
    QL_REGISTER_TYPE(Kind)

QL_DEFINE_KIND(VarBoolean);
QL_DEFINE_KIND(VarByte);
QL_DEFINE_KIND(VarSByte);
QL_DEFINE_KIND(VarInt16);
QL_DEFINE_KIND(VarUInt16);
QL_DEFINE_KIND(VarInt32);
QL_DEFINE_KIND(VarUInt32);
QL_DEFINE_KIND(VarInt64);
QL_DEFINE_KIND(VarUInt64);
QL_DEFINE_KIND(VarSingle);
QL_DEFINE_KIND(VarDouble);
QL_DEFINE_KIND(VarDecimal);
QL_DEFINE_KIND(VarChar);
QL_DEFINE_KIND(VarString);
QL_DEFINE_KIND(VarByteArray);
QL_DEFINE_KIND(VarCharArray);
QL_DEFINE_KIND(VarDateTime);
QL_DEFINE_KIND(VarVector2);
QL_DEFINE_KIND(VarVector3);
QL_DEFINE_KIND(VarVector4);
QL_DEFINE_KIND(VarQuaternion);
QL_DEFINE_KIND(VarRect);
QL_DEFINE_KIND(VarColor);
QL_DEFINE_KIND(VarColor32);
QL_DEFINE_KIND(VarEngineObject);
QL_DEFINE_KIND(VarSceneObject);
QL_DEFINE_KIND(VarTransform);
QL_DEFINE_KIND(VarMaterial);
QL_DEFINE_KIND(VarTexture);
QL_REGISTER_TYPE(VarObject);

}  // namespace QL

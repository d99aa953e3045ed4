#pragma once

#include <any>
#include <memory>
#include <string>
#include <string_view>

#include "base/utility/helper_call.h"
#include "platform/runtime/type.h"

namespace QL {

/// Converts between JSON text and values whose types describe their fields.
class IJsonHelper {
public:
    virtual ~IJsonHelper() = default;

    [[nodiscard]] virtual std::string ToJson(Platform::ObjectRef object) = 0;

    /// Answers a value of exactly `objectType`. Fields that the text lacks have their defaults.
    [[nodiscard]] virtual std::any ToObject(const Platform::Type& objectType,
                                            std::string_view json) = 0;
};

/// Plain records only: numbers, texts, lists and other such records as fields, and no maps.
class DefaultJsonHelper final : public IJsonHelper {
public:
    [[nodiscard]] std::string ToJson(Platform::ObjectRef object) override;
    [[nodiscard]] std::any ToObject(const Platform::Type& objectType,
                                    std::string_view json) override;
};

/// Any value: also maps, and lists, numbers and texts that stand alone.
class FullJsonHelper final : public IJsonHelper {
public:
    [[nodiscard]] std::string ToJson(Platform::ObjectRef object) override;
    [[nodiscard]] std::any ToObject(const Platform::Type& objectType,
                                    std::string_view json) override;
};

/// Every failure is a FrameworkException.
namespace Utility::Json {

void SetJsonHelper(std::shared_ptr<IJsonHelper> helper);

[[nodiscard]] std::string ToJson(Platform::ObjectRef object);
[[nodiscard]] std::any ToObject(const Platform::Type& objectType, std::string_view json);

template <class T>
[[nodiscard]] std::string ToJson(const T& object) {
    return ToJson(Platform::ObjectRef::To(object));
}

/// A helper that answers a value of another type fails like one that throws.
template <class T>
[[nodiscard]] T ToObject(std::string_view json) {
    std::any value = ToObject(Platform::TypeOf<T>(), json);
    return CallHelper("Can not convert to object with exception '{0}'.",
                      [&] { return std::any_cast<T>(std::move(value)); });
}

}  // namespace Utility::Json
}  // namespace QL

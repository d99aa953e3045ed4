/*
 * Joins the parts of an id into one string and orders ids by those parts. The constructor checks
 * the parts, puts dots between them and stores the result in an immutable block that copies of the
 * id share; the two lengths recorded beside it let the accessors cut the parts out again.
 */
#include "resource/manifest/resource_id.h"

#include <limits>
#include <stdexcept>
#include <tuple>

#include "platform/runtime/composite_format.h"

namespace QL::Resource {

ResourceId::ResourceId(std::string_view name, std::string_view variant,
                       std::string_view extension) {
    if (name.empty()) {
        throw std::invalid_argument("Resource: name is null");
    }
    if (extension.empty()) {
        throw std::invalid_argument("Resource: extension is null");
    }
    // The lengths are kept in 16 bits. A longer part would wrap around, and the accessors would
    // cut in the wrong places.
    constexpr std::size_t Longest = std::numeric_limits<std::uint16_t>::max();
    if (name.size() > Longest || variant.size() > Longest) {
        throw std::invalid_argument("Resource: name is too long");
    }
    Names names{.nameLength = static_cast<std::uint16_t>(name.size()),
                .variantLength = static_cast<std::uint16_t>(variant.size())};
    // The 2 is for the dots: "ui/login", "cn" and "ab" take 8 + 2 + 2 + 2 = 14 bytes.
    names.fullName.reserve(name.size() + variant.size() + extension.size() + 2);
    names.fullName.append(name).append(variant.empty() ? "" : ".").append(variant);
    names.fullName.append(".").append(extension);
    names.hash = static_cast<std::uint32_t>(std::hash<std::string>()(names.fullName));
    m_Names = std::make_shared<const Names>(std::move(names));
}

std::string ResourceId::NameWithHash(std::int32_t hashCode) const {
    return Variant().empty()
               ? Platform::Format("{0}_{2:x2}.{1}", Name(), Extension(), hashCode)
               : Platform::Format("{0}.{1}_{3:x2}.{2}", Name(), Variant(), Extension(), hashCode);
}

std::strong_ordering operator<=>(const ResourceId& left, const ResourceId& right) {
    // Full names cannot stand in for the parts: "a.b" with "c", and "a" with "b" and "c", both
    // join to "a.b.c" but are different ids.
    return std::tuple(left.Name(), left.Variant(), left.Extension()) <=>
           std::tuple(right.Name(), right.Variant(), right.Extension());
}

}  // namespace QL::Resource

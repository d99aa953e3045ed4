#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace QL::Resource {

/// Names a resource. Ids are cheap to copy, compare byte by byte, and may be used on any thread.
class ResourceId {
public:
    /// Throws std::invalid_argument for an empty name or extension, or a name or variant longer
    /// than 65,535 bytes. An empty variant is none.
    ResourceId(std::string_view name, std::string_view variant, std::string_view extension);

    [[nodiscard]] std::string_view Name() const {
        return std::string_view(m_Names->fullName).substr(0, m_Names->nameLength);
    }
    [[nodiscard]] std::string_view Variant() const {
        return std::string_view(m_Names->fullName).substr(VariantStart(), m_Names->variantLength);
    }
    [[nodiscard]] std::string_view Extension() const {
        return std::string_view(m_Names->fullName).substr(ExtensionStart());
    }

    /// "ui/login.cn.ab", or "ui/login.ab" without a variant.
    [[nodiscard]] const std::string& FullName() const { return m_Names->fullName; }
    [[nodiscard]] const std::string& ToString() const { return FullName(); }

    /// "ui/login.cn_0a.ab", or "ui/login_0a.ab" without a variant.
    [[nodiscard]] std::string NameWithHash(std::int32_t hashCode) const;

    [[nodiscard]] std::size_t Hash() const { return m_Names->hash; }

    /// By name, then variant, then extension.
    friend std::strong_ordering operator<=>(const ResourceId& left, const ResourceId& right);

    friend bool operator==(const ResourceId& left, const ResourceId& right) {
        return left.m_Names == right.m_Names ||
               (left.Hash() == right.Hash() && std::is_eq(left <=> right));
    }

private:
    /// A game has very many resources, and the three parts are cut from the full name.
    struct Names {
        std::string fullName;
        std::uint32_t hash = 0;
        std::uint16_t nameLength = 0;
        std::uint16_t variantLength = 0;
    };

    [[nodiscard]] std::size_t VariantStart() const {
        return m_Names->variantLength > 0 ? m_Names->nameLength + 1 : m_Names->nameLength;
    }
    [[nodiscard]] std::size_t ExtensionStart() const {
        return VariantStart() + m_Names->variantLength + 1;
    }

    std::shared_ptr<const Names> m_Names;
};

}  // namespace QL::Resource

template <>
struct std::hash<QL::Resource::ResourceId> {
    std::size_t operator()(const QL::Resource::ResourceId& id) const noexcept { return id.Hash(); }
};

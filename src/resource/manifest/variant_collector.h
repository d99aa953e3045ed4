#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QL::Resource {

/// Every variant of the group is served by the target.
struct VariantRule {
    std::vector<std::string> VariantGroup;
    std::string TargetVariant;
};

/// The variant rules in force. Any thread may read them.
class VariantCollector {
public:
    /// The first rule for a variant wins. Throws FrameworkException when either side is empty.
    void RegisterVariantRule(const std::vector<std::string>& fromVariants,
                             std::string_view toVariant);

    /// Whether it is some rule's target, in any letter case. No variant at all is always active.
    [[nodiscard]] bool IsActiveVariant(std::string_view variant) const;

    /// Nothing for a variant that is neither in a group nor active.
    [[nodiscard]] std::optional<std::string> GetTargetVariant(std::string_view fromVariant) const;

    /// Turns the path's first token, such as "@tw" or "@TW", into its target's, "@CN", wherever it
    /// stands. Throws std::out_of_range when fewer than two characters follow the '@'.
    [[nodiscard]] std::string ApplyVariantRules(std::string_view assetPath) const;

private:
    std::map<std::string, std::string, std::less<>> m_VariantMapping;
    std::vector<std::string> m_ActiveVariants;
};

}  // namespace QL::Resource

#include "resource/manifest/variant_collector.h"

#include <algorithm>
#include <stdexcept>

#include "base/framework_exception.h"
#include "base/utility/text.h"

namespace QL::Resource {
namespace {

// Not the C library's, which follow the locale.
char ToLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char ToUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

void VariantCollector::RegisterVariantRule(const std::vector<std::string>& fromVariants,
                                           std::string_view toVariant) {
    if (fromVariants.empty()) {
        throw FrameworkException("param variants is invalid");
    }
    if (toVariant.empty()) {
        throw FrameworkException("param toVariant is invalid");
    }
    for (const std::string& variant : fromVariants) {
        if (variant != toVariant) {
            m_VariantMapping.try_emplace(variant, toVariant);
        }
    }
    m_ActiveVariants.emplace_back(toVariant);
}

bool VariantCollector::IsActiveVariant(std::string_view variant) const {
    return variant.empty() || std::ranges::any_of(m_ActiveVariants, [&](std::string_view active) {
               return std::ranges::equal(active, variant, {}, ToLower, ToLower);
           });
}

std::optional<std::string> VariantCollector::GetTargetVariant(std::string_view fromVariant) const {
    if (const auto found = m_VariantMapping.find(fromVariant); found != m_VariantMapping.end()) {
        return found->second;
    }
    return IsActiveVariant(fromVariant) ? std::optional<std::string>(fromVariant) : std::nullopt;
}

std::string VariantCollector::ApplyVariantRules(std::string_view assetPath) const {
    constexpr std::size_t TokenLength = 3;
    std::string path(assetPath);
    std::size_t at = path.find('@');
    if (at == std::string::npos) {
        return path;
    }
    const std::string_view token = assetPath.substr(at, TokenLength);
    if (token.size() < TokenLength) {
        throw std::out_of_range(
            Utility::Text::Format("'{0}' ends in the middle of a variant token.", assetPath));
    }
    const auto found = m_VariantMapping.find(std::string{ToLower(token[1]), ToLower(token[2])});
    if (found == m_VariantMapping.end()) {
        return path;
    }
    std::string target = "@" + found->second;
    std::ranges::transform(target, target.begin(), ToUpper);
    for (; at != std::string::npos; at = path.find(token, at + target.size())) {
        path.replace(at, TokenLength, target);
    }
    return path;
}

}  // namespace QL::Resource

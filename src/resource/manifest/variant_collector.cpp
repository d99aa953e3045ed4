/*
 * Keeps the variant rules and applies them to variant names and asset paths. Registering a rule
 * fills a map from each variant to its target and a list of the targets, which are the active
 * variants. The lookups only read these two and take no lock, so registering must not overlap with
 * them.
 */
#include "resource/manifest/variant_collector.h"

#include <algorithm>
#include <stdexcept>

#include "base/framework_exception.h"
#include "base/utility/text.h"
#include "platform/runtime/utf8.h"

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
        // A target listed in its own group needs no entry, since it is active and GetTargetVariant
        // returns it as it is.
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
    // The map goes first, so a variant that is mapped and also active is sent on to its target.
    // The map minds letter case and the active check does not: with "cn" active and "CN" unmapped,
    // "CN" comes back as "CN".
    if (const auto found = m_VariantMapping.find(fromVariant); found != m_VariantMapping.end()) {
        return found->second;
    }
    return IsActiveVariant(fromVariant) ? std::optional<std::string>(fromVariant) : std::nullopt;
}

std::string VariantCollector::ApplyVariantRules(std::string_view assetPath) const {
    std::string path(assetPath);
    std::size_t at = path.find('@');
    if (at == std::string::npos) {
        return path;
    }
    // Two characters follow the '@', counted as UTF-16 code units.
    std::string_view rest = assetPath.substr(at + 1);
    int units = 0;
    while (units < 2 && !rest.empty()) {
        units += Platform::Utf8::TakeCharacter(rest) > 0xFFFF ? 2 : 1;
    }
    if (units < 2) {
        throw std::out_of_range(
            Utility::Text::Format("'{0}' ends in the middle of a variant token.", assetPath));
    }
    // In "ui@tw/a.png" the '@' is at 2 and the rest is "/a.png", so the token has 11 - 2 - 6 = 3
    // bytes: "@tw".
    const std::string_view token = assetPath.substr(at, assetPath.size() - at - rest.size());
    // A token that ends inside a character's pair of units names no variant.
    if (units > 2) {
        return path;
    }
    // The letters are lowered but the map's keys are not, so only a variant registered in lower
    // case can match here.
    std::string letters(token.substr(1));
    std::ranges::transform(letters, letters.begin(), ToLower);
    const auto found = m_VariantMapping.find(letters);
    if (found == m_VariantMapping.end()) {
        return path;
    }
    std::string target = "@" + found->second;
    std::ranges::transform(target, target.begin(), ToUpper);
    // The search goes on behind the inserted target, so a target that contains the token is not
    // replaced again and the loop ends. The token is a view of assetPath, not of path, and
    // survives the edits. Only the first token's exact spelling is replaced.
    for (; at != std::string::npos; at = path.find(token, at + target.size())) {
        path.replace(at, token.size(), target);
    }
    return path;
}

}  // namespace QL::Resource

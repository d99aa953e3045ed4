#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/localization/language.h"
#include "core/localization/language_visitors.h"
#include "platform/runtime/type.h"

namespace QL::Localization {

/// The setting that holds the player's choice of language.
inline constexpr std::string_view LanguageKey = "Universal_RawStorage_LanguageKey";

/// A language with the short name of its resources and texts, such as "cn".
struct LanguageVariant {
    Language lang = Language::Afrikaans;
    std::string variant;

    static void Describe(Platform::TypeBuilder& type);
};

/// Settles the language once per launch, and looks texts up. Main thread only.
class ILocalizationManager {
public:
    struct CreateParameter {
        /// The first entry for a language counts.
        std::vector<LanguageVariant> LanguageVariants;
    };

    virtual ~ILocalizationManager() = default;

    virtual void OnCreate(const CreateParameter& createParameters) = 0;

    /// Null removes the visitor.
    virtual void SetDataVisitor(std::shared_ptr<ILanguageDataVisitor> visitor) = 0;
    virtual void SetPreHotFixVisitor(std::shared_ptr<ILanguagePreHotFixVisitor> visitor) = 0;

    [[nodiscard]] virtual Language Current() const = 0;

    /// One for each configured language, in their order.
    [[nodiscard]] virtual const std::vector<std::string>& AllLanguageVariants() const = 0;

    /// Makes the stored choice current, or else stores `lang` and makes that current. Afrikaans,
    /// being 0, stands for no choice.
    virtual void ResolveTargetLanguage(Language lang) = 0;

    /// Only stores the choice: it takes effect at the next launch.
    virtual void ChangeLanguage(Language lang) = 0;

    /// Throws FrameworkException when the current language has none.
    [[nodiscard]] virtual std::string GetCurrentVariant() const = 0;

    /// Both answer nothing while their visitor is missing.
    [[nodiscard]] virtual std::optional<std::string> Tr(std::string_view key) const = 0;
    [[nodiscard]] virtual std::optional<std::string> TranslatePreHotFix(
        std::string_view key) const = 0;
};

}  // namespace QL::Localization

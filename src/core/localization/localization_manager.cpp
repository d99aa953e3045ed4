#include "core/localization/localization_manager.h"

#include "base/framework_exception.h"
#include "base/utility/text.h"
#include "core/framework_entry.h"
#include "core/setting/setting_manager.h"
#include "platform/runtime/type_registry.h"

namespace QL::Localization {
namespace {

Setting::ISettingManager& Settings() {
    return FrameworkEntry::GetModule<Setting::ISettingManager>();
}

/// 0 for none. A value that is no number is none too: it must not stop every launch from now on.
int StoredLanguage() {
    try {
        return Settings().GetInt(LanguageKey, 0);
    } catch (const std::invalid_argument&) {
        return 0;
    } catch (const std::out_of_range&) {
        return 0;
    }
}

/// Takes the visitor by value, since it may replace itself.
template <class Visitor>
// NOLINTNEXTLINE(performance-unnecessary-value-param)
std::optional<std::string> Ask(std::shared_ptr<Visitor> visitor, std::string_view key) {
    return visitor ? std::optional(visitor->Tr(key)) : std::nullopt;
}

}  // namespace

void LanguageVariant::Describe(Platform::TypeBuilder& type) {
    type.Field("lang", &LanguageVariant::lang).Field("variant", &LanguageVariant::variant);
}

class LocalizationManager final : public FrameworkModule, public ILocalizationManager {
public:
    [[nodiscard]] int Priority() const override { return 10; }
    void Update(float /*elapseSeconds*/, float /*realElapseSeconds*/) override {}
    void Shutdown() override {}

    void OnCreate(const CreateParameter& createParameters) override {
        for (const auto& [lang, variant] : createParameters.LanguageVariants) {
            if (m_LanguageVariants.try_emplace(lang, variant).second) {
                m_ValidLanguageVariants.push_back(variant);
            }
        }
    }

    void SetDataVisitor(std::shared_ptr<ILanguageDataVisitor> visitor) override {
        m_DataVisitor = std::move(visitor);
    }

    void SetPreHotFixVisitor(std::shared_ptr<ILanguagePreHotFixVisitor> visitor) override {
        m_PreHotFixVisitor = std::move(visitor);
    }

    [[nodiscard]] Language Current() const override { return m_Language; }

    [[nodiscard]] const std::vector<std::string>& AllLanguageVariants() const override {
        return m_ValidLanguageVariants;
    }

    void ResolveTargetLanguage(Language lang) override {
        const int stored = StoredLanguage();
        if (stored > 0 && stored < static_cast<int>(Language::END)) {
            m_Language = static_cast<Language>(stored);
        } else {
            ChangeLanguage(lang);
            m_Language = lang;
        }
    }

    void ChangeLanguage(Language lang) override {
        Settings().SetInt(LanguageKey, static_cast<int>(lang));
    }

    [[nodiscard]] std::string GetCurrentVariant() const override {
        const auto found = m_LanguageVariants.find(m_Language);
        if (found == m_LanguageVariants.end()) {
            throw FrameworkException(Utility::Text::Format(
                "No config variant for {0}, see Localization Component", m_Language));
        }
        return found->second;
    }

    [[nodiscard]] std::optional<std::string> Tr(std::string_view key) const override {
        return Ask(m_DataVisitor, key);
    }

    [[nodiscard]] std::optional<std::string> TranslatePreHotFix(
        std::string_view key) const override {
        return Ask(m_PreHotFixVisitor, key);
    }

private:
    Language m_Language = Language::Afrikaans;
    std::vector<std::string> m_ValidLanguageVariants;
    std::map<Language, std::string> m_LanguageVariants;
    std::shared_ptr<ILanguageDataVisitor> m_DataVisitor;
    std::shared_ptr<ILanguagePreHotFixVisitor> m_PreHotFixVisitor;
};

QL_REGISTER_TYPE(LocalizationManager);

}  // namespace QL::Localization

#pragma once

#include <string>
#include <string_view>

#include "core/localization/pre_hotfix_define.h"

namespace QL::Localization {

/// The game's own translations.
class ILanguageDataVisitor {
public:
    virtual ~ILanguageDataVisitor() = default;

    [[nodiscard]] virtual std::string Tr(std::string_view key) = 0;
};

/// The texts that are there before the game's code is.
class ILanguagePreHotFixVisitor {
public:
    virtual ~ILanguagePreHotFixVisitor() = default;

    /// Chooses the texts of a language variant.
    virtual void initLanguageData(std::string_view suffix) = 0;
    [[nodiscard]] virtual std::string Tr(std::string_view key) = 0;
};

/// Serves the built-in launch texts, and the key itself where it has none.
class LanguageJsonVisitor final : public ILanguagePreHotFixVisitor {
public:
    /// Takes "cn" and "tw"; anything else leaves the choice as it was.
    void initLanguageData(std::string_view suffix) override;
    [[nodiscard]] std::string Tr(std::string_view key) override;

private:
    const LangMap* m_LanguageData = nullptr;
};

}  // namespace QL::Localization

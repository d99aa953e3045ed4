#include "core/localization/language_visitors.h"

namespace QL::Localization {

void LanguageJsonVisitor::initLanguageData(std::string_view suffix) {
    if (suffix == "cn") {
        m_LanguageData = &PreHotfixDefine::LangMap_CN();
    } else if (suffix == "tw") {
        m_LanguageData = &PreHotfixDefine::LangMap_TW();
    }
}

std::string LanguageJsonVisitor::Tr(std::string_view key) {
    const bool isKnown = m_LanguageData && m_LanguageData->contains(key);
    return std::string(isKnown ? m_LanguageData->at(key) : key);
}

}  // namespace QL::Localization

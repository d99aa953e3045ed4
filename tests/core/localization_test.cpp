/*
 * Tests which language the localization module settles on, which configuration variant goes with
 * it, and where translated texts come from. The choice passes through the settings store:
 * ResolveTargetLanguage reads the stored number and writes back what it settled on, while
 * ChangeLanguage stores a number that takes effect at the next resolve.
 */
#include "core/localization/localization_manager.h"
#include "support/settings_fixture.h"

namespace QL::Testing {
namespace {

using namespace Localization;
using enum Language;

class LocalizationTest : public SettingsFixture {
protected:
    LocalizationTest() { UseHelper(); }

    ILocalizationManager& l10n = FrameworkEntry::GetModule<ILocalizationManager>();
};

TEST_F(LocalizationTest, AStoredChoiceWinsOverTheScenesLanguage) {
    constexpr std::string_view Key = "Universal_RawStorage_LanguageKey";
    // Each row gives the stored text, the language resolved from it and the number stored
    // afterwards. 0, 50, -1 and junk are not accepted, so the argument ChineseTraditional is used
    // and its 8 replaces the bad text.
    const std::tuple<std::string_view, Language, int> cases[] = {
        {"7", ChineseSimplified, 7},   {"49", Vietnamese, 49},
        {"0", ChineseTraditional, 8},  {"50", ChineseTraditional, 8},
        {"-1", ChineseTraditional, 8}, {"junk", ChineseTraditional, 8}};
    for (const auto& [stored, current, storedAfter] : cases) {
        settings.SetString(Key, stored);
        l10n.ResolveTargetLanguage(ChineseTraditional);
        EXPECT_EQ(std::pair(l10n.Current(), settings.GetInt(Key)), std::pair(current, storedAfter));
    }
    // The current language stays as it was; just the stored number becomes 13.
    l10n.ChangeLanguage(English);
    EXPECT_EQ(std::pair(l10n.Current(), settings.GetInt(Key)), std::pair(ChineseTraditional, 13));
}

TEST_F(LocalizationTest, TheFirstVariantOfALanguageCounts) {
    const ILocalizationManager::CreateParameter parameters = {{{ChineseTraditional, "tw"},
                                                               {ChineseSimplified, "cn"},
                                                               {ChineseTraditional, "hk"},
                                                               {Thai, "cn"}}};
    l10n.OnCreate(parameters);
    // The second call replaces the list instead of adding to it. hk is dropped because
    // ChineseTraditional already has tw, but cn stays twice, once for each language that uses it.
    l10n.OnCreate(parameters);
    EXPECT_THAT(l10n.AllLanguageVariants(), ElementsAre("tw", "cn", "cn"));
    l10n.ResolveTargetLanguage(ChineseTraditional);
    EXPECT_EQ(l10n.GetCurrentVariant(), "tw");

    l10n.ChangeLanguage(English);
    // The stored English wins over Thai, so the lookup fails although Thai has a variant.
    l10n.ResolveTargetLanguage(Thai);
    EXPECT_FAILS(l10n.GetCurrentVariant(),
                 "No config variant for English, see Localization Component");
}

TEST_F(LocalizationTest, TextsComeFromTheInstalledVisitors) {
    struct Game final : ILanguageDataVisitor {
        std::string Tr(std::string_view key) override { return "game:" + std::string(key); }
    };
    EXPECT_FALSE(l10n.Tr("Confirm") || l10n.TranslatePreHotFix("Confirm"));
    const auto builtIn = std::make_shared<LanguageJsonVisitor>();
    l10n.SetPreHotFixVisitor(builtIn);
    l10n.SetDataVisitor(std::make_shared<Game>());
    EXPECT_EQ(l10n.Tr("Confirm"), "game:Confirm");

    // Suffixes are case-sensitive: cn gives the Simplified text, CN the Traditional one.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"en", "Confirm"}, {"cn", "确 定"}, {"tw", "確 定"}, {"CN", "確 定"}};
    for (const auto& [suffix, text] : cases) {
        builtIn->initLanguageData(suffix);
        EXPECT_EQ(l10n.TranslatePreHotFix("Confirm"), text);
    }
    EXPECT_EQ(l10n.TranslatePreHotFix("Unknown"), "Unknown");
    EXPECT_TRUE(
        std::ranges::equal(PreHotfixDefine::LangMap_CN(), PreHotfixDefine::LangMap_TW(),
                           [](const auto& cn, const auto& tw) { return cn.first == tw.first; }));
}

}  // namespace
}  // namespace QL::Testing

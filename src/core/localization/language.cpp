#include "core/localization/language.h"

#include <array>
#include <string_view>

namespace QL::Localization {
namespace {

// clang-format off
constexpr auto Names = std::to_array<std::string_view>({
    "Afrikaans", "Albanian", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan",
    "ChineseSimplified", "ChineseTraditional", "Croatian", "Czech", "Danish", "Dutch", "English",
    "Estonian", "Faroese", "Finnish", "French", "Georgian", "German", "Greek", "Hebrew",
    "Hungarian", "Icelandic", "Indonesian", "Italian", "Japanese", "Korean", "Latvian",
    "Lithuanian", "Macedonian", "Malayalam", "Norwegian", "Persian", "Polish", "PortugueseBrazil",
    "PortuguesePortugal", "Romanian", "Russian", "SerboCroatian", "SerbianCyrillic", "SerbianLatin",
    "Slovak", "Slovenian", "Spanish", "Swedish", "Thai", "Turkish", "Ukrainian", "Vietnamese", "END"
});
// clang-format on

static_assert(Names.size() == static_cast<std::size_t>(Language::END) + 1);

}  // namespace

std::string ToString(Language language) {
    const auto index = static_cast<std::size_t>(language);
    return index < Names.size() ? std::string(Names[index]) : std::to_string(index);
}

}  // namespace QL::Localization

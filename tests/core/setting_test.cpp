/*
 * Checks how settings are held as text by name, converted on reading and kept in one binary file.
 * Setters change the values in memory; the file is written by Save, at the end of a frame that
 * changed something, or when the helper goes. Load replaces the values only if the whole file can
 * be read. The fixture supplies the settings, their helper and the directory of the file.
 */
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <locale>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "base/utility/json.h"
#include "base/utility/text.h"
#include "core/event_manager.h"
#include "support/settings_fixture.h"

namespace QL::Testing {
namespace {

constexpr std::string_view File = "PlayerSetting.dat";

using Platform::Console::Severity;
using Settings = SettingsFixture;

TEST_F(Settings, HaveTheirStoredForm) {
    UseHelper();
    EXPECT_TRUE(settings.Load() && settings.Save());
    EXPECT_EQ(data.Read(File), Hex("47 46 53 00 00"));

    // Entries are written in byte order of their names, so Z comes before a, and é, which takes
    // two bytes, comes last. Values are stored as text: true as 1 and 0.5F as 0.5.
    settings.SetString("é", "");
    settings.SetString("c", "x");
    settings.SetInt("b", 12);
    settings.SetBool("a", true);
    settings.SetFloat("Z", 0.5F);
    EXPECT_TRUE(settings.Save());
    EXPECT_EQ(data.Read(File), Hex("47 46 53 00 05  01 5A 03 30 2E 35  01 61 01 31  01 62 02 31 32"
                                   "  01 63 01 78  02 C3 A9 00"));

    // A length takes seven bits per byte, lowest first, with the top bit set while more follow:
    // 128 becomes 80 01. The explicit size of 9 is needed because the literal contains a zero
    // byte.
    data.Write(File, AsBytes(std::string("GFS\0\1\1k\x80\1", 9) + std::string(128, 'v')));
    EXPECT_TRUE(settings.Load());
    EXPECT_THAT(settings.GetAllSettingNames().value(), ElementsAre("k"));
    EXPECT_EQ(settings.GetString("k"), std::string(128, 'v'));
}

TEST_F(Settings, AreWrittenAtTheEndOfEachFrameThatChangedThem) {
    UseHelper();
    EXPECT_TRUE(settings.Load());
    StepFrames();
    EXPECT_EQ(data.Read(File), std::nullopt);

    settings.SetInt("b", 1);
    settings.SetBool("a", true);
    EXPECT_EQ(data.Read(File), std::nullopt);
    StepFrames();
    EXPECT_EQ(data.Read(File), Hex("47 46 53 00 02 01 61 01 31 01 62 01 31"));

    // Both settings already have the text 1, whichever setter wrote it, and nothing is removed, so
    // no change is recorded and the file is not replaced.
    const auto written = data.FileId(File);
    settings.SetInt("a", 1);
    settings.SetString("b", "1");
    EXPECT_FALSE(settings.RemoveSetting("absent"));
    StepFrames(2);
    EXPECT_EQ(data.FileId(File), written);

    EXPECT_TRUE(settings.RemoveSetting("b"));
    StepFrames();
    EXPECT_EQ(data.Read(File), Hex("47 46 53 00 01 01 61 01 31"));
}

TEST_F(Settings, ReadTextsAsTheKindThatIsAskedFor) {
    UseHelper();
    EXPECT_EQ(settings.GetInt("absent", 7), 7);
    EXPECT_TRUE(settings.GetBool("absent", true));
    EXPECT_EQ(settings.GetString("absent"), std::nullopt);
    EXPECT_EQ(settings.GetString("absent", "fallback"), "fallback");

    // A comma counts as the decimal point, and blanks around the number and a leading plus are
    // allowed.
    const std::pair<std::string_view, float> floats[] = {
        {"0,5", 0.5F}, {" +1.5E+10 ", 1.5e10F}, {"-Infinity", -INFINITY}, {"2", 2}};
    for (const auto& [text, value] : floats) {
        settings.SetString("x", text);
        EXPECT_EQ(settings.GetFloat("x"), value);
    }
    EXPECT_TRUE(settings.GetBool("x"));
    for (const float value : {0.1F, 3.4028235e38F, 1e-45F, INFINITY}) {
        settings.SetFloat("x", value);
        EXPECT_EQ(settings.GetFloat("x"), value);
    }
    for (const char* text : {"", "abc", "1.5", "1 2", "+-1"}) {
        settings.SetString("x", text);
        EXPECT_RAISES(settings.GetInt("x"), std::invalid_argument) << text;
    }
    // One above the largest int: well formed but out of range, unlike the malformed texts before
    // it.
    settings.SetString("x", "2147483648");
    EXPECT_RAISES(settings.GetInt("x"), std::out_of_range);
    EXPECT_TRUE(settings.RemoveSetting("x"));
    EXPECT_FALSE(settings.RemoveSetting("x") || settings.HasSetting("x"));
}

TEST_F(Settings, ReadAFloatTooCloseTo0AsTheNearestOneThereIs) {
    UseHelper();
    const std::pair<std::string_view, float> cases[] = {
        {"1e-50", 0}, {"-1E-50", -0.0F}, {"1e-40", 1e-40F}, {"0,1e-99999", 0}};
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        settings.SetString("x", text);
        const float read = settings.GetFloat("x");
        EXPECT_EQ(read, value);
        // -0.0F and 0 compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(read), std::signbit(value));
    }
    for (const char* text : {"1e39", "-1e99999"}) {
        settings.SetString("x", text);
        EXPECT_RAISES(settings.GetFloat("x"), std::out_of_range) << text;
    }
    // The form counts before the size: 1e39x is reported as malformed, although 1e39 alone is out
    // of range.
    for (const char* text : {"1e-50x", "1e-50,5", "1e39x"}) {
        settings.SetString("x", text);
        EXPECT_RAISES(settings.GetFloat("x"), std::invalid_argument) << text;
    }
}

TEST_F(Settings, AndEveryOtherTextWriteNumbersWithAPointUnderALocaleOfTheComma) {
    // A German locale, made here, for the C library and for C++ streams alike.
    const TempDirectory locales;
    const std::string make =
        "localedef -i de_DE -f UTF-8 '" + (locales / "de_DE.UTF-8") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);       // NOLINT(concurrency-mt-unsafe)
    // Has to be set before the locale is constructed, since the C library searches this path for
    // it.
    setenv("LOCPATH", locales.Path().c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
    {
#if defined(__SANITIZE_ADDRESS__)
        // The C library keeps a copy of the locale path for good.
        const __lsan::ScopedDisabler keptForGood;
#endif
        std::locale::global(std::locale("de_DE.UTF-8"));
    }
    // Setting a named global locale changes the C library's too. Without the comma in force, the
    // checks below would pass and prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");  // NOLINT(concurrency-mt-unsafe)

    EXPECT_EQ(Utility::Text::Format("{0} {1:F2} {2:N1}", 0.5, 1.25F, 1234.5), "0.5 1.25 1,234.5");
    Utility::Json::SetJsonHelper(std::make_shared<FullJsonHelper>());
    EXPECT_EQ(Utility::Json::ToJson(std::vector{0.5F, -2.25F}), "[0.5,-2.25]");

    UseHelper();
    settings.SetFloat("x", 0.5F);
    EXPECT_EQ(settings.GetString("x"), "0.5");
    EXPECT_EQ(settings.GetFloat("x"), 0.5F);
    StepFrames();
    EXPECT_EQ(data.Read(File), Hex("47 46 53 00 01 01 78 03 30 2E 35"));
    // The global locale belongs to the whole process and would reach later tests.
    std::locale::global(std::locale::classic());
}

TEST_F(Settings, StoreObjectsAsJson) {
    UseHelper();
    // An absent name gives the fallback without any JSON being read, so this works before a JSON
    // helper is set.
    EXPECT_EQ(settings.GetObject("list", Trace{"fallback"}), Trace{"fallback"});
    EXPECT_FAILS(settings.SetObject("", Trace()), "Setting name is invalid.");
    EXPECT_FAILS(settings.SetObject("list", Trace()), "JSON helper is invalid.");

    Utility::Json::SetJsonHelper(std::make_shared<FullJsonHelper>());
    settings.SetObject("list", Trace{"a"});
    EXPECT_EQ(settings.GetString("list"), R"(["a"])");
    EXPECT_EQ(settings.GetObject<Trace>("list"), Trace{"a"});
    EXPECT_RAISES(settings.GetObject<Trace>("absent"), FrameworkException);
}

TEST_F(Settings, NeedAHelperAndAName) {
    EXPECT_FAILS(settings.Count(), "Setting helper is invalid.");
    // The helper is checked before the name; once there is a helper, the same call complains of
    // the name.
    EXPECT_FAILS(settings.GetInt(""), "Setting helper is invalid.");
    EXPECT_FAILS(settings.SetSettingHelper(nullptr), "Setting helper is invalid.");
    UseHelper();
    EXPECT_FAILS(settings.GetInt(""), "Setting name is invalid.");
}

TEST_F(Settings, WithoutAHelperHaveNothingToSaveAndLetTheOtherModulesShutDown) {
    const auto events = HandleToModule(FrameworkEntry::GetModule<Event::IEventManager>());
    EXPECT_FAILS(settings.Save(), "Setting helper is invalid.");
    FrameworkEntry::Shutdown();
    // The handle turns false when the event module is gone, so the shutdown got past the settings.
    EXPECT_FALSE(events);
}

TEST_F(Settings, KeepTheirValuesWhenTheFileIsBroken) {
    UseHelper();
    settings.SetInt("kept", 1);
    const Bytes whole = Hex("47 46 53 00 02  01 61 01 31  01 62 01 32");
    // Altered headers, counts and lengths that the data cannot meet, and a name that occurs twice.
    std::vector<Bytes> broken = {
        Hex("47 46 46 00 00"),
        Hex("47 46 53 01 00"),
        Hex("47 46 53 00 FF FF FF FF 07  01 61 01 31"),
        Hex("47 46 53 00 FF FF FF FF 0F"),
        Hex("47 46 53 00 80 80 80 80 10"),
        Hex("47 46 53 00 01  01 61 FF FF FF FF FF FF 7F 31"),
        Hex("47 46 53 00 01  01 61 FF FF FF FF 07 31"),
        Hex("47 46 53 00 02  01 61 01 31  01 61 01 32"),
    };
    // Adds each incomplete beginning of a good file, from 0 to 12 of its 13 bytes.
    for (auto end = whole.begin(); end != whole.end(); ++end) {
        broken.emplace_back(whole.begin(), end);
    }
    for (const Bytes& file : broken) {
        data.Write(File, file);
        EXPECT_FALSE(settings.Load()) << ::testing::PrintToString(file);
        EXPECT_THAT(settings.GetAllSettingNames().value(), ElementsAre("kept"));
        EXPECT_THAT(
            TakeLog(Severity::Warning),
            ElementsAre(HasSubstr("The settings in '" + data / File + "' can not be read: ")));
    }
    EXPECT_TRUE(settings.Save());
}

TEST_F(Settings, DoNotSaveOverAFileThatTheDiskFailedToGive) {
    UseHelper();
    // A link to itself cannot be opened.
    std::filesystem::create_symlink(File, data / File);
    EXPECT_FALSE(settings.Load());
    EXPECT_THAT(TakeLog(Severity::Warning), ElementsAre(HasSubstr(std::string(File))));
    std::filesystem::remove(data / File);
    // After a file that could not be opened, saving is refused until a load succeeds, as it would
    // replace values that were never read. A missing file then loads without error. Broken
    // content, by contrast, does not block saving.
    EXPECT_FALSE(settings.Save());
    EXPECT_TRUE(settings.Load() && settings.Save());
}

TEST_F(Settings, SurviveAFullDisk) {
    UseHelper();
    settings.SetInt("a", 1);
    ASSERT_TRUE(settings.Save());
    settings.SetString("b", std::string(100, 'x'));
    {
        // The new content needs over 100 bytes and gets 20. The old file must stay whole, so it
        // cannot simply be overwritten in place.
        const FullDisk full(20);
        EXPECT_FALSE(settings.Save());
    }
    EXPECT_EQ(data.Read(File), Hex("47 46 53 00 01 01 61 01 31"));
}

TEST_F(Settings, AreSavedWhenTheirHelperGoesButNotByOneThatNeverLoaded) {
    // Destroy takes effect with the frame step, so the helper still accepts the value set next and
    // it reaches the file.
    UseHelper().Destroy();
    settings.SetInt("a", 1);
    StepFrames();
    EXPECT_EQ(data.Read(File), Hex("47 46 53 00 01 01 61 01 31"));

    UseHelper();
    settings.SetInt("a", 2);
    // This helper has neither loaded nor been given a value; saving from it at shutdown would wipe
    // out the 2.
    UseHelper();
    FrameworkEntry::Shutdown();
    EXPECT_EQ(data.Read(File), Hex("47 46 53 00 01 01 61 01 32"));
}

}  // namespace
}  // namespace QL::Testing

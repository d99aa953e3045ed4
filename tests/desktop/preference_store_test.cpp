#include <filesystem>

#include <sys/stat.h>

#include "desktop/file_preference_store.h"
#include "platform/services/service.h"
#include "support/settings_fixture.h"

namespace QL::Testing {
namespace {

using Desktop::FilePreferenceStore;
using Platform::Console::Severity;

constexpr std::string_view Stored =
    "51 4C 50 00  03 00 00 00  01 00 00 00 62 00 01 00 00 00  01 00 00 00 66 01 00 00 00 3F"
    "  01 00 00 00 73 02 01 00 00 00 78";

using Preferences = SettingsFixture;

TEST_F(Preferences, ServeAsTheSettingsAndAreWrittenOnlyBySave) {
    Platform::InstallService<Platform::IPreferenceStore>(
        std::make_unique<FilePreferenceStore>(data.Path()));
    UseHelper("QL.Setting.PrefsSettingHelper");
    settings.SetInt("gone", 1);
    settings.RemoveAllSettings();
    settings.SetBool("b", true);
    settings.SetFloat("f", 0.5F);
    settings.SetString("s", "x");
    settings.SetInt("i", 2);
    EXPECT_TRUE(settings.GetBool("i") && settings.GetBool("absent", true) &&
                settings.RemoveSetting("i"));
    EXPECT_FALSE(settings.RemoveSetting("i") || settings.GetAllSettingNames());
    EXPECT_EQ(settings.Count(), -1);
    EXPECT_EQ(settings.GetInt("s", 7), 7);
    EXPECT_EQ(data.Read("Preferences.dat"), std::nullopt);

    EXPECT_TRUE(settings.Save());
    settings.SetInt("b", 0);
    {
        const FullDisk full(20);
        EXPECT_FALSE(settings.Save());
    }
    EXPECT_EQ(data.Read("Preferences.dat"), Hex(Stored));
}

TEST_F(Preferences, AreWrittenAtTheEndOfEachFrameThatChangedThem) {
    FilePreferenceStore store(data.Path());
    store.SetString("s", "x");
    store.SetFloat("f", 0.5F);
    store.SetInt("b", 1);
    EXPECT_EQ(data.Read("Preferences.dat"), std::nullopt);
    StepFrames();
    EXPECT_EQ(data.Read("Preferences.dat"), Hex(Stored));

    const auto written = data.FileId("Preferences.dat");
    store.SetString("s", "x");
    store.SetFloat("f", 0.5F);
    store.SetInt("b", 1);
    store.DeleteKey("absent");
    StepFrames(2);
    EXPECT_EQ(data.FileId("Preferences.dat"), written);

    store.SetFloat("f", -0.0F);
    StepFrames();
    EXPECT_EQ(FilePreferenceStore(data.Path()).GetFloat("f"), -0.0F);
    EXPECT_NE(data.FileId("Preferences.dat"), written);

    // A value of another kind under the same key is a change too.
    store.SetInt("s", 0);
    StepFrames();
    EXPECT_EQ(FilePreferenceStore(data.Path()).GetInt("s"), 0);
}

TEST_F(Preferences, AreReadWholeOrNotAtAll) {
    Bytes file = Hex(Stored);
    data.Write("Preferences.dat", file);
    const FilePreferenceStore store(data.Path());
    EXPECT_EQ(std::tuple(store.GetInt("b"), store.GetFloat("f"), store.GetString("s")),
              std::tuple(1, 0.5F, "x"));

    while (!file.empty()) {
        file.pop_back();
        data.Write("Preferences.dat", file);
        EXPECT_FALSE(FilePreferenceStore(data.Path()).HasKey("b"));
        EXPECT_THAT(TakeLog(Severity::Warning), ElementsAre(HasSubstr("Preferences.dat")));
    }
    EXPECT_TRUE(FilePreferenceStore(data.Path()).Save());
}

TEST_F(Preferences, AreSavedForTheirOwnerOnly) {
    using std::filesystem::perms;
    ::umask(0);
    data.Write("Preferences.dat", Hex(Stored));
    data.Write("Preferences.dat.tmp", Hex("00"));
    EXPECT_TRUE(FilePreferenceStore(data.Path()).Save());
    EXPECT_EQ(std::filesystem::status(data / "Preferences.dat").permissions(),
              perms::owner_read | perms::owner_write);
}

TEST_F(Preferences, AreNotSavedOverAFileThatTheDiskFailedToGive) {
    // A link to itself cannot be opened, but could be renamed over.
    std::filesystem::create_symlink("Preferences.dat", data / "Preferences.dat");
    EXPECT_FALSE(FilePreferenceStore(data.Path()).Save());
}

}  // namespace
}  // namespace QL::Testing

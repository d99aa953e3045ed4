/*
 * Sets up each test of the publishing layer from scratch: environment, clock, preference store and
 * settings are put in place before the body of the test runs. A test may still change them, but
 * must do so before it calls Launch, which starts the layer and hands over the calls made so far.
 * After that, the phone's calls and the trace hold just what the test itself has caused.
 */
#pragma once

#include "desktop/file_preference_store.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/file_stream.h"
#include "platform/scene/application.h"
#include "platform/services/service.h"
#include "support/phone.h"
#include "support/temp_directory.h"
#include "varo/publish_settings.h"
#include "varo/varo.h"

namespace QL::Testing {

using namespace VARO;
using Platform::Application::RuntimePlatform;
using Platform::Console::Severity;

/// The sample's Android build on a Phone whose clock stands at 1700000000.
class PublishingFixture : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the directory exists and the phone is
    // installed. Assigning the whole environment also puts fields not named here, such as the
    // screen size, back to their defaults.
    PublishingFixture() {
        environment = {.platform = RuntimePlatform::Android,
                       .identifier = "com.qv.mirefen.google",
                       .version = "1.4.27",
                       .persistentDataPath = data.Path()};
        Platform::Clock::SetSource(
            [] { return Platform::DateTime(std::chrono::seconds(1'700'000'000)); });
        Platform::InstallService<Platform::IPreferenceStore>(
            std::make_unique<Desktop::FilePreferenceStore>(data.Path()));
        // Loaded anew for each test, since some tests edit the settings in place. A key that
        // PublishSettings doesn't know is an error, which catches misspelt names in the sample.
        GetPublishSettings() = std::any_cast<PublishSettings>(Platform::FromJsonText(
            Platform::TypeOf<PublishSettings>(), SampleFile("publish_settings.json"),
            {.rejectUnknownKeys = true}));
    }

    // QL_SAMPLE_PATH must be a string literal for the joining with "/" to compile. A file that
    // can't be read makes value() throw.
    [[nodiscard]] static std::string SampleFile(const std::string& name) {
        return std::string(AsText(Platform::ReadFile(QL_SAMPLE_PATH "/" + name).value()));
    }

    /// Starts the layer, and answers what it has told the phone.
    Trace Launch(const std::string& fields = "") {
        // The fields are pasted between the braces of a JSON object, so they must be members
        // without braces of their own, such as "a": 1. An empty string gives an empty object.
        Platform::LoadLaunchScene("Launch", R"({"objects": [{"name": "Publish", "components": [
            {"type": "VARO.PublishComponent", "fields": {)" +
                                                fields + "}}]}]}");
        StepFrames();
        return phone.TakeCalls();
    }

    /// A callback that enters `entry` in the trace.
    [[nodiscard]] Callback Note(const std::string& entry) {
        // Copies the entry but refers to the fixture, so the callback must not be run after the
        // test.
        return [this, entry] { trace.push_back(entry); };
    }

    // Empties the trace as it returns it, so the next check sees new entries alone.
    [[nodiscard]] Trace TakeTrace() { return std::exchange(trace, {}); }

    [[nodiscard]] static Platform::IPreferenceStore& Preferences() {
        return Platform::GetService<Platform::IPreferenceStore>();
    }

    // Declared first and therefore destroyed last among the members; the constructor depends on it
    // for its paths.
    TempDirectory data;
    Platform::Application::Environment& environment = Platform::Application::GetEnvironment();
    Phone& phone = Phone::Install();
    Trace trace;
};

}  // namespace QL::Testing

/*
 * Prepares the settings module for a test: its data path leads to a temporary directory, and
 * UseHelper attaches a helper component chosen by type name.
 */
#pragma once

#include "base/utility/assembly.h"
#include "core/framework_entry.h"
#include "core/setting/setting_manager.h"
#include "platform/scene/application.h"
#include "platform/scene/scene_object.h"
#include "support/checks.h"
#include "support/temp_directory.h"

namespace QL::Testing {

/// The settings module, with a persistent data directory of its own.
class SettingsFixture : public ::testing::Test {
protected:
    // The members are initialized first, so `data` exists here, but the module was fetched before
    // the path was set.
    SettingsFixture() { Platform::Application::GetEnvironment().persistentDataPath = data.Path(); }

    Platform::SceneObject& UseHelper(
        std::string_view typeName = "QL.Setting.DefaultSettingHelper") {
        Platform::SceneObject& object = Platform::SceneObject::Create();
        object.AddComponent(*Utility::Assembly::GetType(typeName));
        // Looking the component up by its base class finds the helper whatever type was named.
        settings.SetSettingHelper(object.GetComponent<Setting::SettingHelperBase>());
        return object;
    }

    TempDirectory data;
    Setting::ISettingManager& settings = FrameworkEntry::GetModule<Setting::ISettingManager>();
};

}  // namespace QL::Testing

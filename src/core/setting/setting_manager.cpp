#include "core/setting/setting_manager.h"

#include "core/framework_module.h"
#include "core/setting/setting_forwarder.h"
#include "platform/runtime/console.h"
#include "platform/runtime/type_registry.h"

namespace QL::Setting {

class SettingManager final : public FrameworkModule, public SettingForwarder<ISettingManager> {
public:
    void Update(float /*elapseSeconds*/, float /*realElapseSeconds*/) override {}

    // Without a helper there is nothing to save, and a throw would keep the modules above this one
    // from shutting down.
    void Shutdown() override { SaveUnasked(); }

    void SetSettingHelper(Platform::Handle<ISettingHelper> settingHelper) override {
        if (!settingHelper) {
            ThrowNoHelper();
        }
        if (m_SettingHelper != settingHelper) {
            SaveUnasked();
            m_IsHelperUsed = false;
        }
        m_SettingHelper = std::move(settingHelper);
        // The values live in the helper, which a restart destroys with its scene.
        m_HelperWatch.emplace(m_SettingHelper.Life()->DestroyToken(),
                              [this] { Platform::Console::Guard([this] { SaveUnasked(); }); });
    }

private:
    [[noreturn]] static void ThrowNoHelper() {
        throw FrameworkException("Setting helper is invalid.");
    }

    [[nodiscard]] ISettings& Target() const override {
        if (!m_SettingHelper) {
            ThrowNoHelper();
        }
        m_IsHelperUsed = true;
        return *m_SettingHelper;
    }

    /// A helper that was never used has not loaded either, and would save over what is stored.
    void SaveUnasked() {
        if (m_SettingHelper && m_IsHelperUsed && !Save()) {
            Platform::Console::Warning("The settings can not be saved.");
            UnaskedSaveFailed().CallGuarded();
        }
    }

    Platform::Handle<ISettingHelper> m_SettingHelper;
    std::optional<std::stop_callback<std::function<void()>>> m_HelperWatch;
    mutable bool m_IsHelperUsed = false;
};

QL_REGISTER_TYPE(SettingManager);

Platform::MulticastDelegate<>& UnaskedSaveFailed() {
    static auto& s_Failed = *new Platform::MulticastDelegate<>;
    return s_Failed;
}

}  // namespace QL::Setting

#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "platform/async/task.h"
#include "varo/bundle_id.h"
#include "varo/data_model.h"
#include "varo/websystem/web_addr_config.h"

namespace VARO {

/// Starts a coroutine that takes the token, so that it can be stopped. The function, with what it
/// has captured, is kept until that coroutine has ended.
using Routine = std::function<Platform::Task<>(std::stop_token stop)>;
using RoutineHandle = std::stop_source;

/// The launch scene's component that starts the publishing layer and carries its switches.
class PublishComponent final : public Platform::Component {
public:
    static void Describe(Platform::TypeBuilder& type);

    [[nodiscard]] EEnv Env() const { return m_Env; }
    void SetEnv(EEnv env) { m_Env = env; }

    /// The package to act as in the editor.
    [[nodiscard]] BUNDLE BundleId() const { return m_BundleId; }
    void SetBundleId(BUNDLE bundle) { m_BundleId = bundle; }

    /// A build for a store's review, which tells the account service its build number.
    [[nodiscard]] bool IsReview() const { return m_IsReview; }
    void SetIsReview(bool isReview) { m_IsReview = isReview; }

    [[nodiscard]] const std::string& versionCode() const { return m_VersionCode; }

    [[nodiscard]] const DataModel::DirectConnectConfig& directConnectConfig() const {
        return m_DirectConnectConfig;
    }

private:
    friend class Varo;

    void OnStart() override;
    void OnDestroy() override;

    RoutineHandle StartRoutine(Routine routine);
    void StopAllRoutines();

    static Platform::Task<> Run(Platform::Handle<PublishComponent> host, Routine routine,
                                RoutineHandle handle);

    EEnv m_Env = EEnv::LAN;
    BUNDLE m_BundleId = BUNDLE::WINDOWS;
    bool m_IsReview = false;
    std::string m_VersionCode = "1";
    DataModel::DirectConnectConfig m_DirectConnectConfig;

    std::vector<RoutineHandle> m_Routines;
};

}  // namespace VARO

#pragma once

#include "platform/services/customer_service_sdk.h"
#include "varo/sdk/adapters.h"
#include "varo/utility/singleton.h"

namespace VARO {

/// Until the SDK has initialised, every operation but Init only logs a warning.
class CustomerServiceManager final : public PlainSingleton<CustomerServiceManager>,
                                     public ICustomer {
public:
    void Init() override;
    void showRobot() override;
    void showHelpCenter() override;
    void showSupport(const std::string& entranceId) const;
    void SetUserInfo(const std::string& uid, const std::string& name) override;
    void ResetUserInfo() override;

private:
    [[nodiscard]] Platform::ICustomerServiceSdk* ReadySdk() const;

    bool m_IsInit = false;
};

}  // namespace VARO

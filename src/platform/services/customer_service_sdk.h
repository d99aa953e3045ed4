#pragma once

#include <functional>
#include <string>

namespace QL::Platform {

/// The SDK behind the support robot and the help centre. Main thread only, and so is its callback.
class ICustomerServiceSdk {
public:
    struct Account {
        std::string appKey;
        std::string domain;
        std::string appId;
        /// Empty for the device's own.
        std::string language;
    };

    using InitializedCallback = std::function<void(bool succeeded, const std::string& message)>;

    virtual ~ICustomerServiceSdk() = default;

    /// Before Initialize: also serve a publishing region that needs servers of its own.
    virtual void SupportRegion(const std::string& region) = 0;

    virtual void Initialize(const Account& account, InitializedCallback callback) = 0;
    virtual void Show(const std::string& entranceId) = 0;
    virtual void SetUser(const std::string& id, const std::string& name) = 0;
    virtual void ClearUser() = 0;
};

}  // namespace QL::Platform

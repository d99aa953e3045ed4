#pragma once

#include <string>

#include "varo/utility/singleton.h"

namespace VARO {

/// Takes the host's messages (docs/protocols.md) and puts them on the event bus. The host knows the
/// object and the methods by their names.
class NativeListener final : public SceneSingleton<NativeListener> {
public:
    static void Describe(Platform::TypeBuilder& type);

private:
    void LoginCallback(const std::string& code) const;
    void LogoutCallback(const std::string& code) const;
    void SetOpenID(const std::string& openid) const;
    void Ignore(const std::string& /*argument*/) const {}
};

}  // namespace VARO

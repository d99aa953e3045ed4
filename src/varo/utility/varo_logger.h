#pragma once

#include <exception>
#include <memory>
#include <string_view>

#include "varo/utility/singleton.h"

namespace VARO {

class ILog {
public:
    virtual ~ILog() = default;

    virtual void Log(std::string_view message) = 0;
    virtual void Warning(std::string_view message) = 0;
    virtual void Error(std::string_view message) = 0;
    virtual void Exception(std::exception_ptr exception) = 0;
};

/// The layer's log. No password, login token or "enKey" may be given to it, and so nothing that
/// could hold one: no query of an address, and no tip or answer of the account service.
class VAROLogger final : public SceneSingleton<VAROLogger> {
public:
    /// Without a handler the entries go to the log console.
    static void SetLogHandler(std::shared_ptr<ILog> handler);

    static void Log(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Exception(std::exception_ptr exception);
};

}  // namespace VARO

#pragma once

#include <map>
#include <string>
#include <string_view>

#include "varo/utility/singleton.h"

namespace VARO {

/// The start-up information: the addresses of the services that all later requests go to.
class WebInfo final : public PlainSingleton<WebInfo> {
public:
    using Table = std::map<std::string, std::string, std::less<>>;

    /// The LocalData key of the "enKey" that the request sends.
    static constexpr std::string_view EnKeyName = "WebEnKey";

    /// Sends the request. LoginManager listens for the answer.
    void GetWebInfo() const;

    /// Replaces the table with that of an answer's content. Malformed content is logged, leaves the
    /// table as it was and gives false.
    bool ProcURL(std::string_view msg);

    /// Without one "/" at its end.
    [[nodiscard]] static std::string ReProcURL(std::string url);

    /// In a review build the third part of the application's version; "0" without one.
    [[nodiscard]] static std::string GetBuildNum();

    /// "forceVersion", "active", "url", "cdns", "update", "notice" and "qaurl"; empty at first.
    [[nodiscard]] const Table& Info() const { return m_Info; }

    /// Empty when the table has none.
    [[nodiscard]] std::string Entry(std::string_view key) const;

    /// Why the table has no address under `key`, for the log: no start-up answer has come yet, or
    /// the one that came gave none.
    [[nodiscard]] std::string WhyNoAddress(std::string_view key) const;

private:
    Table m_Info;
};

}  // namespace VARO

/*
 * Asks the account service for the start-up information and keeps the answer as a table of texts.
 * Until ProcURL has stored one, every lookup comes back empty, and WhyNoAddress tells that case
 * from an answer that lacks the entry.
 */
#include "varo/websystem/web_info.h"

#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/runtime/composite_format.h"
#include "platform/scene/application.h"
#include "varo/utility/local_data.h"
#include "varo/varo.h"

namespace VARO {

void WebInfo::GetWebInfo() const {
    WebManager::Instance().Send(
        WebMsgType::GET_WEB_INFO,
        {{"bundleId", BundleID::Instance().bundleId()},
         {"enKey", LocalData::Instance().GetString(EnKeyName, "", SaveMode::Direct)},
         {"build", GetBuildNum()}});
}

bool WebInfo::ProcURL(std::string_view msg) {
    return WebManager::ReadContent(WebMsgType::GET_WEB_INFO, msg, [this](const Json& content) {
        // The table is built aside and moved in last, so a field that throws leaves the old one
        // whole.
        Table info;
        info["forceVersion"] = TextField(content, "forceversion");
        for (const char* key : {"active", "url", "cdns", "update", "notice", "qaurl"}) {
            info[key] = ReProcURL(StringField(content, key));
        }
        m_Info = std::move(info);
    });
}

std::string WebInfo::ReProcURL(std::string url) {
    if (url.ends_with('/')) {
        url.pop_back();
    }
    return url;
}

std::string WebInfo::GetBuildNum() {
    if (!Varo::Behaviour() || !Varo::Behaviour()->IsReview()) {
        return "0";
    }
    // The third read decides: "1.4.27" gives "27", while "1.4" has nothing left for it, which
    // fails the stream and gives "0".
    std::istringstream version(Platform::Application::GetEnvironment().version);
    std::string part;
    for (int i = 0; i < 3; ++i) {
        std::getline(version, part, '.');
    }
    return version && !part.empty() ? part : "0";
}

std::string WebInfo::Entry(std::string_view key) const {
    const auto found = m_Info.find(key);
    return found != m_Info.end() ? found->second : "";
}

std::string WebInfo::WhyNoAddress(std::string_view key) const {
    return Platform::Format(m_Info.empty() ? "no start-up answer has come yet to give '{0}'"
                                           : "the start-up answer gave no '{0}'",
                            key);
}

}  // namespace VARO

#include "varo/websystem/http_proxy.h"

#include "platform/runtime/composite_format.h"
#include "varo/publish_settings.h"
#include "varo/utility/varo_logger.h"
#include "varo/varo.h"

namespace VARO {
namespace {

/// Where a request went, without its query, where a secret may stand.
std::string_view WithoutQuery(std::string_view url) {
    return url.substr(0, url.find('?'));
}

}  // namespace

void HTTPProxy::Request() const {
    Varo::StartRoutine([proxy = *this](std::stop_token stop) { return proxy.DoRequest(stop); });
}

Platform::Task<> HTTPProxy::DoRequest(std::stop_token stop) const {
    using Platform::HttpResult;
    auto fetching = Platform::Fetch({.url = URL,
                                     .form = IsPost ? std::optional(PostData) : std::nullopt,
                                     .timeout = std::chrono::seconds(Timeout)},
                                    stop, GetPublishSettings().accountAnswerLimit);
    Platform::HttpResponse response = co_await std::move(fetching);

    const TransportState state =
        response.result == HttpResult::ConnectionError ? TransportState::ConnectionError
        : response.result == HttpResult::ProtocolError ? TransportState::ProtocolError
                                                       : TransportState::Completed;
    if (state == TransportState::Completed) {
        std::string text(QL::AsText(response.body));
        // Only one copy of the answer is held while it is read.
        QL::Bytes().swap(response.body);
        CallIfSet(CallFunc, state, text, response.responseCode);
    } else {
        VAROLogger::Warning(
            Platform::Format("The request to {0} failed: {1}", WithoutQuery(URL), response.error));
        CallIfSet(CallFunc, state, response.error, response.responseCode);
    }
}

}  // namespace VARO

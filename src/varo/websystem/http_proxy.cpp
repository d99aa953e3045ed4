#include "varo/websystem/http_proxy.h"

#include "varo/utility/varo_logger.h"
#include "varo/varo.h"

namespace VARO {

void HTTPProxy::Request() const {
    Varo::StartRoutine([proxy = *this](std::stop_token stop) { return proxy.DoRequest(stop); });
}

Platform::Task<> HTTPProxy::DoRequest(std::stop_token stop) const {
    using Platform::HttpResult;
    auto fetching = Platform::Fetch({.url = URL,
                                     .form = IsPost ? std::optional(PostData) : std::nullopt,
                                     .timeout = std::chrono::seconds(Timeout)},
                                    stop);
    const Platform::HttpResponse response = co_await std::move(fetching);

    const TransportState state =
        response.result == HttpResult::ConnectionError ? TransportState::ConnectionError
        : response.result == HttpResult::ProtocolError ? TransportState::ProtocolError
                                                       : TransportState::Completed;
    if (state == TransportState::Completed) {
        CallIfSet(CallFunc, state, std::string(QL::AsText(response.body)), response.responseCode);
    } else {
        VAROLogger::Warning(response.error);
        CallIfSet(CallFunc, state, response.error, response.responseCode);
    }
}

}  // namespace VARO

#include "platform/services/http.h"

#include <algorithm>
#include <limits>

#include "platform/async/completion_source.h"
#include "platform/runtime/composite_format.h"
#include "platform/services/service.h"

namespace QL::Platform {
namespace {

class Collector final : public IHttpReceiver {
public:
    Task<HttpResponse> Response() const { return m_Response.GetTask(); }

    void OnHead(const HttpHead& head) override {
        // The length is only the peer's word, so it does not decide how much memory is taken.
        constexpr std::int64_t MostToReserve = 64 << 20;
        m_Body.reserve(static_cast<std::size_t>(std::min(head.length.value_or(0), MostToReserve)));
    }

    void OnData(ByteView data) override {
        try {
            m_Body.insert(m_Body.end(), data.begin(), data.end());
        } catch (const std::exception& error) {
            OnComplete({.result = HttpResult::DataProcessingError, .error = error.what()});
        }
    }

    void OnComplete(const HttpOutcome& outcome) override {
        m_Response.SetResult(HttpResponse{outcome, std::move(m_Body)});
    }

private:
    CompletionSource<HttpResponse> m_Response;
    Bytes m_Body;
};

bool IsUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~").find(c) != std::string_view::npos;
}

}  // namespace

Task<HttpResponse> Fetch(HttpRequest request, std::stop_token /*stop*/) {
    request.readAhead = std::numeric_limits<std::size_t>::max();
    Collector collector;
    const auto transfer = GetService<IHttpClient>().Send(std::move(request), collector);
    co_return co_await collector.Response();
}

bool IsLocalAddress(std::string_view url) {
    return url.starts_with("file:") || url.starts_with("jar:");
}

std::string PercentEncode(std::string_view text) {
    std::string encoded;
    for (const char c : text) {
        encoded +=
            IsUnreserved(c) ? std::string(1, c) : Format("%{0:X2}", static_cast<std::uint8_t>(c));
    }
    return encoded;
}

std::string EncodeForm(const HttpFields& fields) {
    std::string form;
    for (const auto& [name, value] : fields) {
        form += (form.empty() ? "" : "&") + PercentEncode(name) + "=" + PercentEncode(value);
    }
    return form;
}

}  // namespace QL::Platform

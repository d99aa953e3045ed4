#include "platform/services/http.h"

#include <algorithm>
#include <limits>

#include "platform/async/completion_source.h"
#include "platform/runtime/composite_format.h"
#include "platform/services/service.h"

namespace QL::Platform {
namespace {

// Completing the response resumes the fetch, which destroys the transfer and this collector: so
// nothing is touched after it.
class Collector final : public IHttpReceiver {
public:
    explicit Collector(std::uint64_t bodyLimit) : m_BodyLimit(bodyLimit) {}

    Task<HttpResponse> Response() const { return m_Response.GetTask(); }

    void OnHead(const HttpHead& head) override {
        m_ResponseCode = head.responseCode;
        const std::uint64_t announced = std::max<std::int64_t>(head.length.value_or(0), 0);
        if (announced > m_BodyLimit) {
            Refuse();
            return;
        }
        // The length is only the peer's word, so it does not decide how much memory is taken.
        constexpr std::uint64_t MostToReserve = 64 << 20;
        m_Body.reserve(static_cast<std::size_t>(std::min(announced, MostToReserve)));
    }

    void OnData(ByteView data) override {
        if (data.size() > m_BodyLimit - m_Body.size()) {
            Refuse();
            return;
        }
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
    void Refuse() {
        m_Body.clear();
        OnComplete(
            {.result = HttpResult::ConnectionError,
             .responseCode = m_ResponseCode,
             .error = Format("The answer is refused: it is longer than {0} bytes.", m_BodyLimit)});
    }

    const std::uint64_t m_BodyLimit;
    CompletionSource<HttpResponse> m_Response;
    Bytes m_Body;
    int m_ResponseCode = 0;
};

bool IsUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~").find(c) != std::string_view::npos;
}

}  // namespace

Task<HttpResponse> Fetch(HttpRequest request, std::stop_token /*stop*/, std::uint64_t bodyLimit) {
    // Without a limit everything is collected anyway, and pausing would only slow it down.
    request.readAhead =
        bodyLimit == NoBodyLimit
            ? std::numeric_limits<std::size_t>::max()
            : static_cast<std::size_t>(std::min<std::uint64_t>(request.readAhead, bodyLimit + 1));
    Collector collector(bodyLimit);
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

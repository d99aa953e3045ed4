#pragma once

#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/task.h"
#include "platform/runtime/bytes.h"

namespace QL::Platform {

/// Names and values, in their order.
using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    /// An "http:" or "https:" address, or a local one: "file://<path>" or
    /// "jar:file://<zip>!/<entry>". Local addresses are taken literally, without percent-decoding.
    std::string url;
    HttpFields headers;
    /// With a form the request is a form-encoded POST, without one a GET.
    std::optional<HttpFields> form;
    /// For the whole exchange; 0 is none.
    std::chrono::milliseconds timeout{0};
    /// Receiving pauses while this many bytes wait for the main thread.
    std::size_t readAhead = 2 << 20;
};

/// Which bytes of a whole an answer holds, both ends included.
struct HttpRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::optional<std::int64_t> wholeLength;
};

/// The start of the last answer, after any redirects. A local file answers 200.
struct HttpHead {
    int responseCode = 0;
    /// Of the body as it is delivered, when that is known.
    std::optional<std::int64_t> length;
    /// From a well-formed "Content-Range".
    std::optional<HttpRange> range;
    /// Whether the body travels in a content coding, which the client undoes.
    bool isCoded = false;
};

enum class HttpResult {
    Success,
    /// No answer, a time-out, or a body that broke off.
    ConnectionError,
    /// An answer whose code is not 2xx.
    ProtocolError,
    /// A body that could not be decoded.
    DataProcessingError,
};

struct HttpOutcome {
    HttpResult result = HttpResult::ConnectionError;
    /// 0 when no answer came.
    int responseCode = 0;
    /// Never holds the query of the address, where a secret may stand.
    std::string error;
};

/// Told about one transfer on the main thread, never from inside Send. It may destroy the transfer
/// in any call; what it throws is logged.
class IHttpReceiver {
public:
    virtual ~IHttpReceiver() = default;

    /// Once before any data, unless no answer comes.
    virtual void OnHead(const HttpHead& head) = 0;

    /// The next piece of the body, of an error answer's too.
    virtual void OnData(ByteView data) = 0;

    virtual void OnComplete(const HttpOutcome& outcome) = 0;
};

/// A request under way. Destroying it aborts the request, and its receiver hears no more.
class IHttpTransfer {
public:
    virtual ~IHttpTransfer() = default;
};

/// Reuses connections and checks certificates. A redirect never leads from HTTPS to HTTP, or to a
/// local address.
class IHttpClient {
public:
    virtual ~IHttpClient() = default;

    /// A bad address fails like any other request.
    [[nodiscard]] virtual std::unique_ptr<IHttpTransfer> Send(HttpRequest request,
                                                              IHttpReceiver& receiver) = 0;
};

struct HttpResponse : HttpOutcome {
    Bytes body;
};

inline constexpr std::uint64_t NoBodyLimit = std::numeric_limits<std::uint64_t>::max();

/// Sends through the installed client and collects the body. A failure is a response, not an
/// exception; a stop aborts the request. A body longer than `bodyLimit` is not read to its end:
/// the request is aborted as soon as that shows, and fails as a ConnectionError that says so.
Task<HttpResponse> Fetch(HttpRequest request, std::stop_token stop = {},
                         std::uint64_t bodyLimit = NoBodyLimit);

/// Whether it is a "file:" or a "jar:" address.
[[nodiscard]] bool IsLocalAddress(std::string_view url);

/// With "%XX" for every byte but letters, digits and "-._~".
[[nodiscard]] std::string PercentEncode(std::string_view text);

/// "name=value&name=value", each percent-encoded: a form's body, or a query.
[[nodiscard]] std::string EncodeForm(const HttpFields& fields);

}  // namespace QL::Platform

#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/runtime/multicast_delegate.h"
#include "varo/utility/json_fields.h"
#include "varo/websystem/http_proxy.h"
#include "varo/websystem/web_url_config.h"

namespace VARO {

/// An answer's "code". Any other is a refusal.
enum class WebRstCode { Success = 0, Maintenance = 10 };

struct SendOptions {
    /// Leaves the waiting hook alone.
    bool onlySend = false;
    /// Sends again after a transport failure, REPEAT_COUNT times in all.
    bool autoRetry = false;
    /// Which of those times this is.
    int repeatCount = 1;
    /// The fields go into the query, and the POST has no body. A retry has them in its body.
    bool notPost = false;
};

/// The client of the account service (docs/protocols.md). The content of a successful answer goes
/// to the listeners of its request's type; a failure or a refusal is shown as a tip instead.
class WebManager final : public SceneSingleton<WebManager> {
public:
    static constexpr int REPEAT_COUNT = 5;
    /// In seconds.
    static constexpr int TIME_OUT = 11;

    /// The tip for a request that failed in transport.
    inline static const std::map<TransportState, std::string_view> STATE_CODE = {
        {TransportState::ConnectionError, "REQUEST_TIMEOUT"},
        {TransportState::ProtocolError, "REQUEST_NOTDEFINE"}};

    /// What a tip calls each request, beside its route.
    static constexpr const auto& MsgStrs = WebURLConfig::WebInterface;

    using Listener = Platform::Delegate<void(const std::string& content)>;
    using WaitingProxy = std::function<void(bool isWaiting)>;
    using MaintenanceHandler = std::function<void(const Json& answer)>;

    /// Settles the bundle id and the service's address.
    void Startup() override;

    /// `jObj` holds the request's fields. Any number of requests may be under way. One whose host
    /// is not known fails before the call returns.
    void Send(WebMsgType msgType, const Json& jObj, const SendOptions& options = {});

    /// Listeners are called in the order they were added, and may add and remove listeners.
    bool RegisterMessageListener(WebMsgType msgType, Listener listener);
    bool CacheListener(WebMsgType msgType, Listener listener);

    /// Removes its last occurrence.
    void UnregisterMessageListener(WebMsgType msgType, const Listener& listener);

    void SetWaitingProxy(WaitingProxy proxy) { m_WaitingProxy = std::move(proxy); }
    void ShowWaiting() const { CallIfSet(m_WaitingProxy, true); }
    void HideWaiting() const { CallIfSet(m_WaitingProxy, false); }

    void SetMaintenanceHandler(MaintenanceHandler handler) {
        m_MaintenanceHandler = std::move(handler);
    }

    /// What a tip calls the request.
    [[nodiscard]] static std::string GetMsgStr(WebMsgType msgType);

    /// The two ends of a request: its answer's body, or its failure.
    void DispatchMessage(WebMsgType msgType, std::string_view msg);
    void ErrorHandler(WebMsgType msgType, TransportState state, int resCode, const Json& jObj,
                      const SendOptions& options);

    /// An answer may hold a value for each this many bytes that the publishing settings let it be
    /// long, so that its tree is bounded as its text is: a value takes up to some 250 bytes while
    /// it is read, and its text as few as two.
    static constexpr std::uint64_t BytesPerAnswerValue = 64;
    /// And never fewer, which the start-up information and a login need, with their envelopes.
    static constexpr std::uint64_t FewestAnswerValues = 16;

    /// The most values that an answer, or the content read from it, may hold.
    [[nodiscard]] static std::size_t MostAnswerValues();

    /// Has `read` look at the JSON object that `text` holds. When it holds none, holds more than
    /// MostAnswerValues, or `read` throws a JsonError, this logs that the answer from the request's
    /// address is dropped, without quoting it, and gives false.
    static bool ReadAnswer(WebMsgType msgType, std::string_view text,
                           const std::function<void(Json object)>& read);

    /// ReadAnswer for the content that the listeners are given, which is empty when the answer had
    /// none.
    static bool ReadContent(WebMsgType msgType, std::string_view content,
                            const std::function<void(Json object)>& read);

private:
    static bool ReadObject(WebMsgType msgType, std::string_view text, bool isContent,
                           const std::function<void(Json object)>& read);

    std::map<WebMsgType, Platform::MulticastDelegate<const std::string&>> m_MsgListenerCache;
    WaitingProxy m_WaitingProxy;
    MaintenanceHandler m_MaintenanceHandler;
};

}  // namespace VARO

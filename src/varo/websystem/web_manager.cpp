/*
 * Sends the account service's requests and routes what comes back. Send takes the address from
 * WebURLConfig, and its callback ends in DispatchMessage for a good status or in ErrorHandler,
 * which may call Send again. DispatchMessage opens the answer's envelope and hands the content to
 * the listeners as text, which they can parse with ReadContent. Answers are matched to listeners
 * by request type alone, so two requests of one type reach the same listeners.
 */
#include "varo/websystem/web_manager.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/runtime/composite_format.h"
#include "platform/runtime/type_registry.h"
#include "varo/publish_settings.h"
#include "varo/record_constants.h"
#include "varo/sdk/sdk_manager.h"
#include "varo/ui/ui_message.h"
#include "varo/utility/varo_logger.h"
#include "varo/websystem/web_addr_config.h"
#include "varo/websystem/web_info.h"

namespace VARO {
namespace {

using Platform::Format;

// A completed request with a status outside 200 to 206 also gets here. Its state has no entry in
// STATE_CODE, so it takes the general tip.
std::string TipFor(TransportState state) {
    const auto found = WebManager::STATE_CODE.find(state);
    return std::string(found != WebManager::STATE_CODE.end() ? found->second : "Web_request_error");
}

void ShowTip(const std::string& msg, WebMsgType msgType, int code) {
    UIMessage::Instance().ShowTips(msg, Format("({0}:{1})", WebManager::GetMsgStr(msgType), code));
}

/// Why a request has no address: the package's identifier, the build's settings, or the start-up
/// information.
std::string NoAddressMessage(WebMsgType msgType) {
    // The checks run from the broadest cause to the narrowest, and the first that holds is
    // reported. An empty host key means that the address should have come from the build's own
    // settings, so the start-up answer is not blamed.
    const std::string request = WebManager::GetMsgStr(msgType);
    const BundleID& bundle = BundleID::Instance();
    if (!bundle.Bundle()) {
        return Format("Request '{0}' has no address. {1}", request,
                      BundleID::UnknownBundleMessage(bundle.bundleId()));
    }
    if (!WebURLConfig::FindRoute(msgType)) {
        return Format("Request '{0}' has no route.", request);
    }
    const std::string_view key = WebURLConfig::HostKey(msgType);
    if (key.empty()) {
        return Format("Request '{0}' has no address in bundle '{1}'.", request, bundle.bundleId());
    }
    return Format("Request '{0}' has no address: {1}.", request,
                  WebInfo::Instance().WhyNoAddress(key));
}

}  // namespace

QL_REGISTER_TYPE(WebManager);

void WebManager::Startup() {
    BundleID::Instance().Start();
    WebAddrConfig::Instance().Start();
}

void WebManager::Send(WebMsgType msgType, const Json& jObj, const SendOptions& options) {
    HTTPProxy proxy{.URL = WebURLConfig::Instance().GetURL(msgType), .Timeout = TIME_OUT};
    if (proxy.URL.empty()) {
        VAROLogger::Error(NoAddressMessage(msgType));
        // The empty options turn the retry off, since an immediate second try would meet the same
        // empty address. Waiting has not been shown yet, so there is nothing to hide.
        ErrorHandler(msgType, TransportState::ConnectionError, 0, jObj, {});
        return;
    }

    if (!options.notPost) {
        proxy.PostData = FieldsOf(jObj);
    } else if (const std::string query = Platform::EncodeForm(FieldsOf(jObj)); !query.empty()) {
        proxy.URL += "?" + query;
    }
    // The callback runs after the caller's arguments may be gone, so it holds copies of the fields
    // and options, which a retry needs. The manager is held by a handle that is tested before use.
    proxy.CallFunc = [self = Platform::Handle(this), msgType, jObj, options](
                         TransportState state, const std::string& text, int responseCode) {
        if (!self) {
            return;
        }
        // Waiting is hidden before the answer is handled. A listener or a retry that sends again
        // shows it anew, and hiding it afterwards would undo that.
        if (!options.onlySend) {
            self->HideWaiting();
        }
        if (state == TransportState::Completed && responseCode >= 200 && responseCode <= 206) {
            self->DispatchMessage(msgType, text);
        } else {
            self->ErrorHandler(msgType, state, responseCode, jObj, options);
        }
    };
    proxy.Request();
    if (!options.onlySend) {
        ShowWaiting();
    }
}

bool WebManager::RegisterMessageListener(WebMsgType msgType, Listener listener) {
    return CacheListener(msgType, std::move(listener));
}

bool WebManager::CacheListener(WebMsgType msgType, Listener listener) {
    m_MsgListenerCache[msgType].Add(std::move(listener));
    return true;
}

void WebManager::UnregisterMessageListener(WebMsgType msgType, const Listener& listener) {
    m_MsgListenerCache[msgType].Remove(listener);
}

std::string WebManager::GetMsgStr(WebMsgType msgType) {
    const auto* route = WebURLConfig::FindRoute(msgType);
    return route ? std::string(route->shortName) : Platform::ToText(msgType);
}

void WebManager::DispatchMessage(WebMsgType msgType, std::string_view msg) {
    const auto& listeners = m_MsgListenerCache[msgType];
    if (!listeners) {
        return;
    }
    Json answer;
    int code = 0;
    std::string message;
    // This only takes the fields out. The listeners run after it, outside the try in ReadObject,
    // so an error they throw is not logged as a malformed answer.
    const bool isWellFormed = ReadAnswer(msgType, msg, [&](Json object) {
        code = IntegerField(object, "code");
        message = TextField(object, "msg");
        answer = std::move(object);
    });
    if (!isWellFormed) {
        return;
    }

    if (code == static_cast<int>(WebRstCode::Success)) {
        const std::string content = TextOf(answer["content"]);
        // The listeners read the content again: the tree of the whole answer goes first.
        answer = nullptr;
        listeners(content);
    } else if (code == static_cast<int>(WebRstCode::Maintenance)) {
        CallIfSet(m_MaintenanceHandler, answer);
    } else {
        ShowTip(message, msgType, code);
        EventSystem::EventManager::Instance().Brocast(EventSystem::EEventType::Proc_Web_Error,
                                                      std::make_any<Json>(std::move(answer)));
        if (msgType == WebMsgType::GET_WEB_INFO) {
            SDKManager::Instance().TrackEvent(RecordConstants::s_Analyzefailed);
        }
    }
}

void WebManager::ErrorHandler(WebMsgType msgType, TransportState state, int resCode,
                              const Json& jObj, const SendOptions& options) {
    // The count starts at 1 and a retry needs it below 5, so counts 1 to 4 send again and the
    // fifth failure shows the tip. A completed request with a bad status is not retried.
    if (state != TransportState::Completed && options.autoRetry &&
        options.repeatCount < REPEAT_COUNT) {
        Send(msgType, jObj,
             {.onlySend = options.onlySend,
              .autoRetry = true,
              .repeatCount = options.repeatCount + 1});
    }
    ShowTip(TipFor(state), msgType, resCode);
}

std::size_t WebManager::MostAnswerValues() {
    // A limit of 65536 bytes allows 65536 / 64 = 1024 values. A limit of 512 would allow 8, which
    // is raised to 16.
    const std::uint64_t most =
        std::max(GetPublishSettings().accountAnswerLimit / BytesPerAnswerValue, FewestAnswerValues);
    // The cap comes before the cast, which would otherwise cut off the high bits where size_t has
    // 32.
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(most, std::numeric_limits<std::size_t>::max()));
}

bool WebManager::ReadAnswer(WebMsgType msgType, std::string_view text,
                            const std::function<void(Json object)>& read) {
    return ReadObject(msgType, text, false, read);
}

bool WebManager::ReadContent(WebMsgType msgType, std::string_view content,
                             const std::function<void(Json object)>& read) {
    return ReadObject(msgType, content, true, read);
}

bool WebManager::ReadObject(WebMsgType msgType, std::string_view text, bool isContent,
                            const std::function<void(Json object)>& read) {
    try {
        // An answer without content reaches the listeners as empty text, so the log can name that
        // cause instead of a parse error.
        if (isContent && text.empty()) {
            throw Platform::JsonError("Field 'content' is missing, null or empty.");
        }
        Json object = Platform::ParseJson(text, MostAnswerValues());
        // Valid JSON such as a list or a bare number parses well but has no fields to read.
        if (!object.is_object()) {
            throw Platform::JsonError("A JSON object is expected.");
        }
        // This stays inside the try, so a JsonError from a field reader ends like one from the
        // parser.
        read(std::move(object));
        return true;
    } catch (const Platform::JsonError& error) {
        const std::string address = WebURLConfig::Instance().GetURL(msgType);
        VAROLogger::Error(Format("The answer to '{0}'{1} is dropped: {2}", GetMsgStr(msgType),
                                 address.empty() ? "" : " from " + address, error));
        return false;
    }
}

}  // namespace VARO

/*
 * Runs one HTTP request on a curl easy handle that is attached to the caller's multi handle. While
 * that is driven, libcurl calls OnHeaderLine and OnBody; body bytes go to the mailbox, directly or
 * by way of the gzip decoder, and the transfer pauses when they can not be taken. Between those
 * rounds Advance empties the decoder, resumes a paused transfer and, once CollectFinished has
 * noted libcurl's result, turns it into the outcome. What goes wrong inside a callback waits in
 * m_Failure for the next Advance.
 */
#include <array>
#include <charconv>
#include <limits>

#include <strings.h>

#include "desktop/http/exchange.h"
#include "desktop/http/gzip_decoder.h"
#include "platform/runtime/composite_format.h"

namespace QL::Desktop::Http {
namespace {

using Platform::Format;
using Platform::HttpResult;

/// libcurl refuses an address with a space in it, and would send other bytes as they are.
std::string EscapeAddress(std::string_view url) {
    std::string escaped;
    for (const char& c : url) {
        const auto byte = static_cast<std::uint8_t>(c);
        // Bytes 0x21 to 0x7E stay, and "%" is among them, so an address that is already escaped is
        // not escaped twice: "a b%20c" becomes "a%20b%20c".
        escaped += byte > ' ' && byte < 0x7F ? std::string(1, c) : Platform::PercentEncode({&c, 1});
    }
    return escaped;
}

/// Takes `prefix` and the number behind it off `text`.
std::optional<std::int64_t> TakeNumber(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) {
        return std::nullopt;
    }
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.begin() + prefix.size(), text.end(), number);
    // The largest value is refused too, so adding one to a returned number can not overflow.
    if (error != std::errc() || number < 0 || number == std::numeric_limits<std::int64_t>::max()) {
        return std::nullopt;
    }
    // Moved on only after success; ParseRange counts on a failed call leaving the text as it was.
    text = {end, text.end()};
    return number;
}

/// "bytes 100-199/200", or "bytes 100-199/*".
std::optional<Platform::HttpRange> ParseRange(std::string_view text) {
    const auto first = TakeNumber(text, "bytes ");
    const auto last = TakeNumber(text, "-");
    const auto wholeLength = TakeNumber(text, "/");
    if (!first || !last || *last < *first || text != (wholeLength ? "" : "/*")) {
        return std::nullopt;
    }
    return Platform::HttpRange{*first, *last, wholeLength};
}

class NetworkExchange final : public Exchange {
public:
    NetworkExchange(const Platform::HttpRequest& request, Mailbox& mailbox, CURLM* multi,
                    CURLSH* share, const std::string& authoritiesFile)
        : m_Mailbox(mailbox), m_Multi(multi) {
        // If curl_easy_init gave no handle, this first Set throws, since libcurl refuses options
        // for a null handle.
        Set(CURLOPT_URL, EscapeAddress(request.url).c_str());
        if (share) {
            Set(CURLOPT_SHARE, share);
        }
        Set(CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
        if (request.form) {
            // The encoded form is a temporary, so libcurl has to take a copy; CURLOPT_POSTFIELDS
            // would keep only the pointer.
            Set(CURLOPT_COPYPOSTFIELDS, Platform::EncodeForm(*request.form).c_str());
        }
        SetHeaders(request.headers);
        SetPolicy(authoritiesFile);

        // From here on the handle holds the bare address of this object, which must stay in place
        // until the destructor has taken the handle out of the multi handle.
        Set(CURLOPT_PRIVATE, this);
        Set(CURLOPT_ERRORBUFFER, m_ErrorText.data());
        Set(CURLOPT_HEADERFUNCTION, &OnHeaderLine);
        Set(CURLOPT_HEADERDATA, this);
        Set(CURLOPT_WRITEFUNCTION, &OnBody);
        Set(CURLOPT_WRITEDATA, this);
        // Comes last because the destructor does not run when a constructor throws: a handle added
        // earlier would then be freed while still attached.
        if (const CURLMcode code = curl_multi_add_handle(m_Multi, m_Easy.get()); code != CURLM_OK) {
            throw std::runtime_error(curl_multi_strerror(code));
        }
    }

    // Detaches the handle before m_Easy frees it, which also breaks off a transfer that is still
    // running.
    ~NetworkExchange() override { curl_multi_remove_handle(m_Multi, m_Easy.get()); }

    void OnFinished(CURLcode code) { m_Code = code; }

    State Advance() override {
        // Goes before m_Code: a failed callback makes libcurl end with a write error, which would
        // hide the real cause.
        if (!m_Failure.empty()) {
            return Finish(HttpResult::DataProcessingError, m_Failure);
        }
        // libcurl may be through while the decoder still has output, so the outcome waits for
        // that. It does not wait for room in the mailbox.
        if (m_Code && !IsDecoding()) {
            return Conclude();
        }
        if (m_Mailbox.IsFull()) {
            return State::Waiting;
        }
        if (IsDecoding()) {
            // If Take throws, Busy brings another call at once, and that one reports the failure.
            Attempt([&] { m_Mailbox.PutData(m_Decoder->Take()); });
            return State::Busy;
        }
        // Cleared before the call, because libcurl may run OnBody inside curl_easy_pause and set
        // the flag again. Clearing it afterwards would lose that pause, and the transfer would
        // never resume.
        if (std::exchange(m_IsPaused, false)) {
            // Hands over the piece that was refused, and may pause again.
            curl_easy_pause(m_Easy.get(), CURLPAUSE_CONT);
            return State::Busy;
        }
        return State::Waiting;
    }

private:
    struct Deleter {
        void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };

    // The value passes through a variadic function that converts nothing, so its type must be the
    // one the option reads. That is why numbers are written as long, such as 1L.
    template <class Value>
    void Set(CURLoption option, Value value) {
        if (const CURLcode code = curl_easy_setopt(m_Easy.get(), option, value); code != CURLE_OK) {
            throw std::runtime_error(curl_easy_strerror(code));
        }
    }

    // Value must be exactly the type that libcurl stores for `what`, such as long for the response
    // code. It stays zero if libcurl stores nothing.
    template <class Value>
    [[nodiscard]] Value Info(CURLINFO what) const {
        Value value = {};
        curl_easy_getinfo(m_Easy.get(), what, &value);
        return value;
    }

    [[nodiscard]] int ResponseCode() const {
        return static_cast<int>(Info<long>(CURLINFO_RESPONSE_CODE));
    }

    [[nodiscard]] bool IsDecoding() const { return m_Decoder && !m_Decoder->IsDrained(); }

    /// Of the last answer; empty when it has none.
    [[nodiscard]] const char* Header(const char* name) const {
        // Index 0 asks for the first field of that name, and -1 for the last request in a chain of
        // redirects.
        curl_header* header = nullptr;
        return curl_easy_header(m_Easy.get(), name, 0, CURLH_HEADER, -1, &header) == CURLHE_OK
                   ? header->value
                   : "";
    }

    void SetHeaders(const Platform::HttpFields& headers) {
        for (const auto& [name, value] : headers) {
            const std::string line = Format("{0}: {1}", name, value);
            // A line break inside a value would start another header line in the request.
            if (line.find_first_of("\r\n") != std::string::npos) {
                throw std::invalid_argument("A header can not hold a line break.");
            }
            // Appending to a list returns the same head, so without the release, reset would free
            // the list it is given.
            m_Headers.reset(curl_slist_append(m_Headers.release(), line.c_str()));
        }
        Set(CURLOPT_HTTPHEADER, m_Headers.get());
    }

    void SetPolicy(const std::string& authoritiesFile) {
        Set(CURLOPT_PROTOCOLS_STR, "http,https");
        Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        Set(CURLOPT_FOLLOWLOCATION, 1L);
        Set(CURLOPT_MAXREDIRS, 32L);
        if (!authoritiesFile.empty()) {
            // The system's authorities still count: they are found through their directory.
            Set(CURLOPT_CAINFO, authoritiesFile.c_str());
        }
        // Leaves the body as it was sent, for GzipDecoder to undo.
        Set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
        // A paused HTTP/2 stream goes on filling a window of many megabytes.
        Set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        Set(CURLOPT_BUFFERSIZE, 256L << 10);
        // Keeps libcurl from using signals, which belong to the whole process and not to this
        // thread.
        Set(CURLOPT_NOSIGNAL, 1L);
        // Otherwise an abort would wait for a name lookup that hangs.
        Set(CURLOPT_QUICK_EXIT, 1L);
    }

    /// Keeps what `work` throws, which must not pass through libcurl.
    template <class Work>
    bool Attempt(Work work) noexcept {
        try {
            work();
        } catch (const std::exception& error) {
            m_Failure = error.what();
        }
        // The text is also the flag: an empty m_Failure stands for no failure.
        return m_Failure.empty();
    }

    static std::size_t OnHeaderLine(char* line, std::size_t /*one*/, std::size_t size, void* self) {
        auto& exchange = *static_cast<NetworkExchange*>(self);
        // Each answer in a chain of redirects begins with its own status line, so the flag in the
        // end speaks for the last one.
        if (const std::string_view text(line, size); text.starts_with("HTTP/")) {
            exchange.m_IsHeadWhole = false;
        } else if (text == "\r\n" || text == "\n") {
            exchange.m_IsHeadWhole = true;
        }

        // Looked at with every answer, since a chain of redirects may turn secure on its way.
        const auto* scheme = exchange.Info<const char*>(CURLINFO_SCHEME);
        if (scheme && strcasecmp(scheme, "https") == 0) {
            // After http to https, a further redirect back to http is refused.
            curl_easy_setopt(exchange.m_Easy.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
        }
        return size;
    }

    // On a pause libcurl keeps the piece and offers it again after the resume, so a refused piece
    // must leave nothing behind here. Returning 0 for a piece that has bytes makes libcurl fail
    // the transfer.
    static std::size_t OnBody(char* data, std::size_t /*one*/, std::size_t size, void* self) {
        auto& exchange = *static_cast<NetworkExchange*>(self);
        if (exchange.m_Mailbox.IsFull() || exchange.IsDecoding()) {
            exchange.m_IsPaused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        return exchange.Attempt([&] { exchange.Receive(AsBytes({data, size})); }) ? size : 0;
    }

    void Receive(ByteView data) {
        if (!m_HasSentHead) {
            BeginBody();
        }
        if (m_Decoder) {
            m_Decoder->Feed(data);
        } else {
            m_Mailbox.PutData(data);
        }
    }

    void BeginBody() {
        // The head goes first, so the receiver gets it even when the coding is then refused. A
        // "br" body fails a 200, but with a 404 it passes on undecoded and Conclude reports the
        // status.
        SendHead();
        if (const char* coding = Header("Content-Encoding");
            strcasecmp(coding, "gzip") == 0 || strcasecmp(coding, "x-gzip") == 0) {
            m_Decoder = std::make_unique<GzipDecoder>();
        } else if (IsCoded() && ResponseCode() / 100 == 2) {
            throw std::runtime_error("The body is in a content coding that was not asked for.");
        }
    }

    [[nodiscard]] bool IsCoded() const {
        const char* coding = Header("Content-Encoding");
        return *coding != '\0' && strcasecmp(coding, "identity") != 0;
    }

    // Not before the body or the end: until then the answer may turn out to be a redirect.
    void SendHead() {
        m_HasSentHead = true;
        Platform::HttpHead head{.responseCode = ResponseCode(),
                                .range = ParseRange(Header("Content-Range")),
                                .isCoded = IsCoded()};
        // The length is negative when the server named none. For a coded body it counts the coded
        // bytes, not those the receiver gets, so it is left out.
        if (const auto length = Info<curl_off_t>(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T);
            length >= 0 && !head.isCoded) {
            head.length = length;
        }
        m_Mailbox.PutHead(head);
    }

    State Conclude() {
        if (m_Code != CURLE_OK) {
            return Finish(HttpResult::ConnectionError,
                          m_ErrorText[0] ? m_ErrorText.data() : curl_easy_strerror(*m_Code));
        }
        // libcurl takes this for an answer without a body.
        if (!m_IsHeadWhole) {
            return Finish(HttpResult::ConnectionError, "The connection ended inside the headers.");
        }
        // An answer without a body never reached OnBody, and its head is still due.
        if (!m_HasSentHead) {
            SendHead();
        }
        // Checked before the gzip ending, so that an error answer with a cut-off body is still
        // reported by its status.
        if (ResponseCode() / 100 != 2) {
            return Finish(HttpResult::ProtocolError, Format("HTTP {0}", ResponseCode()));
        }
        // The decoder exists only once body bytes have come, so an empty body marked as gzip
        // counts as a success.
        if (m_Decoder && !m_Decoder->IsWhole()) {
            return Finish(HttpResult::DataProcessingError,
                          "The gzip coding of the body breaks off.");
        }
        return Finish(HttpResult::Success, {});
    }

    State Finish(HttpResult result, std::string error) {
        m_Mailbox.PutOutcome({result, ResponseCode(), std::move(error)});
        return State::Finished;
    }

    Mailbox& m_Mailbox;
    CURLM* m_Multi;
    std::array<char, CURL_ERROR_SIZE> m_ErrorText = {};
    std::unique_ptr<curl_slist, Deleter> m_Headers;
    /// Declared after what it refers to.
    std::unique_ptr<CURL, Deleter> m_Easy{curl_easy_init()};
    std::unique_ptr<GzipDecoder> m_Decoder;
    // Empty until libcurl is through with the transfer.
    std::optional<CURLcode> m_Code;
    std::string m_Failure;
    bool m_IsHeadWhole = false;
    bool m_HasSentHead = false;
    bool m_IsPaused = false;
};

}  // namespace

std::unique_ptr<Exchange> MakeNetworkExchange(const Platform::HttpRequest& request,
                                              Mailbox& mailbox, CURLM* multi, CURLSH* share,
                                              const std::string& authoritiesFile) {
    return std::make_unique<NetworkExchange>(request, mailbox, multi, share, authoritiesFile);
}

// Only notes the results; each exchange finishes in its own Advance. The cast requires that every
// handle in `multi` was added by a NetworkExchange, which stores its address as the private
// pointer.
void CollectFinished(CURLM* multi) {
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &left)) {
        void* exchange = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &exchange);
        static_cast<NetworkExchange*>(exchange)->OnFinished(message->data.result);
    }
}

}  // namespace QL::Desktop::Http

#include "desktop/http_client.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <list>
#include <thread>

#include "desktop/http/exchange.h"

namespace QL::Desktop {
namespace {

using Http::Exchange;
using Http::Mailbox;

/// The error of a local address names the path, which takes in the query.
std::string WithoutQuery(std::string error, std::string_view url) {
    const std::string_view query = url.substr(std::min(url.find('?'), url.size()));
    if (const std::size_t at = error.find(query); at != std::string::npos) {
        error.erase(at, query.size());
    }
    return error;
}

/// The background thread, and the connections that it keeps open between requests.
class Worker {
public:
    explicit Worker(std::string authoritiesFile) : m_AuthoritiesFile(std::move(authoritiesFile)) {
        // The default follows the number of running requests, and would close a connection in the
        // moment between one download and the next.
        curl_multi_setopt(m_Multi.get(), CURLMOPT_MAXCONNECTS, 16L);
        // A new connection to a server that this thread has spoken TLS with resumes the session,
        // a round trip shorter and without the key exchange. Only this thread uses the share.
        curl_share_setopt(m_Share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(m_Share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        m_Thread = std::jthread([this](const std::stop_token& stop) { Run(stop); });
    }

    void Add(Platform::HttpRequest request, std::shared_ptr<Mailbox> mailbox) {
        const std::scoped_lock lock(m_Mutex);
        m_NewJobs.push_back({std::move(request), std::move(mailbox)});
        Wake();
    }

    /// Once until the thread next looks at its work: a frame that starts and ends many downloads
    /// would otherwise pay a system call for each.
    void Wake() const {
        if (!m_IsWakePending.exchange(true)) {
            curl_multi_wakeup(m_Multi.get());
        }
    }

private:
    struct Job {
        Platform::HttpRequest request;
        std::shared_ptr<Mailbox> mailbox;
        std::unique_ptr<Exchange> exchange;
    };

    // Both handles are void to the compiler.
    struct Deleter {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };
    struct ShareDeleter {
        void operator()(CURLSH* share) const { curl_share_cleanup(share); }
    };

    static CURLM* MakeMulti() {
        CURLM* multi =
            curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK ? curl_multi_init() : nullptr;
        return multi ? multi : throw std::runtime_error("The HTTP library failed to start.");
    }

    static CURLSH* MakeShare() {
        CURLSH* share =
            curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK ? curl_share_init() : nullptr;
        return share ? share : throw std::runtime_error("The HTTP library failed to start.");
    }

    void Run(const std::stop_token& stop) {
        // A write to a TLS connection that the peer has closed would end the process.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

        // Past the flag: a stop that comes between the loop's look at it and the flag's reset would
        // otherwise wait out the poll.
        const std::stop_callback wakeToStop(stop, [this] { curl_multi_wakeup(m_Multi.get()); });
        std::list<Job> jobs;
        while (!stop.stop_requested()) {
            // Before anything is looked at, so that what changes from here on wakes the poll.
            m_IsWakePending.store(false);
            {
                const std::scoped_lock lock(m_Mutex);
                jobs.splice(jobs.end(), m_NewJobs);
            }
            bool isBusy = false;
            jobs.remove_if([&](Job& job) {
                const Exchange::State state = Advance(job);
                isBusy |= state == Exchange::State::Busy;
                return state == Exchange::State::Finished;
            });

            constexpr int LongestSleepMs = 60'000;
            curl_multi_poll(m_Multi.get(), nullptr, 0, isBusy ? 0 : LongestSleepMs, nullptr);
            int running = 0;
            curl_multi_perform(m_Multi.get(), &running);
            Http::CollectFinished(m_Multi.get());
        }
    }

    Exchange::State Advance(Job& job) try {
        if (job.mailbox->IsClosed()) {
            return Exchange::State::Finished;
        }
        if (!job.exchange) {
            job.exchange = Platform::IsLocalAddress(job.request.url)
                               ? Http::MakeLocalExchange(job.request.url, *job.mailbox)
                               : Http::MakeNetworkExchange(job.request, *job.mailbox, m_Multi.get(),
                                                           m_Share.get(), m_AuthoritiesFile);
        }
        return job.exchange->Advance();
    } catch (const std::exception& error) {
        job.mailbox->PutOutcome({.error = WithoutQuery(error.what(), job.request.url)});
        return Exchange::State::Finished;
    }

    const std::string m_AuthoritiesFile;
    /// Outlives the connections, which go with the multi handle.
    const std::unique_ptr<CURLSH, ShareDeleter> m_Share{MakeShare()};
    const std::unique_ptr<CURLM, Deleter> m_Multi{MakeMulti()};
    std::mutex m_Mutex;
    std::list<Job> m_NewJobs;
    mutable std::atomic<bool> m_IsWakePending = false;
    /// Declared last, and so joined before anything else goes.
    std::jthread m_Thread;
};

class Transfer final : public Platform::IHttpTransfer {
public:
    explicit Transfer(std::shared_ptr<Mailbox> mailbox) : m_Mailbox(std::move(mailbox)) {}
    ~Transfer() override { m_Mailbox->Close(); }

private:
    std::shared_ptr<Mailbox> m_Mailbox;
};

class HttpClient final : public Platform::IHttpClient {
public:
    explicit HttpClient(std::string authoritiesFile)
        : m_Worker(std::make_shared<Worker>(std::move(authoritiesFile))) {}

    std::unique_ptr<Platform::IHttpTransfer> Send(Platform::HttpRequest request,
                                                  Platform::IHttpReceiver& receiver) override {
        // The mailbox keeps the worker alive until its transfer closes it.
        auto mailbox = std::make_shared<Mailbox>(receiver, request.readAhead,
                                                 [worker = m_Worker] { worker->Wake(); });
        auto transfer = std::make_unique<Transfer>(mailbox);
        m_Worker->Add(std::move(request), std::move(mailbox));
        return transfer;
    }

private:
    std::shared_ptr<Worker> m_Worker;
};

}  // namespace

std::unique_ptr<Platform::IHttpClient> MakeHttpClient(std::string extraAuthoritiesFile) {
    return std::make_unique<HttpClient>(std::move(extraAuthoritiesFile));
}

}  // namespace QL::Desktop

/*
 * Runs an HTTP service on the loopback address, in a thread of its own, that answers account
 * requests from tables in memory. AccountService only forwards to Server, whose Answer takes each
 * request through the interceptor, the method check and the maintenance notice before Accounts
 * looks up the route. A route returns its content or throws a Refusal, and Envelope turns both
 * into JSON of one shape. Server's m_Mutex guards the tables, since requests and the owner's calls
 * come from different threads.
 */
#include "sample/account_service.h"

#include <map>
#include <mutex>
#include <random>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace QL::Sample {
namespace {

using Json = nlohmann::ordered_json;

// Sent as "code" in the answer's body. The HTTP status is not derived from it.
enum Code { Success = 0, BadRequest = 1, Taken = 2, Unknown = 3, Maintenance = 10 };

// Ends a route from any depth. Answer catches it and sends its message to the client as "msg".
class Refusal : public std::runtime_error {
public:
    Refusal(Code refusalCode, const std::string& message)
        : std::runtime_error(message), code(refusalCode) {}

    Code code;
};

/// The fields of a request's body and query.
class Form {
public:
    explicit Form(const httplib::Request& request) : m_Request(request) {}

    // Only an absent field is refused here; one that is present but empty is returned as an empty
    // string.
    std::string operator[](const std::string& name) const {
        if (!m_Request.has_param(name)) {
            throw Refusal(BadRequest, "Field '" + name + "' is missing.");
        }
        return m_Request.get_param_value(name);
    }

private:
    // A reference, so a Form must not outlive its request. Answer makes one just for the call to
    // Serve.
    const httplib::Request& m_Request;
};

/// What the service knows. Each route gives the content of its answer, or throws a Refusal.
class Accounts {
public:
    // Takes no lock of its own: Server calls in with its mutex held.
    Accounts(AccountService::Options options, std::string url)
        : m_Options(std::move(options)), m_Url(std::move(url)) {}

    /// Nothing for a path that is no route.
    std::optional<Json> Serve(const std::string& path, const Form& form) {
        // Paths must match exactly, so "/cdkey/" is no route.
        static const std::map<std::string, Json (Accounts::*)(const Form&)> Routes = {
            {"/version", &Accounts::Version},
            {"/yomb/register", &Accounts::Register},
            {"/yomb/verify", &Accounts::Verify},
            {"/yomb/login", &Accounts::Login},
            {"/yomb/guest/login", &Accounts::GuestLogin},
            {"/yomb/guest/bind", &Accounts::GuestBind},
            {"/yomb/send/mail", &Accounts::SendMail},
            {"/yomb/bind/mail", &Accounts::BindMail},
            {"/yomb/check/openidbound", &Accounts::CheckOpenId},
            {"/yomb/bind/cpopenid", &Accounts::BindOpenId},
            {"/region/get", &Accounts::LastRegion},
            {"/region/findNew", &Accounts::Regions},
            {"/cdkey", &Accounts::Redeem},
        };
        const auto route = Routes.find(path);
        // A route that has nothing to say returns a null Json, which is still a value here and
        // becomes an "ok" without content. Only an unknown path gives nullopt, and so a 404.
        return route != Routes.end() ? std::make_optional((this->*route->second)(form))
                                     : std::nullopt;
    }

    [[nodiscard]] const std::vector<AccountService::GuestLogin>& GuestLogins() const {
        return m_GuestLogins;
    }

private:
    struct Account {
        std::string password;
        std::string openId;
        std::string mail;
    };

    Json Version(const Form& /*form*/) {
        return {{"forceversion", m_Options.forceVersion},
                {"active", m_Url + "/"},
                {"url", m_Url + "/"},
                {"cdns", m_Options.cdnUrl},
                {"update", m_Url + "/update"},
                {"notice", m_Url + "/notice"},
                {"qaurl", m_Url + "/questions/[uid]"}};
    }

    Json Register(const Form& form) {
        // The id is drawn before Add checks the name, so a refused duplicate still uses up a
        // number.
        Add(form["account"], {form["password"], NewId("open")});
        return nullptr;
    }

    Json Verify(const Form& form) { return {{"openid", Authenticate(form).openId}}; }

    // An openid that is not one of ours is that of another provider, and is taken on trust.
    Json Login(const Form& form) {
        const auto bound = m_BoundOpenIds.find(form["openid"]);
        return Enter(bound != m_BoundOpenIds.end() ? bound->second : form["openid"], form);
    }

    Json GuestLogin(const Form& form) {
        const std::string account = form["account"];
        // The guest's openid is created on first sight and reused afterwards. That happens before
        // Enter checks the region, so a refused login leaves the guest known but is not recorded
        // in m_GuestLogins.
        Json answer = Enter(IdOf(m_Guests, account, "open"), form);
        m_GuestLogins.push_back({account, answer["openid"].get<std::string>()});
        return answer;
    }

    Json GuestBind(const Form& form) {
        // The table is keyed by the guest's account, so the openid is searched among the values.
        const auto guest =
            std::ranges::find(m_Guests, form["openid"], &IdTable::value_type::second);
        if (guest == m_Guests.end()) {
            throw Refusal(Unknown, "There is no such guest.");
        }
        // The new account takes over the guest's openid and with it the same uid. Adding comes
        // before erasing: when the name is taken, Add throws and the guest remains as it was.
        Add(form["account"], {form["password"], guest->second, form["email"]});
        m_Guests.erase(guest);
        return nullptr;
    }

    // Only compares the address with the stored one; no mail is sent.
    Json SendMail(const Form& form) {
        const auto account = m_Accounts.find(form["account"]);
        if (account == m_Accounts.end() || account->second.mail != form["mail"]) {
            throw Refusal(Unknown, "The account or the mail address is wrong.");
        }
        return nullptr;
    }

    Json BindMail(const Form& form) {
        // Authenticate returns a reference into m_Accounts, so this changes the stored account and
        // replaces an earlier address.
        Authenticate(form).mail = form["mail"];
        return {{"mail", form["mail"]}};
    }

    // The count is 0 or 1, because the table's keys are unique.
    Json CheckOpenId(const Form& form) { return {{"count", m_BoundOpenIds.count(form["openid"])}}; }

    Json BindOpenId(const Form& form) {
        // The first binding wins: emplace leaves an existing entry untouched and reports that it
        // inserted nothing.
        if (!m_BoundOpenIds.emplace(form["openid"], form["cpopenid"]).second) {
            throw Refusal(Taken, "The openid is bound already.");
        }
        return nullptr;
    }

    Json LastRegion(const Form& /*form*/) { return {{"region", 1}, {"name", "Loopback"}}; }
    Json Regions(const Form& form) { return Json::array({LastRegion(form)}); }

    Json Redeem(const Form& form) {
        // Removes every equal entry, so a code works once even if it was listed twice. An unknown
        // code and a used one get the same refusal.
        if (std::erase(m_Options.giftCodes, form["key"]) == 0) {
            throw Refusal(Unknown, "The gift code is not valid.");
        }
        return nullptr;
    }

    void Add(const std::string& name, Account account) {
        if (!m_Accounts.emplace(name, std::move(account)).second) {
            throw Refusal(Taken, "The account exists already.");
        }
    }

    // A wrong name and a wrong password give the same answer. The reference stays valid while
    // other accounts are added, as a map does not move its elements.
    Account& Authenticate(const Form& form) {
        const auto account = m_Accounts.find(form["account"]);
        if (account == m_Accounts.end() || account->second.password != form["password"]) {
            throw Refusal(Unknown, "The account or the password is wrong.");
        }
        return account->second;
    }

    Json Enter(const std::string& openId, const Form& form) {
        // With exceptions off, text that is not JSON gives a discarded value, which fails the
        // integer check below. So "3" is accepted, while "3.5" and "x" are refused as a bad
        // request.
        const Json region = Json::parse(form["region"], nullptr, false);
        if (openId.empty() || !region.is_number_integer()) {
            throw Refusal(BadRequest, "The openid or the region is invalid.");
        }
        std::random_device random;
        // The uid stays the same for an openid, whereas the secret is drawn afresh at each login.
        return {{"openid", openId},
                {"region", region},
                {"uid", IdOf(m_Users, openId, "user")},
                {"secret", std::to_string(random()) + std::to_string(random())},
                {"server", m_Options.gameServer},
                {"port", m_Options.gamePort}};
    }

    using IdTable = std::map<std::string, std::string>;

    // One counter serves every kind of id. A first guest login gives "open1" and then "user2"; the
    // same guest's next login draws no number.
    std::string NewId(const std::string& kind) { return kind + std::to_string(++m_LastId); }

    std::string IdOf(IdTable& table, const std::string& key, const std::string& kind) {
        // Looking up a new key inserts an empty string, which stands for "no id yet". NewId never
        // returns an empty one.
        std::string& id = table[key];
        return id.empty() ? id = NewId(kind) : id;
    }

    AccountService::Options m_Options;
    std::string m_Url;
    std::map<std::string, Account> m_Accounts;
    /// From a guest's account, and from another provider's openid, to our openid.
    IdTable m_Guests;
    IdTable m_BoundOpenIds;
    /// From our openid to the game's user.
    IdTable m_Users;
    int m_LastId = 0;
    std::vector<AccountService::GuestLogin> m_GuestLogins;
};

AccountService::Reply Envelope(Code code, const std::string& message, const Json& content) {
    Json answer = {{"code", code}, {"msg", message}};
    if (!content.is_null()) {
        answer["content"] = content;
    }
    // Invalid UTF-8, which a request's field may carry into the answer, is replaced; by default
    // dump would throw on it.
    return {.body = answer.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

}  // namespace

class AccountService::Server {
public:
    // Members are initialised in the order of their declaration: the port is bound before the URL
    // is used, and the interceptor is copied before `options` is moved away.
    explicit Server(Options options)
        : m_Url(Bind(m_Http)),
          m_Intercept(options.intercept),
          m_Accounts(std::move(options), m_Url) {
        const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
            const Reply reply = Answer(request);
            response.status = reply.status;
            response.set_content(reply.body, "application/json");
        };
        // GET is routed too, so that the interceptor sees it before Answer refuses it with 405.
        m_Http.Get(".*", handle).Post(".*", handle);
        // The library waits for connections that are kept alive before it stops.
        m_Http.set_keep_alive_max_count(1);
        m_Thread = std::jthread([this] { m_Http.listen_after_bind(); });
        // A stop that came before the library runs would be lost.
        while (!m_Http.is_running()) {
            std::this_thread::yield();
        }
    }

    // Makes listen_after_bind return. The thread is joined when m_Thread is destroyed, and without
    // the stop that would wait for ever.
    ~Server() { m_Http.stop(); }

    [[nodiscard]] const std::string& Url() const { return m_Url; }

    // An empty notice ends the maintenance. A request that is being answered finishes first, as it
    // holds the mutex.
    void SetMaintenance(std::optional<std::string> notice) {
        const std::scoped_lock lock(m_Mutex);
        m_Notice = std::move(notice);
    }

    // Returns a copy made under the lock, because a later guest login may move the vector's
    // elements.
    std::vector<GuestLogin> GuestLogins() {
        const std::scoped_lock lock(m_Mutex);
        return m_Accounts.GuestLogins();
    }

private:
    static std::string Bind(httplib::Server& http) {
        // The library's own options would let two services share one port.
        http.set_socket_options([](socket_t /*socket*/) {});
        // Binding here, ahead of the listening thread, makes the port known in time for the URL. A
        // negative number means that it failed.
        const int port = http.set_tcp_nodelay(true).bind_to_any_port("127.0.0.1");
        if (port < 0) {
            throw std::runtime_error("The account service finds no free loopback port.");
        }
        return "http://127.0.0.1:" + std::to_string(port);
    }

    Reply Answer(const httplib::Request& request) {
        const std::scoped_lock lock(m_Mutex);
        // The interceptor's reply wins over everything below, maintenance included. It runs with
        // m_Mutex held, so it must not call SetMaintenance or GuestLogins on this service, which
        // would wait for the same mutex.
        if (m_Intercept) {
            if (auto reply =
                    m_Intercept({request.method, request.target,
                                 request.get_header_value("Content-Type"), request.body})) {
                return *reply;
            }
        }
        if (request.method != "POST") {
            return {.status = 405};
        }
        // Checked before the route runs, so no table changes during maintenance.
        if (m_Notice) {
            return Envelope(Maintenance, "maintenance", {{"notice", *m_Notice}});
        }
        try {
            const std::optional<Json> content = m_Accounts.Serve(request.path, Form(request));
            return content ? Envelope(Success, "ok", *content) : Reply{.status = 404};
        } catch (const Refusal& refusal) {
            return Envelope(refusal.code, refusal.what(), nullptr);
        }
    }

    httplib::Server m_Http;
    std::string m_Url;
    std::mutex m_Mutex;
    decltype(Options::intercept) m_Intercept;
    Accounts m_Accounts;
    std::optional<std::string> m_Notice;
    // Declared last and so destroyed first: the thread is joined while the members that its
    // requests use still exist.
    std::jthread m_Thread;
};

AccountService::AccountService(Options options)
    : m_Server(std::make_unique<Server>(std::move(options))) {}

// Defined here, where Server is a complete type, as the unique_ptr needs that to delete it.
AccountService::~AccountService() = default;

const std::string& AccountService::Url() const {
    return m_Server->Url();
}

void AccountService::SetMaintenance(std::optional<std::string> notice) {
    m_Server->SetMaintenance(std::move(notice));
}

std::vector<AccountService::GuestLogin> AccountService::GuestLogins() const {
    return m_Server->GuestLogins();
}

}  // namespace QL::Sample

#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/services/http.h"

namespace QL::Desktop::Http {

/// Carries one transfer's answer from the background thread to its receiver on the main thread.
class Mailbox : public std::enable_shared_from_this<Mailbox> {
public:
    /// `wakeSender` is called on the main thread when the sender has room again or is to give up.
    Mailbox(Platform::IHttpReceiver& receiver, std::size_t capacity,
            std::function<void()> wakeSender);

    /// The main thread's side: the receiver hears no more.
    void Close();

    // The background thread's side.
    [[nodiscard]] bool IsClosed() const;
    /// A full mailbox still takes data; it is for the sender to pause.
    [[nodiscard]] bool IsFull() const;
    void PutHead(const Platform::HttpHead& head);
    void PutData(ByteView data);
    void PutOutcome(Platform::HttpOutcome outcome);

private:
    struct Mail {
        std::optional<Platform::HttpHead> head;
        Bytes data;
        std::optional<Platform::HttpOutcome> outcome;
    };

    template <class Change>
    void Put(Change change);
    void Deliver();

    const std::size_t m_Capacity;

    // The main thread's alone.
    Platform::IHttpReceiver* m_Receiver;
    std::function<void()> m_WakeSender;
    /// Trades places with the mail's buffer, so that a long body allocates only at its start.
    Bytes m_SpareBuffer;

    mutable std::mutex m_Mutex;
    Mail m_Mail;
    bool m_IsDeliveryPosted = false;
    bool m_IsClosed = false;
};

}  // namespace QL::Desktop::Http

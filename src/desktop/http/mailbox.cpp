/*
 * Gathers what the background thread puts in and hands it to the receiver on the main thread. The
 * first Put after a delivery posts Deliver, and later ones join the same mail. Deliver takes the
 * whole mail under the lock but calls the receiver outside it, with the head first, then the data,
 * then the outcome.
 */
#include "desktop/http/mailbox.h"

#include <algorithm>

#include "platform/async/main_thread.h"
#include "platform/runtime/console.h"

namespace QL::Desktop::Http {

Mailbox::Mailbox(Platform::IHttpReceiver& receiver, std::size_t capacity,
                 std::function<void()> wakeSender)
    : m_Capacity(std::max<std::size_t>(capacity, 1)),
      m_Receiver(&receiver),
      m_WakeSender(std::move(wakeSender)) {}

// To be called once: it leaves m_WakeSender empty, and calling an empty function throws.
void Mailbox::Close() {
    m_Receiver = nullptr;
    {
        const std::scoped_lock lock(m_Mutex);
        m_IsClosed = true;
    }
    std::exchange(m_WakeSender, nullptr)();
}

bool Mailbox::IsClosed() const {
    const std::scoped_lock lock(m_Mutex);
    return m_IsClosed;
}

bool Mailbox::IsFull() const {
    const std::scoped_lock lock(m_Mutex);
    return m_Mail.data.size() >= m_Capacity;
}

template <class Change>
void Mailbox::Put(Change change) {
    const std::scoped_lock lock(m_Mutex);
    change(m_Mail);
    if (!std::exchange(m_IsDeliveryPosted, true)) {
        // The shared pointer keeps the mailbox alive until the posted delivery has run.
        Platform::MainThread::Post([self = shared_from_this()] { self->Deliver(); });
    }
}

void Mailbox::PutHead(const Platform::HttpHead& head) {
    Put([&](Mail& mail) { mail.head = head; });
}

void Mailbox::PutData(ByteView data) {
    Put([&](Mail& mail) {
        // The sender stops once the mail is full, so it never grows by more than one piece past
        // its capacity: doubling would keep up to twice that for every transfer.
        const std::size_t size = mail.data.size() + data.size();
        // With a capacity of 1000 and a full buffer of 800, a piece of 400 reserves 1400, not
        // 1600.
        if (size > mail.data.capacity()) {
            mail.data.reserve(
                std::max(size, std::min(2 * mail.data.capacity(), m_Capacity + data.size())));
        }
        mail.data.insert(mail.data.end(), data.begin(), data.end());
    });
}

void Mailbox::PutOutcome(Platform::HttpOutcome outcome) {
    Put([&](Mail& mail) { mail.outcome = std::move(outcome); });
}

void Mailbox::Deliver() {
    Mail mail{.data = std::move(m_SpareBuffer)};
    {
        const std::scoped_lock lock(m_Mutex);
        std::swap(mail, m_Mail);
        m_IsDeliveryPosted = false;
    }
    // Mail below the capacity never made the sender pause, so it needs no wake.
    if (m_Receiver && mail.data.size() >= m_Capacity) {
        m_WakeSender();
    }

    using Platform::Console::Guard;
    // m_Receiver is looked at anew before each call, since the receiver may close the mailbox from
    // inside the one before.
    if (m_Receiver && mail.head) {
        Guard([&] { m_Receiver->OnHead(*mail.head); });
    }
    if (m_Receiver && !mail.data.empty()) {
        Guard([&] { m_Receiver->OnData(mail.data); });
    }
    if (m_Receiver && mail.outcome) {
        Guard([&] { m_Receiver->OnComplete(*mail.outcome); });
    }
    mail.data.clear();
    m_SpareBuffer = std::move(mail.data);
}

}  // namespace QL::Desktop::Http

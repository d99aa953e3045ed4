/*
 * Serves a local file in the shape of an HTTP answer with code 200. The head goes out on
 * construction, then each Advance puts one piece into the mailbox, and the outcome follows once
 * m_Left is down to zero.
 */
#include <algorithm>

#include "desktop/http/exchange.h"
#include "desktop/zip_reader.h"

namespace QL::Desktop::Http {
namespace {

class LocalExchange final : public Exchange {
public:
    LocalExchange(std::string_view address, Mailbox& mailbox)
        : m_Mailbox(mailbox), m_File(OpenLocalAddress(address)), m_Left(m_File->Length()) {
        m_Mailbox.PutHead({.responseCode = Ok, .length = m_Left});
    }

    State Advance() override {
        // Looked at before the mailbox, since the outcome needs no room in it. An empty file
        // finishes at the first call.
        if (m_Left == 0) {
            m_Mailbox.PutOutcome({.result = Platform::HttpResult::Success, .responseCode = Ok});
            return State::Finished;
        }
        if (m_Mailbox.IsFull()) {
            return State::Waiting;
        }
        // A file of 600 KiB goes out as 256, 256 and 88 KiB.
        m_Piece.resize(static_cast<std::size_t>(std::min(m_Left, PieceLength)));
        m_File->ReadExactly(m_Piece);
        m_Left -= std::ssize(m_Piece);
        m_Mailbox.PutData(m_Piece);
        return State::Busy;
    }

private:
    static constexpr int Ok = 200;
    static constexpr std::int64_t PieceLength = 256 << 10;

    Mailbox& m_Mailbox;
    std::unique_ptr<Platform::Stream> m_File;
    std::int64_t m_Left;
    Bytes m_Piece;
};

}  // namespace

std::unique_ptr<Exchange> MakeLocalExchange(std::string_view address, Mailbox& mailbox) {
    return std::make_unique<LocalExchange>(address, mailbox);
}

}  // namespace QL::Desktop::Http

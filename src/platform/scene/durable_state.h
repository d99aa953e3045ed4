#pragma once

#include <functional>
#include <string>

namespace QL::Platform {

/// State that a player would miss if the process were killed, such as preferences and settings.
/// Its owner marks it changed, and the frame loop writes it at the end of the frame, after the
/// updates and the coroutines that the frame resumed; a change made between frames is written at
/// the end of the next one. It is written at most once a frame that way, and not at all while
/// nothing changed. Main thread only.
///
/// A write that fails leaves the state pending, and the frame loop tries it again at later frames,
/// waiting a little longer after each failure, up to about a second. The first failure of a run
/// of them is logged as a warning, and so is the write that ends the run.
class DurableState {
public:
    /// `write` puts the whole state on the disk by atomic replacement, and throws a
    /// std::exception that says why when it can not. `what` names the state in the warnings, as in
    /// "preferences". The owner keeps this object as its last member, so that no write comes
    /// while the owner is being destroyed.
    DurableState(std::string what, std::function<void()> write);

    /// What is still pending is not written: the owner saves what it must before it goes.
    ~DurableState();

    DurableState(const DurableState&) = delete;
    DurableState& operator=(const DurableState&) = delete;

    /// Asks for a write at the end of this frame, or of the next one between frames.
    void MarkChanged() { m_IsPending = true; }

    [[nodiscard]] bool IsPending() const { return m_IsPending; }

    /// Writes now, pending or not: what an owner's own Save does. False when the write failed,
    /// and the state is then pending.
    bool Write();

    /// Writes each pending state whose turn it is. The frame loop calls it at the end of a frame.
    static void WritePending();

private:
    std::string m_What;
    std::function<void()> m_Write;
    bool m_IsPending = false;
    /// Failed writes since the last one that succeeded.
    int m_Failures = 0;
    /// Frame ends to let pass before the next try.
    int m_FramesToWait = 0;
};

}  // namespace QL::Platform

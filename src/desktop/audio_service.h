#pragma once

#include <memory>
#include <vector>

#include "platform/services/audio.h"

namespace QL::Desktop {

/// Sound through OpenAL Soft, for the host to install. With `openDevice` it plays on the system's
/// default device; without, or where there is no device, it mixes on a device of its own that the
/// frame loop drives and drops what it mixes, so that clips still take their time and end.
[[nodiscard]] std::unique_ptr<Platform::IAudioService> MakeAudioService(bool openDevice);

/// Mixes, as the frame loop drives it, into memory: two channels of floats, interleaved.
class LoopbackAudioService : public Platform::IAudioService {
public:
    [[nodiscard]] virtual int Frequency() const = 0;

    /// What has been mixed since the last call.
    [[nodiscard]] virtual std::vector<float> TakeSamples() = 0;
};

/// Throws std::runtime_error when OpenAL Soft cannot make the device.
[[nodiscard]] std::unique_ptr<LoopbackAudioService> MakeLoopbackAudioService(int frequency = 48000);

}  // namespace QL::Desktop

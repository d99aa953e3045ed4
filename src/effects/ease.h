#pragma once

#include <cstdint>

/// Easing curves: the fraction of a motion done after `time` of `duration` seconds.
namespace QL::Ease {

enum class Type : std::int32_t {
    Linear = 0,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    OutBounce,
};

/// `overshootOrAmplitude` shapes the back curves (their overshoot) and the elastic ones (their
/// amplitude); `period` the elastic ones, with 0 taken as 0.3 of the duration. A duration of 0 or
/// less reads as done. The back and elastic curves go past 1 or below 0 on the way.
[[nodiscard]] float Evaluate(Type type, float time, float duration, float overshootOrAmplitude,
                             float period);

}  // namespace QL::Ease

/*
 * Turns elapsed time into eased progress. Evaluate divides time by duration to get a fraction t,
 * then picks a closed formula by curve type; the bounce and elastic curves have helpers of their
 * own. The functions keep no state, so equal arguments give equal results.
 */
#include "effects/ease.h"

#include <cmath>
#include <numbers>

namespace QL::Ease {
namespace {

constexpr float Pi = std::numbers::pi_v<float>;

float OutBounce(float t) {
    constexpr float Scale = 7.5625F;
    if (t < 1 / 2.75F) {
        return Scale * t * t;
    }
    if (t < 2 / 2.75F) {
        t -= 1.5F / 2.75F;
        return Scale * t * t + 0.75F;
    }
    if (t < 2.5F / 2.75F) {
        t -= 2.25F / 2.75F;
        return Scale * t * t + 0.9375F;
    }
    t -= 2.625F / 2.75F;
    return Scale * t * t + 0.984375F;
}

float Elastic(float t, float amplitude, float period, bool out) {
    // The exponential never quite reaches zero (2^-10 is left at the far end), so both ends are
    // returned exactly. This also clamps times outside the duration.
    if (t <= 0 || t >= 1) {
        return t <= 0 ? 0.0F : 1.0F;
    }
    const float p = period == 0 ? 0.3F : period;
    float a = amplitude;
    float s = 0;
    // The shift s makes the wave start or end on the right value. An amplitude below 1 would put 1
    // / a outside the domain of asin, so it is raised to 1, where the general formula gives p / 4
    // anyway.
    if (a < 1) {
        a = 1;
        s = p / 4;
    } else {
        s = p / (2 * Pi) * std::asin(1 / a);
    }
    if (out) {
        return a * std::pow(2.0F, -10 * t) * std::sin((t - s) * (2 * Pi) / p) + 1;
    }
    t -= 1;
    return -(a * std::pow(2.0F, 10 * t) * std::sin((t - s) * (2 * Pi) / p));
}

}  // namespace

float Evaluate(Type type, float time, float duration, float overshootOrAmplitude, float period) {
    // Also keeps the divisions by duration below from dividing by zero.
    if (duration <= 0) {
        return 1;
    }
    // Not clamped: a time of 3 over a duration of 2 makes Linear return 1.5.
    const float t = time / duration;
    const float s = overshootOrAmplitude;
    switch (type) {
        case Type::Linear: return t;
        case Type::InSine: return 1 - std::cos(t * Pi / 2);
        case Type::OutSine: return std::sin(t * Pi / 2);
        case Type::InOutSine: return -0.5F * (std::cos(Pi * t) - 1);
        case Type::InQuad: return t * t;
        case Type::OutQuad: return -t * (t - 2);
        case Type::InOutQuad: return t < 0.5F ? 2 * t * t : -2 * t * t + 4 * t - 1;
        case Type::InCubic: return t * t * t;
        case Type::OutCubic: {
            const float u = t - 1;
            return u * u * u + 1;
        }
        case Type::InOutCubic: {
            if (t < 0.5F) {
                return 4 * t * t * t;
            }
            const float u = 2 * t - 2;
            return 0.5F * u * u * u + 1;
        }
        // Dips below 0 first: with s = 2 and t = 0.5 it gives 0.25 * (1.5 - 2) = -0.125.
        case Type::InBack: return t * t * ((s + 1) * t - s);
        case Type::OutBack: {
            const float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Type::InOutBack: {
            // Both halves must use the same k; they then meet at 0.5 whatever the overshoot.
            const float k = s * 1.525F;
            if (t < 0.5F) {
                const float u = 2 * t;
                return 0.5F * (u * u * ((k + 1) * u - k));
            }
            const float u = 2 * t - 2;
            return 0.5F * (u * u * ((k + 1) * u + k) + 2);
        }
        // The period arrives in seconds and is passed on as a fraction of the duration: 0.6 over 2
        // seconds becomes 0.3.
        case Type::InElastic: return Elastic(t, s, period / duration, false);
        case Type::OutElastic: return Elastic(t, s, period / duration, true);
        case Type::OutBounce: return OutBounce(t);
    }
    // Reached only by a value outside the enumerators, which is treated as linear.
    return t;
}

}  // namespace QL::Ease

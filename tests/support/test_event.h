/*
 * Provides a pooled event whose id is chosen at creation and goes back to 0 when it is cleared.
 */
#pragma once

#include "base/event_args.h"
#include "base/reference_pool.h"

namespace QL::Testing {

struct TestEvent final : BaseEventArgs {
    [[nodiscard]] static Pooled<TestEvent> Create(int id) {
        auto e = ReferencePool::Acquire<TestEvent>();
        e->id = id;
        return e;
    }

    [[nodiscard]] int Id() const override { return id; }
    void Clear() override { id = 0; }

    int id = 0;
};

}  // namespace QL::Testing

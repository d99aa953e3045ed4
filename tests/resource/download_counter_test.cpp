/*
 * Steps a counter by half seconds, handing it a byte count before each step, and compares the
 * rounded speeds: 100 bytes in 0.5 s give 200, and 400 bytes in 1 s give 400.
 */
#include "resource/download/download_counter.h"

#include <cmath>

#include "support/checks.h"

namespace QL::Download {
namespace {

TEST(DownloadCounter, AveragesTheLastSecondsAndFallsToZeroAfterThem) {
    DownloadCounter counter(1, 4);
    std::vector<float> speeds;
    for (const int bytes : {100, 300, 0, 0, 0, 0, 0, 0, -5, 0, 0, 50}) {
        counter.RecordDeltaLength(bytes);
        counter.Update(0, 0.5F);
        speeds.push_back(std::round(counter.CurrentSpeed()));
    }
    EXPECT_THAT(speeds, testing::ElementsAre(200, 400, 400, 200, 200, 133, 133, 0, 0, 0, 0, 100));
    EXPECT_FAILS(counter.SetUpdateInterval(0), "Update interval is invalid.");
    EXPECT_FAILS(DownloadCounter(1, -1), "Record interval is invalid.");
}

}  // namespace
}  // namespace QL::Download

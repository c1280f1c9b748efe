// An undrained queue that overflows says so once per burst, not once per
// dropped message.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "service/VyrMessageQueue.h"

TEST(ServiceQueueOverflow, OneWarningPerBurst) {
    engine::LogCapture log;
    VyrSDK::VyrMessageQueue<int> q(4, "QueueTest");
    for (int i = 0; i < 50; ++i) q.Enqueue(i);
    EXPECT_EQ(q.Dropped(), 46u);
    EXPECT_EQ(q.TryDequeue(), 46) << "the newest are kept";
    auto warnings = [&] {
        int n = 0;
        for (const std::string& t : log.texts(engine::LogLevel::Warning))
            n += t.find("QueueTest==>full (4)") != std::string::npos;
        return n;
    };
    EXPECT_EQ(warnings(), 1);
    q.Clear();
    q.Enqueue(1);  // below the bound again: the burst is over
    for (int i = 0; i < 10; ++i) q.Enqueue(i);
    EXPECT_EQ(warnings(), 2);
}

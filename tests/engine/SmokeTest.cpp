/*
 * Runs one frame on the fixture's engine and checks the frame counter.
 */
#include "support/EngineFixture.h"
using vyrtest::EngineTest;
TEST_F(EngineTest, Runs) { tick(); EXPECT_EQ(engine.time().frameCount(), 1); }

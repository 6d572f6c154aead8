// As the program does at its end, a test program cancels and joins the workers its tests left
// running, so that none is inside a library as the process ends.
#include "startup/background_request.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

class TJoinWorkers : public testing::Environment {
public:
    void TearDown() override { EXPECT_TRUE(StopBackgroundWork(std::chrono::seconds(30))); }
};

[[maybe_unused]] testing::Environment* const JoinWorkers =
    testing::AddGlobalTestEnvironment(new TJoinWorkers);

} // namespace

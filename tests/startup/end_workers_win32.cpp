// The Windows test program ends as the program does: its workers are cancelled, and should one
// still run after the program's wait, the process ends at once, with the tests' verdict as
// exit code.
#include "quit/end_at_once.h"
#include "startup/background_request.h"
#include "startup/workers_stop.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

class TEndWorkers : public testing::Environment {
public:
    void TearDown() override {
        if (StopBackgroundWork(WorkersStopWait))
            return;
        std::fflush(stdout);
        EndProcessAtOnce(testing::UnitTest::GetInstance()->Passed() ? 0 : 1);
    }
};

[[maybe_unused]] testing::Environment* const EndWorkers =
    testing::AddGlobalTestEnvironment(new TEndWorkers);

} // namespace

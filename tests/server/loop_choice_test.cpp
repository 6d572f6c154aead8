// Which event loop takes a new connection: a few on one loop while the server is quiet, and
// the least loaded once every loop has its few.
#include "loop_choice.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Opens `count` connections where the choice says; the loops they went to.
std::vector<size_t> Open(TLoopChoice& choice, int count) {
    std::vector<size_t> chosen;
    for (int i = 0; i < count; ++i) {
        chosen.push_back(choice.Next());
        choice.Opened(chosen.back());
    }
    return chosen;
}

TEST(LoopChoiceTest, PacksAFewConnectionsAndSpreadsTheRest) {
    TLoopChoice choice(3);
    EXPECT_EQ(Open(choice, 12), (std::vector<size_t>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(Open(choice, 6), (std::vector<size_t>{0, 1, 2, 0, 1, 2}));
    for (int i = 0; i < 4; ++i)
        choice.Closed(1);
    // Loop 1, with 2 open now, takes the new ones until it is level with the others.
    EXPECT_EQ(Open(choice, 5), (std::vector<size_t>{1, 1, 1, 1, 0}));
}

} // namespace

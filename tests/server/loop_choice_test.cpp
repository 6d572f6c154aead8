// Which event loop takes a new connection: a few on one loop while the server is quiet, and
// each in turn once every loop has its few.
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

TEST(LoopChoiceTest, PacksAFewConnectionsAndTakesTheLoopsInTurnPastThat) {
    TLoopChoice choice(3);
    EXPECT_EQ(Open(choice, 12), (std::vector<size_t>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(Open(choice, 4), (std::vector<size_t>{0, 1, 2, 0}));
    // A loop with room among many open takes its turn, no more.
    for (int i = 0; i < 3; ++i)
        choice.Closed(1);
    EXPECT_EQ(Open(choice, 3), (std::vector<size_t>{1, 2, 0}));
    // Quiet again: the few share the first loop with room.
    for (int i = 0; i < 5; ++i)
        choice.Closed(0);
    for (int i = 0; i < 4; ++i)
        choice.Closed(2);
    EXPECT_EQ(Open(choice, 3), (std::vector<size_t>{0, 0, 1}));
}

} // namespace

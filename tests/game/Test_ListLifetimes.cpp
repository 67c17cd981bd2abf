// The ds lists of the game's own events over whole visits of its rooms: the title, a round given
// up with Delete, the result screen, a retry with Space, and Escape back to the title. Every
// visit's lists go with it, so each turn of the cycle ends with as many lists alive as the last.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/DS_List.h"
#include "data/DS_Pool.h"
#include "game/Game_Code.h"
#include "game/Test_GameSession.h"
#include "game/Test_Player.h"

using namespace game;
using namespace gametest;

namespace {

int32_t LiveLists() {
    int32_t live = 0;
    for (int32_t i = 0; i < g_DS.lists.count; ++i) live += g_DS.lists.Get(i) != nullptr;
    return live;
}

TEST(ListLifetimes, EachTurnOfTitleRoundResultRetryAndEscapeLeavesAsManyListsAsTheLast) {
    GameSession game;
    ASSERT_TRUE(game.Started()) << game.Console();
    Player player(game);
    std::vector<int32_t> atTitle, inRetry;
    for (int32_t turn = 0; turn < 3; ++turn) {
        SCOPED_TRACE(turn);
        ASSERT_TRUE(player.StartRound(gametest::kHare));
        game.Press(gametest::kDelete);
        ASSERT_EQ(game.Room(), room_death);
        ASSERT_TRUE(game.RunUntil([] { return GameSession::Var(obj_end, v_show_death) == 1; }, 200));
        game.Press(gametest::kSpace);
        ASSERT_EQ(game.Room(), room_main);
        game.Frames(10);
        inRetry.push_back(LiveLists());
        game.Press(gametest::kEscape);
        ASSERT_EQ(game.Room(), room_intro);
        // obj_constant frees the lists of instances gone at its next step.
        game.Frames(2);
        atTitle.push_back(LiveLists());
    }
    EXPECT_GT(atTitle[0], 0);
    EXPECT_EQ(atTitle, std::vector<int32_t>(3, atTitle[0]));
    EXPECT_EQ(inRetry, std::vector<int32_t>(3, inRetry[0]));
}

}  // namespace

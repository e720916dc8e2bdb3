// regions/volcano/state.cpp — the volcano's story block, its start values and the map state it keeps.
#include <cstring>

#include "regions/volcano/volcano.h"
#include "shell/datafile.h"
#include "world/verbs.h"

VolcanoState gVolcanoState;
GameObject* gVolcanoSwitchLogic;

// The village trader's 14 goods (item, stock, limit, buy, sell) and the entry that ends the list.
static const u8 kDefaultGoods[VOLCANO_GOODS_SIZE] = {
    3,  40, 80, 5,  3, 5,  40, 80, 5,  3, 7,  30, 60, 8,  4, 10, 30, 60, 3,  1, 4,   30, 60, 8, 4,
    6,  30, 60, 10, 4, 8,  25, 50, 20, 8, 9,  20, 40, 7,  3, 19, 80, 95, 3,  1, 20,  80, 99, 2, 1,
    0,  90, 90, 6,  2, 1,  60, 90, 4,  2, 2,  90, 90, 10, 4, 12, 1,  10, 40, 20, 127, 0,  0,  0, 0,
};

void vlc_GetStateBlock(void** block, u32* length)
{
    *block = &gVolcanoState;
    *length = sizeof gVolcanoState;
}

void vlc_ResetState()
{
    std::memset(&gVolcanoState, 0, sizeof gVolcanoState);
    std::memcpy(gVolcanoState.traderGoods, kDefaultGoods, sizeof kDefaultGoods);
    gVolcanoSwitchLogic = nullptr;
}

void vlc_StoreMapState()
{
    if (gMapNumber == 2) obj_GetHitPointsByName("MANABRUNNEN_1", &gVolcanoState.manaFountainLevel);
}

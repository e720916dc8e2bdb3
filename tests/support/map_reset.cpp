// tests/support/map_reset.cpp — forgets the terrain and level a test set up by hand.
#include "tests/support/map_reset.h"

#include "shell/landscape.h"
#include "shell/levelblob.h"

void tst_ForgetMap()
{
    gTerrainGrid = nullptr;
    gMapColumns = gMapRows = 0;
    gLevelHeader = nullptr;
    gCellDetailEntries = nullptr;
    gCellDetailData = nullptr;
    gCellDetailSize = 0;
}

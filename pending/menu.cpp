// Placeholders of the in-game menu (not built yet).
#include "ui/menu.h"

#include "ui/items.h"
#include "ui/quickslot.h"

u8 gMenuCursor[2];
i32 gMenuSlide;
i32 gMenuSlideTarget;
i32 gMenuCursorPhase;
i16 gMenuCursorRect[4];
i32 gMenuSwapCell = -1;
i8 gLevelUpRaised[4];
i8 gLevelUpMayTake[4];
i32 gLevelUpFreePoints;
i32 gLevelUpTotalPoints;
i32 gLevelUpGains[2];

// With no menu built, the frame still ticks what the menu update ticks while closed.
void inv_Update()
{
    inv_DrawStatusBar();
    inv_UpdateSparkles();
    inv_UpdateEnemyBar();
    inv_UpdatePickupSounds();
}
void inv_HandleInput() {}
void inv_UpdateDescription() {}
Prim* inv_DrawSprite(Sprite*, int, int, int, u32) { return nullptr; }

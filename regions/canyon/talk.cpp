// regions/canyon/talk.cpp — the canyon's walk-in zones, its conversations, and the end routines of
// the save question before the machine and of Torlore's shop question.
#include <cstring>

#include "hero/experience.h"
#include "regions/canyon/canyon.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "ui/questlog.h"
#include "ui/trader.h"
#include "world/creature.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"


// --- the save question before the machine ------------------------------------------------

static void CreateMachine()
{
    const i32 pos[3] = { 0x13000, 0, 0x8000 };
    crt_Create("C_ASQDEATHBALL", pos, "STAND");
}

// Yes saves first (the update forbids saving once the save is over); no forbids saving at once.
// Either way the machine comes.
void cny_SaveHintAnswer(int answer)
{
    if (answer == 1) {
        gThumbnailCountdown = THUMBNAIL_COUNTDOWN;
        gGameMode = mode_LOADSAVE | mode_PLAY;
        gCanyonBossSavePending = 1;
        CreateMachine();
        app_SetSaveAllowed(1);
    } else {
        app_SetSaveAllowed(0);
        CreateMachine();
    }
    trg_MarkZoneDone("W_SAVEHINT");
    obj_LockLiftByName("LIFT1");
}

// --- Torlore's shop ----------------------------------------------------------------------

constexpr int SHOP_OPEN = 2;
constexpr int SHOP_DELAY_MS = 500;

void cny_ShopAnswer(int answer)
{
    if (answer == 1) {
        tim_Add(cny_ShopAnswer, SHOP_DELAY_MS, SHOP_OPEN);
    } else if (answer == SHOP_OPEN) {
        inv_OpenTrader(gCanyonState.goods, "TORLORE_TRADE");
        gCanyonState.flags &= ~cnf_SHOP_QUESTION;
    } else if (answer == -1) {
        gCanyonState.flags &= ~cnf_SHOP_QUESTION;
    }
}

// regions/canyon/talk.cpp — the canyon's walk-in zones, its conversations, and the end routines of
// the save question before the machine and of Torlore's shop question.
#include <cstring>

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


// Turns two events, the hero entering a named zone and the hero talking to a named figure, into
// the canyon's doors, scenes and queued conversations, chosen by gMapNumber and then by name.
// Progress is kept in gCanyonState, so a zone on one map can unlock a zone on another, and the
// frame update reads and advances several of the same fields. The two answer routines receive the
// player's choice and finish what the question began. A zone whose condition is not met yet is
// left unmarked, so that it keeps waiting.
static void Say(const char* key) { scr_QueueConversation(key, nullptr, 0); }
static bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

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
    // On yes, saving has to stay allowed until the save screen is done, so it is not forbidden
    // here. gCanyonBossSavePending hands that over to MachineHall in update.cpp, which forbids
    // saving once mode_LOADSAVE has left gGameMode.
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
        // The routine is its own timer callback: yes (1) calls it again 500 ms later with
        // SHOP_OPEN (2), and only then does the list open. The question flag stays set during that
        // wait, so talking to Torlore again cannot queue a second question.
        tim_Add(cny_ShopAnswer, SHOP_DELAY_MS, SHOP_OPEN);
    } else if (answer == SHOP_OPEN) {
        // The list comes back from a save: no more than its twelve goods are read, whatever became
        // of its end mark.
        inv_OpenTraderList(gCanyonState.goods, CANYON_GOODS, "TORLORE_TRADE");
        gCanyonState.flags &= ~cnf_SHOP_QUESTION;
    } else if (answer == -1) {
        gCanyonState.flags &= ~cnf_SHOP_QUESTION;
    }
}

// --- walk-in zones -------------------------------------------------------------------------

static void OpenDoor(const char* zone)
{
    CanyonState& s = gCanyonState;
    // doorOpened is set by W_DOOROPEN on map 19 and door2Opened by W_DOOROPEN2 on map 2. Until
    // then this zone does nothing and is not marked done.
    if (Is(zone, "W_OPENDOOR") && s.doorOpened) {
        lev_ApplyCellPatch("SHUTDOOR");
        lev_ApplyCellPatch("NOCOLOR_1");
        trg_MarkZoneDone("E_ELSEWHERE1");
        trg_MarkZoneDone("W_OPENDOOR");
    } else if (Is(zone, "W_OPENDOOR2") && s.door2Opened) {
        lev_ApplyCellPatch("NOCOLOR_2");
        trg_MarkZoneDone("E_ELSEWHERE2");
        trg_MarkZoneDone("W_OPENDOOR2");
    }
}

static void CanyonCave(const char* zone)
{
    CanyonState& s = gCanyonState;
    if (Is(zone, "WD_BABE1")) {
        // The two zones exclude one another: whichever is entered first retires the other, so the
        // vision plays in one variant, 0 or 1.
        trg_MarkZoneDone("WD_BABE2");
        cny_TalisVision(0);
    } else if (Is(zone, "WD_BABE2")) {
        trg_MarkZoneDone("WD_BABE1");
        cny_TalisVision(1);
    } else if (Is(zone, "W_BABEASQ")) {
        cny_TalisLeavesScene(0);
    } else if (Is(zone, "W_SCORPIONSON")) {
        if (s.scorpionTask == 1) scr_ShowObjects("SCORPION2");
    } else if (Is(zone, "W_DOOROPEN2")) {
        s.door2Opened = 1;
        trg_MarkZoneDone(zone);
    }
}

// The favour waits, armed, until the enemies of the map are dead.
static void CanyonDeep(const char* zone)
{
    if (Is(zone, "W_ASOLDONETWO")) {
        // Leaves before the zone is marked, which is what keeps it armed; map3Cleared is set by
        // the update's enemy count.
        if (gCanyonState.map3Cleared != 1) return;
        cny_OldOneFavourScene(0);
        trg_MarkZoneDone(zone);
    } else if (Is(zone, "W_ASOLDONETHREE")) {
        cny_OldOneLensScene(0);
        trg_MarkZoneDone(zone);
    }
}

static void MachineHall(const char* zone)
{
    if (!Is(zone, "W_SAVEHINT")) return;
    app_SetSaveAllowed(1);
    scr_QueueConversation("SAVE_HINT", cny_SaveHintAnswer, -1);   // a question: yes 1, no -1
    // Set as soon as the question is queued, whatever the answer; the zone itself is marked done
    // only in cny_SaveHintAnswer.
    gCanyonState.bossFight = 1;
}

void cny_HandleWalkIn(const char* zone)
{
    if (!zone) return;
    switch (gMapNumber) {
    case 1: OpenDoor(zone); break;
    case 2: CanyonCave(zone); break;
    case 3: CanyonDeep(zone); break;
    case 6:
        if (Is(zone, "W_LIFT2")) {
            Say("QH_PFNOTWORK");
            trg_MarkZoneDone(zone);
        }
        break;
    case 7: MachineHall(zone); break;
    case 9:
        if (Is(zone, "WD_DOOR_A")) {
            obj_OpenByName("DOOR_A");
            // Rewards are passed as negative amounts, as cny_GiveFavourBonus also does; keep the
            // sign.
            hero_AddExperience(-3000, 0);
        }
        break;
    case 10:
        if (Is(zone, "W_SPAWNCREATURES")) {
            trg_MarkZoneDone(zone);
            obj_OpenByName("DOOR_A");
            obj_OpenByName("DOOR_B");
            // DrillHall counts enemies only after this flag is set. Without it, a zone still empty
            // before the creatures come would count as cleared and open door C.
            gCanyonState.flags |= cnf_CREATURES_IN;
        }
        break;
    case 16:
        if (Is(zone, "W_ASBABECAVE")) {
            cny_TalisGardenScene(0);
            trg_MarkZoneDone(zone);
        }
        break;
    case 19:
        if (Is(zone, "W_DOOROPEN")) {
            gCanyonState.doorOpened = 1;
            trg_MarkZoneDone(zone);
        }
        break;
    case 20:
        if (Is(zone, "W_DEADEND")) {
            cny_RockFallScene(0);
            trg_MarkZoneDone(zone);
        }
        break;
    default: break;
    }
}

// --- conversations -------------------------------------------------------------------------

// The first talk greets and asks at once; later talks ask while no question is open.
static void Torlore()
{
    CanyonState& s = gCanyonState;
    if (s.torloreGreeted == 0) {
        Say("!TORLORE_1TALK");
        s.torloreGreeted = 1;
    }
    // Tested after the greeting has set torloreGreeted, so the first talk queues both the greeting
    // and the question. The flag is raised before queueing and cleared by cny_ShopAnswer.
    if (s.torloreGreeted == 1 && !(s.flags & cnf_SHOP_QUESTION)) {
        s.flags |= cnf_SHOP_QUESTION;
        scr_QueueConversation("TORLORE_SHOPPING", cny_ShopAnswer, -1);
    }
}

static void TalisInGarden()
{
    CanyonState& s = gCanyonState;
    if (s.scorpionTask == 1) {
        Say("TALIS_KILLALL");
    } else if (s.scorpionTask == 2) {
        Say("!TALIS_WHATAMAN");
        Say("!ODRICK_WHATAWOMAN");
        Say("!TALIS_WHATAMAN2");
        quest_Add("QUESTLOG_MINE");
        // Moving from 2 to 3 makes the thanks, the quest entry and the reward happen once; later
        // talks fall through to the talisThanked branch.
        s.scorpionTask = 3;
        s.talisThanked = 1;
        hero_AddExperience(-3000, 0);
    } else if (s.talisThanked == 1) {
        Say("!TALIS_GOON");
    }
}

void cny_HandleTalk(const char* name)
{
    if (!name) return;
    if (gMapNumber == 1 && Is(name, "SHACH1"))
        Torlore();
    else if (gMapNumber == 1 && Is(name, "SHACH2"))
        Say("LONCORE_1TALK");
    else if (gMapNumber == 16 && Is(name, "TALIS"))
        TalisInGarden();
}

// regions/hive/handlers.cpp — the hive's walk-in zones, the switches, sockets and terminal the hero
// uses, and the talk with the Shach Fredo.
#include <cstring>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "regions/hive/hive.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "ui/items.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Turns names reported by the level (a zone entered, an object used, a character spoken to) into
// hive story events. The walk-in and action handlers first pick the current map and then compare
// names, so a name has effect only on its own map; the talk handler goes by name alone. Progress
// is written to gHiveState, the block a save keeps, while doors, bridges, scenes and conversations
// are started through calls. Names that match nothing are ignored.
static bool Is(const char* name, const char* known) { return std::strcmp(name, known) == 0; }

// --- walk-in zones -------------------------------------------------------------------------

void hiv_ResetBridgesZone()
{
    GameObject* hero = gHeroObject;
    if (!hero) return;
    // A hero standing still goes the way he faces.
    const i32 yaw = hero->yaw;
    // The mask wraps a negated yaw back into 0..4095: -768 becomes 3328, which lies inside the
    // window below. Both bounds are exclusive, so only 2817 to 3839 resets the bridges.
    const i32 travel = (hero->speed < 0 ? -yaw : yaw) & 4095;
    if (travel <= 2816 || travel >= 3840) return;
    HiveState& s = gHiveState;
    switch (gMapNumber) {
    // Zero clears the stored mark 0x80 along with the lowered bits. Maps 4, 7 and 8 use slots 0, 1
    // and 2; on another map nothing is applied.
    case 4: s.bridges[0] = 0; break;
    case 7: s.bridges[1] = 0; break;
    case 8: s.bridges[2] = 0; break;
    default: return;
    }
    hiv_ApplyBridges();
}

static void EnterPrelude()
{
    hiv_SpreadWebPoints();
    hiv_SpiderPreludeScene(0);
    scr_ViewCloseObject("SPIDERDOOR");
}

void hiv_HandleWalkIn(const char* zoneName)
{
    if (!zoneName) return;
    HiveState& s = gHiveState;
    const char* z = zoneName;
    switch (gMapNumber) {
    case 2:
        if (Is(z, "WD_NOTICEFATHER")) hiv_FatherGreetingScene(0);
        if (Is(z, "WD_STARTAUTOSEQ")) hiv_FatherAutoScene(0);
        // The wall bits are only ever added here, so entering the zone again changes nothing.
        if (Is(z, "BDX_BWALL_1")) s.bombWalls |= HIVE_BWALL_FATHER;
        break;
    case 4:
        if (Is(z, "W_RESPAWN1")) hiv_ResetBridgesZone();
        break;
    case 5:
        if (Is(z, "BDX_BWALL1")) s.bombWalls |= HIVE_BWALL1;
        if (Is(z, "BDX_BWALL2")) s.bombWalls |= HIVE_BWALL2;
        break;
    case 8:
        if (Is(z, "W_STARTCOUNTER")) s.symbolWatch = 1;
        if (Is(z, "W_STOPCOUNTER")) s.symbolWatch = 0;
        break;
    case 9:
        // The zone's own command makes the jump; the hive adds its sound.
        if (Is(z, "WJI_2_180")) snd_PlaySound(snd_FindSound("PLASMA"), 8192, -1, -1, sndf_2D, nullptr, nullptr);
        break;
    case 10:
        if (Is(z, "WD_EXITASQ")) hiv_ExitScene(0);
        if (Is(z, "WD_PRELUDE")) EnterPrelude();
        break;
    default: break;
    }
}

// --- actions -------------------------------------------------------------------------------

// A riddle door: its first two uses show it with a camera view, one of them after a moment.
static void UseRiddleSwitch(u8& uses, int door, const char* name, bool delayFirst)
{
    if (uses >= 2) {
        obj_ToggleByName(name);
        return;
    }
    // With delayFirst false, use 0 toggles in view at once and use 1 goes through the timer; with
    // true the two swap. The timer gets only the door number, so door and name must mean the same
    // door.
    if ((uses == 0) == delayFirst)
        tim_Add(hiv_RiddleDoorToggle, 250, door);
    else
        scr_ViewToggleObject(name);
    uses++;
}

static void UseBridgeSwitch(const char* name)
{
    static const struct {
        const char* sw;
        const char* bridges[3];
    } kSwitches[] = {
        { "BSWITCH1", { "BRIDGE1" } },
        { "BSWITCH2", { "BRIDGE2" } },
        { "BSWITCH3", { "BRIDGE2", "BRIDGE3", "BRIDGE4" } },
        { "BSWITCH4", { "BRIDGE5", "BRIDGE6" } },
        { "BSWITCH5", { "BRIDGE5", "BRIDGE6", "BRIDGE7" } },
    };
    for (const auto& sw : kSwitches) {
        if (!Is(name, sw.sw)) continue;
        // Shorter rows are padded with null, hence the test. BRIDGE2 answers to both BSWITCH2 and
        // BSWITCH3.
        for (const char* b : sw.bridges)
            if (b) obj_RequestToggleByName(b);
    }
}

static void UseRingSocket(const char* name)
{
    // The index ties socket, key and ring together, so both tables must keep the same order.
    static const char* const kSockets[4] = { "E_RS_A", "E_RS_B", "E_RS_C", "E_RS_D" };
    static const char* const kKeys[4] = { "TELEKEYBLK", "TELEKEYRED", "TELEKEYBLU", "TELEKEYGRE" };
    HiveState& s = gHiveState;
    for (int r = 0; r < 4; r++) {
        if (!Is(name, kSockets[r])) continue;
        // Tested before the inventory, so a running ring never takes a second key.
        if (s.rings[r]) {
            scr_QueueConversation("TPLANT_UPANDRUNNING", nullptr, 0);
        } else if (inv_GetCount(kKeys[r]) > 0) {
            inv_RemoveItem(kKeys[r], 1);
            hiv_StartRing(r);
            s.rings[r] = 1;
        } else {
            scr_QueueConversation("TPLANT_NEEDKEY", nullptr, 0);
        }
    }
}

void hiv_HandleAction(const char* name)
{
    if (!name) return;
    HiveState& s = gHiveState;
    switch (gMapNumber) {
    case 2:
        if (Is(name, "SWITCHRIDDLE1")) UseRiddleSwitch(s.riddle1Uses, 0, "DOORRIDDLE1", false);
        if (Is(name, "SWITCHRIDDLE2")) UseRiddleSwitch(s.riddle2Uses, 1, "DOORRIDDLE2", true);
        break;
    case 4: UseBridgeSwitch(name); break;
    case 6: UseRingSocket(name); break;
    case 7:
        if (Is(name, "ED_CRYSTALOFF")) {
            obj_OpenAllByName("L_CRYSTALOFF");
            hiv_CrystalVisionScene(0);
            s.crystalVision = 1;
        }
        break;
    case 9:
        if (Is(name, "E_INFOTERM")) {
            hiv_SetTerminalSpin("INFOTERM1", 1);
            scr_QueueConversation("TEST", hiv_InfoTermEnd, 1);
        }
        if (Is(name, "EA_O_TUER4") || Is(name, "EA_O_TUER5")) trg_MarkZoneDone(name);
        break;
    default: break;
    }
}

// --- talk ----------------------------------------------------------------------------------

void hiv_FredoEnd(int)
{
    gHiveState.fredo = 2;
    hero_AddExperience(-2000, 0);
}

void hiv_HandleTalk(const char* name)
{
    if (!name || !Is(name, "SHACH_FREDO")) return;
    HiveState& s = gHiveState;
    switch (s.fredo) {
    case 2: scr_QueueConversation("FREDO_QUESTDONE", nullptr, 0); break;
    case 1: scr_QueueConversation("FREDO_SHORTPASS", hiv_FredoEnd, 0); break;
    default:
        scr_QueueConversation("!FREDO_1TALK", hiv_FredoEnd, 0);
        // Stays 1 until hiv_FredoEnd runs; a talk before that gets the short version, which
        // carries the same callback.
        s.fredo = 1;
        break;
    }
}

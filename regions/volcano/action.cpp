// regions/volcano/action.cpp — the volcano's action zones: the places' and the hero's lines, the
// village's errands, the machinery the hero turns and the dungeons' riddles.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/sound.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Answers the action zones of the volcano's maps. vlc_HandleAction picks a handler by the map
// number, and the handler compares the zone's name, then says a line, moves machinery, trades
// items or starts a scene. Progress is kept in gVolcanoState, so the same zone can answer
// differently on a later visit. Longer scenes are started here with step 0 or a timer and go on
// through their own step routines.
constexpr int PINBOARD_PAGES = 4;
// JailRule gives each rule one bit of a u8, so eight is the most it can record.
constexpr int JAIL_RULES = 8;
constexpr int REFLECTORS = 4;

static bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
// A match also proves that the zone is at least as long as the prefix, so the character right
// after it can be read; at worst it is the end mark.
static bool Starts(const char* zone, const char* prefix) { return std::strncmp(zone, prefix, std::strlen(prefix)) == 0; }
static void Say(const char* key) { scr_QueueConversation(key, nullptr, 0); }

// The key followed by one digit.
static void SayNumbered(const char* key, int digit)
{
    char full[32];
    std::snprintf(full, sizeof full, "%s%d", key, digit);
    Say(full);
}

static void PlayAt(const GameObject* obj, const char* sound, i16 pitch = 4096)
{
    if (obj) snd_PlaySound(snd_FindSound(sound), pitch, -1, -1, sndf_3D, obj->pos, nullptr);
}

static void PlayAtName(const char* name, const char* sound, i16 pitch = 4096)
{
    PlayAt(obj_FindByName(name, 0), sound, pitch);
}

// The star marker ahead of the hero is taken away; the marker, or null.
static GameObject* RemoveStarNearHero(int radius)
{
    GameObject* hero = gHeroObject;
    if (!hero) return nullptr;
    GameObject* star = obj_FindStarNear(hero->pos, hero->yaw, 2048, radius);
    // The star is flagged here, not freed, so a caller can still play a sound at its position.
    if (star) star->flagsA |= ofa_REMOVED;
    return star;
}

static void Bonus(int points) { hero_AddExperience(-points, 0); }

// Changes the heading and leaves the other two angles alone. Reflector takes a zero result as a
// turn that did not begin.
static int TurnHeading(GameObject* obj, int heading, int ms) { return vlc_RotateObjectTimed(obj, VLC_LEAVE, heading, VLC_LEAVE, ms); }

// --- the village --------------------------------------------------------------------------------

static void Treasure()
{
    VolcanoState& s = gVolcanoState;
    const bool shovel = inv_GetCount("Q_SHOVEL") > 0;
    if (s.prayerState == 2 && !shovel) {
        Say("QH_NEEDSHOVEL");
    } else if (s.prayerState == 0) {
        Say("QH_PLANT");
    } else if (s.prayerState == 2) {
        trg_MarkZoneDone("E_TREASURE");
        Say("QH_FOUNDCOIN");
        // prayerState stays 2 while the shovel is used up, so another call would end at
        // QH_NEEDSHOVEL unless the hero had a second one.
        inv_RemoveItem("Q_SHOVEL", 1);
        inv_AddItem("Q_COIN_A", 1);
        s.coinsFound++;
        RemoveStarNearHero(2048);
        quest_AddDone("QUESTLOG_PRAYERCOIN");
        Bonus(7000);
    }
}

// A rule is read once; its digit is its bit.
static void JailRule(const char* zone)
{
    VolcanoState& s = gVolcanoState;
    // E_REGEL fills indices 0 to 6, so the digit is at 7: E_REGEL3 gives rule 3 and bit 4. Without
    // a digit the result is negative and is dropped below.
    const int r = zone[7] - '0';
    if (r < 1 || r > JAIL_RULES) return;
    const u8 bit = u8(1 << (r - 1));
    if (s.rulesRead & bit) {
        Say("QH_IKNOW");
        return;
    }
    SayNumbered("QH_RULE", r);
    s.rulesReadCount++;
    s.rulesRead |= bit;
}

static void BrokenPipe()
{
    VolcanoState& s = gVolcanoState;
    if (s.pipeRepaired == 0) {
        if (inv_GetCount("Q_EIMERP") <= 0) {
            Say("QH_BROKENPIPE");
            return;
        }
        // Step 0 just opens the scene; a later step takes the bucket. pipeRepaired is set at once,
        // so touching the pipe again cannot start a second repair.
        vlc_RunPipeRepair(0);
        s.pipeRepaired = 1;
        s.workerState = 4;
        quest_AddDone("QUESTLOG_FIXPIPE");
        Bonus(10000);
    } else if (s.pipeRepaired == 1) {
        Say("QH_FIXEDPIPE");
    }
}

// The line and the sound come even while the magnet still turns; the flag follows its heading then.
static void Magnet()
{
    VolcanoState& s = gVolcanoState;
    GameObject* magnet = obj_FindByName("SHACH MAGNET", 0);
    PlayAt(magnet, "TURN");
    Say("QH_MAGNET");
    if (!magnet) return;
    // Any heading but exactly 3072 takes the other branch, so a magnet resting at 1024 goes back
    // to 3072 and clears magnetTurned.
    if (magnet->yaw == 3072) {
        TurnHeading(magnet, 1024, 1000);
        s.magnetTurned = 1;
    } else {
        TurnHeading(magnet, 3072, 1000);
        s.magnetTurned = 0;
    }
}

static void Stamp()
{
    const VolcanoState& s = gVolcanoState;
    // Read before the bucket is placed, so the danger line at the end stays quiet on that visit
    // even if the bucket has left the inventory.
    const bool bucket = inv_GetCount("Q_EIMER") > 0;
    // The bucket goes on the scale once a game: a second one only hears it won't go there.
    if (gVolcanoLastStompFrame == 4 && bucket && !s.bucketOnScale)
        vlc_PlaceBucketOnScale(0);
    else if (s.bucketOnScale)
        Say("QH_WONTGOTHERE");
    if (!s.bucketOnScale && !bucket) Say("QH_DANGEROUS");
}

static void Village(const char* zone)
{
    VolcanoState& s = gVolcanoState;
    if (Is(zone, "E_PINBOARD")) {
        // A page from a save outside the four counts as the first.
        if (s.pinboardPage >= PINBOARD_PAGES) s.pinboardPage = 0;
        SayNumbered("QH_PINBOARD", s.pinboardPage + 1);
        s.pinboardPage++;
    }
    if (Is(zone, "E_TREASURE")) Treasure();
    if (Starts(zone, "E_REGEL"))
        JailRule(zone);
    else if (Is(zone, "E_BROKENPIPE"))
        BrokenPipe();
    if (Is(zone, "E_MAGNETFELD")) Magnet();
    if (Is(zone, "E_STAMPFEN")) Stamp();
    if (Is(zone, "E_BOMBWALL")) Say("QH_BOMBWALL");
    if (Is(zone, "E_ELEVATOR")) Say("QH_WHEELFOR");
}

// --- the outer volcano ------------------------------------------------------------------------

static void Reflector(const char* zone)
{
    VolcanoState& s = gVolcanoState;
    // E_REFLECT_ is ten characters long, so the letter is at index 10: E_REFLECT_C gives index 2
    // and bit 4.
    const int i = zone[10] - 'A';
    if (i < 0 || i >= REFLECTORS) return;
    GameObject* reflector = gVolcanoDungeon.reflectors[i];
    const u8 bit = u8(1 << i);
    // A set bit stands for heading 1024, a clear one for 0. If the turn does not begin, the bit
    // stays as it was and keeps matching the reflector's heading.
    if (!TurnHeading(reflector, s.reflectorTurns & bit ? 0 : 1024, 1500)) return;
    s.reflectorTurns ^= bit;
    PlayAt(reflector, "BOXMOVE");
}

static void OuterVolcano1(const char* zone)
{
    VolcanoState& s = gVolcanoState;
    if (Starts(zone, "E_REFLECT_")) {
        Reflector(zone);
    } else if (Is(zone, "E_START")) {
        if (s.ballsPlaced < 3) {
            vlc_StartFlipperBall(0);
            obj_ToggleAllByName("START");
            PlayAtName("START", "SWITCH");
        } else {
            Say("QH_RIDDLECOMPLETED");
        }
    }
}

static void OuterVolcano2(const char* zone)
{
    VolcanoState& s = gVolcanoState;
    if (Is(zone, "E_ARCANTALK")) {
        Say(s.oldOneSceneDone ? "!KHAN_IMSORRY" : "KHAN_ISTAY");
    } else if (Is(zone, "E_SWITCH1")) {
        if (s.switchPlatformState == 0) {
            obj_ToggleAllByName("VUL SCHALTER1");
            tim_Add(vlc_StartSwitchPlatform, 2500, 0);
            // Set now and not when the platform starts 2.5 seconds later, so a second pull in
            // between gets the line below.
            s.switchPlatformState = 1;
        } else {
            Say("QH_ALREADYRUNNING");
        }
    } else if (Is(zone, "E_SWITCH2")) {
        obj_ToggleAllByName("VUL SCHALTER2");
        obj_StartPlatformByName("PLATFORM5");
    }
}

// --- the dungeons -------------------------------------------------------------------------------

static void FirstDungeon(const char* zone)
{
    VolcanoState& s = gVolcanoState;
    if (Is(zone, "E_SCHALTER1")) {
        obj_ToggleAllByName("LEVER1");
        if (s.gearLeverUsed == 0) {
            vlc_RunGearLever(0);
            return;
        }
        GameObject* gear = obj_FindByName("SHACH D GEAR", 0);
        vlc_RotateObjectTimed(gear, 2048, VLC_LEAVE, VLC_LEAVE, 3000);
        PlayAt(gear, "SWITCH", 1024);
        gVolcanoGearSpinning = 1;
        trg_MarkZoneDone("E_SCHALTER1");
        scr_ViewOpenObject("DOOR1");
        scr_ViewOpenObject("DOOR2");
        // The step numbers do not follow the clock: step 37 comes after 1.5 seconds, step 36 after
        // 5.3.
        tim_Add(vlc_RunGearLever, 5300, 36);
        tim_Add(vlc_RunGearLever, 1500, 37);
    } else if (Is(zone, "E_WALLFACE")) {
        Say("WALLFACE_1TALK");
    } else if (Is(zone, "E_LIGHTRIDDLE")) {
        Say(s.lightRiddleSolved ? "QH_CODESHOWN" : "QH_CODEHIDDEN");
    }
}

// Bit n of chainBits belongs to patch n + 1, CHAINL when set and CHAINK when clear. With bits 2
// and 4 set, the loop applies CHAINL3, CHAINK4 and CHAINL5. Bit 1 is left out, as its switch
// applies CHAINL2 itself.
static void ApplyChainPatches()
{
    char name[16];
    for (int n = 2; n <= 4; n++) {
        std::snprintf(name, sizeof name, "%s%d", gVolcanoState.chainBits & (1 << n) ? "CHAINL" : "CHAINK", n + 1);
        lev_ApplyCellPatch(name);
    }
}

static void SecondDungeon(const char* zone)
{
    VolcanoState& s = gVolcanoState;
    if (Is(zone, "ED_SCHALTER1")) {
        // Set, not flipped, and ahead of the wait for turning gears, so this switch takes effect
        // at once and a repeat leaves the bit alone.
        s.chainBits |= 1 << 1;
        scr_ViewOpenObject("DOOR1");
        lev_ApplyCellPatch("CHAINL2");
    } else if (Is(zone, "E_WALLFACE2")) {
        Say("WALLFACE2_1TALK");
    } else if (Starts(zone, "E_INFO") && zone[6] >= '1' && zone[6] <= '6') {
        SayNumbered("INFO", zone[6] - '0');
    }
    // The switches wait while any gear or lever still turns.
    if (gVolcanoRotationsRunning != 0) return;
    const bool three = Is(zone, "E_SCHALTER3"), five = Is(zone, "E_SCHALTER5");
    if (three) s.chainBits ^= 1 << 2;
    if (five) s.chainBits ^= 1 << 4;
    if (three || five) {
        // With SWITCH4 in state 1 either switch turns both gear 0 and gear 2. Otherwise switch 3
        // turns gear 0 and switch 5 gear 2; a missing SWITCH4 counts as uncoupled.
        const GameObject* coupler = obj_FindByName("SWITCH4", 0);
        if (!coupler || coupler->area.sw.state != 1) {
            vlc_TurnGear(three ? 0 : 2);
        } else {
            vlc_TurnGear(0);
            vlc_TurnGear(2);
        }
    }
    if (Is(zone, "E_SCHALTER4")) {
        vlc_TurnGear(1);
        s.chainBits ^= 1 << 3;
    }
    ApplyChainPatches();
}

static void WyrmDungeon(const char* zone)
{
    const VolcanoState& s = gVolcanoState;
    if (Is(zone, "E_INFO")) {
        scr_QueueLine("QH_MOONRIDDLEDOC");
        return;
    }
    // The zone that speaks moves on with progress: E_UPSWURM and E_UPSWURM1 while wyrmWallBroken
    // is 0, E_UPSWURM2 once it is 1. E_UPSWURM3 depends on saveHintShown alone.
    const bool barrier = ((Is(zone, "E_UPSWURM") || Is(zone, "E_UPSWURM1")) && s.wyrmWallBroken == 0) ||
                         (Is(zone, "E_UPSWURM2") && s.wyrmWallBroken == 1) ||
                         (Is(zone, "E_UPSWURM3") && s.saveHintShown);
    if (barrier) Say("QH_DRAGONBARRIER");
}

static void Monolith(const char* zone)
{
    VolcanoState& s = gVolcanoState;
    char digits[4] = {};
    // E_MONOLITH is ten characters long, so the number starts at index 10. At most three
    // characters are copied, and the fourth byte stays zero to end the string. E_MONOLITH12 gives
    // 12; no digits give 0, which is dropped.
    std::strncpy(digits, zone + 10, 3);
    const int n = std::atoi(digits);
    if (n < 1 || n > VOLCANO_MONOLITHS) return;
    if (s.guardianStage == 5) {
        Say("QH_MAPQUESTDONE");
    } else if (s.guardianStage == 2 || s.guardianStage == 3) {
        // Stage 2 becomes 3 on the first touch, even one that is answered with the wrong symbols.
        s.guardianStage = 3;
        if (s.wrongMonolith == 0)
            vlc_TouchMonolith(i8(n));
        else
            Say("QH_WRONGSYMBOLS");
    } else {
        Say("QH_STRANGESYMBOLS");
    }
}

static void GuardianDungeon(const char* zone)
{
    VolcanoState& s = gVolcanoState;
    if (Starts(zone, "E_MONOLITH")) {
        Monolith(zone);
    } else if (Is(zone, "E_RESET")) {
        if (s.guardianStage == 2 || s.guardianStage == 3)
            gVolcanoFrame.monolithResetRequested = 1;
        else
            Say("QH_LOOKSDIFFERENT");
    } else if (Is(zone, "ED_CRYSTALGET")) {
        Say("QH_CRYSTAL_PICKUP");
        inv_AddItem("Q_CRYSTKEY", 1);
        // The sound comes from the star's place; with no star in reach the key is still given,
        // without the clang.
        PlayAt(RemoveStarNearHero(4096), "CLANG");
    } else if (Is(zone, "E_STARTER")) {
        if (inv_GetCount("Q_CRYSTKEY") > 0) {
            vlc_MountCrystalKey(0);
            RemoveStarNearHero(2048);
            inv_RemoveItem("Q_CRYSTKEY", 1);
        } else {
            Say("QH_MOUNTINGPLATE");
        }
    }
}

// The map is chosen before the name is compared, so a zone name has to be unique within its own
// map alone.
void vlc_HandleAction(const char* zone)
{
    if (!zone) return;
    switch (gMapNumber) {
    case 1: Village(zone); break;
    case 2: FirstDungeon(zone); break;
    case 3: SecondDungeon(zone); break;
    case 4: WyrmDungeon(zone); break;
    case 5: OuterVolcano1(zone); break;
    case 6: OuterVolcano2(zone); break;
    case 8: GuardianDungeon(zone); break;
    default: break;
    }
}

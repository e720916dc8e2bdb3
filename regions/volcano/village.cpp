// regions/volcano/village.cpp — each volcano map's entry, and the Shach village rebuilt from the story
// block: who stands where, the changed terrain, the steam plumes and sounds, the jail's barrier.
#include <cstring>
#include <initializer_list>

#include "audio/ambient.h"
#include "audio/sound.h"
#include "regions/volcano/volcano.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "ui/items.h"
#include "world/collision.h"
#include "world/objeffect.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Sets up a volcano map when it is entered. vlc_EnterMap first forgets the objects and sounds kept
// from the last map, then calls the set-up for the map number; the order matters because the
// village's set-up fills the same fields again. The village is rebuilt from the story block, so a
// change made in play must be recorded there to show on the next visit. Its steam sounds start
// silent, and a routine that puts itself back on the timer brings one of them up.
VolcanoSteam gVolcanoSteam;
u8 gVolcanoLastStompFrame;

static const i32 kBoilerSound[3] = { 42065, 10240, 111636 };
const i32 kVolcanoBrokenPipe[3] = { 35840, 614, 185344 };
const i32 kVolcanoBoilerPlumes[4][3] = {
    { 40960, 4710, 109158 }, { 39526, 4710, 112640 }, { 44646, 4710, 110592 }, { 43008, 4710, 114278 } };
static const i32 kChimneyPlumes[2][3] = { { 176906, 7680, 35553 }, { 176906, 7680, 26071 } };
static const i32 kJailBarrier[3] = { 136192, 0, 97280 };

constexpr int STEAM_STEP = 10;
constexpr int STEAM_TOP = 80;
constexpr int STEAM_STEP_MS = 300;
constexpr u16 SHOVEL_REACH = 819;

GameObject* vlc_CreateSteamPlume(const i32 pos[3])
{
    GameObject* o = obj_CreateSmokeEmitter(pos, 32768, 64, 240);
    if (!o) return nullptr;
    // The plume begins as an ordinary smoke emitter; its pace, fall, animation and tint are then
    // overwritten, so these lines have to follow the creation.
    SpriteEmitter* e = o->visual.emitter;
    e->childFlagsA |= 0x60;
    e->interval = 40;
    e->speedBase = 0;
    e->fallBase = 130, e->fallRange = 30;
    e->animSpeedBase = 8, e->animSpeedRange = 16;
    o->colour[0] = 101, o->colour[1] = 148, o->colour[2] = 69;
    o->blend = 1;
    o->behave = nullptr;   // a plume never ends by itself
    return o;
}

// The list holds seven plumes; one more is made but not listed.
GameObject* vlc_AddSteamPlume(const i32 pos[3])
{
    VolcanoSteam& v = gVolcanoSteam;
    GameObject* o = vlc_CreateSteamPlume(pos);
    // The village's entry lists six at most: four at the boiler while its steam is not cut, and
    // two at the chimneys.
    if (o && v.plumeCount >= 0 && v.plumeCount < VOLCANO_PLUMES) v.plumes[v.plumeCount++] = o;
    return o;
}

static void ApplyVolume(SoundEmitter* e) { snd_ModifyChannel(e->channel, 0, e->volumeBase, -1); }

// A number other than 0 or 1 gives null, as does a slot without an emitter. That null also ends
// the timer chains below once vlc_EnterMap has cleared the slots.
static SoundEmitter* SteamSound(int which) { return which == 0 || which == 1 ? gVolcanoSteam.sound[which] : nullptr; }

// One call makes one step and books the next. From 0 the eighth call reaches 80; the ninth finds
// the top and books nothing more.
void vlc_RaiseSteam(int which)
{
    SoundEmitter* e = SteamSound(which);
    if (!e || e->volumeBase >= STEAM_TOP) return;
    e->volumeBase = i8(e->volumeBase + STEAM_STEP);
    ApplyVolume(e);
    tim_Add(vlc_RaiseSteam, STEAM_STEP_MS, which);
}

void vlc_LowerSteam(int which)
{
    SoundEmitter* e = SteamSound(which);
    if (!e || e->volumeBase < 1) return;
    // The last step may be a short one: 25 goes to 15, then 5, then 0, and never below. The call
    // after that finds nothing left to lower and ends the chain.
    e->volumeBase = i8(e->volumeBase > STEAM_STEP ? e->volumeBase - STEAM_STEP : 0);
    ApplyVolume(e);
    tim_Add(vlc_LowerSteam, STEAM_STEP_MS, which);
}

// A silent steam emitter at the point; none when the bank has no "STEAM2".
static SoundEmitter* AddSteamSound(const i32 pos[3])
{
    const int sound = snd_FindSound("STEAM2");
    // The number must lie within the loaded table, because the emitter's range is worked out from
    // that entry further down.
    if (sound < 0 || sound >= gSoundCount || !gSoundTable) return nullptr;
    SoundEmitter* e = snd_AddEmitter();
    for (int k = 0; k < 3; k++) e->position[k] = pos[k];
    e->sound = i16(sound);
    e->range = i32(gSoundTable[sound].minDistance / 2);
    e->pitchBase = -1, e->pitchSpread = 0;
    e->delayBase = 0, e->delaySpread = 0;
    // Stays silent until vlc_RaiseSteam is called for its slot, so both emitters can be made
    // whichever one the story needs.
    e->volumeBase = 0, e->volumeSpread = 5;
    return e;
}

// The bucket on the scale and the flat one: hidden, the first of each marked.
static void HideBucket(const char* name)
{
    if (GameObject* o = obj_FindByName(name, 0)) o->flagsA = 1;
    scr_HideObjects(name);
}

static void ZoneArmed(const char* zone, bool armed)
{
    // Either way the zone is written, so its state after entry follows from the flag alone and not
    // from what it was before.
    if (armed)
        trg_ResetZone(zone);
    else
        trg_MarkZoneDone(zone);
}

static GameObject* MakeJailBarrier()
{
    GameObject* o = obj_Create(okd_EFFECT);
    if (!o) return nullptr;
    for (int k = 0; k < 3; k++) o->pos[k] = kJailBarrier[k];
    const i32 min[3] = { -3072, -2048, -819 }, max[3] = { 3072, 10240, 1638 };
    // Without its box the object would block nothing, so it is given back and the caller gets
    // null.
    if (!col_AddBox(o, min, max)) {
        obj_Free(o);
        return nullptr;
    }
    return o;
}

static void EnterVillage()
{
    VolcanoState& s = gVolcanoState;
    VolcanoSteam& v = gVolcanoSteam;
    // The guard's gifts are only carried outside the village.
    inv_SetPickupNotices(0);
    // The notices are off around this removal alone and are on again before the compass is added.
    inv_RemoveItem("Q_GAEN", 100);
    inv_SetPickupNotices(1);
    HideBucket("EIMERKORBATT");
    HideBucket("VS EIMER -PLATT-");
    // Talking to the prayer shows these traders during play; an open jail brings them back on a
    // later visit.
    if (s.jailOpened) {
        scr_HideObjects("GUARDJAIL");
        for (const char* trader : { "TRADER2", "TRADER3", "TRADER4" }) scr_ShowObjects(trader);
    }
    s.stompZone = 1;
    gVolcanoLastStompFrame = 4;
    inv_AddItem("COMPASS", 1);
    v.sound[0] = AddSteamSound(kBoilerSound);
    v.sound[1] = AddSteamSound(kVolcanoBrokenPipe);
    // Has to follow the two emitters above, as raising an empty slot does nothing. Cut steam is
    // heard at the broken pipe; otherwise the boiler sounds and gets its four plumes.
    if (s.steamCut) {
        vlc_RaiseSteam(1);
    } else {
        for (const auto& p : kVolcanoBoilerPlumes) vlc_AddSteamPlume(p);
        vlc_RaiseSteam(0);
    }
    for (const auto& p : kChimneyPlumes) vlc_AddSteamPlume(p);
    v.brokenPipeSteam = nullptr;
    if (s.wallBlown) {
        lev_ApplyCellPatch("TNTWALL");
        lev_ApplyCellPatch("ROHR");
        if (s.pipeRepaired) {
            lev_ApplyCellPatch("ROHR");
            lev_ApplyCellPatch("ROHR2");
        } else {
            // Kept in a field of its own rather than in the plume list, so it can be reached apart
            // from the others.
            v.brokenPipeSteam = vlc_CreateSteamPlume(kVolcanoBrokenPipe);
        }
    }
    ZoneArmed("W_JAILDOOR", s.jailDoorArmed);
    // Goes by whether the crate is there now; magnetFieldArmed, which UpdateVillage sets, is not
    // asked.
    ZoneArmed("E_MAGNETFELD", !obj_FindByName("PALAVERKISTE", 0));
    if (GameObject* magnet = obj_FindByName("SHACH MAGNET", 0)) magnet->yaw = s.magnetTurned ? 1024 : 3072;
    // After the first talk masterMoved is 1 and he still stands at his first place; only 2 swaps
    // the two figures.
    if (s.masterMoved == 2) {
        scr_ShowObjects("HANDELSMEISTERAS");
        scr_HideObjects("HANDELSMEISTER");
    }
    if (s.workerState == 4) scr_HideObjects("WORKER");
    if (s.gamblerWifeGone) scr_HideObjects("ZOCKERWOMAN");
    // Made while the jail is closed; the field is null when it is open, but also when no object or
    // box could be had.
    v.jailBarrier = s.jailOpened ? nullptr : MakeJailBarrier();
    if (GameObject* shovel = obj_FindByName("VS SCHAUFEL", 0)) {
        // Until the worker's state is 3 the shovel has neither radius nor height. The state is
        // read at entry, so a change during the visit does not alter the shovel through this code.
        const u16 reach = s.workerState >= 3 ? SHOVEL_REACH : 0;
        shovel->radius = reach;
        shovel->height = reach;
    }
}

void vlc_EnterMap()
{
    // The rotator's slots point at objects, so they are emptied before the new map's set-up
    // begins.
    vlc_ClearRotations();
    VolcanoSteam& v = gVolcanoSteam;
    v.plumeCount = 0;
    for (GameObject*& p : v.plumes) p = nullptr;
    v.sound[0] = v.sound[1] = nullptr;
    v.jailBarrier = v.brokenPipeSteam = nullptr;
    // Object records are reused across maps: the switch platform is found again.
    gVolcanoFrame.platform4 = nullptr;
    // Map 7, like a number outside 1 to 8, gets the clearing above and no set-up of its own.
    switch (gMapNumber) {
    case 1: EnterVillage(); break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 8: vlc_EnterOtherMap(); break;
    default: break;
    }
}

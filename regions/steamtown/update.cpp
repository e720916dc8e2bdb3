// regions/steamtown/update.cpp — the steam town's per-frame watch: the crypt's fighting rooms, the crate
// places of room I, the fire trap, the gold key, the town arrival, the ghost's moan, the scrapyard's
// save window and the cork check; the cut-scenes and effects only the watch starts.
#include <cstring>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "render/anim.h"
#include "render/decal.h"
#include "render/particle.h"
#include "render/prim.h"
#include "shell/datafile.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/crystals.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// stm_Update picks watches by map number, and the watches compare zone counts, door states and
// flags in gSteamTownState with what has already happened, then open doors or start a scene. The
// scenes are step routines: a timer or a finished conversation calls them again with the number of
// the next step. Much of the state is shared with the walk-in zones, which set a fight flag or
// light the fire trap that a watch here later ends. One-time scenes are latched by a story bit or
// flag, so that the next frame does not start them again.
i32 gSteamFirePhase;
TriggerZone* gSteamFireZones[STEAM_FIRE_ZONES];
int gSteamFireZoneCount;
u8 gSteamGraveSound;
SoundChannel* gSteamGraveChannel;
i32 gSteamGraveA, gSteamGraveC;
u8 gSteamScrapyardSaveOpen;

constexpr u32 TYPE_ENEMIES = 0x802;
// The same mask as TYPE_ENEMIES with the bit 0x10000 added, so room M counts one more kind of
// object than rooms F and H before it is held to be empty.
constexpr u32 TYPE_ENEMIES_M = 0x10802;
constexpr i32 FIRE_RATE = 400;
constexpr i32 LIGHT_STEP = 400;
constexpr int LIGHT_STEP_MS = 100;
// One scale for three uses: the end of the fire phase, the brightest switch light and full
// strength in the fire wall's fade.
constexpr i32 FULL = 4096;

static const i32 kPlasmaIView[3] = { 163840, 0, 120832 };
static const i32 kGoldKeyView[3] = { 51200, 0, 157696 };
static const char* const kRoomIPlaces[4] = { "_ROOMIPOS1", "_ROOMIPOS2", "_ROOMIPOS3", "_ROOMIPOS4" };

// The hero's place as the arrival's camera comes to him.
static i32 sArrivalPoint[3];

static SteamTownState& State() { return gSteamTownState; }

static SoundChannel* PlaySound2D(const char* name, int pitch, SoundChannel** handle)
{
    return snd_PlaySound(snd_FindSound(name), i16(pitch), -1, -1, 0, nullptr, handle);
}

// The door opens 1500 ms into the scene, the camera turns back 500 ms later, and the cut-scene
// ends 1000 ms after that.
void stm_ShowPlasmaIOpening(int step)
{
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveTo(kPlasmaIView, 270, 30, 30);
        tim_Add(stm_ShowPlasmaIOpening, 1500, 5);
        break;
    case 5:
        obj_OpenByName("PLASMAI");
        trg_MarkZoneDone("EO_PLASMAI");
        tim_Add(stm_ShowPlasmaIOpening, 500, 10);
        break;
    case 10:
        cam_MoveToHero(30, 30);
        tim_Add(stm_ShowPlasmaIOpening, 1000, 50);
        break;
    // Step 50 has no case of its own. Any unlisted step ends the cut-scene, so a wrong step number
    // cannot leave the game stuck in it.
    default: cam_EndCutScene(); break;
    }
}

void stm_RunTownArrival(int step)
{
    switch (step) {
    case 0: {
        static const i32 kCamera[3] = { 89088, 0, 32768 }, kHero[3] = { 89088, 0, 26624 };
        cam_BeginCutScene();
        cam_MoveTo(kCamera, 225, -1, -1);
        // A null object name stands for the hero in these camera calls.
        cam_PlaceObject(nullptr, kHero);
        cam_SetObjectYaw(nullptr, 180);
        tim_Add(stm_RunTownArrival, 50, 5);
        break;
    }
    case 5: {
        static const i32 kWalk[3] = { 89088, 0, 57344 }, kCamera[3] = { 89088, 4096, 47104 };
        // The walk reports how long it takes, and the next step is timed from that plus 100 ms.
        // Changing the path or the speed therefore needs no new delay here.
        const int ms = cam_WalkObject(nullptr, kWalk, 160);
        cam_MoveTo(kCamera, 225, 140, 140);
        tim_Add(stm_RunTownArrival, ms + 100, 10);
        break;
    }
    case 10:
        // Read only now, after the walk, so that the camera goes to where the hero really stands.
        // Without a hero the point keeps its former value, zeros at first.
        if (gHeroObject)
            for (int k = 0; k < 3; k++) sArrivalPoint[k] = gHeroObject->pos[k];
        cam_MoveTo(sArrivalPoint, 0, 120, 120);
        tim_Add(stm_RunTownArrival, 4300, 15);
        break;
    // The conversation, not a timer, carries the scene on: it is handed this routine and step 20,
    // so the pause lasts as long as the talk.
    case 15: scr_QueueConversation("QH_STARTST", stm_RunTownArrival, 20); break;
    case 20:
        cam_MoveToHero(10, 10);
        tim_Add(stm_RunTownArrival, 500, 25);
        break;
    default: cam_EndCutScene(); break;
    }
}

// Called back by the camera view that WatchRoomM starts. The objects are shown before the key is
// looked up, and the story bit is set even if no key is found; only the sparkle and the sound need
// the object.
void stm_ShowGoldKey(int)
{
    scr_ShowObjects("KEY GOLD");
    GameObject* key = obj_FindByName("KEY GOLD", 0);
    if (key) obj_PlaySuccessSparkle(key, 24);
    State().story |= stf_GOLD_KEY_SHOWN;
    if (key) snd_PlaySound(snd_FindSound("KEY"), 4096, -1, -1, sndf_3D, key->pos, nullptr);
}

// Moves the light one step towards the side switchLightOn names and books itself again until an
// end is reached. From 0 the levels run 400, 800 up to 4000, and the eleventh call is clamped to
// 4096. The switch is read anew on each call, so flipping it halfway turns the fade round from its
// present level.
void stm_FadeSwitchLight(int)
{
    SteamTownState& s = State();
    i32 light = s.switchLight + (s.switchLightOn ? LIGHT_STEP : -LIGHT_STEP);
    s.switchLight = light < 0 ? 0 : light > FULL ? FULL : light;
    if (gCurrentMapEntry)
        lev_BlendLightingPresets(gCurrentMapEntry->lightPreset1, gCurrentMapEntry->lightPreset2, 0, s.switchLight);
    // Stopping depends on the clamp above landing exactly on 0 or FULL; without it the level would
    // step past both and the timer would never end.
    if (s.switchLight != 0 && s.switchLight != FULL) tim_Add(stm_FadeSwitchLight, LIGHT_STEP_MS, 0);
}

// A point between lo and hi, with r as a share of 4096: lo 1000, hi 9192 and r 2048 give 5096. The
// product is taken in 64 bits because a wide zone times 4095 can overflow 32.
static i32 Along(i32 lo, i32 hi, i32 r) { return i32(lo + (i64(hi) - lo) * r / 4096); }

void stm_SpawnFireParticles(const i32 min[3], const i32 max[3])
{
    Sprite* fire = anm_FindSprite("PARTICLE_BIGFIRE");
    for (int i = 0; i < 6; i++) {
        Particle* p = prt_Create(1);
        if (!p) continue;
        p->pos[0] = Along(min[0], max[0], mth_Rand() & 4095);
        // The mask 255 keeps the height in the lowest sixteenth of the zone, so flames start near
        // the floor: in a zone 8192 high, at most 510 above its bottom.
        p->pos[1] = Along(min[1], max[1], mth_Rand() & 255);
        p->pos[2] = Along(min[2], max[2], mth_Rand() & 4095);
        p->sprite = fire;
        p->colour[0] = 200, p->colour[1] = 40, p->colour[2] = 10;
        p->vx = 0, p->vz = 0;
        p->vy = i16(64 + mth_Rand() / 128);
        // Integer arithmetic: a random draw of 0 gives 120 + 128 * 480 / 1000 = 181.
        p->life = i16(120 + (128 + mth_Rand() / 256) * 480 / 1000);
        p->fade = 16;
        p->fadeSpeed = 350;
        p->size = i16(8192 + mth_Rand() / 2);
    }
}

// Lays a row of flat glowing quads 1024 above the zone's floor, along its longer side. The colour
// weakens as t grows; WatchFireTrap passes half its phase, so red falls from 240 to about 120 and
// does not reach black.
void stm_DrawFireWall(const i32 min[3], const i32 max[3], i32 t)
{
    Sprite* plasma = anm_FindSprite("PLASMA_RED");
    if (!plasma) return;
    const i32 y = min[1] + 1024;
    const i32 sideX = max[0] - min[0], sideZ = max[2] - min[2];
    // Pieces are about 2048 long, and at least one is kept so that the divisions below never
    // divide by zero. A zone of 7000 by 3000 gives 3 and 1 cells and runs along x; equal counts
    // run along z.
    const i32 cellsX = sideX / 2048 > 1 ? sideX / 2048 : 1, cellsZ = sideZ / 2048 > 1 ? sideZ / 2048 : 1;
    const bool alongX = cellsX > cellsZ;
    const i32 count = alongX ? cellsX : cellsZ;
    // Across the running side each quad covers one cell piece (the whole side below two cells).
    const i32 acrossX = alongX ? sideX : sideX / cellsX, acrossZ = alongX ? sideZ / cellsZ : sideZ;
    const int fade = FULL - t;
    for (i32 k = 0; k < count; k++) {
        // The running edges are worked out from the whole side, not by adding a rounded piece
        // length. A side of 7000 in 3 pieces is cut at 2333, 4666 and 7000, so neighbours share an
        // edge and the last one ends exactly at the far side.
        i32 x0 = min[0], x1 = min[0] + acrossX, z0 = min[2], z1 = min[2] + acrossZ;
        if (alongX)
            x0 = i32(min[0] + i64(sideX) * k / count), x1 = i32(min[0] + i64(sideX) * (k + 1) / count);
        else
            z0 = i32(min[2] + i64(sideZ) * k / count), z1 = i32(min[2] + i64(sideZ) * (k + 1) / count);
        const i32 ring[4][3] = { { x0, y, z0 }, { x1, y, z0 }, { x1, y, z1 }, { x0, y, z1 } };
        if (!obj_InTerrainWindow(ring[0])) continue;
        ScreenXY xy[4];
        i64 depth = 0;
        bool seen = true;
        // One corner that cannot be projected drops the whole quad, since the missing screen point
        // would leave it torn.
        for (int c = 0; c < 4 && seen; c++) {
            i32 sz = 0;
            seen = ren_ProjectPoint(ring[c], 0, &xy[c], &sz);
            depth += sz;
        }
        if (!seen) continue;
        TexQuad q{};
        dcl_SetGroundQuad(&q, xy, plasma, 1);
        q.r = 240 * fade / FULL, q.g = 100 * fade / FULL, q.b = 10 * fade / FULL;
        // A wall right at the eye or far off still lands in a bucket.
        i64 bucket = depth / 4 / 8 - 10;
        // The four depths are averaged, divided by 8 and moved 10 buckets down: an average of 400
        // gives bucket 40, while 40 gives -5 and is raised to 0.
        bucket = bucket < 0 ? 0 : bucket > DEPTH_BUCKET_COUNT - 1 ? DEPTH_BUCKET_COUNT - 1 : bucket;
        ren_PushTexQuad(q, prm_FLAT_TEX_QUAD | prm_SEMI, 0, int(bucket));
    }
}

// --- the maps' watches -----------------------------------------------------------------------

static void WatchArrival()
{
    SteamTownState& s = State();
    if (s.story & stf_ARRIVAL_SHOWN) return;
    // Set before the scene starts, because the watch runs again next frame while the scene is
    // still going on.
    s.story |= stf_ARRIVAL_SHOWN;
    quest_Add("QUESTLOG_FINDHOUSE");
    stm_RunTownArrival(0);
}

// State 1 asks for the moan and becomes 2 once it is started; in state 2 the pitch and one more
// channel value wander with two sines of random speed. Nothing here leaves state 2.
static void WatchMoan()
{
    if (gSteamGraveSound == 1) {
        // The handle is cleared when the moan ends; it is the caller who keeps the channel in it.
        gSteamGraveChannel = PlaySound2D("GRANNY", 4096, &gSteamGraveChannel);
        gSteamGraveSound = 2;
    } else if (gSteamGraveSound == 2) {
        gSteamGraveA += frm_Scale(2 + mth_RandBelow(16));
        gSteamGraveC += frm_Scale(mth_RandBelow(16));
        // Only a moan still playing is bent.
        if (!gSteamGraveChannel) return;
        // With a sine between -4096 and 4096 the pitch stays within 3072 to 5802, and the value
        // below within 32 to 96.
        const int pitch = (ang_Sin(gSteamGraveA) + 4096) / 3 + 3072;
        const int param = (ang_Sin(gSteamGraveC) + 4096) / 128 + 32;
        snd_ModifyChannel(gSteamGraveChannel, i16(pitch), -1, param);
    }
}

// A room's fight ends once its counter zone holds no enemy: its two doors open.
static void WatchRoomFight(u8& fight, const char* counter, const char* const doors[2], const char* const zones[2])
{
    if (fight != 1 || trg_CountObjectsInZone(counter, TYPE_ENEMIES) != 0) return;
    for (int i = 0; i < 2; i++) obj_OpenByName(doors[i]);
    for (int i = 0; i < 2; i++) trg_MarkZoneDone(zones[i]);
    // The reference points into gSteamTownState, so the fight stays over, and the doors are not
    // opened again each frame, until a walk-in zone sets the flag to 1.
    fight = 0;
}

static void WatchRoomH()
{
    static const char *const kDoors[2] = { "DOORHTOC", "PLASMAH" }, *const kZones[2] = { "EO_DOORHTOC", "EO_PLASMAH" };
    WatchRoomFight(State().roomHFight, "_ENEMIESH", kDoors, kZones);
}

// A place the map lacks counts as holding its crate.
static bool AllCratesPlaced()
{
    for (const char* place : kRoomIPlaces)
        if (trg_CountObjectsInZone(place, otm_DRAGGABLE) == 0) return false;
    return true;
}

// Keeps the door in line with the crates while the hero is between the room's start and stop
// zones, acting only when the two disagree. Dragging a crate off its place shuts the door and
// re-arms its zone.
static void WatchRoomI()
{
    SteamTownState& s = State();
    if (s.roomIActive != 1) return;
    const bool open = obj_IsDoorOpenByName("PLASMAI") != 0;
    if (!AllCratesPlaced()) {
        if (open) {
            obj_CloseByName("PLASMAI");
            trg_ResetZone("EO_PLASMAI");
        }
        return;
    }
    if (open) return;
    // The camera scene belongs to the first solving only; roomIScene is not cleared here, so later
    // solvings open the door without it.
    if (s.roomIScene == 0) {
        stm_ShowPlasmaIOpening(0);
        s.roomIScene = 1;
    } else {
        obj_OpenByName("PLASMAI");
        trg_MarkZoneDone("EO_PLASMAI");
    }
}

// Tests x and z only, so height does not matter, and a hero exactly on the border is outside.
static bool HeroInside(const TriggerZone& z)
{
    if (!gHeroObject) return false;
    const i32* p = gHeroObject->pos;
    return p[0] > z.min[0] && p[0] < z.max[0] && p[2] > z.min[2] && p[2] < z.max[2];
}

static void WatchFireTrap()
{
    SteamTownState& s = State();
    if (!(s.story & stf_FIRE_TRAP)) return;
    if (gSteamFirePhase < FULL) {
        // The walk-in zone sets the phase to 0 when it lights the trap, so the sound marks the
        // start of a burn.
        if (gSteamFirePhase == 0) PlaySound2D("FIRECAST", 2048, nullptr);
        for (int i = 0; i < gSteamFireZoneCount && i < STEAM_FIRE_ZONES; i++) {
            const TriggerZone* z = gSteamFireZones[i];
            // A zone burns only while the hero is inside it, but the phase below runs on wherever
            // he is.
            if (!z || !HeroInside(*z)) continue;
            stm_SpawnFireParticles(z->min, z->max);
            stm_DrawFireWall(z->min, z->max, gSteamFirePhase / 2);
        }
        gSteamFirePhase += frm_Scale(FIRE_RATE);
    }
    // Clearing the bit is what lets the walk-in zone light the trap once more.
    if (gSteamFirePhase >= FULL) s.story &= ~stf_FIRE_TRAP;
}

static void WatchRoomF()
{
    static const char *const kDoors[2] = { "DOORETOF", "DOORFTOG" }, *const kZones[2] = { "EO_DOORETOF",
                                                                                          "EO_DOORFTOG" };
    WatchRoomFight(State().roomFFight, "_ENEMIESF", kDoors, kZones);
}

static void WatchRoomM()
{
    SteamTownState& s = State();
    // Room M has no fight flag, so the story bit alone keeps the key scene from repeating. The
    // same bit tells the crypt's exit to lead into the day.
    if ((s.story & stf_CRYPT_CLEARED) || trg_CountObjectsInZone("_ENEMIESM", TYPE_ENEMIES_M) != 0) return;
    s.story |= stf_CRYPT_CLEARED;
    scr_ViewAction(kGoldKeyView, 40, 120, 1200, stm_ShowGoldKey, 0);
}

static void WatchScrapyardSave()
{
    // The yes answer opened the menu along with this flag; permission to save is withdrawn only
    // when the menu's mode bit has gone.
    if (!gSteamScrapyardSaveOpen || (gGameMode & mode_LOADSAVE)) return;
    app_SetSaveAllowed(0);
    gSteamScrapyardSaveOpen = 0;
}

// A cork the hero has picked up since the entry counts as taken from this house.
static void CheckCork()
{
    if (!gSteamCorkCheck || !gSteamCorkRow || gSteamCorkRow->count <= gSteamCorkCountAtEntry) return;
    const int bit = stm_MapCorkBit(gMapNumber);
    if (!bit) return;
    SteamTownState& s = State();
    // A house has a low bit and a twin four places up, and taking the cork clears the twin and
    // sets the low one. For bit 2, a value of 0x20 becomes 0x02.
    s.corkSearches = u8((s.corkSearches & ~(bit << 4)) | bit);
    gSteamCorkCheck = 0;
}

void stm_Update()
{
    // Of the day and night pairs only one map is watched for some events: the arrival on day map
    // 8, the moan on night map 13.
    switch (gMapNumber) {
    case 8: WatchArrival(); break;
    case 13: WatchMoan(); break;
    case 1:
        WatchRoomH();
        WatchRoomI();
        WatchFireTrap();
        break;
    case 2: WatchRoomF(); break;
    case 3: WatchRoomM(); break;
    case 17: stm_WatchSwitchman(); break;
    case 7: stm_WatchLorry(); break;
    case 11: WatchScrapyardSave(); break;
    default: break;
    }
    // Runs on every map, since the cork test finds out for itself whether the map has a cork bit.
    CheckCork();
}

// regions/volcano/warnings.cpp — map 4's two warnings before the wyrm's fight: the wall that bursts
// in explosions and falling rocks while a second wyrm thrusts its head out of the hole, snaps and
// draws back, and the save hint before the fight.
#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/areaspells.h"
#include "regions/volcano/volcano.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "world/camera.h"
#include "world/objeffect.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Plays two scripted scenes as step machines: a call does one step and hands its own function,
// with the next step number, to a timer or a conversation. vlc_RunWyrmBreakthrough breaks the wall
// open and at step 50 starts vlc_RunWyrmGlimpse, which then keeps itself going on its own chain of
// short timers. The glimpse keeps its clock in gVolcanoGlimpse and steers the second wyrm by
// writing to gVolcanoWyrm2Parts. vlc_RunSaveHint goes from step 10 to 11, whose question comes
// back as step 1 or -1.
static const i32 kW1[3] = { 38912, 8192, 117760 };
static const i32 kW2[3] = { 45035, 14090, 111206 };
static const i32 kW3[3] = { 42188, 10874, 110899 };
static const i32 kW4[3] = { 39219, 12288, 111144 };
static const i32 kW5[3] = { 42024, 10240, 113438 };
static const i32 kW6[3] = { 39792, 6144, 119521 };
constexpr i32 ROCK_HEIGHT = 12288;
constexpr i32 GLIMPSE_DONE = 9999;
constexpr i32 RISE_END = 900, SNAP_END = 3000, RETREAT_END = 4500;
constexpr i16 JAW_SHUT_ENOUGH = 3000, JAW_OPEN_ENOUGH = 500;
constexpr u32 KEEPS_RUNNING = ofa_CUTSCENE;
constexpr int HEAD = 7;

VolcanoGlimpse gVolcanoGlimpse;

static void Sound(const char* name, const i32 at[3])
{
    snd_PlaySound(snd_FindSound(name), 4096, -1, -1, sndf_3D, at, nullptr);
}

// n rocks from W3 falling one after another, at its height or the given one, spread by up to a cell.
static void Rocks(int n, i32 height, bool spread)
{
    for (int i = 0; i < n; i++) {
        i32 at[3] = { kW3[0], height ? height : kW3[1], kW3[2] };
        if (spread) {
            // The integer division leaves 0 or 1 before the multiplication, so a rock falls at kW3
            // or exactly 2048 further on an axis, not between: a draw of 20000 gives 40000 / 32768
            // = 1.
            at[0] += mth_Rand() * 2 / 32768 * 2048;
            at[2] += mth_Rand() * 2 / 32768 * 2048;
        }
        // All the rocks are created at once; the random sleep of 0 to 479 is what staggers them.
        if (GameObject* r = spl_CreateFallingRock(at)) r->sleepTimer = u16(mth_Rand() * 480 / 32768);
    }
}

void vlc_RunWyrmBreakthrough(int step)
{
    switch (step) {
    case 0:
        gVolcanoState.wyrmWallBroken = 1;
        trg_MarkZoneDone("E_UPSWURM");
        trg_MarkZoneDone("E_UPSWURM1");
        cam_BeginCutScene();
        cam_TurnObject(nullptr, 0);
        tim_Add(vlc_RunWyrmBreakthrough, 700, 10);
        break;
    case 10:
        cam_MoveTo(kW1, 25, 80, 80);
        tim_Add(vlc_RunWyrmBreakthrough, 3500, 20);
        break;
    case 20:
        obj_SpawnExplosion(kW2, 3, 2);
        tim_Add(vlc_RunWyrmBreakthrough, 100, 30);
        break;
    case 30:
        Sound("EXPLO01", kW3);
        Rocks(10, 0, false);
        obj_SpawnExplosion(kW3, 5, 3);
        obj_SpawnExplosion(kW4, 2, 2);
        obj_SpawnExplosion(kW5, 5, 4);
        tim_Add(vlc_RunWyrmBreakthrough, 300, 40);
        break;
    case 40:
        lev_ApplyCellPatch("WURM_1");
        Sound("EXPLO01", kW2);
        Rocks(12, ROCK_HEIGHT, true);
        obj_SpawnExplosion(kW2, 3, 2);
        obj_SpawnExplosion(kW3, 2, 1);
        obj_SpawnExplosion(kW4, 3, 3);
        obj_SpawnExplosion(kW5, 3, 2);
        tim_Add(vlc_RunWyrmBreakthrough, 300, 50);
        break;
    case 50:
        Rocks(10, ROCK_HEIGHT, false);
        // The clock must be zero before the first call: zero makes the glimpse take its base
        // position, and a clock left at GLIMPSE_DONE would end it at once.
        gVolcanoGlimpse.timer = 0;
        vlc_RunWyrmGlimpse(0);
        tim_Add(vlc_RunWyrmBreakthrough, 3000, 60);
        break;
    case 60:
        cam_MoveTo(kW6, 50, 120, 120);
        tim_Add(vlc_RunWyrmBreakthrough, 2500, 65);
        tim_Add(vlc_RunWyrmBreakthrough, 7500, 70);
        break;
    case 65: break;
    case 70: scr_QueueConversation("QH_WHATWASTHAT", vlc_RunWyrmBreakthrough, 80); break;
    case 80:
        cam_MoveToHero(50, 50);
        tim_Add(vlc_RunWyrmBreakthrough, 3000, -1);
        break;
    default:
        vlc_RemoveWyrm2Parts();
        cam_EndCutScene();
        break;
    }
}

static void Snap(GameObject* head)
{
    VolcanoGlimpse& g = gVolcanoGlimpse;
    VolcanoWyrm2Parts& w = gVolcanoWyrm2Parts;
    const i16 jaw = head->visual.animated.phase;
    if (g.attacking) {
        w.jawOpen = 1;
        // Once the jaw is wide open, each call has about one chance in 100 to end the bite. The
        // block below then starts to shut the jaw in the same call, but no new bite can begin
        // while the phase is this low.
        if (jaw < JAW_OPEN_ENOUGH && mth_Rand() * 100 < 32768) g.attacking = 0;
    }
    if (!g.attacking) {
        w.jawOpen = 0;
        if (jaw > JAW_SHUT_ENOUGH && mth_Rand() * 180 < 32768) {
            Sound("VBOSS_ATTACK", kW3);
            g.attacking = 1;
        }
    }
}

void vlc_RunWyrmGlimpse(int)
{
    VolcanoGlimpse& g = gVolcanoGlimpse;
    VolcanoWyrm2Parts& w = gVolcanoWyrm2Parts;
    const i32 t = g.timer;
    GameObject* root = obj_FindByName("WYRM", 0);
    GameObject* head = vlc_Wyrm2Part(HEAD);
    // Without the second wyrm there is nothing to glimpse.
    if (!root || !head || !vlc_Wyrm2Part(0)) {
        g.timer = GLIMPSE_DONE;
        return;
    }
    if (t == 0) {
        g.baseZ = root->pos[2];
        root->flagsA |= KEEPS_RUNNING;
        Sound("VBOSS_MOVE", kW3);
    }
    // Moves out by 10 a tick, to 8990 at 899, and is then held at 9000. The exact limits 900, 3000
    // and 4500 match no branch and leave the pose alone for that call.
    if (t < RISE_END) {
        w.visible = 1;
        w.jawOpen = 0;
        w.anchor[2] = g.baseZ + 10 * t;
    } else if (t > RISE_END && t < SNAP_END) {
        w.anchor[2] = g.baseZ + 9000;
        w.visible = 1;
        Snap(head);
    } else if (t > SNAP_END && t < RETREAT_END) {
        if (!g.retreated) Sound("VBOSS_MOVE", kW3);
        g.retreated = 1;
        w.visible = 1;
        w.jawOpen = 0;
        // Joins the held position, as 25 * (3360 - 3000) = 9000, crosses the base at 3360 and goes
        // on behind it.
        w.anchor[2] = g.baseZ + 25 * (3360 - t);
    } else if (t > RETREAT_END && t < GLIMPSE_DONE) {
        w.visible = 0;
        w.jawOpen = 0;
        w.anchor[2] = g.baseZ;
        g.timer = GLIMPSE_DONE;
        return;
    }
    if (t > RETREAT_END) return;
    // A frame step of 4096 adds 22, so the run to 4500 takes about 205 calls.
    g.timer += gFrameStep * 22 / 4096;
    tim_Add(vlc_RunWyrmGlimpse, 10, 0);
}

void vlc_RunSaveHint(int step)
{
    switch (step) {
    case 1:
        gThumbnailCountdown = THUMBNAIL_COUNTDOWN;
        gGameMode = mode_LOADSAVE | mode_PLAY;
        gVolcanoFrame.saveMenuPending = 1;
        break;
    case 10:
        cam_BeginCutScene();
        cam_MoveToObject(nullptr, 180, 40, 40);
        tim_Add(vlc_RunSaveHint, 2000, 11);
        break;
    case 11:
        cam_EndCutScene();
        lev_ApplyCellPatch("WURM_2");
        scr_QueueConversation("SAVE_HINT", vlc_RunSaveHint, -1);   // a question: yes 1, no -1
        // Set as soon as the question is queued, whatever the answer will be.
        gVolcanoState.saveHintShown = 1;
        break;
    default: app_SetSaveAllowed(0); break;
    }
}

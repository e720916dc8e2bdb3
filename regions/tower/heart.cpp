// regions/tower/heart.cpp — after the dragon: its glowing heart rises from the corpse, floats to the
// frozen Arkan and wakes him; he sheds snow, speaks with the hero and the story moves on to the volcano.
#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "platform/packet.h"
#include "regions/tower/tower.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/modeldraw.h"
#include "render/particle.h"
#include "render/prim.h"
#include "render/screenfx.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"

// Runs the cutscene between the dragon's death and the journey onward, split between a timed step
// routine and callbacks on the objects. twr_RunDragonDeath writes state 0 into the heart's flight
// area to start the rise and state 2 to start the flight; twr_UpdateHeartFlight makes the changes
// to 1 and 3 itself and wakes Arkan on arrival. The routine polls for that wake before it attaches
// the snow and starts the talk. Heart and Arkan are kept as pointer plus serial, and sSnow carries
// his tracked vertex from the draw hook to the snow emitter.
i32 gTowerHeartLead;

constexpr i32 HEART_TOP = 8192;
constexpr i32 ARRIVAL = 1024;
constexpr int HEART_WAKE_WAIT_MS = 100;
constexpr int HEART_RISE_MS = 2500;
constexpr u8 MARKED_FLAG = 0x4;
static const char* const HERO = nullptr;
static const i32 kHeroBeforeArkan[3] = { 80896, 8192, 94208 };
static const i32 kCameraOverIce[3] = { 81920, 8192, 104448 };

// The heart, Arkan once woken, and his marked vertex with its world point.
static GameObject* sHeart;
static u32 sHeartSerial;
static GameObject* sArkan;
static u32 sArkanSerial;
static VertexCapture sSnow;   // his marked vertex alone, when his model has one

// A stored pointer counts only while the object has a kind and still carries the serial noted with
// it; otherwise null, since the record may now hold another object.
static GameObject* Held(GameObject* o, u32 serial) { return o && o->kind != 0 && o->serial == serial ? o : nullptr; }
GameObject* twr_AwakenedArkan() { return Held(sArkan, sArkanSerial); }

static HeartFlightArea& Flight(GameObject* heart) { return *reinterpret_cast<HeartFlightArea*>(heart->area.raw); }

static GameObject* Heart()
{
    // Once the cached heart is stale or was not found, the next call asks twr_DragonHeart again.
    if (GameObject* h = Held(sHeart, sHeartSerial)) return h;
    GameObject* h = twr_DragonHeart();
    sHeart = h;
    sHeartSerial = h ? h->serial : 0;
    return h;
}

static void SetFlightState(int state)
{
    if (GameObject* h = Heart()) Flight(h).state = state;
}

// The heart has flown to the ice and the wake is done, or there is nobody left to wake.
static bool WakeDone()
{
    GameObject* h = Heart();
    return !h || (h->flagsA & ofa_REMOVED) || !twr_IcedBody();
}

void twr_RunDragonDeath(int step)
{
    const StepRoutine self = twr_RunDragonDeath;
    switch (step) {
    case 0:
        // Clearing the pointers is enough to forget both objects: Held tests the pointer before
        // the old serial.
        sArkan = nullptr;
        sHeart = nullptr;
        cam_BeginCutScene();
        if (GameObject* h = Heart()) cam_MoveTo(h->pos, 0, 75, 60);
        mus_Play("JDRAGON");
        SetFlightState(0);
        tim_Add(self, HEART_RISE_MS, 1);
        break;
    case 1: {
        GameObject* h = Heart();
        GameObject* ice = scr_FindTypedObject("TOWER ARCAN ICE", ARKAN_ICE_TYPE);
        int d = 0;
        if (h) {
            cam_ChaseObject(h->name);
            if (ice) d = cam_WalkObject(h->name, ice->pos, 150);
        }
        const int e = cam_WalkObject(HERO, kHeroBeforeArkan, 120);
        // Milliseconds by which the heart's flight outlasts the hero's walk, negative if the walk
        // is longer. With 6000 against 4000, step 3 waits 2000 + 4500 = 6500 ms before the talk.
        gTowerHeartLead = d - e;
        SetFlightState(2);
        cam_TurnTo(180, 75);
        // For a flight of 4000 ms, step 2 comes at 1000, step 21 at 3000 and step 3 at 4000.
        // Without a heart d is 0 and all three are due at once.
        tim_Add(self, d, 3);
        tim_Add(self, d / 4, 2);
        tim_Add(self, d / 2 + d / 4, 21);
        break;
    }
    case 2: cam_TurnTo(180, 75); break;
    case 21: cam_MoveTo(kCameraOverIce, 135, 90, 75); break;
    case 3:
        // A heart still on its way is waited for; without a frozen figure the scene goes on alone.
        if (!WakeDone()) {
            tim_Add(self, HEART_WAKE_WAIT_MS, 3);
            break;
        }
        if (GameObject* arkan = twr_AwakenedArkan()) arkan->draw = twr_EmitArkanSnow;
        tim_Add(self, gTowerHeartLead + 4500, 4);
        break;
    case 4:
        mus_Stop();
        cam_MoveTo(kHeroBeforeArkan, 180, 90, 75);
        scr_QueueConversation("AS_ARKAN_A1TALK", self, 5);
        break;
    case 5:
        cam_TurnTo(135, 75);
        scr_QueueConversation("!AS_ARKAN_A2TALK", self, 6);
        break;
    case 6:
        cam_TurnTo(180, 75);
        scr_QueueConversation("!AS_ARKAN_T1TALK", self, 7);
        break;
    case 7:
        cam_TurnTo(215, 75);
        scr_QueueConversation("!AS_ARKAN_A3TALK", self, 8);
        break;
    case 8:
        cam_TurnTo(180, 75);
        scr_QueueConversation("!AS_ARKAN_T2TALK", self, 9);
        break;
    case 9:
        cam_TurnTo(0, 75);
        scr_QueueConversation("AS_ARKAN_ALTALK", self, 10);
        break;
    case 10:
        quest_AddDone("QUESTLOG_RESCUEARCAN");
        quest_AddDone("QUESTLOG_RESCUETALIS");
        scr_TravelTo(7, 6, 0, 325, 0);
        cam_EndCutScene();
        break;
    default: break;
    }
}

// The last vertex of the model whose flag byte holds 4, or -1.
static int MarkedVertex(int set)
{
    if (set < 0 || set >= ANIM_MODEL_TABLE_SIZE || !gAnimModels[set]) return -1;
    const AnimModel* m = gAnimModels[set];
    // vertexFlags is a byte offset from the start of the model; each vertex has two bytes there,
    // the first holding the flags.
    const u8* flags = reinterpret_cast<const u8*>(m) + m->vertexFlags;
    int last = -1;
    for (int k = 0; k < m->vertexCount; k++)
        if (flags[2 * k] & MARKED_FLAG) last = k;
    return last;
}

static void Arrive(GameObject* heart)
{
    // Set before the wake, this flag keeps state 3 from calling Arrive again and tells WakeDone
    // that the heart is finished.
    heart->flagsA |= ofa_REMOVED;
    GameObject* arkan = twr_WakeArkan();
    sArkan = arkan;
    sArkanSerial = arkan ? arkan->serial : 0;
    if (!arkan) return;
    arkan->sound = snd_PlaySound(snd_FindSound("ARKAN"), -1, -1, -1, sndf_3D, arkan->pos, &arkan->sound);
    arkan->flagsA |= ofa_SOUND;
    const int marked = MarkedVertex(arkan->visual.animated.model);
    sSnow = {};
    // The count is 1 or 0. At 0 the index below is a meaningless 65535, and the snow emitter uses
    // Arkan's position instead.
    sSnow.count = marked >= 0;
    sSnow.indices[0] = u16(marked);
    // Seeds the point with his position, so snow emitted before the first capture still has a
    // place to fall.
    for (int k = 0; k < 3; k++) sSnow.points[0][k] = arkan->pos[k];
    arkan->flagsB |= ofb_DRAWHOOK;
    ren_SetDrawHook(twr_TrackArkanVertex);
}

void twr_UpdateHeartFlight(GameObject* heart)
{
    HeartFlightArea& f = Flight(heart);
    switch (f.state) {
    case 0:
        heart->pos[1] += frm_Scale(64);
        // The base follows the rise and then stays put, so the glow, sized from it, grows on the
        // way up but does not pulse with the bobbing of state 1.
        f.base = heart->pos[1];
        if (heart->pos[1] >= HEART_TOP) {
            heart->pos[1] = f.base = HEART_TOP;
            f.state = 1;
        }
        break;
    case 1: heart->pos[1] = f.base + ang_Sin(f.phase) / 4; break;
    case 2: {
        const GameObject* body = twr_IcedBody();
        // Only x and z count, so height cannot prevent arrival. Widening to 64 bits first keeps
        // the subtraction from overflowing.
        if (body && mth_Abs64(i64(heart->pos[0]) - body->pos[0]) <= ARRIVAL &&
            mth_Abs64(i64(heart->pos[2]) - body->pos[2]) <= ARRIVAL)
            f.state = 3;
        break;
    }
    case 3:
        if (!(heart->flagsA & ofa_REMOVED)) Arrive(heart);
        break;
    default: break;
    }
    f.phase += frm_Scale(32);
}

void twr_DrawHeartGlow(GameObject* heart)
{
    ScreenXY xy;
    i32 depth;
    if (!ren_ProjectPoint(heart->pos, 0, &xy, &depth) || depth <= 0) return;   // behind the camera
    // Twelve buckets nearer than the true depth, to draw in front of what surrounds it. Depth 104
    // gives bucket 1; 103 gives 0 and is skipped.
    const int bucket = (depth >> 3) - 12;
    if (bucket <= 0 || bucket >= DEPTH_BUCKET_COUNT) return;
    const u32 size = u32(Flight(heart).base >> 3);
    scrfx_DrawGlow(xy.sx, xy.sy, bucket, size, 160, 32, 32, gfl_GLOW, 0);
    scrfx_DrawGlow(xy.sx, xy.sy, bucket, size, 96, 160, 64, gfl_RAYS | gfl_TURNING, 5);
}

void twr_TrackArkanVertex(GameObject* obj, const ShortVector* vertices)
{
    // The null test matters: twr_AwakenedArkan() may be null too, and the two would then compare
    // equal.
    if (!obj || obj != twr_AwakenedArkan()) return;
    // The capture already in use is put back afterwards, or its owner's points would go on landing
    // in sSnow.
    VertexCapture* fight = gVertexCapture;
    rgn_SetVertexCapture(&sSnow);
    frs_CaptureVertexPoints(obj, vertices);
    rgn_SetVertexCapture(fight);
}

void twr_EmitArkanSnow(GameObject* arkan)
{
    // On average one call in 256 sheds a burst of up to six flakes.
    if ((mth_Rand() & 255) != 255) return;
    // Without a marked vertex the snow falls where he stands.
    const i32* at = sSnow.count ? sSnow.points[0] : arkan->pos;
    Sprite* flake = anm_FindSprite("W_SNOWFLAKE");
    for (int k = 1; k <= 6; k++) {
        Particle* p = prt_Create(1);
        if (!p) return;
        p->pos[0] = at[0] + ((mth_Rand() - 16384) >> 9);
        p->pos[1] = at[1];
        p->pos[2] = at[2] + ((mth_Rand() - 16384) >> 9);
        p->fadeSpeed = 16;
        p->fade = 256;
        p->sprite = flake;
        p->colour[0] = 32, p->colour[1] = 48, p->colour[2] = 80;
        p->life = i16(((mth_Rand() >> 8) + 128) * 480 / 1000 + 120);
        p->size = i16((mth_Rand() >> 1) + 12288);
        // All six share his heading, but speed grows with k, so the burst spreads out into a line.
        p->vx = i16(ang_Cos(arkan->yaw) * k / 128);
        p->vz = i16(ang_Sin(arkan->yaw) * k / 128);
        p->vy = 16;
    }
}

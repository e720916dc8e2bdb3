// world/object.cpp — the object manager: the pool of 384 records, their creation by kind, the
// frame's passes (activity, contacts, behaviour and drawing, timers, compaction) and the queries.
#include "world/object.h"

#include <cstring>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/transform.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "render/anim.h"
#include "render/digits.h"
#include "render/light.h"
#include "render/model.h"
#include "render/terrain.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "shell/screen.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/motion.h"
#include "world/objdraw.h"
#include "world/objeffect.h"
#include "world/scriptmove.h"

GameObject gObjectPool[OBJECT_POOL_SIZE];
GameObject* gLiveObjects[2][OBJECT_POOL_SIZE];
GameObject** gCurrentLive = gLiveObjects[0];
int gLiveCount;
GameObject* gActiveObjects[OBJECT_POOL_SIZE];
int gActiveCount;
ContactEntry gContactTable[CONTACT_TABLE_SIZE];
TargetEntry gTargetList[TARGET_LIST_SIZE];
u32 gWorldClock;
u32 gFrameClock;
u32 gObjectsFrozen;

Sprite* gShadowSprite;
int gExplosionSet = -1;
AttackRule* gMeleeAttacks[3];
Sprite* gDustStarSprite;
Sprite* gRippleSprite;

constexpr int SPARE_OBJECT_RESERVE = 48;
constexpr int SPARE_EMITTER_RESERVE = 4;
constexpr i32 TARGET_RANGE = 19968;
constexpr u32 TALL_TYPES = otm_HERO | otm_TALKER;   // get the camera distance even with range 0

static GameObject* sFreeStack[OBJECT_POOL_SIZE];
static int sFreeCount;
static SpriteEmitter sEmitters[SPRITE_EMITTERS];
static SpriteEmitter* sEmitterStack[SPRITE_EMITTERS];   // in use at the bottom, free above
static int sEmittersInUse;
static GameObject* sColliders[OBJECT_POOL_SIZE];
static bool sReclaimed[OBJECT_POOL_SIZE];   // reclaimed by this frame's compaction

// --- small helpers --------------------------------------------------------------------------

i32 obj_FlatDistance(const i32 a[3], const i32 b[3])
{
    i64 dx = (i64)a[0] - b[0], dz = (i64)a[2] - b[2];
    if (dx < 0) dx = -dx;
    if (dz < 0) dz = -dz;
    i64 big = dx > dz ? dx : dz, small = dx > dz ? dz : dx;
    i64 s = (small + (small >> 1)) >> 2;
    return (i32)(big + s + (s >> 4) - (big >> 5) - (big >> 7));
}

// A 16-bit timer runs below zero when its new value, read unsigned, exceeds 32768.
static bool RunsBelowZero(u16 value) { return value > LIFE_ENDLESS; }

static u16 RunDown(u16 value, int step) { return value > step ? (u16)(value - step) : 0; }

static int PoolIndex(const GameObject* obj)
{
    if (obj < gObjectPool || obj >= gObjectPool + OBJECT_POOL_SIZE) return -1;
    return (int)(obj - gObjectPool);
}

static i32 RandomIn(int base, int range) { return base + mth_RandScale(range); }

static void ReturnEmitter(SpriteEmitter* e)
{
    if (!e || sEmittersInUse <= 0) return;
    int slot = e->slot;
    if (slot < 0 || slot >= sEmittersInUse || sEmitterStack[slot] != e) return;
    SpriteEmitter* last = sEmitterStack[sEmittersInUse - 1];
    sEmitterStack[slot] = last;
    last->slot = (u16)slot;
    sEmitterStack[sEmittersInUse - 1] = e;
    e->slot = (u16)(sEmittersInUse - 1);
    sEmittersInUse--;
}

// Gives the record back: light, looping sound, emitter record, digits; children that follow it
// are detached and marked, so nothing keeps pointing at the free record.
static void Reclaim(GameObject* obj)
{
    if (obj->light) lgt_Free(obj->light);
    if (obj->sound && snd_IsLooping(obj->sound)) snd_StopChannel(obj->sound);
    if (obj->kind == okd_EMITTER) ReturnEmitter(obj->visual.emitter);
    if (obj->digits) obj->digits->object = nullptr;
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* child = gCurrentLive[i];
        if (child != obj && child->kind && (child->flagsB & ofb_ATTACHED) && child->parent == obj) {
            child->flagsB &= ~ofb_ATTACHED;
            child->parent = nullptr;
            child->flagsA |= ofa_REMOVED;
        }
    }
    cam_ReleaseObject(obj);
    obj->kind = 0;
    obj->flagsA = 0;
    obj->light = nullptr;
    obj->sound = nullptr;
    obj->digits = nullptr;
    int index = PoolIndex(obj);
    if (index >= 0) sReclaimed[index] = true;
    if (sFreeCount < OBJECT_POOL_SIZE) sFreeStack[sFreeCount++] = obj;
}

// --- reset and creation ---------------------------------------------------------------------

void obj_ResetAll()
{
    // Scripted moves and speaker marks must not act on a record's next occupant.
    cam_ClearMoves();
    cam_ClearMarks();
    gCurrentLive = gLiveObjects[0];
    gLiveCount = 0;
    gActiveCount = 0;
    for (int i = 0; i < OBJECT_POOL_SIZE; i++) {
        gObjectPool[i].kind = 0;
        sFreeStack[i] = &gObjectPool[i];
        sReclaimed[i] = false;
    }
    sFreeCount = OBJECT_POOL_SIZE;
    for (int i = 0; i < SPRITE_EMITTERS; i++) {
        sEmitterStack[i] = &sEmitters[i];
        sEmitters[i].slot = (u16)i;
    }
    sEmittersInUse = 0;

    gShadowSprite = anm_FindSprite("SHADOW");
    gExplosionSet = anm_FindSet("EXPLOSIONS");
    col_ClearBoxes();
    gMeleeAttacks[0] = rul_FindAttack("W_MELEE_SMALL");
    gMeleeAttacks[1] = rul_FindAttack("W_MELEE_MEDIUM");
    gMeleeAttacks[2] = rul_FindAttack("W_MELEE_LARGE");
    gDustStarSprite = anm_FindSprite("DUSTSTAR_RED");
    gRippleSprite = anm_FindSprite("FX_WATER_RIPPLE");
}

GameObject* obj_Create(int request)
{
    int kind = request & 0x7F;
    bool spare = (request & obj_SPARE) != 0;
    int freeEmitters = SPRITE_EMITTERS - sEmittersInUse;
    int usableObjects = spare ? sFreeCount - SPARE_OBJECT_RESERVE : sFreeCount;
    int usableEmitters = spare ? freeEmitters - SPARE_EMITTER_RESERVE : freeEmitters;
    if (usableObjects <= 0 || gLiveCount >= OBJECT_POOL_SIZE) return nullptr;
    if (kind == okd_EMITTER && usableEmitters <= 0) return nullptr;

    GameObject* obj = sFreeStack[--sFreeCount];
    gCurrentLive[gLiveCount++] = obj;
    // Creators must not rely on what a reused record held: start from a clean record.
    *obj = GameObject{};
    static u32 sSerial;
    obj->serial = ++sSerial;
    int index = PoolIndex(obj);
    if (index >= 0) sReclaimed[index] = false;

    obj->kind = (u8)kind;
    obj->typeMask = spare ? otm_SPARE : 0;
    obj->life = LIFE_ENDLESS;
    obj->height = 1024;
    obj->pitch = (u16)-1024;
    obj->range = 26624;
    obj->depthBias = -14;
    obj->name = "UNKNOWN";

    const u32 movingFlags = ofa_NEW | ofa_WALKING | ofa_TERRAIN | ofa_GROUND;
    switch (kind) {
    case okd_SPRITE:
        obj->flagsA = movingFlags;
        obj->scale[0] = obj->scale[1] = 256;
        obj->visual.sprite.anim.timer = -1;
        obj->visual.sprite.anim.speed = 16;
        obj->visual.sprite.anim.shownAnim = -1;
        obj->colour[0] = obj->colour[1] = obj->colour[2] = 32;
        obj->blend = 1;
        break;
    case okd_EMITTER: {
        SpriteEmitter* e = sEmitterStack[sEmittersInUse];
        *e = SpriteEmitter{};
        e->slot = (u16)sEmittersInUse;
        sEmittersInUse++;
        obj->visual.emitter = e;
        obj->flagsA = ofa_NEW;
        e->countdown = 0;
        e->perBurst = 1;
        e->childFlagsA = movingFlags;
        e->childFlagsB = 0;
        e->childType = obj->typeMask;
        e->animSpeedBase = 16;
        e->animSpeedRange = 0;
        e->spawn = nullptr;
        obj->colour[0] = obj->colour[1] = obj->colour[2] = 32;
        obj->blend = 1;
        break;
    }
    case okd_RIGID:
        obj->flagsA = movingFlags;
        obj->fade = 1024;
        obj->scale[0] = obj->scale[1] = obj->scale[2] = 256;
        break;
    case okd_ANIMATED:
        obj->flagsA = movingFlags;
        obj->visual.animated.onAnimEnd = nullptr;
        obj->visual.animated.phase = 4096;
        obj->visual.animated.animSpeed = 16;
        obj->visual.animated.playingAnim = -1;
        obj->fade = 1024;
        obj->scale[0] = obj->scale[1] = obj->scale[2] = 256;
        break;
    case okd_MARKER:
        obj->flagsA = 0;   // a marker takes part in the frame in which it is made
        obj->scale[0] = obj->scale[1] = obj->scale[2] = 256;
        obj->colour[0] = 32, obj->colour[1] = 160, obj->colour[2] = 32;
        obj->blend = 1;
        break;
    default: obj->flagsA = ofa_NEW; break;
    }
    if (gGameMode & mode_SEQUENCE) obj->flagsA |= ofa_CUTSCENE;
    return obj;
}

// Removal goes through marking: the record is reclaimed by the frame's compaction, after its
// removal callback had its say, so nothing is freed while passes or callers still hold it.
void obj_Free(GameObject* obj)
{
    if (PoolIndex(obj) < 0 || obj->kind == 0) return;
    obj->flagsA |= ofa_REMOVED;
}

void obj_AddFreezeTime(u16 amount, u32 mask)
{
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        if (o->flagsA & ofa_CUTSCENE) continue;
        if (!(o->typeMask & mask) && (o->typeMask & ~otm_NOCONTACT) != 0) continue;
        // An endless freeze stays endless when another endless one is added, and no sum wraps
        // round to a short freeze.
        u32 sum = (u32)o->freezeTimer + amount;
        if (amount >= LIFE_ENDLESS && o->freezeTimer >= LIFE_ENDLESS) sum = o->freezeTimer;
        o->freezeTimer = (u16)(sum > 0xFFFF ? 0xFFFF : sum);
    }
}

// --- the frame ------------------------------------------------------------------------------

static void ActivityPass()
{
    i32 limitX = gMapColumns * 2048 - 2048, limitZ = gMapRows * 2048 - 2048;
    gActiveCount = 0;
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        if (!gPauseWord) o->flagsB &= ~ofb_VISIBLE;
        if ((o->flagsA & (ofa_NEW | ofa_HIDDEN)) || o->sleepTimer) {
            o->flagsA &= ~ofa_ACTIVE;
            continue;
        }
        if (o->range || (o->typeMask & TALL_TYPES)) o->camDist = obj_FlatDistance(o->pos, gCameraFocus);
        if (o->range && o->camDist > o->range) {
            o->flagsA &= ~ofa_ACTIVE;
            continue;
        }
        o->flagsA |= ofa_ACTIVE;
        if (o->flagsB & ofb_STATIC) {
            gActiveObjects[gActiveCount++] = o;
            continue;
        }
        obj_MotionStep(o);
        i32 gx = o->pos[0] - 1024, gz = o->pos[2] - 1024;
        if (gTerrainGrid && gx >= 2048 && gx < limitX && gz >= 2048 && gz < limitZ) {
            o->flagsB |= ofb_ONMAP;
            int cell = (gz >> 11) * gMapColumns + (gx >> 11);
            o->material = (u8)(gTerrainGrid[cell * 2] & 0xF);
        } else {
            o->flagsB &= ~(ofb_ONMAP | ofb_INVIEW | ofb_VISIBLE);
        }
        gActiveObjects[gActiveCount++] = o;
        if (o->freezeTimer) continue;
        if (!o->holdTimer && !(o->flagsA & (ofa_GRAVITY | ofa_GROUND))) continue;
        obj_GroundStep(o);
    }
}

static bool Touches(const GameObject* o, const GameObject* p)
{
    i32 ho = o->height ? o->height : o->radius;
    i32 hp = p->height ? p->height : p->radius;
    i64 dy = ((i64)o->pos[1] + o->bodyOffset) - ((i64)p->pos[1] + p->bodyOffset);
    if (dy < 0) dy = -dy;
    return obj_FlatDistance(o->pos, p->pos) <= (i32)o->radius + p->radius && dy <= (i64)hp - p->bodyOffset + ho;
}

static void ContactPass()
{
    // Contacts of an earlier frame never survive into this one.
    for (int i = 0; i < gLiveCount; i++) gCurrentLive[i]->contactCount = 0;

    int colliders = 0;
    for (int i = 0; i < gActiveCount; i++) {
        GameObject* o = gActiveObjects[i];
        o->flagsA &= ~(ofa_BLOCKED | ofa_TOUCHING);
        if (!(o->flagsA & ofa_ACTIVE) || (o->flagsA & (ofa_REMOVED | ofa_HIDDEN))) continue;
        if (o->typeMask && !(o->typeMask & otm_NOCONTACT) &&
            (o->blinkTimer == 0 || (int)o->blinkTimer == (int)o->life) && o->radius)
            sColliders[colliders++] = o;
        if ((o->flagsA & ofa_TERRAIN) && (o->flagsB & ofb_ONMAP)) {
            if (o->typeMask & otm_HERO)
                col_MoveObject(o);
            else if (o->typeMask & 0x810002)
                col_PushObject(o);
            else
                col_CheckSlope(o);
        }
    }
    if ((gGameMode & mode_SEQUENCE) || colliders == 0) return;

    int e = 0;
    for (int i = 0; i < colliders; i++) {
        GameObject* o = sColliders[i];
        if (!(o->flagsA & ofa_CONTACTS)) continue;
        o->contactCount = 0;
        o->firstContact = (u16)e;
        for (int j = (o->typeMask & otm_CREATURE) ? i + 1 : 0; j < colliders; j++) {
            GameObject* p = sColliders[j];
            if (p == o || !(p->typeMask & o->contactMask)) continue;
            if (e < CONTACT_TABLE_SIZE && Touches(o, p)) {
                o->flagsA |= ofa_TOUCHING;
                o->contactCount++;
                gContactTable[e].other = p;
                gContactTable[e].distance = 0;
                e++;
            }
        }
    }
}

static void BehaviourPass()
{
    int count = gActiveCount;
    for (int i = 0; i < count; i++) {
        GameObject* o = gActiveObjects[i];
        o->flagsB &= ~ofb_INVIEW;
        if (o->behave && !o->holdTimer && !o->freezeTimer && !(o->flagsB & ofb_NOBEHAVE)) o->behave(o);
        if ((o->flagsA & ofa_SOUND) && o->sound) snd_MoveChannel(o->sound, o->pos);
        if ((o->flagsA & ofa_LIGHT) && o->light) lgt_SetPosition(o->light, o->pos);
        if (o->kind == okd_SPRITE && gExplosionSet >= 0 && o->visual.sprite.anim.set == gExplosionSet &&
            !(o->flagsB & ofb_BLINKOFF) && o->visual.sprite.anim.frame >= 7) {
            GameObject* smoke = obj_CreateSmokePuff(o->pos, (u16)(o->scale[0] * 3 / 2), (u16)(o->scale[1] * 3 / 2));
            if (smoke && !(gGameMode & mode_SEQUENCE))
                smoke->flagsA &= ~ofa_CUTSCENE;   // only cut-scene smoke escapes the freezes
            o->flagsB |= ofb_BLINKOFF;
        }
        if ((o->flagsB & ofb_ATTACHED) && o->parent) {
            GameObject* p = o->parent;
            o->hitFlash = p->hitFlash;
            o->blinkTimer = p->blinkTimer;
            o->holdTimer = p->holdTimer;
            o->freezeTimer = p->freezeTimer;
            o->flagsA = (o->flagsA & ~(ofa_HIDDEN | ofa_ACTIVE)) | (p->flagsA & (ofa_HIDDEN | ofa_ACTIVE));
        }
    }
}

static void EmitterStep(GameObject* o, int step)
{
    SpriteEmitter* e = o->visual.emitter;
    if (!e || !(o->flagsB & ofb_INVIEW)) return;
    TransformUnit* tu = &gTransformUnit;
    tu->V0.x = (i16)(o->pos[0] - gCameraFocus[0]);
    tu->V0.y = (i16)(o->pos[1] - gCameraFocus[1]);
    tu->V0.z = (i16)(o->pos[2] - gCameraFocus[2]);
    mth_ProjectVertex();
    if (tu->SXY0.sx >= 0 && tu->SXY0.sx < gScreenWidth && tu->SXY0.sy >= 0 && tu->SXY0.sy < gScreenHeight)
        o->flagsB |= ofb_VISIBLE;

    e->countdown = (i16)(e->countdown - step);
    if (e->countdown <= 0) {
        e->countdown = (i16)e->interval;
        for (int k = 0; k < e->perBurst; k++) {
            if (e->spawn) {
                e->spawn(o, o->pos, 0, (i8)e->anim);
                continue;
            }
            GameObject* c = obj_Create(okd_SPRITE);
            if (!c) {
                e->countdown = 0;   // the burst is tried again in the next update
                continue;
            }
            for (int a = 0; a < 3; a++) c->pos[a] = o->pos[a];
            c->flagsA = e->childFlagsA & ~(ofa_SOUND | ofa_LIGHT);
            c->flagsB = e->childFlagsB;
            c->typeMask = e->childType;
            c->blend = o->blend;
            c->fade = o->fade;
            for (int a = 0; a < 3; a++) c->colour[a] = o->colour[a];
            c->range = o->range;
            c->gravity = o->gravity;
            c->behave = o->behave;
            u16 scale = (u16)RandomIn(e->scaleBase, e->scaleRange);
            c->scale[0] = c->scale[1] = scale;
            c->life = e->childLife;
            c->roll = (u16)RandomIn(e->rollBase, e->rollRange);
            c->yaw = (u16)RandomIn(e->headingBase, e->headingRange);
            c->speed = (i16)RandomIn(e->speedBase, e->speedRange);
            c->pitch = (u16)RandomIn(e->pitchBase, e->pitchRange);
            c->fallSpeed = (i16)RandomIn(e->fallBase, e->fallRange);
            c->visual.sprite.anim.set = (i8)e->spriteSet;
            c->visual.sprite.anim.anim = (i8)e->anim;
            c->visual.sprite.anim.speed = (i16)RandomIn(e->animSpeedBase, e->animSpeedRange);
        }
    }
    if (e->framesLeft != LIFE_ENDLESS) {
        e->framesLeft = (u16)(e->framesLeft - 1);
        if (RunsBelowZero(e->framesLeft)) o->flagsA |= ofa_REMOVED;
    }
}

bool obj_InTerrainWindow(const i32 pos[3])
{
    // The view square of the terrain draw: n cells on a side around the focus.
    i32 n = gViewCells;
    i64 x0 = (i64)gCameraFocus[0] - n * 1024, z0 = (i64)gCameraFocus[2] - n * 1024;
    i64 x = pos[0], z = pos[2];
    return x >= x0 && x < x0 + n * 2048 && z >= z0 && z < z0 + n * 2048;
}

static bool InTerrainWindow(const GameObject* o)
{
    i64 dy = (i64)o->pos[1] - gCameraFocus[1];
    return obj_InTerrainWindow(o->pos) && dy < 32768 && dy > -32768;
}

static void DrawPass(int step)
{
    int count = gActiveCount;
    for (int i = 0; i < count; i++) {
        GameObject* o = gActiveObjects[i];
        if ((o->flagsA & ofa_BLINKEND) && o->life < 1024) {
            o->flagsA &= ~ofa_BLINKEND;
            o->blinkTimer = (i16)o->life;
        }
        if (o->blinkTimer) o->flagsB ^= ofb_BLINKOFF;
        bool darkBlink = o->hitFlash == 0 && o->blinkTimer != 0 && (o->flagsB & ofb_BLINKOFF);
        if (!darkBlink && ((o->flagsB & ofb_STATIC) || InTerrainWindow(o))) o->flagsB |= ofb_INVIEW;

        switch (o->kind) {
        case okd_SPRITE:
            obj_DrawSprite(o);
            obj_DrawShadow(o);
            break;
        case okd_EMITTER:
            if (!o->holdTimer && !o->freezeTimer) EmitterStep(o, step);
            break;
        case okd_RIGID:
        case okd_ANIMATED:
            ren_UpdateModel(o);
            obj_DrawShadow(o);
            break;
        case okd_MARKER: obj_DrawMarker(o); break;
        default: break;
        }
        if ((o->flagsB & ofb_VISIBLE) && o->draw) o->draw(o);

        if (gPauseWord || o->freezeTimer) continue;
        if (o->life != LIFE_ENDLESS) {
            o->life = (u16)(o->life - step);
            if (RunsBelowZero(o->life)) o->flagsA |= ofa_REMOVED;
        }
        o->blinkTimer = (i16)(o->blinkTimer > step ? o->blinkTimer - step : 0);
        o->hitFlash = (i8)(o->hitFlash > step ? o->hitFlash - step : 0);
    }
}

static bool IsEndlessEmitter(const GameObject* o)
{
    return o->kind == okd_EMITTER && o->life == LIFE_ENDLESS && o->visual.emitter &&
           o->visual.emitter->framesLeft == LIFE_ENDLESS;
}

static void CompactionPass(int step)
{
    GameObject** other = gCurrentLive == gLiveObjects[0] ? gLiveObjects[1] : gLiveObjects[0];
    int kept = 0;
    // The count is read afresh: removal callbacks may create objects, which are visited too.
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        if (o->flagsA & ofa_NEW) {
            o->flagsA &= ~ofa_NEW;
            other[kept++] = o;
            continue;
        }
        if ((o->typeMask & otm_SPARE) && !(o->flagsB & ofb_VISIBLE) && !IsEndlessEmitter(o)) o->flagsA |= ofa_REMOVED;
        if (o->freezeTimer == 0) {
            if (o->sleepTimer) o->sleepTimer = RunDown(o->sleepTimer, step);
            if ((o->flagsA & ofa_ACTIVE) && o->holdTimer && o->holdTimer != LIFE_ENDLESS) {
                u16 hold = (u16)(o->holdTimer - step);
                if (RunsBelowZero(hold)) {
                    hold = 0;
                    o->flagsC &= ~1u;
                }
                o->holdTimer = hold;
            }
        } else if (o->freezeTimer != LIFE_ENDLESS) {
            o->freezeTimer = RunDown(o->freezeTimer, step);
        }
        if (o->flagsA & ofa_REMOVED) {
            if (o->onRemove) o->onRemove(o);
            if (o->flagsA & ofa_REMOVED) {
                Reclaim(o);
                continue;
            }
        }
        other[kept++] = o;
    }
    gCurrentLive = other;
    gLiveCount = kept;

    // The active list is read between frames (HUD, action tests, collision) and by the next
    // frame's drawing while the pause list is open: it never keeps a reclaimed record.
    int active = 0;
    for (int i = 0; i < gActiveCount; i++) {
        int index = PoolIndex(gActiveObjects[i]);
        if (index >= 0 && !sReclaimed[index]) gActiveObjects[active++] = gActiveObjects[i];
    }
    gActiveCount = active;
    std::memset(sReclaimed, 0, sizeof sReclaimed);
}

void obj_UpdateAll()
{
    int step = frm_Ticks();
    if (!gPauseListOpen) {
        ActivityPass();
        if (!(gGameMode & mode_DYING)) col_UpdateBoxes();
        ContactPass();
        BehaviourPass();
    }
    DrawPass(step);
    CompactionPass(step);
    u32 tick = (u32)((gFrameStep * 35) >> 12);
    if (!gPauseWord) gWorldClock += tick;
    gFrameClock += tick;
}

// --- queries --------------------------------------------------------------------------------

// Inserts behind entries of equal distance; the list keeps the nearest TARGET_LIST_SIZE.
static int InsertTarget(int count, GameObject* obj, i32 distance, u16 heading)
{
    int at = count;
    while (at > 0 && gTargetList[at - 1].distance > distance) at--;
    if (at >= TARGET_LIST_SIZE) return count;
    int last = count < TARGET_LIST_SIZE ? count : TARGET_LIST_SIZE - 1;
    for (int k = last; k > at; k--) gTargetList[k] = gTargetList[k - 1];
    gTargetList[at] = { .object = obj, .distance = distance, .heading = heading, .pitch = 0 };
    return count < TARGET_LIST_SIZE ? count + 1 : count;
}

int obj_FindTargets(int count, const i32 pos[3], int heading, int halfAngle, u32 mask)
{
    int lo = (heading - halfAngle) & 4095, hi = (heading + halfAngle) & 4095;
    int offset = lo > hi ? 4096 - lo : 0;
    lo = (lo + offset) & 4095;
    hi = (hi + offset) & 4095;

    int found = 0;
    if (count == 1) {
        GameObject* best = nullptr;
        i32 bestDistance = TARGET_RANGE + 1;
        u16 bestDir = 0;
        for (int i = 0; i < gLiveCount; i++) {
            GameObject* o = gCurrentLive[i];
            if (!(o->flagsA & ofa_ACTIVE) || !(o->typeMask & mask) || !o->radius) continue;
            i32 d = obj_FlatDistance(o->pos, pos);
            if (d >= bestDistance) continue;
            int dir = (mth_Atan2(o->pos[2] - pos[2], o->pos[0] - pos[0]) + offset + 1024) & 4095;
            if (dir < lo || dir > hi) continue;
            best = o, bestDistance = d, bestDir = (u16)dir;
        }
        if (best) {
            gTargetList[0] = { .object = best, .distance = bestDistance, .heading = bestDir, .pitch = 0 };
            found = 1;
        }
    } else {
        int stored = 0;
        for (int i = 0; i < gLiveCount; i++) {
            GameObject* o = gCurrentLive[i];
            if (!(o->flagsA & ofa_ACTIVE) || !(o->typeMask & mask)) continue;
            i32 d = obj_FlatDistance(o->pos, pos);
            if (d > TARGET_RANGE) continue;
            int dir = (mth_Atan2(o->pos[2] - pos[2], o->pos[0] - pos[0]) + offset + 1024) & 4095;
            if (dir < lo || dir > hi) continue;
            stored = InsertTarget(stored, o, d, (u16)dir);
        }
        found = count < stored ? (count > 0 ? count : 0) : stored;
    }
    for (int i = 0; i < found; i++) {
        TargetEntry* t = &gTargetList[i];
        t->heading = (u16)((t->heading - offset) & 4095);
        i32 top = (i32)((obj_GetSize(t->object) >> 12) & 0xFFF0);
        t->pitch = (i16)-mth_Atan2(t->distance, pos[1] - top - t->object->pos[1]);
    }
    return found;
}

int obj_GetContacts(int count, GameObject* obj)
{
    if (!obj || obj->contactCount == 0) return 0;
    int first = obj->firstContact, n = obj->contactCount;
    if (first >= CONTACT_TABLE_SIZE) return 0;
    if (first + n > CONTACT_TABLE_SIZE) n = CONTACT_TABLE_SIZE - first;
    for (int i = first; i < first + n; i++)
        gContactTable[i].distance = obj_FlatDistance(obj->pos, gContactTable[i].other->pos);
    if (count == 1) {
        int best = first;
        for (int i = first + 1; i < first + n; i++)
            if (gContactTable[i].distance < gContactTable[best].distance) best = i;
        gTargetList[0].object = gContactTable[best].other;
        gTargetList[0].distance = gContactTable[best].distance;
        return 1;
    }
    int stored = 0;
    for (int i = first; i < first + n; i++) {
        u16 keepHeading = 0;
        stored = InsertTarget(stored, gContactTable[i].other, gContactTable[i].distance, keepHeading);
    }
    if (count <= 0) return 0;
    return count < stored ? count : stored;
}

int obj_TurnTowards(GameObject* obj, int heading, int rate)
{
    i16 diff;
    mth_GetAngleDiff((i16)(heading & 4095), (i16)(obj->yaw & 4095), &diff);
    if (diff == 0) return 0;
    int most = (gFrameStep * rate) >> 12;
    if (diff <= most && diff >= -most)
        obj->yaw = (u16)(heading & 4095);
    else
        obj->yaw = (u16)((obj->yaw + (diff > 0 ? most : -most)) & 4095);
    return 1;
}

static i32 ModelRadius(const GameObject* obj)
{
    if (obj->kind == okd_RIGID) {
        int id = obj->visual.rigid.model;
        return id >= 0 && id < MODEL_TABLE_SIZE && gRigidModels[id] ? gRigidModels[id]->radius : 0;
    }
    int model = obj->visual.animated.model;
    return model >= 0 && model < ANIM_MODEL_TABLE_SIZE && gAnimModels[model] ? gAnimModels[model]->radius : 0;
}

u32 obj_GetSize(const GameObject* obj)
{
    u32 radius = 0, height = 0;
    if (obj->kind == okd_SPRITE) {
        int set = obj->visual.sprite.anim.set;
        if (gAnimSetInfo && set >= 0 && (u32)set < gAnimSetCount) {
            const AnimSetInfo* info = &gAnimSetInfo[set];
            radius = (u32)((obj->scale[0] * info->halfWidth) >> 7);
            height = (u32)((info->height * obj->scale[1]) >> 8);
        }
    } else if (obj->kind == okd_RIGID || obj->kind == okd_ANIMATED) {
        i32 r = ModelRadius(obj);
        radius = (u32)((obj->scale[0] * r) / 11264);
        height = (u32)((obj->scale[1] * r) / 11264);
    }
    return (height << 16) | (radius & 0xFFFF);
}

i16 obj_GetHeadingToHero(GameObject* obj)
{
    GameObject* hero = gHeroObject;
    if (!hero) return (i16)obj->yaw;
    int d = obj_GetDistance(obj->pos, hero->pos);
    if (d == 0) return (i16)obj->yaw;
    Vector origin = { 0, 0, 0 };
    Vector to = { (i32)(((i64)hero->pos[0] - obj->pos[0]) * 4096 / d), 0,
                  (i32)(((i64)obj->pos[2] - hero->pos[2]) * 4096 / d) };
    return (i16)mth_GetHeading(&origin, &to);
}

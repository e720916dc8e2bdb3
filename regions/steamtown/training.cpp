// regions/steamtown/training.cpp — the crypt's life pools, and the training hall's dummy with its hit
// sensor and the sword that goes once the hero owns the long sword.
#include <cstring>

#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/ruins/ruins.h"
#include "regions/steamtown/steamtown.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/particle.h"
#include "shell/modes.h"
#include "ui/items.h"
#include "world/object.h"
#include "world/verbs.h"

u8 gSteamPoolBubbleFrame;

TrainingDummyArea* stm_Dummy(GameObject* dummy) { return stm_AreaOf<TrainingDummyArea>(dummy); }
DummySensorArea* stm_DummySensor(GameObject* sensor) { return stm_AreaOf<DummySensorArea>(sensor); }
SwordCheckArea* stm_SwordCheck(GameObject* obj) { return stm_AreaOf<SwordCheckArea>(obj); }

// --- the life pools ----------------------------------------------------------------------------

void stm_InitLifePool(GameObject* star)
{
    rui_InitLifePool(star);
    star->draw = stm_DrawLifePool;
    star->flagsA |= 0x64;
    star->blend = 1;
}

// The star keeps its own colour; the bubbles rise within 511 of it, higher the fuller it is.
void stm_DrawLifePool(GameObject* star)
{
    const RuinsLifePool* pool = rui_LifePool(star)->pool;
    const bool due = gSteamPoolBubbleFrame == 0;
    gSteamPoolBubbleFrame = u8((gSteamPoolBubbleFrame + 1) % 8);
    // A record without capacity has no level to show.
    if (!pool || gPauseWord || !due || pool->capacity <= 0) return;
    const i32 cap = pool->capacity, level = pool->level;
    const i32 c = i32(i64(cap - level) * 128 / cap), f = i32(i64(level) * 128 / cap);
    Sprite* blob = anm_FindSprite("PARTICLE_BLOB");
    for (int i = 0; i < 2; i++) {
        Particle* q = prt_Create(1);
        if (!q) break;
        const i32 r = mth_Rand(), a = r & 4095, d = mth_Rand() / 32;
        q->pos[0] = star->pos[0] + i32(i64(ang_Sin(a)) * d / 8192);
        q->pos[1] = star->ground + 256 + i32(i64(r / 16) * level / cap);
        q->pos[2] = star->pos[2] - i32(i64(ang_Cos(a)) * d / 8192);
        q->colour[0] = u8(c / 2 + f), q->colour[1] = u8(c), q->colour[2] = u8(c / 2);
        q->sprite = blob;
        q->vx = 0, q->vy = 92, q->vz = 0;
        q->life = 312;
        q->fadeSpeed = 16;
        q->fade = 256;
        q->size = 24000;
    }
}

// --- the training dummy ------------------------------------------------------------------------

i32 stm_WeaponSwing()
{
    // Each weapon's value, in the order of the hero's weapons; its low two bits give the swing.
    static const i32 kValues[6] = { 1, 2, 3, 0, 5, 6 };
    const int w = rgn_LiveWeapon(0x1000);
    return w < 0 ? -1 : (kValues[w] & 3) * 32768;
}

// The sensor hangs 4608 below the dummy and is moved to the end of its arm every frame; without a
// sensor the dummy still swings when the hero's blows touch it itself.
void stm_InitTrainingDummy(GameObject* dummy)
{
    dummy->behave = stm_UpdateTrainingDummy;
    stm_Dummy(dummy)->swing = 0;
    GameObject* sensor = obj_Create(okd_SENSOR);
    if (!sensor) return;
    sensor->typeMask |= otm_AMBIENT;
    for (int k = 0; k < 3; k++) sensor->pos[k] = sensor->prevPos[k] = dummy->pos[k];
    sensor->pos[1] = sensor->prevPos[1] = dummy->pos[1] - 4608;
    sensor->contactMask = 0x1001;
    sensor->radius = 819;
    sensor->height = 2048;
    sensor->flagsA = ofa_CONTACTS | ofa_GROUND;
    sensor->behave = stm_UpdateDummySensor;
    DummySensorArea& s = *stm_DummySensor(sensor);
    s.dummy = dummy;
    s.dummySerial = dummy->serial;
}

static bool OpensTheHall(const GameObject* dummy)
{
    return dummy->name && std::strcmp(dummy->name, "ST TRAINING OEFFNER") == 0;
}

void stm_UpdateTrainingDummy(GameObject* dummy)
{
    i32& swing = stm_Dummy(dummy)->swing;
    if (dummy->flagsA & ofa_TOUCHING) {
        const i32 hit = stm_WeaponSwing();
        swing = hit > 0 ? hit : 0;
    }
    if (swing <= 0) return;
    // A damped swing about 3072 with an amplitude of swing / 128.
    const i64 offset = (i64(ang_Cos((swing + 1024) & 4095)) * swing) >> 19;
    dummy->pitch = u16((offset - 1024) & 4095);
    if (dummy->pitch > 3484 && OpensTheHall(dummy)) {
        obj_OpenAllByName("ST SWITCH");
        obj_OpenByName("ST GITTER");
    }
    swing -= frm_ScaleToZero(64);
    if (swing < 0) swing = 0;
}

static GameObject* SensorsDummy(GameObject* sensor)
{
    const DummySensorArea& s = *stm_DummySensor(sensor);
    GameObject* d = s.dummy;
    return d && d->kind && d->serial == s.dummySerial && !(d->flagsA & ofa_REMOVED) ? d : nullptr;
}

static i32 ModelHeight(const GameObject* obj)
{
    if (obj->kind != okd_RIGID) return 0;
    const int id = obj->visual.rigid.model;
    const RigidModel* m = id >= 0 && id < MODEL_TABLE_SIZE ? gRigidModels[id] : nullptr;
    return m ? i32(mth_Abs64(i64(m->corner2[1]) - m->corner1[1])) : 0;
}

// A bare touch of the hero pushes him back along his roll, the way the dummy faces.
static void PushHero(const GameObject* dummy)
{
    GameObject* hero = gHeroObject;
    if (!hero) return;
    hero->speed = i16(hero->speed - 64);
    const i32 k = ang_Cos(dummy->yaw) >> 12;
    hero->pos[0] -= (ang_Sin(hero->roll) >> 4) * k;
    hero->pos[2] -= (ang_Cos(hero->roll) >> 4) * k;
}

void stm_UpdateDummySensor(GameObject* sensor)
{
    GameObject* dummy = SensorsDummy(sensor);
    // A sensor whose dummy is gone has nothing to hang from.
    if (!dummy) {
        sensor->flagsA |= ofa_REMOVED;
        return;
    }
    if (sensor->flagsA & ofa_TOUCHING) {
        const i32 hit = stm_WeaponSwing();
        if (hit >= 0) {
            stm_Dummy(dummy)->swing = hit;
            if (!sensor->sound)
                rgn_Sound3D(snd_FindSound("PUNCH"), i16(3072 + (mth_Rand() & 1023)), sensor, &sensor->sound);
        } else {
            PushHero(dummy);
        }
    }
    const i32 length = ModelHeight(dummy), a = (dummy->pitch + 1024) & 4095;
    const i32 r = i32(i64(ang_Sin(a)) * length / 4096);
    sensor->pos[0] = dummy->pos[0] + i32(i64(ang_Sin(dummy->roll)) * r / 4096);
    sensor->pos[1] = dummy->pos[1] - i32(i64(ang_Cos(a)) * length / 4096);
    sensor->pos[2] = dummy->pos[2] + i32(i64(ang_Cos(dummy->yaw)) * r / 4096);
}

// --- the sword of the hall ---------------------------------------------------------------------

void stm_InitSwordCheck(GameObject* obj)
{
    stm_SwordCheck(obj)->longSword = inv_FindItem("WP_LONGSWORD");
    obj->behave = stm_UpdateSwordCheck;
}

void stm_UpdateSwordCheck(GameObject* obj)
{
    const ItemCount* sword = stm_SwordCheck(obj)->longSword;
    if (sword && sword->count == 1) obj->flagsA |= ofa_REMOVED;
}

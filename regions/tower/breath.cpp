// regions/tower/breath.cpp — what the dragon's air attacks leave in the world: the ice breath's puffs,
// which sink to the floor and spread there, paced so that only one frame in four may hurt, and the
// dropped stone, which bursts into shards that tumble like the steam town's debris.
#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "regions/common/region.h"
#include "regions/steamtown/steamtown.h"
#include "regions/tower/tower.h"
#include "render/anim.h"
#include "render/model.h"
#include "shell/rules.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"

// Emits breath puffs and moves them on, and breaks a falling stone into harmful shards.
// twr_EmitDragonBreath makes each puff either dust or smoke and also advances
// gDragonFight.breathHitTimer. Both puff updates only read that timer: a puff below FLOOR spawns a
// hit box while it is negative. The stone shares none of this and hands its shards to
// stm_UpdateDebrisRock.
constexpr i32 FLOOR = 1024;   // a puff below this height lies on the fight floor
constexpr i16 BREATH_SPEED = 563, FLOOR_SPEED = 307;
constexpr i16 RISING = -614;
constexpr u32 DUST_FLAGS_A = 0x60, SMOKE_FLAGS_A = 0x4440;
constexpr u32 SHARD_FLAGS_A = 0x6401;
constexpr int SHARDS = 8;

static void Aim(GameObject* puff, u16 heading, i32 y)
{
    puff->blend = 1;
    puff->yaw = heading;
    puff->pitch = 1024;
    puff->speed = BREATH_SPEED;
    puff->pos[1] = puff->prevPos[1] = y;
    puff->fallSpeed = RISING;
}

GameObject* twr_EmitDragonBreath(const i32 pos[3], u16 heading, i32 y)
{
    DragonFight& f = gDragonFight;
    // With steps of 16 the timer runs 41, 25, 9, -7 and then starts again from 57, so it is
    // negative after one call in four. It moves before the puff is created, so a failed creation
    // does not upset the pacing.
    if (f.breathHitTimer < 0) f.breathHitTimer = 57;
    f.breathHitTimer = i16(f.breathHitTimer - frm_Scale(16));
    GameObject* puff = obj_CreateSmokePuff(pos, 150, 150);
    if (!puff) return nullptr;
    puff->range = 0;
    if (mth_Rand() < 15000) {
        puff->flagsA |= DUST_FLAGS_A;
        Aim(puff, heading, y);
        puff->behave = twr_UpdateBreathDust;
        puff->life = 480;
        const int set = anm_FindSet("PIXELDUST");
        puff->visual.sprite.anim.set = i8(set);
        const int anim = anm_FindAnim(set, "PIXELDUST");
        // A missing animation falls back to the first one instead of storing a negative index.
        puff->visual.sprite.anim.anim = i8(anim < 0 ? 0 : anim);
        puff->scale[0] = puff->scale[1] = puff->scale[2] = 320;
        puff->colour[0] = 64, puff->colour[1] = 64, puff->colour[2] = 128;
    } else {
        puff->flagsA |= SMOKE_FLAGS_A;
        Aim(puff, heading, y);
        puff->spin = i16(mth_Rand() & 255);
        puff->behave = twr_UpdateBreathSmoke;
        puff->colour[0] = 40, puff->colour[1] = 40, puff->colour[2] = 96;
    }
    return puff;
}

// On the floor a puff spreads: a random turn of up to a quarter turn either way, slower.
static void Spread(GameObject* puff)
{
    puff->fallSpeed = 0;
    // The offset runs from +512 to -511 out of 4096 to the circle, and the mask keeps the heading
    // in range when it passes zero.
    puff->yaw = u16((puff->yaw + 512 - (mth_Rand() & 1023)) & 4095);
    puff->speed = FLOOR_SPEED;
}

static AttackRule* IceBreath() { return rul_FindAttack("W_EB_ICEBR"); }

void twr_UpdateBreathSmoke(GameObject* puff)
{
    if (puff->scale[0] < 1024) {
        // Only scale[0] is tested, so the last step may overshoot: 1000 grows to 1064 and then
        // stays.
        const u16 grow = u16(frm_Scale(64));
        for (u16& s : puff->scale) s = u16(s + grow);
    }
    if (puff->pos[1] >= FLOOR) return;
    // Smoke is not removed here, so it draws a new turn in each update that finds it below FLOOR,
    // and may spawn a box in each one while the timer is negative.
    Spread(puff);
    puff->flagsA &= ~(ofa_CONTACTS | ofa_GROUND);
    if (gDragonFight.breathHitTimer >= 0) return;
    if (GameObject* box = crt_SpawnHitBox(puff)) {
        box->attack = IceBreath();
        box->radius = 4096;
    }
}

void twr_UpdateBreathDust(GameObject* puff)
{
    if (puff->pos[1] >= FLOOR) return;
    Spread(puff);
    // A spare request: a full pool only leaves the puff harmless.
    if (gDragonFight.breathHitTimer < 0)
        if (GameObject* box = obj_Create(okd_SENSOR | obj_SPARE)) {
            const int h = puff->yaw;
            box->height = 1638;
            box->contactMask = 0;
            box->typeMask |= otm_HARMFUL;
            box->life = 48;
            // The box sits ahead of the puff along the heading Spread has just drawn, so Spread
            // has to run first. At heading 0 the shift is purely towards negative z.
            box->pos[0] = box->prevPos[0] = puff->pos[0] - ang_Sin(-h) / 4;
            box->pos[1] = box->prevPos[1] = puff->pos[1];
            box->pos[2] = box->prevPos[2] = puff->pos[2] - ang_Cos(-h) / 4;
            box->yaw = u16(h);
            box->pitch = box->roll = 0;
            box->behave = crt_UpdateHitBox;
            box->parent = puff;
            box->attack = IceBreath();
            box->radius = 4096;
        }
    // Dust ends on its first update below FLOOR, with or without a box, so it strikes at most
    // once.
    puff->flagsA |= ofa_REMOVED;
}

void twr_UpdateDragonStone(GameObject* stone)
{
    // The stone flies on until it is blocked or less than 1024 above its ground: over ground at
    // 500 it bursts below 1524.
    if (stone->pos[1] >= stone->ground + 1024 && !(stone->flagsA & ofa_BLOCKED)) return;
    stone->flagsA |= ofa_REMOVED;
    cam_Shake(0, mth_Rand() & 78, 60);
    rgn_Sound3D(snd_FindSound("UDRAGON_STONE"), 4096, stone, nullptr);
    const u16 model = ren_FindModel("STONE01");
    AttackRule* hurt = rul_FindAttack("W_EB_STONE");
    for (int i = 0; i < SHARDS; i++) {
        if (GameObject* s = obj_Create(okd_RIGID)) {
            s->visual.rigid.model = i16(model);
            s->flagsA |= SHARD_FLAGS_A;
            s->typeMask |= otm_HARMFUL;
            s->behave = stm_UpdateDebrisRock;
            s->range = 0;
            s->scale[0] = s->scale[1] = s->scale[2] = 64;
            s->gravity = 1024;
            // The result lies between -8192 and -4097, so every shard starts upwards, though at
            // its own pace.
            s->fallSpeed = i16((mth_Rand() & 4095) - 8192);
            s->yaw = u16(mth_Rand() & 4095);
            s->speed = i16(409 + (mth_Rand() & 255));
            s->life = 960;
            for (int k = 0; k < 3; k++) s->pos[k] = s->prevPos[k] = stone->pos[k];
            s->attack = hurt;
            s->radius = 1024;
            s->height = 2048;
        }
        // Made apart from the shard, so a shard that could not be created still leaves its smoke.
        if (GameObject* puff = obj_CreateSmokePuff(stone->pos, 550, 550)) {
            puff->blend = 1;
            puff->yaw = u16(mth_Rand() & 4095);
            puff->pitch = u16(mth_Rand() & 4095);
            puff->speed = i16(mth_Rand() & 255);
            puff->spin = i16(mth_Rand() & 31);
        }
    }
}

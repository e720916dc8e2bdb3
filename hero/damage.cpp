// hero/damage.cpp — hits on the hero, deaths ordered by scripts, and the timed death sequence that
// respawns the hero or ends in the load menu.
#include "hero/damage.h"

#include "audio/ambient.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/random.h"
#include "hero/commands.h"
#include "hero/controller.h"
#include "hero/hero.h"
#include "render/digits.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/respawn.h"
#include "world/timer.h"

// Takes the hero from a hit or an ordered kill to a respawn or to the after-death mode.
// hero_TakeHit and hero_Kill settle respawnTarget first and then call BeginDeath, since Float
// later reads that target to choose the way out. From there hero_DeathStep is driven by timers:
// step 0 whitens the parts, step 1 repeats while they fade and rise, and then either step 2
// respawns and step 3 follows, or step 4 ends in mode_AFTERDEATH. The dying mode bit and the DIE
// state keep a second death from starting meanwhile.
i32 gHeroMinHitPoints;

constexpr i32 DROWN_DEPTH = 3686;
constexpr u32 DROWNING_MAP = 0x4;
constexpr u16 PAIN_INVULNERABLE = 720;
constexpr u16 RESPAWN_FROZEN = 360;
constexpr u16 RESPAWN_INVULNERABLE = RESPAWN_FROZEN + 720;
constexpr u8 RESPAWN_STEADY = 168;   // ticks without the flicker
constexpr u32 DEATH_CLEARED_A = ofa_GRAVITY | ofa_GROUND | ofa_CONTACTS | ofa_TERRAIN | ofa_TOUCHING;
constexpr u32 DEATH_CLEARED_B = 0x1E000000;   // grab and box states
constexpr u32 RESPAWN_SET_A = ofa_GRAVITY | ofa_GROUND | ofa_CONTACTS | ofa_TERRAIN | ofa_WALKING;
constexpr u32 RESPAWN_CLEARED_A = ofa_SEMI | ofa_LIGHTMODE | ofa_DEAD | ofa_NODRAW;
constexpr u32 PART_CLEARED_A = ofa_SEMI | ofa_LIGHTMODE | ofa_NODRAW;

static bool Dying(const GameObject* hero) { return (gGameMode & mode_DYING) || hero->state == hst_DIE; }

static void NoRespawn()
{
    i32* t = gHeroControl.respawnTarget;
    // An x of -1 fails Float's test for a target, which leads to step 4.
    t[0] = t[1] = t[2] = -1;
    mus_Stop();
    snd_RemoveAllEmitters();
}

static void BeginDeath(GameObject* hero)
{
    hero->state = hst_DIE;
    // Gravity goes off and both speeds are zeroed, so the body hangs still until Float lifts it.
    hero->flagsA &= ~DEATH_CLEARED_A;
    hero->flagsB = (hero->flagsB | ofb_NOBEHAVE) & ~DEATH_CLEARED_B;
    hero->typeMask = (hero->typeMask & otm_HERO) | otm_NOCONTACT;
    hero->speed = 0;
    hero->fallSpeed = 0;
    // Leaving mode_PLAY also stops command frames in the controller, so input no longer moves the
    // body.
    gGameMode = (gGameMode & ~mode_PLAY) | mode_DYING;
    tim_Add(hero_DeathStep, 250, 0);
    ai_SetAttackCooldown(10000);
}

void hero_TakeHit(GameObject* attacker)
{
    GameObject* hero = gHeroObject;
    if (!hero || gHeroInsectForm || hero->blinkTimer != 0 || gHeroInvulnerable || gCheatMode) return;
    // A dead hero feels nothing more: the pain reaction would bring the dying body back to PAIN.
    if (Dying(hero)) return;
    fx_CreatePlasma(hero, 2, 128);
    ai_SetAttackCooldown(1000);
    // A hero pushing or pulling still loses hit points but is not thrown back or put into PAIN, so
    // his grab state survives.
    bool pushing = hero->state == hst_PUSH || hero->state == hst_PULL;
    if (attacker) {
        obj_ApplyHit(hero, attacker, nullptr, 4096, 0);
        if (!pushing) obj_KnockBack(hero, attacker, attacker->pos, 1024);
    }
    // The field is unsigned, so damage beyond the remaining points wraps: 65521 reads as -15
    // through the cast.
    i32 hp = (i16)hero->hitPoints;
    // With a minimum of 1 or more a hit cannot kill; with 0 it just hides the negative value.
    if (hp < gHeroMinHitPoints) hp = gHeroMinHitPoints;
    hero->hitPoints = (u16)hp;
    if (hp > 0) {
        if (!pushing) {
            hero->state = hst_PAIN;
            hero_SyncParts();
        }
        // The blink timer turns away further hits at the top of this method, here for 720 ticks or
        // 1.5 seconds.
        hero->blinkTimer = (i16)PAIN_INVULNERABLE;
        snd_PlaySound(gHeroPainSounds[mth_Rand() & 1], (i16)(3584 + (mth_Rand() & 1023)), -1, -1, sndf_AT_LISTENER,
                      hero->pos, nullptr);
        return;
    }
    snd_StopLoops();
    // Death by a hit drops the respawn target, so it ends in step 4 even when a respawn point is
    // active.
    NoRespawn();
    BeginDeath(hero);
}

void hero_Kill(int final)
{
    GameObject* hero = gHeroObject;
    snd_StopLoops();
    if (!hero || Dying(hero)) return;
    bool drowningMap = gWaterPreset && (gWaterPreset->params[6] & DROWNING_MAP);
    bool drowned = !final && hero->pos[1] + DROWN_DEPTH < hero->water && drowningMap;
    if (final || drowned) {
        NoRespawn();
    } else {
        const i32* at = spn_GetRespawnPos();
        // Without an active respawn point the target becomes -1 and the death ends like a final
        // one.
        for (int k = 0; k < 3; k++) gHeroControl.respawnTarget[k] = at ? at[k] : -1;
    }
    BeginDeath(hero);
}

static GameObject* Part(int i) { return i == 0 ? gHeroObject : i == 1 ? gHeroBody : gHeroHead; }

static void TurnWhite()
{
    for (int i = 0; i < 3; i++) {
        GameObject* p = Part(i);
        if (!p) continue;
        p->visual.sprite.anim.timer = 32767;
        p->flagsA = (p->flagsA & ~(ofa_WALKING | 0x20u)) | ofa_SEMI | 0x40u;
        // Float counts down from this white, so 255 also sets how long the fade lasts.
        p->colour[0] = p->colour[1] = p->colour[2] = 0xFF;
        p->blend = 0x01;
    }
    tim_Add(hero_DeathStep, 30, 1);
    mus_Play("JDEATH");
}

static void Float(GameObject* hero)
{
    for (int n = 0; n < 2; n++) {
        Particle* p = prt_Create(1);
        if (!p) break;
        p->pos[0] = hero->pos[0] + (mth_Rand() * 3276 >> 15) - 1638;
        p->pos[1] = hero->pos[1];
        p->pos[2] = hero->pos[2] + (mth_Rand() * 3276 >> 15) - 1638;
        p->vx = p->vz = 0;
        p->vy = (i16)(256 + (mth_Rand() & 255));
        p->life = 360;
        p->colour[0] = p->colour[1] = p->colour[2] = 255;
        p->sprite = gHeroSparkleSprite;
    }
    // Tested before the subtraction: from 255 in steps of 4 the colour reaches 3 after 63 passes,
    // and the 64th would wrap to 255. That pass hides the parts instead.
    bool wrapped = hero->colour[0] < 4;
    for (int k = 0; k < 3; k++) hero->colour[k] = (u8)(hero->colour[k] - 4);
    for (int i = 1; i < 3; i++) {
        GameObject* p = Part(i);
        if (!p) continue;
        for (int k = 0; k < 3; k++) p->colour[k] = hero->colour[k];
        p->blend = hero->blend;
    }
    if (!wrapped) {
        // Negative fall speed lifts the body. It gains 8 per pass and settles at -136, the first
        // value below -128.
        if (hero->fallSpeed >= -128) hero->fallSpeed = (i16)(hero->fallSpeed - 8);
        tim_Add(hero_DeathStep, 50, 1);
        return;
    }
    for (int i = 0; i < 3; i++)
        if (Part(i)) Part(i)->flagsA |= ofa_NODRAW;
    scrfx_Start(5);
    // A target counts from x = 1 upwards; anything lower goes to step 4.
    tim_Add(hero_DeathStep, 500, gHeroControl.respawnTarget[0] >= 1 ? 2 : 4);
}

static void Respawn(GameObject* hero)
{
    for (int k = 0; k < 3; k++) hero->pos[k] = gHeroControl.respawnTarget[k];
    i32 ground = hero->pos[1];
    obj_GetGroundAndWater(hero->pos, &ground);
    hero->pos[1] = ground;
    for (int k = 0; k < 3; k++) {
        // The previous position is set as well, so the jump from the place of death does not look
        // like movement.
        hero->prevPos[k] = hero->pos[k];
        gCameraFocus[k] = hero->pos[k];
    }
    hero->ground = ground;
    hero->water = NO_WATER;
    hero->state = hst_STAND;
    hero->flagsA = (hero->flagsA & ~RESPAWN_CLEARED_A) | RESPAWN_SET_A;
    hero->flagsB &= ~ofb_NOBEHAVE;
    hero->typeMask = (hero->typeMask | otm_HERO) & ~otm_NOCONTACT;
    hero->fallSpeed = 0;
    hero->freezeTimer = RESPAWN_FROZEN;
    hero->hitFlash = RESPAWN_STEADY;
    // Counts from the respawn, so after 360 frozen ticks 720 remain in which he can move without
    // being hit.
    hero->blinkTimer = (i16)RESPAWN_INVULNERABLE;
    hero->behave = hero_Behave;
    for (int i = 1; i < 3; i++) {
        GameObject* p = Part(i);
        if (p) p->flagsA = (p->flagsA & ~PART_CLEARED_A) | ofa_WALKING;
    }
    gGameMode = (gGameMode & ~mode_DYING) | mode_PLAY;
    tim_Add(hero_DeathStep, 250, 3);
    // RESPAWN_SET_A has just switched gravity on, which a riding hero must not have; this repeats
    // what hero_SetRiding does.
    if (gHeroControl.riding) hero->flagsA &= ~ofa_GRAVITY;
}

void hero_DeathStep(int step)
{
    GameObject* hero = gHeroObject;
    // The timer can fire after the hero object is gone.
    if (!hero) return;
    switch (step) {
    case 0: TurnWhite(); break;
    case 1: Float(hero); break;
    case 2: Respawn(hero); break;
    case 3: scrfx_Start(4); break;
    case 4:
        gGameMode |= mode_AFTERDEATH;
        // A fall or an ordered kill can end here with hit points left, so they are cleared.
        hero->hitPoints = 0;
        break;
    default: break;
    }
}

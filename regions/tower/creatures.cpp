// regions/tower/creatures.cpp — the tower's creatures on the standard creature frame: the undead of
// the castle halls (the liche and its fireball, the castle skeleton, Casandra, the stone gargoyle) and
// the ice world's yeg, snowman and snow kobold.
#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/frame.h"
#include "regions/tower/tower.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "render/terrain.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/object.h"

// Runs the tower creatures, each through its own update on the shared frame area. An update looks
// up its row and gives up without one, lets ai_Think choose aiState, then takes a moving branch
// that steers or an attack branch. aiState is what the creature has decided and animState what is
// under way, so an attack's setup runs while the two still differ. The liche, skeleton, Casandra
// and gargoyle do not think while attacking, so no new decision cuts the attack short; the snow
// creatures think in every update. Blows are separate hit boxes or missiles, some with an update
// of their own.
constexpr int MOVE = 1, ATTACK = 2;   // the row's animation slots
constexpr u32 MISSILE_FLAGS = 0x5400;

static i16 Walk(const CreatureType* row) { return (i16)row->rule->walkSpeed; }
static int FrameOf(const GameObject* cr) { return cr->visual.sprite.anim.frame; }
static void White(GameObject* cr) { cr->colour[0] = cr->colour[1] = cr->colour[2] = 255; }
static void Still(GameObject* cr) { cr->speed = cr->visual.sprite.anim.speed = 0; }

static i32 Clamp(i64 v, i32 lo, i32 hi) { return (i32)(v < lo ? lo : v > hi ? hi : v); }

// The hero within the creature's attack window, for the creatures that ask it before striking.
static bool FacesHero(GameObject* cr)
{
    if (!gHeroObject) return false;
    // The 512 shifts the window to one side: heading errors from -1535 to 511 pass.
    const int e = ai_GetHeadingError(cr, gHeroObject) + 512;
    return e > -1024 && e < 1024;
}

// The skeleton and the gargoyle strike only out of the chase, facing the hero; else back to it.
static bool MayStrike(GameObject* cr)
{
    FrameCreatureArea* a = rgn_Frame(cr);
    // A true result also proves that gHeroObject is set, and both callers read its position
    // straight afterwards without a test. A refusal has a side effect: it puts the creature back
    // into the chase.
    if (a->animState == ais_CHASE && FacesHero(cr)) return true;
    a->creature.aiState = ais_CHASE;
    return false;
}

// Puts an object at a point with no motion since the last frame.
static void PlaceAt(GameObject* o, const i32 at[3])
{
    for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = at[k];
}

// --- the liche ---------------------------------------------------------------------------------

struct FireballArea {
    i16 glow;   // 0..4095
};

static void LicheFireball(GameObject* cr, const CreatureType* row)
{
    GameObject* fb = crt_SpawnHitBox(cr);
    if (!fb) return;
    // FireballArea lies over this same memory, so the reset has to come before the first update
    // reads glow.
    fb->area.creature = CreatureArea{};
    fb->flagsA |= MISSILE_FLAGS | ofa_LIGHT;
    fb->contactMask = 1;
    PlaceAt(fb, cr->pos);
    fb->yaw = cr->yaw;
    fb->speed = (i16)(4 * Walk(row));
    fb->attack = rul_FindAttack("W_LICHE");
    fb->behave = twr_UpdateLicheFireball;
    fb->life = 1440;
    fb->light = lgt_Create(fb->pos, 4096, 2048, 8192, 0);
    // The fireball works without a light; its update tests the pointer again.
    if (!fb->light) return;
    lgt_SetFlicker(fb->light, (u16)((mth_Rand() & 127) + 64), 1024);
    lgt_SetColor(fb->light, 255, 255, 255, 64, 96, 240);
    // Starts dark, and twr_UpdateLicheFireball then sets the intensity from glow.
    lgt_SetIntensity(fb->light, 0);
}

void twr_UpdateLiche(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    FrameCreatureArea* a = rgn_Frame(cr);
    CreatureArea& c = a->creature;
    rgn_CountCourage(cr, 0, 3);
    if (c.aiState != ais_ATTACK) ai_Think(cr);
    if (rgn_IdleSoundDue(cr) && mth_Rand() < 10000)
        rgn_SoundAt(cr, snd_FindSound((mth_Rand() & 1) ? "LICHE_WALK" : "LICHE_WALK1"), &cr->sound);
    White(cr);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_MovePose(cr, 64);
        rgn_StopWithin(cr, 4096, true);
        ai_SteerToTarget(cr);
        ai_UpdateAttackToken(cr, 0);
        ai_AvoidWaterAndDrops(cr, 3686);
        // Comes last in the branch, so the steering calls above cannot set the creature moving
        // again.
        if (c.creatureFlags & 0x1) Still(cr);
        return;
    }
    if (c.aiState != ais_ATTACK) return;
    if (a->animState != ais_ATTACK) {
        // It casts only with room in the pool for the fireball and the hero within a quarter turn.
        const bool facing = gHeroObject && ((ai_GetHeadingError(cr, gHeroObject) + 1024) & 4095) < 2048;
        // The sum wraps into 0..4095, so one comparison covers both sides: an error of -300 gives
        // 724 and passes, while -1100 gives 4020 and fails. Both tests come before the attack
        // starts, so a refused cast goes straight back to the chase.
        if (gLiveCount >= OBJECT_POOL_SIZE || !facing) {
            c.aiState = ais_CHASE;
            return;
        }
        rgn_StartAttack(cr, c.target);
    }
    // Frame 2 can last for several updates, and attackDone keeps the cast to one fireball.
    if (FrameOf(cr) == 2 && !a->attackDone) {
        a->attackDone = 1;
        LicheFireball(cr, row);
    }
    rgn_EndAttack(cr);
}

// A glow spark without a trail; the life and decay are set afterwards.
static Glow* Spark(const i32 pos[3], u16 size, const u8 colour[3])
{
    Glow* g = glw_Create(pos, size, (u16)((mth_Rand() & 31) + 32), 0);
    if (g)
        for (int k = 0; k < 3; k++) g->colour[k] = colour[k];
    return g;
}

bool twr_NearFocus(const i32 pos[3])
{
    // Halving comes first, so 16 and 17 cells both give 8 * 2048 = 16384. The 64-bit differences
    // cannot overflow for positions far apart.
    const i64 reach = (i64)(gViewCells / 2) * 2048;
    return obj_InTerrainWindow(pos) && mth_Abs64((i64)pos[0] - gCameraFocus[0]) < reach &&
           mth_Abs64((i64)pos[2] - gCameraFocus[2]) < reach;
}

void twr_UpdateLicheFireball(GameObject* fb)
{
    FireballArea& f = *reinterpret_cast<FireballArea*>(&fb->area);
    // Set again in every update, so the fireball follows the ground at a fixed height.
    fb->pos[1] = fb->ground + 3072;
    // Brightens while more than 360 of its life is left and fades below that. At 256 a step, 16
    // steps reach 4096, which the clamp cuts to 4095 so that the colours below still fit a byte.
    f.glow = (i16)Clamp((i64)f.glow + (fb->life > 360   ? frm_Scale(256)
                                       : fb->life < 360 ? -frm_Scale(256)
                                                        : 0),
                        0, 4095);
    const i32 v = f.glow;
    if (fb->light) lgt_SetIntensity(fb->light, v / 2);
    // At the full glow of 4095 this gives 79, 63, 159, the middle 79, 63, 254 and the core 254,
    // 79, 63.
    const u8 outer[3] = { (u8)(v * 5 / 256), (u8)(v / 64), (u8)(v * 160 / 4096) };
    const u8 middle[3] = { (u8)(v * 5 / 256), (u8)(v / 64), (u8)(v * 255 / 4096) };
    const u8 core[3] = { (u8)(v * 255 / 4096), (u8)(v * 80 / 4096), (u8)(v / 64) };
    if (twr_NearFocus(fb->pos)) {
        scrfx_DrawGlowAt(fb->pos, 600, outer[0], outer[1], outer[2], 9, 3);
        scrfx_DrawGlowAt(fb->pos, 300, middle[0], middle[1], middle[2], 9, 2);
        scrfx_DrawGlowAt(fb->pos, 100, core[0], core[1], core[2], 9, 1);
        if (Glow* g = Spark(fb->pos, (u16)((mth_Rand() & 63) + 32), outer)) {
            g->gravity = 0;
            g->life = 1200;
            g->lifeRate = 50;
        }
        if (Glow* g = Spark(fb->pos, (u16)((mth_Rand() & 63) + 32), outer)) {
            // This spark takes the fireball's own velocity plus a random part on each axis, while
            // the one above gets no velocity here.
            const i32 along[3] = { fb->speed * ang_Sin(fb->yaw) / 4096, 0, -fb->speed * ang_Cos(fb->yaw) / 4096 };
            for (int k = 0; k < 3; k++) g->velocity[k] = (i16)(along[k] + 512 - (mth_Rand() >> 5));
            g->life = (i16)((mth_Rand() & 2047) + 1024);
            g->lifeRate = (i16)((mth_Rand() & 63) + 32);
        }
    }
    if (!(fb->flagsA & (ofa_BLOCKED | ofa_TOUCHING))) return;
    fb->flagsA |= ofa_REMOVED;
    // The burst stands outside the twr_NearFocus test, so it is made wherever the fireball ends.
    for (int i = 0; i < 20; i++) {
        Glow* g = Spark(fb->pos, (u16)((mth_Rand() & 127) + 64), outer);
        if (!g) continue;
        for (int k = 0; k < 3; k++) g->velocity[k] = (i16)(256 - (mth_Rand() >> 6));
        g->life = (i16)((mth_Rand() & 2047) + 1024);
        g->lifeRate = (i16)((mth_Rand() & 63) + 32);
    }
}

// --- the castle skeleton -----------------------------------------------------------------------

void twr_UpdateSkeleton(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    FrameCreatureArea* a = rgn_Frame(cr);
    CreatureArea& c = a->creature;
    rgn_CountCourage8(cr, 1);
    // State 7 holds off thinking just as an attack does.
    if (c.aiState != ais_ATTACK && c.aiState != 7) ai_Think(cr);
    if (rgn_IdleSoundDue(cr) && mth_Rand() < 10000) rgn_SoundAt(cr, row->walkSound, &cr->sound);
    White(cr);
    if (rgn_IsMovingState(c.aiState)) {
        ai_SteerToTarget(cr);
        rgn_MovePose(cr, 36);
        rgn_StopWithin(cr, 3072, true);
        ai_UpdateAttackToken(cr, 0);
        ai_AvoidWaterAndDrops(cr, 3686);
        return;
    }
    if (c.aiState != ais_ATTACK) return;
    if (a->animState != ais_ATTACK) {
        if (!MayStrike(cr)) return;
        // gHeroObject needs no test here, because MayStrike has just refused if there was no hero.
        rgn_StartAttack(cr, gHeroObject->pos);
    }
    // A blow in every frame the sword is down.
    if (FrameOf(cr) == 2) rgn_HitBox(cr, "W_TSKELETON");
    rgn_EndAttack(cr);
}

// --- Casandra ----------------------------------------------------------------------------------

static void FadeDark(GameObject* cr)
{
    const i32 step = frm_Scale(16);
    // Each channel stops at zero; a plain subtraction would wrap a dark byte to a bright one, such
    // as 10 - 16 to 250.
    for (int k = 0; k < 3; k++) cr->colour[k] = (u8)(cr->colour[k] > step ? cr->colour[k] - step : 0);
}

void twr_UpdateCasandra(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    FrameCreatureArea* a = rgn_Frame(cr);
    CreatureArea& c = a->creature;
    if (c.aiState != ais_ATTACK) ai_Think(cr);
    if (rgn_IsMovingState(c.aiState)) {
        if (row->anims[MOVE] >= 0) cr->visual.sprite.anim.anim = row->anims[MOVE];
        cr->speed = Walk(row);
        a->animState = ais_CHASE;
        // Covers a charge that was left early: a box still carried must not stay with her while
        // she moves.
        rgn_DropCarried(cr);
        if (cr->colour[0] < 17)
            cr->colour[0] = cr->colour[1] = cr->colour[2] = 0;
        else
            FadeDark(cr);
        // She has no radius while moving; the attack branch gives her 1024 again.
        cr->radius = 0;
        ai_SteerKeepDistance(cr, rgn_HeroDistance(cr), 4096);
        ai_AvoidWater(cr, 4096);
        return;
    }
    if (c.aiState != ais_ATTACK) return;
    cr->radius = 1024;
    if (gHeroObject) {
        // The turn is limited to 128 a step either way, so a hero 500 units off her heading is
        // followed gradually, while one 60 off is faced in a single step.
        const int turn = Clamp(ai_WrapAngle(ai_GetTargetHeading(cr->pos, gHeroObject->pos) - cr->yaw), -128, 128);
        cr->yaw = (u16)((cr->yaw + frm_Scale(turn)) & 4095);
    }
    if (a->carried) {
        // The box does not follow by itself, so it is put 1024 ahead of her in every update of the
        // attack.
        i32 at[3];
        rgn_Ahead(cr, 1024, at);
        PlaceAt(a->carried, at);
    }
    if (a->animState != ais_ATTACK) {
        cr->speed = (i16)(4 * Walk(row));
        // At 16 a step the 480 lasts 30 steps. This first update only starts the charge and
        // returns, so counting begins with the next one.
        a->timer = 480;
        a->animState = ais_ATTACK;
        rgn_SoundAt(cr, row->walkSound, nullptr);
        ai_AvoidWater(cr, 4096);
        return;
    }
    // The box comes a fifth into the charge.
    if (a->timer < 384 && !a->carried) {
        if (GameObject* box = crt_SpawnHitBox(cr)) {
            box->pos[1] -= 2048;
            box->prevPos[1] = box->pos[1];
            box->yaw = cr->yaw;
            box->speed = cr->speed;
            box->attack = rul_FindAttack("W_CASANDRA");
            // Far longer than the charge, so the box is not left to run out: the moving branch,
            // the end of the fade and twr_OnCasandraDeath each call rgn_DropCarried.
            box->life = 32768;
            rgn_CarryHitBox(cr, box);
        }
    }
    if (a->timer > 0) {
        a->timer = (i16)(a->timer - frm_Scale(16));
        // Only the right protection shows her.
        if (hero_Protection() == 1)
            for (int k = 0; k < 3; k++) {
                // Values from 240 up snap to 255, so a later step cannot wrap the byte: 224 + 16 =
                // 240 is stored as 255.
                const i32 v = cr->colour[k] + frm_Scale(16);
                cr->colour[k] = (u8)(v >= 240 ? 255 : v);
            }
    } else if (cr->colour[0] > 16) {
        // The attack goes on through this fade: from 255 it takes 15 steps of 16 to reach 15. If
        // she was never lit, the branch is skipped and the charge ends as soon as the timer runs
        // out.
        FadeDark(cr);
    } else {
        cr->colour[0] = cr->colour[1] = cr->colour[2] = 0;
        c.aiState = ais_CHASE;
        rgn_DropCarried(cr);
    }
    ai_AvoidWater(cr, 4096);
}

void twr_OnCasandraDeath(GameObject* cr) { rgn_DropCarried(cr); }

// --- the stone gargoyle ------------------------------------------------------------------------

void twr_UpdateGargoyle(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    FrameCreatureArea* a = rgn_Frame(cr);
    CreatureArea& c = a->creature;
    if (c.aiState != ais_ATTACK) ai_Think(cr);
    if (rgn_IdleSoundDue(cr) && mth_Rand() < 10000) rgn_SoundAt(cr, row->walkSound, &cr->sound);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_MovePose(cr, 64);
        rgn_Hover(cr);
        cr->speed = Walk(row);
        ai_SteerToTarget(cr);
        // The box lives on by its own life.
        a->carried = nullptr;
        return;
    }
    if (c.aiState != ais_ATTACK) return;
    if (a->animState != ais_ATTACK) {
        if (!MayStrike(cr)) return;
        // The heading is set once, at the start, and nothing here steers during the swoop, so a
        // hero who steps aside is not followed.
        cr->yaw = (u16)(ai_GetTargetHeading(cr->pos, gHeroObject->pos) & 4095);
        cr->speed = (i16)(2 * Walk(row));
        a->animState = ais_ATTACK;
        a->timer = 240;
        if (row->anims[ATTACK] >= 0) cr->visual.sprite.anim.anim = row->anims[ATTACK];
        if (GameObject* box = crt_SpawnHitBox(cr)) {
            box->yaw = cr->yaw;
            box->attack = rul_FindAttack("W_GARGOYLE");
            // The same figure as the swoop's timer. The moving branch only forgets the box and
            // does not remove it, so it needs a short life of its own.
            box->life = 240;
            rgn_CarryHitBox(cr, box);
        }
        rgn_SoundAt(cr, row->attackSound, nullptr);
    }
    // The swoop's box rides under it.
    if (a->carried) {
        const i32 at[3] = { cr->pos[0], cr->pos[1] - 2048, cr->pos[2] };
        PlaceAt(a->carried, at);
    }
    a->timer = (i16)(a->timer - frm_Scale(16));
    // The test is for below zero: at 16 a step, 240 reaches 0 after 15 steps and the 16th ends the
    // swoop.
    if (a->timer < 0) {
        c.aiState = ais_CHASE;
        cr->speed = Walk(row);
    }
}

// --- the snow creatures ------------------------------------------------------------------------

// What the three share: counted in counter 0, deciding every frame, a touch makes them decide again,
// the walk sound while chasing.
static void SnowFrame(GameObject* cr, const CreatureType* row, bool sound)
{
    rgn_CountCourage(cr, 0, 0);
    ai_Think(cr);
    // ai_Think has already run in this update, so the new decision comes in the next one.
    if (cr->flagsA & ofa_TOUCHING) cr->area.creature.thinkTimer = -1;
    if (sound && cr->area.creature.aiState == ais_CHASE && rgn_IdleSoundDue(cr))
        rgn_SoundAt(cr, row->walkSound, &cr->sound);
}

void twr_UpdateYeg(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    FrameCreatureArea* a = rgn_Frame(cr);
    CreatureArea& c = a->creature;
    SnowFrame(cr, row, true);
    cr->height = 3072;
    if (rgn_IsMovingState(c.aiState)) {
        ai_SteerToTarget(cr);
        rgn_MovePose(cr, 32);
        rgn_StopWithin(cr, 4096, false);
        ai_AvoidWaterAndDrops(cr, 3686);
        return;
    }
    if (c.aiState != ais_ATTACK) return;
    if (a->animState != ais_ATTACK) {
        rgn_StartAttack(cr, c.target);
        // The blow lands ahead at once, before the swing has played.
        if (GameObject* box = rgn_HitBox(cr, "W_YEG")) {
            // The box is moved 3072 ahead once, when the attack starts, and is not carried along
            // afterwards.
            i32 at[3];
            rgn_Ahead(cr, 3072, at);
            PlaceAt(box, at);
        }
    }
    rgn_EndAttack(cr);
}

constexpr i32 SNOWMAN_KEPT = 0x10000;   // the first hit points are kept
constexpr i32 SNOWMAN_WAKES = 10240;

void twr_UpdateSnowman(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    FrameCreatureArea* a = rgn_Frame(cr);
    CreatureArea& c = a->creature;
    // The high bit marks the value as taken, so even 0 hit points count as recorded: 300 is kept
    // as 0x1012C. It is written once, so later damage always compares with the first value.
    if (!(a->kept & SNOWMAN_KEPT)) a->kept = SNOWMAN_KEPT | cr->hitPoints;
    // Uses the speed left from the previous update, so a snowman that is standing still makes no
    // walk sound.
    SnowFrame(cr, row, cr->speed != 0);
    if (rgn_IsMovingState(c.aiState)) {
        // Any difference from the first hit points counts as a hit, and a snowman that was hurt
        // keeps moving however far away the hero is. An unhurt one stops again once the hero is
        // 10240 or more away.
        const bool hit = (a->kept & 0xFFFF) != cr->hitPoints;
        if (!hit && rgn_HeroDistance(cr) >= SNOWMAN_WAKES) {
            Still(cr);
            // Makes it decide afresh in each update while it waits, so it reacts as soon as the
            // hero comes near.
            c.thinkTimer = -1;
            return;
        }
        rgn_MovePose(cr, 32);
        rgn_StopWithin(cr, 3072, true);
        ai_SteerToTarget(cr);
        ai_UpdateAttackToken(cr, 0);
        ai_AvoidWaterAndDrops(cr, 3072);
        return;
    }
    if (c.aiState != ais_ATTACK) return;
    if (a->animState != ais_ATTACK) rgn_StartAttack(cr, c.target);
    rgn_StrikeAtFrame(cr, 2, "W_SNOWMAN");
    rgn_EndAttack(cr);
}

static void Snowball(GameObject* cr, const CreatureType* row)
{
    GameObject* m = crt_FireMissileAtHero(cr, 2, 1638, 409);
    if (!m) return;
    i32 at[3];
    rgn_Ahead(cr, 2457, at);
    // Only x and z are taken from the point ahead; the height stays as the missile was fired and
    // is raised by 1024 below.
    m->pos[0] = at[0], m->pos[2] = at[2];
    m->flagsA |= ofa_ROLL;
    const int set = anm_FindSet("SNOWKOBOLD_MISSILE");
    m->visual.sprite.anim.set = (i8)set;
    m->visual.sprite.anim.anim = 0;
    m->attack = rul_FindAttack("W_SNOWKOBOLD");
    m->behave = crt_UpdateFallingMissile;
    m->spin = (i16)(mth_Rand() & 1023);
    m->creatureTimer = 240;   // it flies level this long before it drops
    rgn_SoundAt(cr, row->attackSound, nullptr);
    m->fallSpeed = 0;
    m->pos[1] += 1024;
    // Has to follow both moves, or the shift from the creature to the release point would count as
    // flight in the first frame.
    for (int k = 0; k < 3; k++) m->prevPos[k] = m->pos[k];
    m->visual.sprite.anim.speed = 48;
    m->radius = 409;
    m->height = 2048;
}

void twr_UpdateSnowKobold(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    FrameCreatureArea* a = rgn_Frame(cr);
    CreatureArea& c = a->creature;
    SnowFrame(cr, row, true);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_MovePose(cr, 48);
        rgn_StopWithin(cr, 2048, true);
        ai_SteerKeepDistance(cr, rgn_HeroDistance(cr), 4096);
    }
    // The moving branch above does not return, so this halves the speed it has just set.
    if (c.aiState == ais_ROAM) cr->speed = (i16)(Walk(row) / 2);
    if (c.creatureFlags & 0x1) {
        Still(cr);
        cr->contactMask = 0;
    }
    if (c.aiState != ais_ATTACK) return;
    if (a->animState != ais_ATTACK) {
        if (row->anims[ATTACK] >= 0) cr->visual.sprite.anim.anim = row->anims[ATTACK];
        if (gHeroObject) cr->yaw = (u16)(ai_GetTargetHeading(cr->pos, gHeroObject->pos) & 4095);
        cr->speed = 0;
        cr->visual.sprite.anim.speed = 32;
        // Cleared at the start of each attack, or the kobold would throw only one snowball in its
        // life.
        a->attackDone = 0;
        a->animState = ais_ATTACK;
        rgn_HitBox(cr, nullptr);
        rgn_SoundAt(cr, row->attackSound, nullptr);
    }
    if (FrameOf(cr) == 2 && !a->attackDone) {
        a->attackDone = 1;
        Snowball(cr, row);
    }
    // The attack counts as over once the walk animation is showing again. If the row has no attack
    // animation, the walk may still be set from before, and the attack then ends in the same
    // update it began.
    if (cr->visual.sprite.anim.anim == row->anims[MOVE]) c.aiState = ais_CHASE;
}

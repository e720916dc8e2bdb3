// regions/forest/fort.cpp — the kobold fort: what the chief's death does to its kobolds, its twister
// and Gwen's cage.
#include <cstring>

#include "audio/sound.h"
#include "hero/hero.h"
#include "render/anim.h"
#include "render/model.h"
#include "shell/modes.h"
#include "world/motion.h"

#include "foundation/random.h"
#include "foundation/units.h"
#include "regions/common/frame.h"
#include "regions/common/region.h"
#include "regions/forest/forest.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/objeffect.h"
#include "world/object.h"

// Runs a twister that chases the hero with a column of loose pieces, the chief's walk and attack,
// and the blast that ends the fort. frs_CreateTwister clears the three shared flags, so
// frs_StartTwister has to come after it; from then on each frs_UpdateTwister call goes through
// Hunt. The chief's update raises gKoboldChiefActive, and its death raises gTwisterDissolving, on
// which the twister shrinks, drops its pieces and removes itself. Slots of gTwisterPieces may be
// null, and both ways out empty them.
u8 gTwisterActive;
u8 gTwisterDissolving;
u8 gKoboldChiefActive;
GameObject* gTwisterPieces[TWISTER_PIECES];

// The twister's own record behind its object.
struct TwisterArea {
    i16 smokeTimer, hitTimer;
    // Heading and distance from the axis, one pair for each slot of gTwisterPieces, so index i
    // must mean the same piece in all three arrays.
    u16 angles[TWISTER_PIECES];
    i16 radii[TWISTER_PIECES];
};
// The record is laid over the object's raw area bytes, so a field added to it must still fit
// there.
static_assert(sizeof(TwisterArea) <= sizeof(ObjectClassArea::raw));
static TwisterArea* Twister(GameObject* t) { return reinterpret_cast<TwisterArea*>(&t->area); }
// A piece keeps its sprite set and animation in its record, to be put back every active frame.
struct PieceSkin {
    i8 set, anim;
};
static PieceSkin* Skin(GameObject* p) { return reinterpret_cast<PieceSkin*>(&p->area); }

constexpr i32 PUSH = 64;          // the most the twister moves a frame on each axis
constexpr i32 SPIN_REACH = 4096;  // a hero standing nearer is spun
constexpr i32 HOVER = 2048;       // above the hero

// Takes a 64-bit difference so that subtracting two far apart 32-bit positions can't overflow.
// With a limit of 64, a gap of 200 gives 64 and a gap of -30 stays -30.
static i32 Clamp(i64 v, i32 most) { return i32(v > most ? most : v < -most ? -most : v); }

GameObject* frs_CreateTwister(int, const i32 pos[3], const char*, int, const char*)
{
    if (!pos) return nullptr;
    GameObject* t = obj_Create(okd_ANIMATED);
    if (!t) return nullptr;
    gTwisterActive = gTwisterDissolving = gKoboldChiefActive = 0;
    t->flagsA = (t->flagsA & ~ofa_GRAVITY) | ofa_CUTSCENE | ofa_LIGHTMODE;
    t->flagsB |= ofb_TWOSIDED | ofb_IMMOVABLE | ofb_MODELSHADOW;
    t->typeMask |= otm_CREATURE;
    // The height passed in pos[1] is ignored: the twister starts on the terrain below the given x
    // and z.
    const i32 y = obj_GetTerrainHeight(pos[0], pos[2], 0);
    t->pos[0] = pos[0], t->pos[1] = y, t->pos[2] = pos[2];
    for (int k = 0; k < 3; k++) t->prevPos[k] = t->pos[k];
    t->ground = t->water = y;
    t->speed = 0;
    t->radius = t->height = 0;
    t->behave = frs_UpdateTwister;
    t->onRemove = frs_RemoveTwister;
    const int set = ren_FindAnimSet("TWISTER");
    t->visual.animated.model = i8(set);
    t->visual.animated.requestedAnim = i8(ren_FindAnim(set, "TWISTER_TWIST"));
    t->visual.animated.animSpeed = 16;
    t->hitPoints = 1000;
    TwisterArea* a = Twister(t);
    *a = TwisterArea{};
    const int leaf = anm_FindSet("LEAF");
    const int log = anm_FindAnim(leaf, "BUCHE");
    for (int i = 0; i < TWISTER_PIECES; i++) {
        // A piece the pool refuses is left out; every loop over the pieces skips it.
        GameObject* p = crt_ThrowRock(t->pos, 0, mth_Rand() & 4095, mth_Rand() & 255);
        gTwisterPieces[i] = p;
        a->angles[i] = u16(mth_Rand() & 4095);
        // Gives -2047 to 2048. A negative radius puts the piece on the opposite side of the axis
        // from its heading.
        a->radii[i] = i16(2048 - (mth_Rand() & 4095));
        if (!p) continue;
        p->visual.sprite.anim.set = i8(leaf);
        p->visual.sprite.anim.anim = i8(log);
        *Skin(p) = { i8(leaf), i8(log) };
        p->flagsA = (p->flagsA | ofa_SHADOW | ofa_CONTACTS | ofa_GROUND | ofa_GRAVITY) & ~ofa_WALKING;
        const u16 s = u16(128 + mth_RandBelow(255));
        p->scale[0] = p->scale[1] = p->scale[2] = s;
        p->spin = i16(256 + (mth_Rand() & 31));
        p->speed = 0;
        // Hunt places the pieces itself, so they get no routine of their own and no lifetime until
        // the twister lets them go.
        p->behave = nullptr;
        p->life = LIFE_ENDLESS;
        p->pos[1] = p->prevPos[1] = obj_GetTerrainHeight(p->pos[0], p->pos[2], 0);
    }
    t->scale[0] = t->scale[1] = t->scale[2] = 0;   // unseen until it hunts
    t->creatureId = gCreatureIdCounter++;
    return t;
}

void frs_StartTwister() { gTwisterActive = 1; }

// Brightens a puff by 8 a call up to a grey of 24, then detaches itself. From 0 it passes 8 and 16
// and is done on the third call; a puff that starts brighter than 24 drops to 24 at once.
void frs_UpdateTwisterSmoke(GameObject* puff)
{
    u8 c = u8(puff->colour[0] + 8 > 24 ? 24 : puff->colour[0] + 8);
    puff->colour[0] = puff->colour[1] = puff->colour[2] = c;
    if (c >= 24) puff->behave = nullptr;
}

static void Hunt(GameObject* t, TwisterArea* a)
{
    const bool menu = (gGameMode & mode_MENU) != 0;
    if (!gTwisterDissolving && !t->sound) frs_PlayAt("TORNADO", 4096, t->pos, &t->sound);
    t->colour[0] = t->colour[1] = t->colour[2] = 128;
    GameObject* hero = gHeroObject;
    if (!menu && hero) {
        // Each axis is limited on its own, so a diagonal chase covers more ground than a straight
        // one. Closer than 64, the step is the exact gap and the twister doesn't overshoot.
        t->pos[0] += Clamp(i64(hero->pos[0]) - t->pos[0], PUSH);
        t->pos[2] += Clamp(i64(hero->pos[2]) - t->pos[2], PUSH);
        // Height follows only while the hero has no fall speed, so a jump or a fall doesn't drag
        // the twister along.
        if (hero->fallSpeed == 0) t->pos[1] += Clamp(i64(hero->pos[1]) + HOVER - t->pos[1], PUSH);
    }
    t->yaw = u16((t->yaw + 512) & 4095);
    a->smokeTimer = mth_ClampS16(i32(a->smokeTimer) - 16);
    if (a->smokeTimer < 0) {
        GameObject* puff = obj_CreateSmokePuff(t->pos, u16(350 + mth_RandBelow(256)), u16(350 + mth_RandBelow(256)));
        if (puff) {
            puff->pos[1] = t->pos[1] - HOVER;
            puff->yaw = u16(mth_Rand() & 4095);
            puff->speed = i16(mth_Rand() & 255);
            puff->spin = i16(mth_Rand() & 255);
            puff->area.raw[0] = 1;
            puff->behave = frs_UpdateTwisterSmoke;
        }
        a->smokeTimer = 9;
    }
    a->hitTimer = mth_ClampS16(i32(a->hitTimer) - 16);
    if (!menu && a->hitTimer < 0) {
        if (GameObject* box = crt_SpawnHitBox(t)) box->attack = rul_FindAttack("W_TWISTER");
        // From 96 the timer takes seven calls of 16 to get below zero (96, 80, ... 0, -16), so a
        // hit box comes on every seventh call. In the menu it counts on but spawns nothing.
        a->hitTimer = 96;
    }
    for (int i = 0; i < TWISTER_PIECES; i++) {
        GameObject* p = gTwisterPieces[i];
        if (!p) continue;
        const u16 h = a->angles[i];
        p->pos[0] = t->pos[0] + a->radii[i] * ang_Sin(h) / 4096;
        p->pos[2] = t->pos[2] - a->radii[i] * ang_Cos(h) / 4096;
        // Pieces are stacked 409 apart from 2048 below the twister's centre: piece 0 is at the
        // bottom, piece 5 at -2048 + 2045, just under the centre.
        p->pos[1] = t->pos[1] - HOVER + 409 * i;
        a->angles[i] = u16((h + ((mth_Rand() + 32) & 255)) & 4095);
        p->scale[0] = p->scale[1] = p->scale[2] = 256;
        p->visual.sprite.anim.set = Skin(p)->set;
        p->visual.sprite.anim.anim = Skin(p)->anim;
    }
    if (hero && hero->speed == 0) {
        // Only the horizontal distance counts. It is compared squared, in 64 bits, because the
        // squares of map distances can exceed 32 bits.
        const i64 dx = i64(hero->pos[0]) - t->pos[0], dz = i64(hero->pos[2]) - t->pos[2];
        if (dx * dx + dz * dz < i64(SPIN_REACH) * SPIN_REACH) hero->yaw = u16((hero->yaw + mth_RandBelow(1024)) & 4095);
    }
}

// Hunt still runs while dissolving, so the pieces keep circling as the twister shrinks. Before the
// start, the pieces are held at scale zero and nothing moves.
void frs_UpdateTwister(GameObject* t)
{
    TwisterArea* a = Twister(t);
    if (gTwisterActive == 1) Hunt(t, a);
    if (!gTwisterDissolving) {
        if (gTwisterActive != 1) {
            t->speed = 0;
            for (GameObject* p : gTwisterPieces)
                if (p) p->scale[0] = p->scale[1] = p->scale[2] = 0;
        } else {
            t->scale[0] = t->scale[1] = t->scale[2] = 256;
        }
        t->ground = t->pos[1];
        return;
    }
    // Signed, so that the step below zero can be seen instead of wrapping. From 256 the scale
    // reaches 0 on the 16th call and the 17th removes the twister; one that never hunted goes on
    // the first.
    const i32 s = i32(t->scale[0]) - 16;
    t->ground = t->pos[1];
    if (s >= 0) {
        t->scale[0] = t->scale[1] = t->scale[2] = u16(s);
        return;
    }
    t->flagsA |= ofa_CUTSCENE | ofa_REMOVED;
    frs_StopLoop(&t->sound);
    for (GameObject*& p : gTwisterPieces) {
        if (!p) continue;
        // Overwrites the other flags, leaving the piece to gravity and a finite life. Clearing the
        // slot afterwards keeps frs_RemoveTwister from deleting pieces that are still falling.
        p->flagsA = ofa_GRAVITY;
        p->life = 480;
        p = nullptr;
    }
}

// Removal without dissolving takes the pieces along, since they have an endless life and nothing
// else here would end them.
void frs_RemoveTwister(GameObject* t)
{
    frs_StopLoop(&t->sound);
    for (GameObject*& p : gTwisterPieces) {
        if (p) p->flagsA |= ofa_REMOVED;
        p = nullptr;
    }
}

constexpr u32 ofb_CHIEF = ofb_IMMOVABLE;
constexpr int MOVE = 1, ATTACK = 2;   // the row slots of the creature animations
constexpr int ATTACK_CYCLES = 3;

static void CountDown(i16& timer) { timer = mth_ClampS16(i32(timer) - frm_Ticks()); }

// The chief keeps its start height in the leap word, its first frame in the mode byte, its attack
// cycle in struck2 and the cycles done in struck. It stands at its start height whatever the ground.
void frs_UpdateKoboldChief(GameObject* cr)
{
    cr->flagsB |= ofb_CHIEF;
    gKoboldChiefActive = 1;
    ForestCreatureArea* a = frs_Creature(cr);
    CreatureArea& c = a->creature;
    if (!a->mode) {
        a->mode = 1;
        // Taken once, on the first call, while mode is still 0; later calls put the chief back at
        // this height before anything else.
        a->leapt = u32(cr->ground);
    }
    cr->pos[1] = i32(a->leapt);
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    if (c.thinkTimer > 0) {
        CountDown(c.thinkTimer);
    } else {
        ai_PlanWander(cr);
        c.thinkTimer = i16(row->rule->thinkTime + mth_RandBelow(32));
    }
    // The timer is at or above thinkTime only shortly after a new plan, because up to 31 random
    // ticks are added. That keeps the walk sound near the start of a plan, and a sound still held
    // in cr->sound blocks another.
    if (c.thinkTimer >= row->rule->thinkTime && !cr->sound && c.aiState == ais_CHASE && cr->speed != 0)
        rgn_Sound3D(row->walkSound, 4096, cr, &cr->sound);
    // attackTimer picks the phase: zero or more is walking, below zero is attacking. The walk
    // counts it down and the last swing refills it.
    if (c.attackTimer >= 0) {
        a->prevState = c.aiState;
        rgn_SetAnim(cr, row, MOVE);
        cr->visual.sprite.anim.speed = 48;
        cr->speed = i16(row->rule->walkSpeed);
        ai_SteerToTarget(cr);
        i32 ahead[3], ground;
        rgn_Ahead(cr, 1024, ahead);
        obj_GetGroundAndWater(ahead, &ground);
        const bool drop = i64(ground) < i64(cr->pos[1]) - 2048;
        // A boundary cell ahead counts only if the chief isn't already standing in one; otherwise
        // it could never walk back out.
        const bool edge = ai_GetCellFlags(ahead, CELL_BOUNDARY) && !ai_GetCellFlags(cr->pos, CELL_BOUNDARY);
        if (drop || edge) {
            c.aiState = ais_ROAM;
            cr->speed = 16;
            cr->visual.sprite.anim.speed = 16;
            // The timer is refilled above whenever it is zero or less, so it is negative here only
            // on the call whose countdown overshot, such as 3 - 16 = -13. The chief thus turns
            // once per plan, 128 of 4096 units to either side, and doesn't jitter every frame.
            if (c.thinkTimer < 0) cr->yaw = u16((cr->yaw + ((mth_Rand() & 1) ? 128 : -128)) & 4095);
        }
        CountDown(c.attackTimer);
        return;
    }
    // Three swings with no strike of their own, then the walk again.
    if (!a->struck2) {
        rgn_SetAnim(cr, row, ATTACK);
        cr->visual.sprite.anim.speed = 64;
        a->prevState = ais_ATTACK;
        cr->speed = 0;
        a->struck = 0;
        a->struck2 = 1;
        return;
    }
    if (rgn_InAnim(cr, row, ATTACK)) return;
    // Reached only when a swing has ended: counts 1 and 2 start the next swing, 3 closes the
    // cycle.
    if (++a->struck >= ATTACK_CYCLES) {
        a->struck2 = 0;
        c.attackTimer = mth_ClampS16(row->rule->attackTime);
        return;
    }
    rgn_SetAnim(cr, row, ATTACK);
}

// The fort falls: Gwen's rescue (or the door again), the twister dissolves and, when the chief has
// run, every kobold of the fort explodes.
void frs_KoboldChiefDeath(GameObject*)
{
    frs_CheckKoboldDoor();
    // Only a flag: the twister acts on it in its own next update, and this holds even if the chief
    // never ran.
    gTwisterDissolving = 1;
    if (gKoboldChiefActive != 1) return;
    for (GameObject& o : gObjectPool) {
        if (!o.kind || (o.flagsA & (ofa_REMOVED | ofa_DEAD)) || !(o.typeMask & otm_CREATURE)) continue;
        // Matches by the first six letters, so longer names that begin with KOBOLD are caught too.
        if (!o.name || std::strncmp(o.name, "KOBOLD", 6) != 0) continue;
        o.flagsA = ofa_CUTSCENE | ofa_DEAD;
        GameObject* blast = obj_SpawnExplosion(o.pos, mth_RandBelow(3), mth_RandBelow(3));
        if (blast) blast->flagsA |= ofa_CUTSCENE;
    }
}

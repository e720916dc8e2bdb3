// regions/volcano/boss.cpp — the volcano's boss table: the wyrm of map 4 with the rows its head and
// ears take, and the small wyrm in the dungeon walls that spits volleys of three fireballs while the
// hero stands in its fire zones and leaves its wreck when it bursts.
#include <cstring>

#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/bow.h"
#include "hero/hero.h"
#include "regions/common/frame.h"
#include "regions/volcano/volcano.h"
#include "render/model.h"
#include "shell/rules.h"
#include "world/creature.h"
#include "world/objeffect.h"
#include "world/object.h"
#include "world/trigger.h"

// Objects are made by key through one static table, whose rows can name a hook that builds the
// object. The small wyrm's hook looks up its own row, puts the rule into it and installs the
// update and death hooks. Each update then paces the volleys with two values kept in the wyrm's
// area, a countdown and the number of the next ball. A ball carries its own update, which lets it
// pass walls at first and ends it in sparks and a sound when it hits something.
constexpr int WYRM_CLASS = 37;   // no creature id
constexpr int FIREBALL_SPEED = 600;
constexpr i16 VOLLEY_GAP = 96;
constexpr i32 TERRAIN_AFTER = 409600;   // life x speed left when the fireball starts meeting walls
constexpr u32 SMALL_FLAGS_B = 0x90000;
constexpr u32 SMALL_CLEAR_A = 0x5400;
constexpr u32 SMALL_TYPE_MASK = otm_CREATURE;
constexpr u32 SMALL_CONTACTS = 4096;
constexpr u32 BOSS_FLAGS_C = 0x3E000000;
constexpr u16 SMALL_RADIUS = 2048, SMALL_HEIGHT = 2867;
constexpr u32 BURST_CLEAR_A = ofa_CONTACTS | ofa_TERRAIN | ofa_BLOCKED | ofa_TOUCHING;
constexpr u32 SPARK_CLEAR_A = 0x4400, SPARK_SET_A = 0x124;
constexpr u32 GREY_SPARKS = 0x1202020;
constexpr int BURST_PITCH = 3584, BURST_VOLUME = 110;

static CreatureType Row(const char* key, CreatureCreateHook create)
{
    return rgn_CreatureRow(key, "", WYRM_CLASS, 0, create, nullptr, nullptr);
}

// The head's and the ears' rows are never asked for by key: the wyrm makes them with its own.
static CreatureType sBosses[] = {
    Row("V_WYRM", vlc_CreateWyrm),
    Row("V_WYRM_EAR", nullptr),
    Row("V_WYRM_HEAD", nullptr),
    Row("VS_WYRM_EX", vlc_CreateSmallWyrm),
    rgn_CreatureEndRow(),
};

CreatureType* vlc_GetBossTable() { return sBosses; }

GameObject* vlc_CreateBoss(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sBosses, key, pos, animName);
}

// The scan stops at the row whose key is null, so the end row must stay last in sBosses.
static CreatureType* BossRow(const char* key)
{
    for (CreatureType* r = sBosses; r->key; r++)
        if (std::strcmp(r->key, key) == 0) return r;
    return nullptr;
}

// --- what the wyrms' missiles share ------------------------------------------------------------------

static i32 Share(i32 range, i32 base) { return i32(i64(mth_Rand()) * range / 32768) + base; }

// The colour word is taken apart from its low byte up: three colour bytes, then the blend mode on
// top. GREY_SPARKS, 0x1202020, gives 32, 32, 32 and blend 1. A sprite that can't be made is
// skipped and the rest are still tried.
void vlc_WyrmSparks(const GameObject* source, int set, int anim, u32 colourWord, bool flat, int count)
{
    const i32 s = source->scale[0];
    for (int i = 0; i < count; i++) {
        GameObject* e = obj_Create(okd_SPRITE);
        if (!e) continue;
        e->colour[0] = u8(colourWord), e->colour[1] = u8(colourWord >> 8), e->colour[2] = u8(colourWord >> 16);
        e->blend = u8(colourWord >> 24);
        e->flagsA = (e->flagsA & ~SPARK_CLEAR_A) | SPARK_SET_A;
        for (int k = 0; k < 3; k++) e->pos[k] = e->prevPos[k] = source->pos[k];
        e->visual.sprite.anim.set = i8(set);
        e->visual.sprite.anim.anim = i8(anim);
        e->range = 0;
        e->visual.sprite.anim.speed = i16(16 + (mth_Rand() & 7));
        e->scale[0] = e->scale[1] = u16(s / 2 + i64(mth_Rand()) * s / 4 / 32768);
        e->roll = u16(mth_Rand());
        // The draw adds 0 to 2047 and the constant 1024 more, so the sparks fan over half a turn
        // centred opposite to the source's heading.
        e->yaw = u16((source->yaw + mth_Rand() / 16 + 1024) & 4095);
        e->pitch = u16((source->pitch + mth_Rand() / 16 + 1024) & 4095);
        e->speed = i16(Share(48, 16));
        e->fallSpeed = i16(Share(48, 16));
        if (flat) e->radius = e->height = 0;
    }
}

void vlc_WyrmBurstSound(const i32 pos[3])
{
    snd_PlaySound(snd_FindSound("VBOSS_BALLHIT"), BURST_PITCH + (mth_Rand() & 1023), BURST_VOLUME, -1, sndf_3D, pos,
                  nullptr);
}

// --- the small wyrm -----------------------------------------------------------------------------------

GameObject* vlc_CreateSmallWyrm(int, const i32 pos[3], const char*, int, const char*)
{
    CreatureType* row = BossRow("VS_WYRM_EX");
    // Without its rule there are no dice for its hit points and no pause between volleys.
    CreatureRule* rule = rul_FindCreature("V_WYRM_EX");
    if (!row || !pos || !rule) return nullptr;
    GameObject* w = obj_Create(okd_RIGID);
    if (!w) return nullptr;
    w->flagsB |= SMALL_FLAGS_B;
    w->bloodColour = 1;
    // The row's key differs from the rule's, so the rule is stored by hand; the update reads the
    // pause between volleys from it.
    row->rule = rule;
    w->hitPoints = u16(obj_RollDice(rule->hitDice, 0));
    std::memset(&w->area.creature, 0, sizeof w->area.creature);
    w->flagsA = (w->flagsA & ~SMALL_CLEAR_A) | ofa_ACTIVE;
    w->typeMask = SMALL_TYPE_MASK;
    w->contactMask = SMALL_CONTACTS;
    w->flagsC |= BOSS_FLAGS_C;
    for (int k = 0; k < 3; k++) w->pos[k] = w->prevPos[k] = pos[k];
    w->ground = pos[1];
    w->range = 0;
    w->speed = 0;
    w->radius = SMALL_RADIUS;
    w->height = SMALL_HEIGHT;
    w->creatureId = 0xFFFF;
    w->area.creature.creatureType = row;
    w->visual.rigid.model = i16(ren_FindModel("WYRM_EX"));
    w->onRemove = nullptr;
    w->behave = vlc_UpdateSmallWyrm;
    w->onDeath = vlc_OnSmallWyrmDeath;
    return w;
}

// Fireball n of a volley from its mouth point: the lowest ahead, the highest straight up.
static void SpitFireball(const GameObject* w, int n)
{
    const u16 angles[3] = { w->yaw, w->pitch, w->roll };
    GameObject* f = wpn_ShootFireball(w->pos, angles, FIREBALL_SPEED);
    if (!f) return;
    // The ball starts at the wyrm in its wall and could burst there at once, so walls are ignored
    // until its own update sets the flag again.
    f->flagsA &= ~ofa_TERRAIN;
    f->behave = vlc_UpdateSmallWyrmFireball;
    f->attack = rul_FindAttack("W_WYRM_EX");
    const i32 s = ang_Sin(-int(w->yaw)), c = ang_Cos(-int(w->yaw));
    static const struct {
        i32 ahead, up;
    } kMouths[3] = { { 1843, 1024 }, { 1024, 3276 }, { 0, 4710 } };
    const i32 ahead = kMouths[n].ahead;
    // At yaw 0 the sine is 0 and the cosine 4096, so ball 0 starts 1843 towards negative z, 1024
    // up and 1024 along x.
    f->pos[0] = w->pos[0] - ahead * s / 4096 + 1024;
    f->pos[1] = w->pos[1] + kMouths[n].up;
    f->pos[2] = w->pos[2] - ahead * c / 4096;
    for (int k = 0; k < 3; k++) f->prevPos[k] = f->pos[k];
}

void vlc_UpdateSmallWyrm(GameObject* w)
{
    FrameCreatureArea* a = rgn_Frame(w);
    i16& timer = a->creature.attackTimer;
    const bool inZone = trg_IsObjectInZone("_WYRMFIRE1", gHeroObject) || trg_IsObjectInZone("_WYRMFIRE2", gHeroObject);
    // attackDone is the index of the next ball, 0 to 2, and goes straight into kMouths. It is kept
    // when the hero leaves the zones, so a broken volley resumes with the ball that was due.
    if (inZone && timer < 0 && a->attackDone <= 2) {
        SpitFireball(w, a->attackDone);
        if (a->attackDone < 2) {
            timer = VOLLEY_GAP;
            a->attackDone++;
        } else {
            a->attackDone = 0;
            const CreatureType* row = w->area.creature.creatureType;
            timer = row && row->rule ? i16(row->rule->attackTime) : 0;
        }
    }
    // Counting comes after the shot, so a fresh pause already loses this update's ticks; it runs
    // while the hero is outside the zones as well.
    timer = i16(timer - frm_Ticks());
}

void vlc_UpdateSmallWyrmFireball(GameObject* f)
{
    // At speed 600 the limit is 409600 / 600 = 682, so walls count once less life than that is
    // left. The speed test also keeps the division from a zero.
    if (f->speed > 0 && f->life < TERRAIN_AFTER / f->speed) f->flagsA |= ofa_TERRAIN;
    if ((f->flagsA & ofa_TOUCHING) && obj_GetContacts(1, f)) obj_ApplyHit(gTargetList[0].object, f, nullptr, 4096, 0);
    if (!(f->flagsA & (ofa_BLOCKED | ofa_TOUCHING))) return;
    // The ball is only marked for removal here, so its position and emitter can still be read for
    // the sparks below.
    f->flagsA = (f->flagsA & ~BURST_CLEAR_A) | ofa_REMOVED;
    const SpriteEmitter* e = f->visual.emitter;
    vlc_WyrmSparks(f, e ? e->spriteSet : gExplosionSet, e ? e->anim : 0, GREY_SPARKS, false, 8);
    vlc_WyrmBurstSound(f->pos);
}

void vlc_OnSmallWyrmDeath(GameObject* w)
{
    // A wreck that can't be made is simply left out; the wyrm is still removed and still explodes.
    if (GameObject* wreck = obj_Create(okd_RIGID)) {
        wreck->typeMask = 0;
        wreck->contactMask = 0;
        wreck->flagsA = (wreck->flagsA & ~SMALL_CLEAR_A) | ofa_ACTIVE;
        wreck->flagsB |= ofb_IMMOVABLE;
        for (int k = 0; k < 3; k++) wreck->pos[k] = wreck->prevPos[k] = w->pos[k];
        wreck->ground = w->pos[1];
        wreck->range = 0;
        wreck->speed = 0;
        wreck->visual.rigid.model = i16(ren_FindModel("WYRM_EX_DEAD"));
    }
    w->flagsA |= ofa_REMOVED;
    obj_SpawnExplosion(w->pos, 4, 3);
}

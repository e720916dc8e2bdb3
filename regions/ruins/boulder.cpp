// regions/ruins/boulder.cpp — the boulder of map 2: a giant of rock that sleeps until the boulder run
// wakes it, then turns on the spot to the hero and pounds out a shock wave, punches with both fists
// and shakes the ground, or roars and throws rocks. Its fists take the blows for it; a fire pit of its
// hall sends fire skulls while it fights. Beaten, it crumbles and stays as broken rock.
#include <cstring>

#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "hero/spells.h"
#include "regions/common/region.h"
#include "regions/ruins/ruins.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/modeldraw.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "ui/quickslot.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/timer.h"

// Runs one boss fight from the making of its objects to the rock left behind, with its shared
// state in gBoulderFight. Updates wait in Wake until the fight starts; from then on Choose picks
// an action, its handler plays it through, and TakeBlows moves the fists and settles the damage. A
// handler knows its attack is over when the requested animation is no longer its own, and then
// hands back to ACT_TURN. Drawing the model fills the capture points that place fists, wave, rocks
// and eye glow. Pool records can be reused, so the fists and the crumble timer compare serials
// before touching an object.
BoulderFight gBoulderFight;
const i32 kBoulderPit[3] = { 11059, 2048, 128614 };

constexpr u32 BOULDER_IMMUNE = ofc_NOFREEZE | ofc_NOVORTEX;
constexpr i32 THROW_RANGE = 16384;
// Choose counts this down by frm_Scale(16) and picks again only below zero. Where that gives 16,
// 1200 needs 76 updates, because zero still counts as waiting.
constexpr i32 DECISION_TICKS = 1200;
constexpr i16 BAR_DELAY = 1440;
constexpr int POUNDS = 8;
constexpr int ROCKS = 10;
constexpr u8 HIT_FLASH = 192;
constexpr i32 PIT_REACH = 26624;     // the hero this near the boulder keeps the pit going
constexpr i32 SKULL_REACH = 24576;   // and this near the pit lets a skull out
constexpr i32 FIRE_SIZE = 8192;
constexpr int CRUMBLE_MS = 480, STOP_MS = 1440, BAR_HIDE_MS = 2500;
constexpr u16 DEATH_EXPERIENCE_TICKS = 2400;
// The order matters: rui_ChooseBoulderAction adds 1 to a roll of 0 to 2 and expects to land on
// pound, punch or throw.
enum : u8 { ACT_TURN, ACT_POUND, ACT_PUNCH, ACT_THROW };

static ModelAnimState& Model(GameObject* o) { return o->visual.animated; }
// Tests the animation asked for, not the keyframe reached. The attack handlers rely on this to
// notice that their animation has been replaced.
static bool InAnim(GameObject* o, int which) { return Model(o).requestedAnim == gBoulderAnims[which]; }
static void SetAnim(GameObject* o, int which) { Model(o).requestedAnim = gBoulderAnims[which]; }
static void Sound(GameObject* at, const char* name, i16 pitch) { rgn_Sound3D(snd_FindSound(name), pitch, at, nullptr); }
// Played only while the handle is empty; the sound system empties it when the sound ends.
static void Bound(GameObject* at, const char* name, i16 pitch, SoundChannel** handle)
{
    if (!*handle) rgn_Sound3D(snd_FindSound(name), pitch, at, handle);
}
// Point 0 is where rocks leave, 1 and 2 are the eyes, 3 and 4 the two fists; the shock wave also
// starts from point 3.
static const i32* Point(int i) { return gBoulderFight.capture.points[i]; }
// Sets the previous position as well, so the jump leaves no difference between the two that could
// read as movement.
static void PlaceAt(GameObject* o, const i32 at[3])
{
    for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = at[k];
}

// Gives a fist only while its pool record is still the same object. A record that is free or
// carries another serial clears the stored pointer, so callers need only test for null.
static GameObject* Fist(int i)
{
    GameObject* f = gBoulderFists[i];
    if (f && (!f->kind || f->serial != gBoulderFight.fistSerials[i])) f = gBoulderFists[i] = nullptr;
    return f;
}

static void SetFistAttacks(AttackRule* first, AttackRule* second)
{
    if (GameObject* f = Fist(0)) f->attack = first;
    if (GameObject* f = Fist(1)) f->attack = second;
}

// The table ends at a row with a null key, which stops the search; null means the boulder has no
// row.
static CreatureType* BossRow()
{
    for (CreatureType* row = gRuinsBosses; row->key; row++)
        if (std::strcmp(row->key, "R_BOULDER") == 0) return row;
    return nullptr;
}

int rui_BoulderExperience(int experience, int heroLevel, int ruleLevel)
{
    // Each level the hero stands above the rule takes off a third of the experience, and each
    // level below adds a third. With 300 points, two levels above gives 300 - 200 = 100, one below
    // gives 400, and from three above nothing is left.
    const int d = heroLevel - ruleLevel;
    const int e = experience + -(d * experience) / 3;
    return e < 0 ? 0 : e;
}

int rui_ChooseBoulderAction(i32 distance, int rand)
{
    // For rand from 0 to 32767 the product shifts down to 0, 1 or 2: 10922 still gives 0 and so a
    // pound, 10923 gives a punch, 21846 a throw. Beyond THROW_RANGE the roll is not used.
    return distance > THROW_RANGE ? ACT_THROW : 1 + ((rand * 3) >> 15);
}

// --- creation ----------------------------------------------------------------------------------

static GameObject* MakeFist(CreatureType* row, int i)
{
    GameObject* f = obj_Create(okd_SENSOR);
    // Stored before the null check, so a failed creation leaves an empty slot, which Fist reports
    // as no fist.
    gBoulderFists[i] = f;
    if (!f) return nullptr;
    row->rule = rul_FindCreature(row->key);
    std::memset(&f->area.creature, 0, sizeof f->area.creature);
    f->creatureId = 0xFFFF;
    f->area.creature.creatureType = row;
    // FIST_HP is a mark to measure from, not a life to use up: TakeBlows takes whatever is missing
    // from the boulder and fills the fist again.
    f->hitPoints = FIST_HP;
    f->flagsA |= ofa_GROUND | ofa_CONTACTS;
    f->typeMask = otm_KNOCKALL | otm_CREATURE;
    f->flagsC |= BOULDER_IMMUNE;
    f->radius = 1638;
    f->height = 2048;
    f->contactMask = otm_HERO;
    f->onRemove = rui_KeepBoulderFist;
    f->life = LIFE_ENDLESS;
    std::memset(&f->visual, 0, sizeof f->visual);
    const i32 zero[3] = {};
    // Only a first place. TakeBlows puts the fist on its captured point, and that runs only once
    // the fight is on.
    PlaceAt(f, zero);
    f->bloodColour = -1;
    gBoulderFight.fistSerials[i] = f->serial;
    return f;
}

GameObject* rui_CreateBoulderBoss(int, const i32 pos[3], const char*, int, const char*)
{
    BoulderFight& f = gBoulderFight;
    // The pit's state and timer are carried over the reset below, so its fire cycle goes on where
    // it stood when a boulder is made anew.
    const u8 pitState = f.pitState;
    const i16 pitTimer = f.pitTimer;
    f = BoulderFight{};
    f.pitState = pitState;
    f.pitTimer = pitTimer;
    f.eyeBrightness = 256;
    f.fireSprite = anm_FindSprite("PARTICLE_BIGFIRE");
    // Cleared before the early returns, so a failed creation leaves no pointers to objects of an
    // earlier fight.
    gBoulder = gBoulderEyes = gBoulderFists[0] = gBoulderFists[1] = nullptr;
    CreatureType* row = BossRow();
    // Without its rule there are no dice for its hit points: no boulder.
    CreatureRule* rule = rul_FindCreature("R_BOULDER");
    if (!row || !rule || !pos) return nullptr;
    GameObject* b = obj_Create(okd_ANIMATED);
    if (!b) return nullptr;
    row->rule = rule;
    std::memset(&b->area.creature, 0, sizeof b->area.creature);
    b->area.creature.creatureType = row;
    i32 hp = obj_RollDice(rule->hitDice, 0);
    // Held to the i16 range, because maxHp and lastHp store the same number as i16 and TakeBlows
    // compares against lastHp.
    if (hp > 32767) hp = 32767;
    b->hitPoints = u16(hp);
    f.maxHp = f.lastHp = i16(hp);
    gBoulder = b;
    f.boulderSerial = b->serial;

    b->flagsB |= ofb_IMMOVABLE | ofb_DRAWHOOK;
    b->typeMask |= otm_KNOCKALL | otm_CREATURE;
    b->flagsA = (b->flagsA & ~ofa_TERRAIN) | ofa_CUTSCENE | ofa_WALKING | ofa_CONTACTS | ofa_GROUND;
    // Only x and z are taken from the caller; the height is read from the terrain.
    const i32 at[3] = { pos[0], obj_GetTerrainHeight(pos[0], pos[2], 0), pos[2] };
    PlaceAt(b, at);
    b->ground = at[1];
    b->speed = 0;
    b->gravity = 4096;
    b->fade = 1024;
    b->radius = 3276;
    b->height = 2048;
    b->contactMask = otm_HERO;
    b->range = 0;
    b->flagsC |= BOULDER_IMMUNE;
    b->behave = rui_UpdateBoulderBoss;
    b->onDeath = rui_OnBoulderBossDeath;
    b->onRemove = rui_OnBoulderBossRemoved;

    // The names must stay in the order of the bda_ indices, since InAnim and SetAnim look up
    // gBoulderAnims by them.
    static const char* const kAnims[BOULDER_ANIMS] = { "BOULDER_STAND", "BOULDER_ATTACK", "BOULDER_ATTACKB",
                                                       "BOULDER_LOUGH", "BOULDER_ROAR",   "BOULDER_WAKEUP",
                                                       "BOULDER_DIE" };
    const int set = ren_FindAnimSet("BOULDER");
    for (int i = 0; i < BOULDER_ANIMS; i++) gBoulderAnims[i] = i8(ren_FindAnim(set, kAnims[i]));
    ModelAnimState& m = Model(b);
    m.model = i8(set);
    m.animSpeed = 16;
    // It is created in the first keyframe of waking up, the pose that Wake holds until the request
    // comes.
    SetAnim(b, bda_WAKEUP);
    m.keyframe = 0;
    b->bloodColour = -1;
    rgn_FindMarkedVertices(&f.capture, set, RUINS_MARKED_VERTEX, BOULDER_POINTS, 0);
    b->attack = rul_FindAttack("W_EB_BOULDER");
    // The hook refills the capture points from the model's vertices, so update code reads the
    // points of the last pose captured.
    ren_SetDrawHook(rui_CaptureBoulderPoints);

    // The result is not needed: the fight runs on with one fist or none, since each use goes
    // through Fist.
    for (int i = 0; i < 2; i++) MakeFist(row, i);
    if (GameObject* eyes = obj_Create(okd_EFFECT)) {
        gBoulderEyes = eyes;
        eyes->draw = rui_DrawBoulderEyes;
        eyes->behave = rui_UpdateBoulderEyes;
        // This position does not decide where the glow appears; rui_DrawBoulderEyes draws at the
        // captured eye points.
        PlaceAt(eyes, pos);
        eyes->flagsA |= ofa_CUTSCENE;
    }
    f.waveSprite = anm_FindSprite("FX_TWISTER");
    return b;
}

void rui_CaptureBoulderPoints(GameObject* boulder, const ShortVector* vertices)
{
    // Selects this fight's capture before each copy, so that the points land in gBoulderFight and
    // not in a capture chosen elsewhere.
    rgn_SetVertexCapture(&gBoulderFight.capture);
    frs_CaptureVertexPoints(boulder, vertices);
}

// --- the fight ---------------------------------------------------------------------------------

static void Wake(GameObject* b)
{
    if (gBoulderWakeRequest != 1) {
        b->flagsA &= ~ofa_WALKING;   // the wake-up pose stands still
        return;
    }
    b->flagsA |= ofa_WALKING;
    // The fight starts only when the wake-up animation has given way to standing and no sequence
    // is running, so no attack cuts into either.
    if (InAnim(b, bda_STAND) && !(gGameMode & mode_SEQUENCE)) gBoulderFighting = 1;
}

static void Turn(GameObject* b)
{
    // The signed error between the present yaw and the heading to the hero, on a circle of 4096
    // units.
    const int e = ai_WrapAngle(b->yaw - ai_GetTargetHeading(b->pos, gHeroObject->pos));
    // A sixteenth of the error, with the error capped at 256, so at most 16 units an update. An
    // error of 1000 turns it by 16, one of 160 by 10, and one below 16 by nothing, which keeps it
    // from trembling about the target.
    const int step = (e < 0 ? (-e < 256 ? -e : 256) : (e < 256 ? e : 256)) / 16;
    b->yaw = u16((b->yaw - (e < -step ? -step : e > step ? step : e)) & 4095);
}

static void Choose(GameObject* b)
{
    BoulderFight& f = gBoulderFight;
    // The timer also runs during an attack. One that outlasts it is followed by a new choice on
    // the next update, while a short one leaves time for turning.
    if (f.decisionTimer >= 0) {
        f.decisionTimer -= frm_Scale(16);
    } else if (f.action == ACT_TURN && gHeroObject) {
        f.decisionTimer = DECISION_TICKS;
        const i32 d = obj_GetDistance(gHeroObject->pos, b->pos);
        f.action = u8(rui_ChooseBoulderAction(d, d > THROW_RANGE ? 0 : mth_Rand()));
    }
    if (f.action == ACT_TURN && gHeroObject) Turn(b);
}

static void MakeWave()
{
    GameObject* w = obj_Create(okd_EFFECT);
    if (!w) return;
    // The wave's update and drawing count on alpha, radius and turn starting at zero.
    std::memset(w->area.raw, 0, sizeof w->area.raw);
    PlaceAt(w, Point(3));
    BoulderWaveArea& a = *rui_BoulderWave(w);
    // The origin is copied, so the wave stays where the fist struck although the captured point
    // moves on with the model.
    for (int k = 0; k < 3; k++) a.origin[k] = Point(3)[k];
    a.origin[1] += 1024;
    a.hold = 48;
    w->life = 480;
    w->draw = rui_DrawBoulderWave;
    w->behave = rui_UpdateBoulderWave;
    w->attack = rul_FindAttack("W_BLD_WAVE");
    w->typeMask = otm_HARMFUL;
    w->radius = 4096;
    w->height = 4096;
}

static void Pound(GameObject* b)
{
    BoulderFight& f = gBoulderFight;
    ModelAnimState& m = Model(b);
    if (!f.poundStarted) {
        SetAnim(b, bda_ATTACK);
        f.poundStarted = 1;
        f.poundCount = 0;
        // The wobble is added to this stored heading, not to the current yaw; otherwise the random
        // steps would add up and turn the boulder away.
        f.poundHeading = i16(b->yaw);
        if (GameObject* fist = Fist(0)) fist->attack = rul_FindAttack("W_BLD_PUNCH");
    }
    if (m.keyframe == 9 && f.poundCount == 0) Bound(b, "BOULDER_BEAT", 2048, &b->sound);
    // Rewinding to keyframe 9 repeats the blow. The count goes from 0 to 8 over eight rewinds;
    // when keyframe 10 comes after that, the test fails and the animation plays on to its end.
    if (m.keyframe == 10 && f.poundCount < POUNDS) {
        m.keyframe = 9;   // the pound again
        f.poundWobble = 1;
        // Only the first blow sends a wave and the heavy sound; the other seven just shake the
        // boulder.
        if (f.poundCount == 0) {
            MakeWave();
            Sound(b, "BOULDER_BEAT2", 4096);
        }
        if (++f.poundCount == POUNDS) f.poundWobble = 0;
    }
    // Adds 0 to 63 units to the stored heading, masked so that the yaw stays within 0 to 4095.
    if (f.poundWobble) b->yaw = u16((f.poundHeading + (mth_Rand() & 63)) & 4095);
    if (!InAnim(b, bda_ATTACK)) {
        f.action = ACT_TURN;
        f.poundStarted = f.poundWobble = 0;
        // Without its attack rule the fist stops dealing the punch; a new pound sets the rule
        // again.
        if (GameObject* fist = Fist(0)) fist->attack = nullptr;
    }
}

static void Punch(GameObject* b)
{
    BoulderFight& f = gBoulderFight;
    ModelAnimState& m = Model(b);
    if (!f.punchPhase) {
        SetAnim(b, bda_ATTACKB);
        f.punchPhase = 1;
        AttackRule* punch = rul_FindAttack("W_BLD_PUNCH");
        SetFistAttacks(punch, punch);
    }
    if (m.keyframe == 4) Bound(b, "BOULDER_CATCH", 4096, &f.catchSound);
    // The phase lets the quake and the camera shake happen once, although keyframe 11 may last for
    // several updates.
    if (m.keyframe == 11 && f.punchPhase == 1) {
        Bound(b, "EARTHQUAKE", 2048, &b->sound);
        Sound(b, "BOULDER_BEAT", 2048);
        cam_Shake(6144, 6144, 50);
        f.punchPhase = 2;
    }
    if (!InAnim(b, bda_ATTACKB)) {
        f.action = ACT_TURN;
        f.punchPhase = 0;
        SetFistAttacks(nullptr, nullptr);
        // The timer gets a number naming both channel and sound, not the pointer, so a channel
        // reused in the meantime is left alone. With no sound playing the number is -1 and the
        // timer does nothing.
        tim_Add(rui_StopBoulderSound, STOP_MS, rui_BoulderSoundId(b->sound));
    }
}

static void ThrowRock(GameObject* b)
{
    GameObject* r = crt_ThrowRock(Point(0), 0, b->yaw, 0);
    if (!r) return;
    std::memset(r->area.raw, 0, sizeof r->area.raw);
    r->flagsA |= ofa_TERRAIN | ofa_CONTACTS | ofa_GROUND;
    r->pos[1] = Point(0)[1];
    // Gives -614 to -103. Negative fall speed means upwards, so each rock leaves on a rising path.
    r->fallSpeed = i16((mth_Rand() & 511) - 614);
    r->gravity = 512;
    r->speed = i16(204 + (mth_Rand() & 511));
    for (int k = 0; k < 3; k++) r->pos[k] += mth_Rand() & 511;
    for (int k = 0; k < 3; k++) r->prevPos[k] = r->pos[k];
    // Spreads the rocks from 31 units on one side of the boulder's yaw to 32 on the other.
    r->yaw = u16((r->yaw + 32 - (mth_Rand() & 63)) & 4095);
    // The mask keeps a single bit, so there are just two sizes, 128 and 192.
    const u16 s = u16(128 + (mth_Rand() & 64));
    r->scale[0] = r->scale[1] = r->scale[2] = s;
    r->life = u16(1500 + (mth_Rand() & 255));
    r->attack = rul_FindAttack("W_BLD_ROCK");
    r->typeMask |= otm_SPARE;
    r->behave = rui_UpdateBoulderRock;
    // The starting height must be stored, or the first update would compare with the cleared value
    // 0 and pull a rock above 1024 down to it.
    rui_BoulderRock(r)->lastHeight = r->pos[1];
}

static void Roar(GameObject* b)
{
    BoulderFight& f = gBoulderFight;
    if (!f.throwPhase) {
        SetAnim(b, bda_ROAR);
        f.throwPhase = 1;
        f.rocksThrown = 0;
    }
    if (Model(b).keyframe == 2 && f.throwPhase == 1) {
        Sound(b, "BOULDER_ATTACK", 4096);
        for (int i = 0; i < ROCKS; i++) {
            ThrowRock(b);
            // The phase changes at the seventh rock, but the loop still finishes all ten. Failed
            // rocks are counted too, so the phase is sure to change and keyframe 2 cannot start a
            // second volley.
            if (++f.rocksThrown == 7) f.throwPhase = 2;
        }
    }
    if (!InAnim(b, bda_ROAR)) {
        f.action = ACT_TURN;
        f.throwPhase = 0;
    }
}

// The bar, the fists on their points and the blows they pass on; true once the boulder is beaten.
static bool TakeBlows(GameObject* b)
{
    BoulderFight& f = gBoulderFight;
    // The enemy bar stays away until this counter has passed BAR_DELAY, which gives the start of
    // the fight a moment without it.
    if (f.barDelay <= BAR_DELAY)
        f.barDelay = mth_ClampS16(i64(f.barDelay) + frm_Scale(16));
    else
        inv_ShowEnemyBar(b->hitPoints, f.maxHp);
    // Signed and wider than the stored hit points, so that a blow larger than what is left goes
    // below zero instead of wrapping round.
    i32 hp = b->hitPoints;
    for (int i = 0; i < 2; i++) {
        GameObject* fist = Fist(i);
        if (!fist) continue;
        PlaceAt(fist, Point(3 + i));
        if (fist->hitPoints == FIST_HP) continue;
        // A fist 30 points short of FIST_HP takes 30 from the boulder; both fists can add their
        // share in the same update.
        hp += i32(fist->hitPoints) - FIST_HP;
        fist->hitPoints = FIST_HP;
        b->hitFlash = HIT_FLASH;
    }
    b->hitPoints = u16(hp < 0 ? 0 : hp);
    bool beaten = false;
    if (hp <= 0) {
        // The death handler is called directly from here. It also drops the fists, so nothing
        // below may count on them.
        rui_OnBoulderBossDeath(b);
        const CreatureRule* rule = b->area.creature.creatureType ? b->area.creature.creatureType->rule : nullptr;
        if (rule && gHeroStats)
            hero_AddExperience(rui_BoulderExperience(rule->experience, gHeroStats->level, rule->level), 0);
        b->flagsA |= ofa_DEAD;
        b->behave = nullptr;
        beaten = true;
    }
    // Compares with the last known value, so blows that hit the boulder itself sound as well as
    // those passed on by the fists.
    if (hp != f.lastHp) {
        f.lastHp = i16(hp < 0 ? 0 : hp);
        Sound(b, "BOULDER_HIT", 4096);
    }
    return beaten;
}

static void RunPit(GameObject* b)
{
    BoulderFight& f = gBoulderFight;
    // With the hero out of reach, the pit's state and timer are frozen, not reset.
    if (!gBoulderFighting || !gHeroObject || obj_GetDistance(gHeroObject->pos, b->pos) >= PIT_REACH) return;
    const i32 skulls = gCreatureCountsLast[RUI_COUNT_FIRESKULL];
    // State 0 waits out 2400, state 1 only loads the timer and goes straight on, and state 2 burns
    // high for 480 before falling back to 0.
    if (f.pitState == 1) {
        f.pitTimer = 480;
        f.pitState = 2;
    }
    if (f.pitState == 2) {
        // Two or more skulls hold the countdown, so the pit keeps burning high until their number
        // drops.
        if (skulls < 2) f.pitTimer = mth_ClampS16(i64(f.pitTimer) - frm_Scale(16));
        if (f.pitTimer >= 0) return;
        f.pitState = 0;
        f.pitTimer = 2400;
        // The end of the high fire does not promise a skull: one comes only in plain play, with
        // none counted and the hero near the pit.
        if (gGameMode == mode_PLAY && skulls == 0 && obj_GetDistance(gHeroObject->pos, kBoulderPit) < SKULL_REACH)
            crt_CreateUntracked("T_FIRESKULL", kBoulderPit, "WALK");
    } else if (f.pitTimer >= 0) {
        f.pitTimer = mth_ClampS16(i64(f.pitTimer) - frm_Scale(16));
    } else {
        f.pitState = 1;
    }
}

static void Flame(i32 y, int rise)
{
    Particle* p = prt_Create(1);
    if (!p) return;
    // For a roll of 0 to 32767 this scatters the flame from -1024 to 1023 about the pit.
    p->pos[0] = kBoulderPit[0] + (mth_Rand() - 16384) / 16;
    p->pos[1] = y;
    p->pos[2] = kBoulderPit[2] + (mth_Rand() - 16384) / 16;
    p->fade = 16;
    p->fadeSpeed = 256;
    p->size = FIRE_SIZE;
    p->sprite = gBoulderFight.fireSprite;
    p->colour[0] = 240, p->colour[1] = 80, p->colour[2] = 0;
    p->vx = p->vz = 0;
    p->vy = i16(rise + mth_Rand() / 128);
    // With that same roll the life comes out between 181 and 242.
    p->life = i16((128 + mth_Rand() / 256) * 480 / 1000 + 120);
}

static void PitFire()
{
    if (!obj_InTerrainWindow(kBoulderPit)) return;
    // Low fire in state 0 and twice as many, faster flames in state 2; state 1 makes none.
    switch (gBoulderFight.pitState) {
    case 0:
        for (int i = 0; i < 2; i++) Flame(4096, 64);
        break;
    case 2:
        for (int i = 0; i < 4; i++) Flame(2048, 256);
        break;
    default: break;
    }
}

void rui_UpdateBoulderBoss(GameObject* b)
{
    for (int i = 0; i < 2; i++)
        if (GameObject* fist = Fist(i)) fist->hitFlash = b->hitFlash;
    // In a menu the fight stands still, while the pit's flames below go on.
    if (!(gGameMode & mode_MENU)) {
        b->pos[1] = 0;   // it stands on the hall's floor
        if (!gBoulderFighting) {
            Wake(b);
        } else {
            // Choosing comes before the switch, so a new attack begins in the same update.
            Choose(b);
            switch (gBoulderFight.action) {
            case ACT_POUND: Pound(b); break;
            case ACT_PUNCH: Punch(b); break;
            case ACT_THROW: Roar(b); break;
            default: break;
            }
            // Comes after the attack handlers, so the death animation set by a last blow is not
            // overwritten by an attack.
            TakeBlows(b);
        }
        RunPit(b);
    }
    PitFire();
}

// --- the wave, the rocks and the eyes ----------------------------------------------------------

BoulderWaveArea* rui_BoulderWave(GameObject* wave)
{
    static_assert(sizeof(BoulderWaveArea) <= sizeof wave->area.raw);
    return wave ? reinterpret_cast<BoulderWaveArea*>(wave->area.raw) : nullptr;
}

BoulderRockArea* rui_BoulderRock(GameObject* rock)
{
    static_assert(sizeof(BoulderRockArea) <= sizeof rock->area.raw);
    return rock ? reinterpret_cast<BoulderRockArea*>(rock->area.raw) : nullptr;
}

void rui_UpdateBoulderWave(GameObject* w)
{
    BoulderWaveArea& a = *rui_BoulderWave(w);
    w->flagsB |= ofb_VISIBLE;
    a.turn += frm_Scale(256);
    a.ringRadius += frm_Scale(128);
    const i32 r = i32(w->radius) - frm_Scale(64);
    // The object's own radius shrinks from 4096 while the drawn ring grows; it stops at zero
    // because the field is unsigned.
    w->radius = u16(r < 0 ? 0 : r);
    if (!a.fading) {
        a.alpha += frm_Scale(32);
        if (a.alpha >= 255) {
            a.alpha = 255;
            // The hold runs only at full alpha. In steps of 16, 48 goes to 32, 16, 0 and -16, so
            // fading is set on the fourth.
            a.hold -= frm_Scale(16);
            if (a.hold < 0) a.fading = 1;
        }
    } else {
        a.alpha -= frm_Scale(32);
        if (a.alpha < 0) a.alpha = 0;
    }
}

void rui_DrawBoulderWave(GameObject* w)
{
    BoulderWaveArea& a = *rui_BoulderWave(w);
    a.spin += frm_Scale(16);
    const u16 angles[3] = { u16(a.spin & 4095), 0, 0 };
    const i32 al = a.alpha;
    // Scales each colour byte by alpha, so the wave fades by darkening. At alpha 255 the bytes are
    // 14, 124 and 94.
    const u32 outer = u32(15 * al / 256) | u32(125 * al / 256) << 8 | u32(95 * al / 256) << 16;
    scrfx_DrawWorldQuad(a.origin, angles, gBoulderFight.waveSprite, a.turn, a.ringRadius + 1024, a.ringRadius + 4096, 0,
                        0, outer, 8, 0);
}

void rui_UpdateBoulderRock(GameObject* r)
{
    BoulderRockArea& a = *rui_BoulderRock(r);
    if (i64(r->pos[1]) - a.lastHeight > 1024) {   // climbed a wall: back, and no further
        r->pos[1] = a.lastHeight;
        r->speed = 0;
    }
    // A fall speed of zero is taken as a landing: it costs up to 31 speed, may play the stones'
    // sound and starts the next hop.
    if (r->fallSpeed == 0) {
        r->speed = i16(r->speed - (mth_Rand() & 31));
        // All rocks share one handle, so one stones' sound plays at a time. Punch uses the same
        // handle for its catch sound.
        Bound(r, "BOULDER_STONES", 4096, &gBoulderFight.catchSound);
        r->fallSpeed = -20;   // a hop
        r->spin = i16(r->spin > 10 ? r->spin - 10 : 0);
    }
    if (r->flagsA & ofa_BLOCKED) r->speed = 0;
    // Zero is not enough to end a rock. A later landing has to push the speed below zero; then it
    // stops hurting and touching, and lies still.
    if (r->speed < 0) {
        r->speed = 0;
        r->typeMask = 0;
        r->flagsA &= ~(ofa_SHADOW | ofa_ROLL);
        r->contactMask = 0;
        r->behave = nullptr;
    }
    a.lastHeight = r->pos[1];
}

void rui_UpdateBoulderEyes(GameObject* eyes)
{
    eyes->flagsB |= ofb_VISIBLE;
    if (gBoulderFight.dead) eyes->flagsA |= ofa_GRAVITY;
}

void rui_DrawBoulderEyes(GameObject*)
{
    BoulderFight& f = gBoulderFight;
    // After death the glow sinks in steps until it is at 16 or below, then stays at that faint
    // level until the eyes are removed.
    if (f.dead && f.eyeBrightness > 16) {
        f.eyeBrightness -= frm_Scale(8);
        if (f.eyeBrightness < 0) f.eyeBrightness = 0;
    }
    const int b = f.eyeBrightness;
    for (int i = 1; i <= 2; i++) {
        gRuinsCalls.drawGlow(Point(i), u32(255 * b / 256), 20 * b / 256, 225 * b / 256, 20, 9, 3);
        gRuinsCalls.drawGlow(Point(i), u32(100 * b / 256), 0, 0, 255, 9, 3);
    }
}

// --- death and what stays ----------------------------------------------------------------------

static void HideBar(int) { inv_HideEnemyBar(); }

int rui_BoulderSoundId(const SoundChannel* ch)
{
    if (!ch || ch < gSoundChannels || ch >= gSoundChannels + SOUND_CHANNELS) return -1;
    // The channel index fills the low byte and the sound the bits above: channel 3 playing sound 5
    // gives 1283. A null pointer or one outside the channel array gives -1.
    return int(ch - gSoundChannels) | int(ch->sound) << 8;
}

void rui_StopBoulderSound(int id)
{
    if (id < 0) return;
    const int index = id & 0xFF;
    if (index >= SOUND_CHANNELS) return;
    SoundChannel* ch = &gSoundChannels[index];
    // The channel may have ended and started another sound since: only that sound stops.
    if ((ch->flags & sndf_ACTIVE) && ch->sound == u8(id >> 8)) snd_StopChannel(ch);
}

void rui_PlayBoulderCrumble(int index)
{
    if (index < 0 || index >= OBJECT_POOL_SIZE) return;
    GameObject* b = &gObjectPool[index];
    // The boulder may be gone with its map, and its record taken by another object.
    if (!b->kind || b->serial != gBoulderFight.boulderSerial) return;
    Sound(b, "CRUMBLE", 2048);
}

// Reached from TakeBlows and also set as the onDeath hook. It leaves the object in place with its
// death animation and without behaviour, which also ends the pit's fire.
void rui_OnBoulderBossDeath(GameObject* b)
{
    BoulderFight& f = gBoulderFight;
    SetAnim(b, bda_DIE);
    Model(b).animSpeed = 12;
    f.dead = 1;
    inv_ShowEnemyBar(0, f.maxHp);
    for (int i = 0; i < 2; i++) {
        if (GameObject* fist = Fist(i)) fist->flagsA |= ofa_REMOVED;
        gBoulderFists[i] = nullptr;
    }
    b->behave = b->draw = nullptr;
    if (gGameMode & mode_RESTORE) {
        // Marks a death replayed while a game is restored: no sound, no crumble timer, and later
        // no victory on removal.
        f.restoredDead = 1;
    } else {
        Sound(b, "BOULDER_DEAD", 4096);
        tim_Add(rui_PlayBoulderCrumble, CRUMBLE_MS, int(b - gObjectPool));
    }
    mus_Stop();
    if (gHeroStats) gHeroStats->experienceTimer = u16(gHeroStats->experienceTimer + DEATH_EXPERIENCE_TICKS);
}

void rui_OnBoulderBossRemoved(GameObject* b)
{
    BoulderFight& f = gBoulderFight;
    app_SetSaveAllowed(1);
    if (gBoulderEyes) gBoulderEyes->flagsA |= ofa_REMOVED;
    gBoulderEyes = nullptr;
    // A boulder that the hall's entry takes away after the won fight never died here: it goes quietly.
    if (f.dead && !f.restoredDead) {
        Sound(b, "CRUMBLE", 2048);
        tim_Add(HideBar, BAR_HIDE_MS, 0);
        // Clearing ofa_REMOVED inside the removal hook is what keeps the object; gBoulder goes on
        // pointing to it.
        b->flagsA &= ~(ofa_WALKING | ofa_REMOVED);   // the broken rock stays
        b->typeMask = 0;
        b->flagsA |= ofa_GRAVITY;
        mus_Play("JSUCCESS");
    } else {
        inv_HideEnemyBar();
        if (gBoulder == b) gBoulder = nullptr;
    }
    rui_FinishBoulderFight();
}

// As the fists' onRemove hook it can cancel a removal by clearing the flag, just as the boulder's
// own hook does.
void rui_KeepBoulderFist(GameObject* fist)
{
    const BoulderFight& f = gBoulderFight;
    if (f.lastHp == 400 || f.restoredDead) fist->flagsA &= ~ofa_REMOVED;
}

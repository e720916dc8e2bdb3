// regions/ruins/oldone.cpp — the Old One in the crystal room: he stands on his markers, fades out
// and jumps to another whenever he is hurt, casts summonings and attacks by stage as his hit points
// fall towards their floor, turns the hall's fans, and once all five crystals are placed lets the
// plasma machine fire when he lands on the first marker of the last group.
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/ruins/ruins.h"
#include "render/anim.h"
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
#include "world/verbs.h"

// Creation, update and drawing all work on the one shared record gOldOneFight, so the code serves
// a single Old One at a time. rui_CreateOldOne clears it and books rui_ReadOldOneMarkers on a
// timer; that call fills the marker tables and then asks for the first jump itself. After that
// rui_UpdateOldOne runs the teleport, notices hits, casts, works out the stage and tests for the
// end, in that order, with later steps reading fields that earlier ones set. rui_DrawOldOne
// changes state too: during the fade-out it sets the tint flags and animation that EndFadeIn
// undoes.
OldOneFight gOldOneFight;
// The first index is the stage and the second the marker; Jump picks markers 0 to 3 only.
i32 gOldOneSpots[4][5][3];
// Groups 0 to 2 serve the stages of the same number, group 3 the last stage once the archers have
// been called, and group 4 the archers themselves, who take its first three places.
i32 gOldOneSummonSpots[5][4][3];
i8 gOldOneAnims[OLDONE_ANIMS];

constexpr u32 OLDONE_FLAGS_A = 0x7009;
constexpr u32 OLDONE_FLAGS_B = 0x80018;
constexpr u32 OLDONE_TYPES = otm_KNOCKALL | otm_CREATURE;
constexpr u32 OLDONE_TYPES2 = 0x10000000;
constexpr u32 FADE_TINT = ofa_SEMI | 0x40;   // drawn translucent and tinted
constexpr i32 STAND_RADIUS = 819;
constexpr i16 FADE_WAIT = 240;
constexpr i16 SAFE_TICKS = 720;
constexpr i16 CAST_PAUSE = 960;
constexpr i16 BAR_DELAY = 1440;
constexpr u8 ALL_CRYSTALS = 31, MACHINE_FIRED = 255;
constexpr int CAST_EVENT_FRAME = 1, ATTACK_EVENT_FRAME = 2;
constexpr int GROUP_D = 3, GROUP_E = 4;

// The sum is made in 64 bits and clamped, so a timer stops at the 16-bit limits instead of
// wrapping round. Step counts in the comments below take frm_Scale as returning its argument
// unchanged.
static i16 Down(i16 v, i32 perStep) { return mth_ClampS16(i64(v) - frm_Scale(perStep)); }
static i16 Up(i16 v, i32 perStep) { return mth_ClampS16(i64(v) + frm_Scale(perStep)); }
static SpriteAnimState& Anim(GameObject* o) { return o->visual.sprite.anim; }
static bool InAnim(GameObject* o, int which) { return Anim(o).anim == gOldOneAnims[which]; }
static void SetAnim(GameObject* o, int which) { Anim(o).anim = gOldOneAnims[which]; }
static void Sound(GameObject* at, const char* name, i16 pitch) { rgn_Sound3D(snd_FindSound(name), pitch, at, nullptr); }
static void FaceHero(GameObject* o)
{
    if (gHeroObject) obj_TurnTowards(o, ai_GetTargetHeading(o->pos, gHeroObject->pos), 64);
}

// --- creation and the markers ------------------------------------------------------------------

void rui_ReadOldOneMarkers(int)
{
    char name[16] = {};   // one name a list: the zero after its end closes the list
    for (int g = 0; g < 4; g++)
        for (int i = 0; i < 4; i++) {
            std::snprintf(name, sizeof name, "OO%c%02i", 'A' + g, i);
            obj_GetMarkerPositions(&gOldOneSpots[g][i], name);
        }
    for (int g = 0; g < 5; g++)
        for (int i = 0; i < 4; i++) {
            std::snprintf(name, sizeof name, "OE%c%02i", 'A' + g, i);
            obj_GetMarkerPositions(&gOldOneSummonSpots[g][i], name);
        }
    gOldOneFight.teleporting = 1;   // his first act: onto a marker of the first group
}

static CreatureType* BossRow()
{
    // The table ends with a row whose key is null; if the key is not found the null result makes
    // the creation fail.
    for (CreatureType* row = gRuinsBosses; row->key; row++)
        if (std::strcmp(row->key, "R_ASQOLDONE_ENEMY") == 0) return row;
    return nullptr;
}

GameObject* rui_CreateOldOne(int, const i32 pos[3], const char*, int, const char*)
{
    OldOneFight& f = gOldOneFight;
    // Whatever is not set below starts at 0: first stage, no archers called, floor not reached.
    // This comes before the checks, so a failed creation wipes the record as well.
    std::memset(&f, 0, sizeof f);
    f.fade = 255;
    f.fadeWait = FADE_WAIT;
    CreatureType* row = BossRow();
    // Without his rule there are no dice for his hit points: no Old One, nothing booked.
    CreatureRule* rule = rul_FindCreature("R_OLDONE");
    if (!row || !rule || !pos) return nullptr;
    GameObject* o = obj_Create(okd_SPRITE);
    if (!o) return nullptr;
    // The shared table row is written only once the object exists, so a failed call leaves it as
    // it was.
    row->rule = rule;
    // At least one point a stage, so the stages exist and the bar never divides by zero.
    i32 hp = obj_RollDice(rule->hitDice, 0);
    if (hp < OLDONE_LEAST_HP) hp = OLDONE_LEAST_HP;
    // lastHp and maxHp are signed 16-bit fields; a larger roll would turn negative in them.
    if (hp > 32767) hp = 32767;
    o->hitPoints = u16(hp);
    f.lastHp = f.maxHp = i16(hp);
    // A quarter of the points above the floor, which TurnFans uses to tell the stages apart. With
    // 400 points above the floor the unit is 100.
    f.stageUnit = i16((hp - OLDONE_FLOOR) / 4);

    o->creatureId = 0;
    o->creatureTimer = 0;
    std::memset(o->area.raw, 0, sizeof o->area.raw);
    o->flagsB |= OLDONE_FLAGS_B;
    o->flagsA |= OLDONE_FLAGS_A;
    o->typeMask = OLDONE_TYPES;
    o->flagsC = OLDONE_TYPES2;
    // x and z go in first because the ground height is looked up from this same position.
    o->pos[0] = pos[0], o->pos[2] = pos[2];
    o->pos[1] = obj_GetGroundHeight(o->pos);
    for (int k = 0; k < 3; k++) o->prevPos[k] = o->pos[k];
    o->ground = o->pos[1];
    o->speed = 0;
    o->gravity = 2048;
    o->radius = 1024;
    o->height = 819;

    const int set = anm_FindSet("OLDONE_ENDFIGHT");
    // The order of the names must match the ooa_ constants, since those index gOldOneAnims.
    static const char* const kNames[OLDONE_ANIMS] = { "TALK", "CAST", "CASTB", "BEAM", "STAND" };
    for (int i = 0; i < OLDONE_ANIMS; i++) gOldOneAnims[i] = i8(anm_FindAnim(set, kNames[i]));
    Anim(o).set = i8(set);
    SetAnim(o, ooa_TALK);
    o->area.creature.creatureType = row;
    o->behave = rui_UpdateOldOne;
    o->draw = rui_DrawOldOne;
    o->attack = rul_FindAttack("W_EB_OLDONE");
    o->bloodColour = 0;

    static const char* const kSounds[4] = { "%s_WALK", "%s_ATTACK", "%s_HIT", "%s_DEAD" };
    i8* ids[4] = { &row->walkSound, &row->attackSound, &row->hitSound, &row->deadSound };
    char name[32];
    for (int i = 0; i < 4; i++) {
        std::snprintf(name, sizeof name, kSounds[i], "OLDONE");
        *ids[i] = i8(snd_FindSound(name));
    }
    tim_Add(rui_ReadOldOneMarkers, 1, 0);
    app_SetSaveAllowed(0);
    f.over = 0;
    return o;
}

// --- the fight ---------------------------------------------------------------------------------

static void EndFadeIn(GameObject* o)
{
    OldOneFight& f = gOldOneFight;
    f.fade = 255;
    f.teleportPhase = 0;
    f.fadeWait = FADE_WAIT;
    Anim(o).speed = 16;
    SetAnim(o, ooa_TALK);
    o->flagsA = (o->flagsA & ~FADE_TINT) | ofa_SHADOW;
    o->radius = STAND_RADIUS;
    f.teleporting = 0;
    f.attackTimer = -1;
}

static int DrawSpot() { return (mth_Rand() >> 8) & 3; }

// Moves him while he is invisible and starts the fade-in. Marker 0 is drawn again until the floor
// is reached, because TestEnd takes spot 0 as the place where the fight can end.
static void Jump(GameObject* o)
{
    OldOneFight& f = gOldOneFight;
    Sound(o, "LIGHTNING", 2048);
    const int last = f.spot;
    int spot;
    do spot = DrawSpot();
    while (spot == last);
    const i32* to;
    // Until the archers are called he is put on the first marker of the last group whatever was
    // drawn; Summon later sets spot to 0 to match where he stands.
    if (f.stage == 3 && !f.archersCalled) {
        to = gOldOneSpots[GROUP_D][0];
    } else {
        while (!f.floorReached && spot == 0) spot = DrawSpot();
        to = gOldOneSpots[f.stage][spot];
    }
    f.spot = u8(spot);
    o->pos[0] = to[0], o->pos[2] = to[2];
    o->pos[1] = obj_GetGroundHeight(o->pos);
    // prevPos follows, so the jump does not look like movement from the old marker to the new one.
    for (int k = 0; k < 3; k++) o->prevPos[k] = o->pos[k];
    if (gHeroObject) o->yaw = u16(ai_GetTargetHeading(o->pos, gHeroObject->pos) & 4095);
    f.teleportPhase = 2;
}

// Phase 0 waits and fades out, phase 1 jumps, phase 2 waits and fades in. The wait runs from 240
// until it is below 0, which takes 16 steps of 16, and the fade then covers its 255 in 32 steps of
// 8.
static void Teleport(GameObject* o)
{
    OldOneFight& f = gOldOneFight;
    if (!f.flashPlayed) {
        Sound(o, "FLASH", 2048);
        f.flashPlayed = 1;
    }
    if (f.teleportPhase == 0) {
        if (f.fadeWait >= 0) f.fadeWait = Down(f.fadeWait, 16);
        else f.fade = Down(f.fade, 8);
        if (f.fade <= 0) {
            f.fade = 0;
            f.teleportPhase = 1;
            f.fadeWait = FADE_WAIT;
        }
        // The radius stays 0 from here until EndFadeIn restores it, so he has no width during the
        // whole teleport.
        o->radius = 0;
        o->flagsA &= ~ofa_SHADOW;
    }
    // These are separate tests, not else branches: the jump and the first step of the fade-in
    // follow in the same call that ends the fade-out.
    if (f.teleportPhase == 1) Jump(o);
    if (f.teleportPhase == 2) {
        if (f.fadeWait >= 0) f.fadeWait = Down(f.fadeWait, 16);
        else f.fade = Up(f.fade, 8);
        if (f.fade >= 255) {
            EndFadeIn(o);
            f.flashPlayed = 0;
            // Set only after a finished teleport; at 16 a step it takes 46 steps to fall below 0,
            // and until then a hit starts no new jump.
            f.safeTimer = SAFE_TICKS;
        }
    }
}

static int Servants() { return gCreatureCountsLast[RUI_COUNT_SERVANT]; }

// The summoning (true) or the attack of the stage.
static bool ChooseSummoning()
{
    const OldOneFight& f = gOldOneFight;
    // Taking mth_Rand as 0 to 32767, the range the shift in Attack implies, the chances are about
    // 31, 31, 92 and 61 per cent, and nil once the stage's limit of servants is there. In the last
    // stage the first choice must be a summoning, as that is what calls the archers.
    switch (f.stage) {
    case 0: return Servants() < 2 && mth_Rand() < 10000;
    case 1: return Servants() < 3 && mth_Rand() < 10000;
    case 2: return Servants() < 4 && mth_Rand() < 30000;
    default: return !f.archersCalled || (Servants() < 4 && mth_Rand() < 20000);
    }
}

static void SummonTo(GameObject* o, int group, int kind)
{
    rui_CreateSummonOrb(o, gOldOneSummonSpots[group][mth_Rand() & 3], kind);
}

static int HulaxOrDeath() { return (mth_Rand() & 1) == 0 ? 1 : 0; }

static void Summon(GameObject* o)
{
    OldOneFight& f = gOldOneFight;
    switch (f.stage) {
    case 0: SummonTo(o, 0, 0); break;
    case 1:
    case 2: {
        const int kind = HulaxOrDeath();
        SummonTo(o, f.stage, kind);
        break;
    }
    default:
        // Nothing is lost by leaving here before the archers are called: Cast chooses again at
        // each update until archersCalled is set.
        if (f.teleporting) break;
        if (!f.archersCalled) {
            for (int i = 0; i < 3; i++) rui_CreateSummonOrb(o, gOldOneSummonSpots[GROUP_E][i], 2);
            f.archersCalled = 1;
            f.teleporting = 1;
            f.spot = 0;
        } else {
            // With no archer left the next servant is an archer; otherwise it is one of the other
            // two kinds.
            const int kind = gCreatureCountsLast[RUI_COUNT_ARCHER] == 0 ? 2 : HulaxOrDeath();
            SummonTo(o, GROUP_D, kind);
        }
        break;
    }
}

static void Attack(GameObject* o)
{
    switch (gOldOneFight.stage) {
    case 0: rui_ShootOldOneBolt(o); break;
    case 1:
    case 2:
        if ((mth_Rand() & 1) == 0) rui_ShootOldOneBolt(o);
        else rui_CastLightningStrike(o);
        break;
    default:
        // Maps 0 to 32767 onto 0, 1 and 2 in nearly equal parts: 10922 gives 0, 10923 gives 1 and
        // 32767 gives 2.
        switch ((mth_Rand() * 3) >> 15) {
        case 0: rui_ShootOldOneBolt(o); break;
        case 1: rui_CastLightningStrike(o); break;
        default: rui_ThrowLicheBall(o); break;
        }
        break;
    }
}

// Works in two steps: a choice sets the animation and casting, and the spell itself goes off when
// that animation reaches its event frame. Clearing casting there keeps a frame that lasts several
// updates from firing twice.
static void Cast(GameObject* o)
{
    OldOneFight& f = gOldOneFight;
    bool choose = f.attackTimer < 0;
    // Overrides the pause, so the call for the archers is not held up by an earlier spell.
    if (f.stage == 3 && !f.archersCalled) {
        f.attackTimer = -1;
        choose = true;
    }
    if (choose && !f.over) {
        SetAnim(o, ChooseSummoning() ? ooa_CAST : ooa_CASTB);
        f.casting = 1;
        f.attackTimer = CAST_PAUSE;
    } else if (!f.teleporting) {
        f.attackTimer = Down(f.attackTimer, 16);
    }
    if (!f.casting) return;
    if (InAnim(o, ooa_CAST) && Anim(o).frame == CAST_EVENT_FRAME) {
        f.casting = 0;
        Summon(o);
    } else if (InAnim(o, ooa_CASTB) && Anim(o).frame == ATTACK_EVENT_FRAME) {
        f.casting = 0;
        Attack(o);
    }
}

// A fan turns once; a later request is ignored by it.
static void RequestTurn(const char* name)
{
    GameObject* fan = obj_FindByName(name, 0);
    // Another object could carry the name; the behave test makes sure the area really holds a
    // fan's data before it is written.
    if (fan && fan->behave == rui_UpdateFan) rui_Fan(fan)->request = 1;
}

static void TurnFans(GameObject* o)
{
    OldOneFight& f = gOldOneFight;
    const i32 r = i32(o->hitPoints) - OLDONE_FLOOR, u = f.stageUnit;
    // With a unit of 100, 301 points above the floor is stage 0, 250 is stage 1, 150 is stage 2
    // and 99 is stage 3. Exactly 300, 200 or 100 matches no test and keeps the stage he was in.
    if (r > 3 * u) f.stage = 0;
    else if (r > 2 * u && r < 3 * u) f.stage = 1;
    else if (r > u && r < 2 * u) f.stage = 2;
    else if (r < u) f.stage = 3;
    char name[16];
    if (f.stage != f.fanStage) {
        f.fanStage = f.stage;
        // Starts from 0 so that a heavy hit that skips a stage still turns the skipped fan. Both
        // stage fields begin at 0, so WEDEL0 is first asked for at the first change, together with
        // WEDEL1.
        for (int i = 0; i <= f.stage; i++) {
            std::snprintf(name, sizeof name, "WEDEL%d", i);
            RequestTurn(name);
        }
    }
    if (f.floorReached && !f.lastFanOn) {
        f.lastFanOn = 1;
        RequestTurn("WEDEL4");
    }
}

// All creatures near him die with the machine's shot; he stays through the end's cut-scene.
static void Finish(GameObject* o)
{
    gOldOneFight.over = 1;
    o->flagsA |= ofa_CUTSCENE;
    const int n = obj_FindTargets(100, o->pos, 0, 4095, otm_CREATURE);
    for (int i = 0; i < n; i++)
        if (GameObject* t = gTargetList[i].object; t && t->behave != rui_UpdateOldOne) t->flagsA |= ofa_DEAD;
}

static void TestEnd(GameObject* o)
{
    OldOneFight& f = gOldOneFight;
    // Jump sets spot while he is still invisible, so this can pass in the same update as the jump,
    // before he has faded in.
    if (f.stage != 3 || !f.lastFanOn || f.spot != 0 || f.over) return;
    u8& crystals = gRuinsState.crystals;
    if (crystals == ALL_CRYSTALS) {
        // Overwriting the count marks the machine as fired, so the camera move and the end
        // sequence are started once; a later fight that finds this value goes straight to Finish.
        crystals = MACHINE_FIRED;
        cam_BeginCutScene();
        cam_MoveToObject("RM PLASMA", 180, 50, 30);
        tim_Add(rui_RunEndSequence, 2400, 1);
        Finish(o);
    } else if (crystals == MACHINE_FIRED) {
        Finish(o);
    } else {
        f.teleporting = 1;   // not yet: he jumps away again
    }
}

void rui_UpdateOldOne(GameObject* o)
{
    OldOneFight& f = gOldOneFight;
    if (f.teleporting) Teleport(o);
    // A hit is noticed as a difference from lastHp. During the safe time lastHp is left alone, so
    // damage taken then still counts and usually sets off a jump once the timer is below 0.
    if (o->hitPoints == u16(f.lastHp) || f.safeTimer >= 0) {
        if (!f.teleporting) {
            if (f.safeTimer >= 0) f.safeTimer = Down(f.safeTimer, 16);
            FaceHero(o);
        }
    } else {
        f.teleporting = 1;
        f.lastHp = i16(o->hitPoints);
    }
    Cast(o);
    TurnFans(o);
    TestEnd(o);
    if (f.barDelay <= BAR_DELAY) f.barDelay = Up(f.barDelay, 16);
    else inv_ShowEnemyBar(o->hitPoints - OLDONE_FLOOR, f.maxHp - OLDONE_FLOOR);
    // Damage never takes him below the floor for longer than this update. Reaching it opens marker
    // 0 to Jump, and TurnFans, which has already run, asks for the last fan next time.
    if (o->hitPoints < OLDONE_FLOOR) {
        o->hitPoints = OLDONE_FLOOR;
        f.floorReached = 1;
    }
}

// --- the teleport's look -----------------------------------------------------------------------

static void BlackGlow(GameObject* o)
{
    Particle* p = crt_EmitParticle(o, "BLACKGLOW");
    if (!p) return;
    p->colour[0] = 86, p->colour[1] = 53, p->colour[2] = 13;
    p->vy = 200;
    p->pos[0] = o->pos[0] + 512 - (mth_Rand() & 2047);
    p->pos[1] = o->pos[1];
    p->pos[2] = o->pos[2] + 512 - (mth_Rand() & 2047);
}

static void Tint(GameObject* o, int fade)
{
    o->colour[0] = o->colour[1] = o->colour[2] = u8(fade);
    o->blend = 1;
}

static void DrawBeam(GameObject* o)
{
    const OldOneFight& f = gOldOneFight;
    // A full circle is 4096, so fade 0 to 255 covers half of one: s is 0 at fade 0, peaks at 256
    // when fade is 128 and is almost 0 again at 255. The coloured light therefore swells in the
    // middle of a fade.
    const i32 s = ang_Sin((f.fade & 511) * 8) / 16;
    const u32 ring = u32(13 * s / 256) << 16 | u32(53 * s / 256) << 8 | u32(86 * s / 256);
    static const u16 kFlat[3] = { 0, 0, 0 };
    scrfx_DrawWorldQuad(o->pos, kFlat, anm_FindSprite("FX_SHOCKWAVE_02"), (256 - f.fade) * 256, 4 * f.fade,
                        4 * f.fade, 10240, 0, ring, 8, 0);
    // The two glows pass each other as fade changes: at fade 255 they are at 4088 and 622 above
    // him, at fade 0 at 2048 and 2662.
    const i32 heights[2] = { 2048 + 8 * f.fade, 2662 - 8 * f.fade };
    for (i32 h : heights) {
        const i32 at[3] = { o->pos[0], o->pos[1] + h, o->pos[2] };
        gRuinsCalls.drawGlow(at, 500, 13 * s / 256, 53 * s / 256, 86 * s / 256, 11, 3);
        gRuinsCalls.drawGlow(at, 200, f.fade, f.fade, f.fade, 9, 3);
    }
}

void rui_DrawOldOne(GameObject* o)
{
    const OldOneFight& f = gOldOneFight;
    // Outside a teleport nothing extra is drawn and no flags are touched.
    if (!f.teleporting) return;
    if (f.teleportPhase == 0) {
        if (f.fadeWait < 0) {
            DrawBeam(o);
            o->flagsA |= FADE_TINT;
            Tint(o, f.fade);
            SetAnim(o, ooa_BEAM);
            Anim(o).speed = 64;
        }
        BlackGlow(o);
        o->radius = 0;
        o->flagsA &= ~ofa_SHADOW;
    } else if (f.teleportPhase == 2) {
        if (f.fadeWait < 0) {
            if (f.fade > 254) EndFadeIn(o);
            DrawBeam(o);
        }
        BlackGlow(o);
        Tint(o, f.fade);
    }
}

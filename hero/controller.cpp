// hero/controller.cpp — the hero controller: the follow camera, the state timer, steering, jumps,
// falls and landings, the deaths of falling and drowning, the insect's driving and the torch.
#include "hero/controller.h"

#include "audio/ambient.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/commands.h"
#include "hero/damage.h"
#include "hero/forcefeedback.h"
#include "hero/hero.h"
#include "render/light.h"
#include "render/screenfx.h"
#include "render/vfx.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/gamestate.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "shell/settings.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/respawn.h"
#include "world/timer.h"
#include "world/trigger.h"

// Runs the hero for one frame through hero_Update, from input to movement, camera and torch light.
// After the refill and turn decay, a frame takes one of three paths: insect driving, a command
// frame that turns input into states and speed, or an idle frame that drops buffered presses. The
// hero's state selects a row of gHeroStates, and that row's flags decide how input is used.
// gHeroControl carries timers, buffers, the camera spring and a pending step between frames. A
// step recorded here moves the hero when hero_ApplyStep is called, and deadly falls or deep water
// go through hero_StartDeath to hero_Kill.
i32 gHeroAttackCharge;
u32 gHeroInvulnerable;
HeroControl gHeroControl;
u32 gHeroSpeedBoots;
u32 gHeroClawHold;

// 4096 units make a full turn. Up and right give index 1 + 2 = 3, so heading 512, an eighth of a
// turn; opposite keys such as up and down (5) cancel out as -1.
const i16 gHeroDirections[16] = { -1, 0, 1024, 512, 2048, -1, 1536, -1, 3072, 3584, -1, -1, 2560, -1, -1, -2 };

constexpr i32 BUFFER_TICKS = 48;
// Fall speed counts positive downwards, so a jump starts negative and Rise ends it once the speed
// is back at 0 or above.
constexpr i32 JUMP_SPEED = -11200;
constexpr i32 DEADLY_FALL = 20480;
constexpr i32 FALL_HEIGHT = 512;
constexpr i32 DROWN_DEPTH = 3686;
constexpr i32 WALK_SPEED = 256;
constexpr i32 BOOTS_SPEED = 358;
constexpr i32 CHARGE_WALK_SPEED = 153;
constexpr i32 RIDE_STEER_SPEED = 384;
constexpr i32 TURN_LIMIT = 112;
constexpr i32 INSECT_TOP_SPEED = 624;
constexpr u32 HARMFUL_CONTACTS = 0x2002;
constexpr u32 TORCH_BURNING = 0x80000000;
constexpr u32 DARK_MAP = 0x2;
constexpr u32 GRAB_RELEASE = 0x1000000;
constexpr u32 GRAB_STEP_DONE = 0x20000000;
constexpr int SPRING_SHIFT = 8;

static i32 Clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }
// Moves v towards 0 by step without crossing it.
static i32 Decay(i32 v, i32 step)
{
    // Decay(10, 32) gives 0, not -22, so a decaying turn cannot start swinging the other way.
    if (v > 0) return v > step ? v - step : 0;
    if (v < 0) return -v > step ? v + step : 0;
    return 0;
}

static bool MouseSteering() { return (gSettingsWord & MOUSE_STEERING) != 0; }
static bool MouseWalk() { return (gMouseInputWord & in_MOUSEWALK) == in_MOUSEWALK; }
static bool Dying() { return (gGameMode & mode_DYING) != 0; }

static const HeroStateEntry& Row(const GameObject* hero)
{
    // A state number beyond the table reads the STAND row instead of memory past the end of
    // gHeroStates.
    return gHeroStates[hero->state < HERO_STATES ? hero->state : hst_STAND];
}

// The mask keeps the index inside the table as long as CELL_TYPES is a power of two.
static const CellType& Ground(const GameObject* hero) { return gCellTypes[hero->material & (CELL_TYPES - 1)]; }

static void Rumble(const char* name) { rmb_Play(rmb_FindEffect(name), 4096, 4096); }

// --- the frame's first steps ----------------------------------------------------------------

// The cheat modes and the invulnerability word both refill hit points and mana.
static void CheatRefill(GameObject* hero)
{
    if (!gCheatMode && !gHeroInvulnerable) return;
    HeroStats& s = *gHeroStats;
    // The 100 points are added per frame and are not scaled by frame time. Hit points live both in
    // the object and in the stats, so both copies are written.
    i32 hp = Clamp(hero->hitPoints + 100, 0, s.maxHitPoints);
    hero->hitPoints = (u16)hp;
    s.hitPoints = (i16)hp;
    s.mana = (i16)Clamp(s.mana + 100, 0, s.maxMana);
    // Cheat mode 2 pins the hero to the ground each frame, which is why jumping, deadly landings
    // and the height and water deaths also test for it.
    if (gCheatMode == 2 && !gHeroInsectForm && !Dying()) hero->pos[1] = hero->ground;
}

static void SteerCamera()
{
    if (!(gGameMode & (mode_LIFT | mode_PLAY | mode_CONVERSATION)) || (gGameMode & mode_MENU)) {
        gHeroCameraTurn = 0;
        return;
    }
    if ((gSettingsWord & MOUSE_ON) && gMouseTurn != 0) {
        // Mouse movement turns the heading directly, so the camera keys are dropped. The keyed
        // turn must be 0 as well, because TurnCamera wipes gMouseTurn whenever it is not, and the
        // rest of the movement would be lost.
        gInputWord &= ~(in_CAML | in_CAMR);
        gHeroCameraTurn = 0;
        gHeroCameraHeading += frm_Scale(Clamp(gMouseTurn, -48, 48));
        gMouseTurn = Decay(gMouseTurn, frm_Scale(32));
    }
    if (gInputWord & in_CAML) gHeroCameraTurn += frm_Scale(20);
    if (gInputWord & in_CAMR) gHeroCameraTurn -= frm_Scale(20);
}

static bool CommandFrame(const GameObject* hero)
{
    // The mode is compared for equality, not tested as a bit: one more mode bit beside mode_PLAY
    // is enough to send the frame to RunOtherFrame. A respawned hero also stays out until his
    // freeze timer has run down.
    return (gInputWord & 0xFFFF) != DX_NO_INPUT && gGameMode == mode_PLAY && hero->freezeTimer == 0 &&
           hero->holdTimer == 0 && !gHeroClawHold && scrfx_GetState() == 0;
}

// --- command frames -------------------------------------------------------------------------

// A press stays active for 48 ticks, so a jump pressed just before landing still counts.
static void Buffer(i32* ticks, u32 bit)
{
    // While the time runs the bit is forced on, and a fresh press does not restart it. With 8-tick
    // frames a press counts in its own frame and in the next six (40, 32, 24, 16, 8, 0).
    if (*ticks > 0) {
        *ticks -= frm_Ticks();
        gInputWord |= bit;
    } else if (gInputWord & bit) {
        *ticks = BUFFER_TICKS;
    }
}

static void CountDown(i32* t)
{
    *t -= frm_Ticks();
    if (*t < 0) *t = 0;
}

static void RunStateTimer(GameObject* hero)
{
    HeroControl& c = gHeroControl;
    // Tested before the subtraction, since counting down would destroy the marker value and give
    // an endless state an end.
    if (c.stateTimer == (i32)HERO_NO_LIMIT) return;
    c.stateTimer -= frm_Ticks();
    if (c.stateTimer > 0) return;
    // The order matters: the first Row call reads the expired state's base, the second reads the
    // duration of the state just entered.
    hero->state = (u8)Row(hero).base;
    c.stateTimer = (i32)Row(hero).duration;
    c.lastState = hero->state;
}

// The direction index of this frame: 15 steers by the mouse or the stick.
static int Direction(GameObject* hero, const HeroStateEntry& row)
{
    // Index 0 maps to -1 in gHeroDirections, so without either flag the hero neither steers nor
    // steps, and WalkCommand lets him stand.
    if (!(row.flags & (hsf_STEER | hsf_STEP))) return 0;
    bool steer = (row.flags & hsf_STEER) != 0;
    // Under mouse steering the hero turns to the pointer even when no walk key is down.
    if (steer && MouseSteering()) hero->yaw = (u16)gMouseSteerHeading;
    if (MouseWalk()) return 15;   // the walk bits are up and down: never added as directions
    if (steer && gStickHeading >= 0) {
        hero->yaw = (u16)gStickHeading;
        return 15;
    }
    // Bits 12 to 15 of the input word are up, right, down and left, which gives the index straight
    // away.
    return (int)((gInputWord >> 12) & 0xF);
}

// The world heading of a direction; table heading -2 follows the stick when only the stick steers.
static int WorldHeading(int table)
{
    if (table == -2) return (gStickHeading >= 0 && !MouseSteering()) ? gStickHeading : gMouseSteerHeading;
    if (gStickHeading >= 0) return gStickHeading;
    // Camera heading and world heading run in opposite senses, hence the subtraction: right (1024)
    // with the camera at 512 gives world heading 512.
    return table - gHeroCameraHeading;
}

static void DetectFall(GameObject* hero)
{
    // Small drops do not count as falls: with the ground at 1000, a height of 1512 keeps the state
    // and 1513 changes it to FALL.
    if (hero->state != hst_FALL && hero->state != hst_FALLATTACK && (hero->flagsA & ofa_GRAVITY) &&
        hero->fallSpeed >= 1 && hero->pos[1] > hero->ground + FALL_HEIGHT)
        hero->state = hst_FALL;
    else if (hero->state == hst_PUSH)
        hero->speed = 0;
}

static bool JumpCommand(GameObject* hero, const HeroStateEntry& row)
{
    // A non-zero fall speed means the hero is already in the air, so a buffered jump waits here
    // until he has landed.
    if (!(gInputWord & in_JUMP) || hero->fallSpeed != 0 || (row.flags & hsf_HOLDBODY) || gCheatMode == 2) return false;
    hero->state = hst_JUMP;
    hero->fallSpeed = (i16)JUMP_SPEED;
    Rumble("JUMP");
    return true;
}

static void WalkCommand(GameObject* hero, int index)
{
    HeroControl& c = gHeroControl;
    bool charged = gHeroAttackCharge > 0;
    int table = gHeroDirections[index & 15];
    // No direction and cancelling keys both end the walk, but a running charge keeps its own
    // standing state.
    if (index == 0 || table == -1) {
        hero->state = charged ? hst_CHARGE : hst_STAND;
        return;
    }
    hero->yaw = (u16)WorldHeading(table);
    i32 speed;
    if (!charged) {
        hero->state = hst_WALK;
        speed = (gHeroSpeedBoots && !c.riding) ? BOOTS_SPEED : WALK_SPEED;
    } else {
        hero->state = hst_CHARGEWALK;
        speed = CHARGE_WALK_SPEED;
    }
    // Riding adds half: 256 becomes 384, the same as RIDE_STEER_SPEED, and a charged walk goes
    // from 153 to 229. Boots are left out above, so the two bonuses do not stack.
    if (c.riding) speed = speed * 3 / 2;
    hero->speed = (i16)speed;
}

static void SteerOrStep(GameObject* hero, const HeroStateEntry& row, int index)
{
    int table = gHeroDirections[index & 15];
    if (table == -1) return;
    HeroControl& c = gHeroControl;
    if (row.flags & hsf_STEER) {
        // Mouse steering wins over the stick, and the stick over the direction keys.
        if (MouseSteering())
            hero->yaw = (u16)gMouseSteerHeading;
        else if (gStickHeading >= 0)
            hero->yaw = (u16)gStickHeading;
        else
            hero->yaw = (u16)(table - gHeroCameraHeading);
        hero->speed = (i16)(c.riding ? RIDE_STEER_SPEED : WALK_SPEED);
    } else if (row.flags & hsf_STEP) {
        // In a stepping state index 15 stands for the mouse walk, as Direction returns the stick's
        // 15 for steering states alone.
        int h = index == 15 ? gMouseSteerHeading : gStickHeading >= 0 ? gStickHeading : table - gHeroCameraHeading;
        const SinCos& sc = ang_SinCos(h);
        c.pendingStep[0] = hero->pos[0] + frm_Scale(sc.sin * 256 / 4096);
        // Heading 0 points towards negative z, so the cosine is subtracted while the sine is added
        // to x.
        c.pendingStep[1] = hero->pos[2] - frm_Scale(sc.cos * 256 / 4096);
        c.stepPending = 1;
    }
}

// The top of a jump, or a low ceiling: the ground material's headroom above the ground.
static void Rise(GameObject* hero)
{
    i32 ceiling = hero->ground + (i32)Ground(hero).stepHeight;
    if (hero->pos[1] >= ceiling) {
        // Half of the overshoot is kept, which softens the stop: with the ceiling at 5000, a
        // height of 5300 becomes 5150.
        hero->pos[1] = ceiling + (hero->pos[1] - ceiling) / 2;
        // The speed must not be 0 here, because Land takes FALL with speed 0 as having touched the
        // ground.
        hero->fallSpeed = 1;
        hero->state = hst_FALL;
    } else if (hero->fallSpeed >= 0) {
        hero->state = hst_FALL;
    }
}

static void Land(GameObject* hero)
{
    // A fall kills as soon as its speed reaches 20480, even before the ground is met. A gentle
    // landing kills too if the ground material has no flags and no zone hazard is set.
    bool deadly =
        hero->fallSpeed >= DEADLY_FALL || (hero->fallSpeed == 0 && Ground(hero).flags == 0 && gZoneHazard == 0);
    if (deadly && gCheatMode != 2) {
        hero_StartDeath();
        return;
    }
    // Still falling, so the state stays FALL and the check repeats in the next command frame.
    if (hero->fallSpeed != 0) return;
    hero->state = gHeroAttackCharge > 0 ? hst_CHARGE : hst_STAND;
    Rumble("LAND");
}

static i32 DeathHeight() { return gCurrentMapEntry ? gCurrentMapEntry->fallDeathHeight : MAP_NO_FALL_DEATH; }

static void EndCommandFrame(GameObject* hero)
{
    hero->bodyOffset = (u16)(hero->fallSpeed != 0 ? 1024 : 0);
    // Heights grow upwards. The hero dies at or below the map's death height, or with the water
    // surface 3686 or more above his position.
    bool below = hero->pos[1] <= DeathHeight() || hero->pos[1] + DROWN_DEPTH <= hero->water;
    if (below && gCheatMode != 2) hero_StartDeath();
}

static void RunCommandFrame(GameObject* hero)
{
    HeroControl& c = gHeroControl;
    if (!Dying()) hero_Regenerate();
    Buffer(&c.jumpBuffer, in_JUMP);
    // Cleared after Buffer has run, so a jump replayed from the buffer is dropped as well while
    // riding.
    if (c.riding) gInputWord &= ~in_JUMP;
    Buffer(&c.actionBuffer, in_ACTION);
    CountDown(&c.attackRecharge);
    CountDown(&c.spellCooldown);
    // The boots counter is unsigned. It is counted down in a signed copy whose floor of 0 keeps a
    // small negative from turning into a huge time on the cast back.
    i32 boots = (i32)gHeroSpeedBoots;
    CountDown(&boots);
    gHeroSpeedBoots = (u32)boots;
    // Runs before the direction is read, so a state that has just expired is already replaced by
    // its base state.
    RunStateTimer(hero);

    int index = Direction(hero, Row(hero));
    DetectFall(hero);
    // The row is read again because DetectFall may have switched to FALL, whose flags must now
    // decide.
    const HeroStateEntry& row = Row(hero);
    if (row.flags & hsf_COMMAND) {
        // The first command that acts takes the frame: action keys, then the jump, then walking.
        if (!hero_ActionCommand() && !JumpCommand(hero, row)) WalkCommand(hero, index);
    } else {
        SteerOrStep(hero, row, index);
        hero_AirAttack();
        if (hero->state == hst_JUMP)
            Rise(hero);
        else if (hero->state == hst_FALL)
            Land(hero);
        else if ((hero->state == hst_PUSH || hero->state == hst_PULL) && c.grabbed)
            hero_PushPullInput();
    }
    EndCommandFrame(hero);
}

// --- other frames ---------------------------------------------------------------------------

static void ReleaseGrab(GameObject* hero)
{
    // This just flags the release; gHeroControl.grabbed is left as it is.
    hero->flagsB |= GRAB_RELEASE;
    hero->flagsB &= ~GRAB_STEP_DONE;
}

static void RunOtherFrame(GameObject* hero)
{
    HeroControl& c = gHeroControl;
    // Presses made before a pause, death or sequence must not fire when command frames resume.
    c.jumpBuffer = c.actionBuffer = 0;
    if (Dying()) {
        ReleaseGrab(hero);
    } else if (gGameMode & mode_SEQUENCE) {
        if ((hero->state == hst_PUSH || hero->state == hst_PULL) && (gReleasedBits & in_ACTION)) ReleaseGrab(hero);
        // An attack begun before a sequence still runs out; other timed states stand still
        // meanwhile.
        if (hero->state == hst_ATTACK || hero->state == hst_MISSILE) RunStateTimer(hero);
    } else if ((hero->freezeTimer || hero->holdTimer || (gGameMode & (mode_CONVERSATION | mode_LIFT))) &&
               hero->pos[1] == hero->ground) {
        // A hero in the air keeps his state, so Land can still finish the fall later.
        hero->state = hst_STAND;
    }
}

// --- the insect ----------------------------------------------------------------------------

static void DriveBit(u32 pressed, u32 released, u32 bits, int drive)
{
    HeroControl& c = gHeroControl;
    if (pressed & bits) c.driveBits |= drive;
    // The release is handled last, so a key pressed and released within one frame ends up off.
    if (released & bits) c.driveBits &= ~drive;
}

static void DriveInsect(GameObject* hero)
{
    HeroControl& c = gHeroControl;
    if (gGameMode & mode_SEQUENCE) {
        hero->speed = 0;
        c.driveBits = 0;
    } else if (!MouseSteering()) {
        if (gInputWord & (in_CAML | in_LEFT)) gHeroCameraTurn += frm_Scale(14);
        if (gInputWord & (in_CAMR | in_RIGHT)) gHeroCameraTurn -= frm_Scale(14);
        DriveBit(gInputWord, gReleasedBits, in_ACTION, 1);
        DriveBit(gInputWord, gReleasedBits, in_JUMP, 2);
    } else {
        // The hero's yaw is the negated camera heading, so this sum is the angle between pointer
        // and insect. A quarter turn off gives 22, cut to 14; an eighth of that range in sine
        // terms, such as 2048, gives 11.
        i32 s = ang_Sin(gMouseSteerHeading + gHeroCameraHeading) * 22 / 4096;
        gHeroCameraTurn -= frm_Scale(Clamp(s, -14, 14));
        // The low half of the mouse word holds pressed bits and the high half released ones.
        DriveBit(gMouseInputWord & 0xFFFF, gMouseInputWord >> 16, in_MOUSEWALK, 1);
        DriveBit(gInputWord, gReleasedBits, in_ACTION, 2);
    }

    // The channel is kept in hero->sound, so the loop starts once and is tried again while there
    // is none.
    if (!hero->sound) snd_PlaySound(snd_FindSound("DRIVE"), 4096, -1, -1, sndf_3D, hero->pos, &hero->sound);
    if (hero->sound) {
        snd_ModifyChannel(hero->sound, (i16)(hero->speed * 2 + 3072), -1, -1);
        snd_MoveChannel(hero->sound, hero->pos);
    }

    i32 speed = hero->speed;
    // Accelerating needs bit 0 alone: with both bits set the value is 3 and the brake wins, though
    // the up key beats both. With no key the insect coasts down by 16, against 64 when braking.
    if (c.driveBits == 1 || (gInputWord & in_UP))
        speed += frm_Scale(32);
    else if (!(c.driveBits & 2) && !(gInputWord & in_DOWN))
        speed -= frm_Scale(16);
    else
        speed -= frm_Scale(64);
    hero->speed = (i16)Clamp(speed, 0, INSECT_TOP_SPEED);
    hero->yaw = (u16)(-gHeroCameraHeading);
    hero->visual.sprite.anim.speed = (i16)(hero->speed / 4);
}

// --- the camera and the torch -------------------------------------------------------------

static void TurnCamera()
{
    HeroControl& c = gHeroControl;
    if (gHeroCameraTurn != 0) {
        // The limit is stored back, so a long key press does not pile up turn that must decay
        // later. At 112 the heading moves by 74 before frame scaling.
        gHeroCameraTurn = Clamp(gHeroCameraTurn, -TURN_LIMIT, TURN_LIMIT);
        gMouseTurn = 0;
        gHeroCameraHeading += frm_Scale(gHeroCameraTurn * 2 / 3);
    }
    c.cameraDistance = Clamp(c.cameraDistance, 256, 704);
}

static void PlaceCamera(const GameObject* hero)
{
    HeroControl& c = gHeroControl;
    if (gCutSceneKind != cam_CUT_NONE) {
        cam_Update();
        return;
    }
    if (gPauseListOpen) return;
    // A multiplication, because positions may be negative and shifting a negative value left was
    // undefined before C++20.
    for (int k = 0; k < 3; k++) c.springTarget[k] = hero->pos[k] * (1 << SPRING_SHIFT);
    // The dying body floats upwards, so the camera follows the midpoint between it and the ground.
    // The sum is taken in 64 bits to avoid overflow.
    if (Dying()) c.springTarget[1] = (i32)(((i64)hero->ground + hero->pos[1]) / 2) * (1 << SPRING_SHIFT);
    cam_UpdateFollower(&c.cameraSpring, c.springTarget, c.springOut, 0);
    i32 focus[3];
    for (int k = 0; k < 3; k++) focus[k] = c.springOut[k] >> SPRING_SHIFT;
    cam_SetHeight(4096);
    cam_SetDistance(c.cameraDistance);
    cam_SetFocus(focus);
    cam_SetYaw(gHeroCameraHeading);
    cam_SetupView();
}

static void UpdateTorch(GameObject* hero)
{
    if (gPauseListOpen) return;
    HeroControl& c = gHeroControl;
    // The top bit says the torch is lit and the other 31 bits hold the ticks left.
    u32 time = gHeroItemEffect & ~TORCH_BURNING;
    bool lit = (gHeroItemEffect & TORCH_BURNING) != 0, dark = (gLightingFlags & DARK_MAP) != 0;
    i32 before = c.lightIntensity;
    if (lit && time && dark)
        c.lightIntensity = Clamp(c.lightIntensity + frm_Scale(128), 0, 4096);
    else
        c.lightIntensity = Clamp(c.lightIntensity - frm_Scale(128), 0, 4096);
    if (c.lightIntensity != before && hero->light) lgt_SetIntensity(hero->light, c.lightIntensity);
    // Burning time passes in plain play on dark maps alone, so bright maps and sequences cost
    // nothing. At 0 the lit bit goes too, and the light fades from the next frame.
    if (gGameMode == mode_PLAY && lit && dark) {
        // The burning time stops at 0 and never borrows from the lit bit.
        u32 t = (u32)frm_Ticks();
        time = time > t ? time - t : 0;
        gHeroItemEffect = time ? (TORCH_BURNING | time) : 0;
    }
}

// --- the frame ----------------------------------------------------------------------------

void hero_Update()
{
    GameObject* hero = gHeroObject;
    // Without a hero the camera still has to be set up for the view.
    if (!hero) {
        if (gCutSceneKind != cam_CUT_NONE) cam_Update();
        cam_SetYaw(gHeroCameraHeading);
        cam_SetupView();
        return;
    }
    if (gGameMode == mode_PLAY)
        hero->contactMask |= HARMFUL_CONTACTS;
    else
        hero->contactMask &= ~HARMFUL_CONTACTS;
    hero_ChargeAttack();
    CheatRefill(hero);
    // Decay comes before the keys are read, so at a scale of 1 a held key gains 20 - 10 = 10 per
    // frame until the limit.
    gHeroCameraTurn = Decay(gHeroCameraTurn, frm_Scale(10));

    if (gHeroInsectForm) {
        DriveInsect(hero);
    } else {
        SteerCamera();
        // Forward speed lasts one frame and must be set again by a command; a negative speed is
        // left alone.
        if (hero->speed > 0) hero->speed = 0;
        trg_SetActionPoint(hero->pos, 0);
        if (!CommandFrame(hero))
            RunOtherFrame(hero);
        else if (!gPauseListOpen)
            RunCommandFrame(hero);
    }

    hero_SyncParts();
    // The heading must be final before PlaceCamera hands it to the camera.
    TurnCamera();
    PlaceCamera(hero);
    UpdateTorch(hero);
}

void hero_StartDeath()
{
    GameObject* hero = gHeroObject;
    if (!hero) return;
    int pain = gHeroPainSounds[mth_Rand() & 1];
    snd_PlaySound(pain, (i16)(3584 + (mth_Rand() & 1023)), -1, -1, sndf_AT_LISTENER, hero->pos, nullptr);
    // The rest is a script's kill: deep water on a drowning map gives no respawn, else the active point.
    hero_Kill(0);
}

void hero_ApplyStep()
{
    HeroControl& c = gHeroControl;
    if (!c.stepPending || !gHeroObject) return;
    // The pending step is a position, not an offset, so x or z movement made since it was recorded
    // is overwritten. Height is untouched.
    gHeroObject->pos[0] = c.pendingStep[0];
    gHeroObject->pos[2] = c.pendingStep[1];
    c.stepPending = 0;
}

void hero_Teleport(const i32 target[3]) { fx_StartTeleport(target); }

void hero_SetRiding(int on)
{
    // The flag is stored even without a hero; the respawn code reads it to take gravity off again.
    gHeroControl.riding = on ? 1 : 0;
    if (!gHeroObject) return;
    if (on)
        gHeroObject->flagsA &= ~ofa_GRAVITY;
    else
        gHeroObject->flagsA |= ofa_GRAVITY;
}

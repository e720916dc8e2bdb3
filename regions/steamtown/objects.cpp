// regions/steamtown/objects.cpp — the small hooks of the steam town's object table: the crypt's doors
// and entrance slab, the mine's lever, the tanks' wheels, the plasma fields and the ankh; and the
// square's sign, the lost cat, the engine yard's pump and the fountain.
#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/steamtown/steamtown.h"
#include "render/model.h"
#include "world/doors.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/objtype.h"
#include "world/pickups.h"
#include "world/script.h"
#include "world/verbs.h"

// Sets up the steam town's small props. The doors, switches and the cat go through the engine's
// common set-up first and then have single fields changed; the plasma fills the door fields by
// itself. The sign, cat, pump and fountain also keep an area of their own and install an update
// here. The cat circles from its first update, the sign plays its fall once when the hero comes
// near, and the pump and fountain stand until their run value is set.
SignArea* stm_Sign(GameObject* sign) { return stm_AreaOf<SignArea>(sign); }
CatArea* stm_Cat(GameObject* cat) { return stm_AreaOf<CatArea>(cat); }
PumpArea* stm_Pump(GameObject* pump) { return stm_AreaOf<PumpArea>(pump); }
FountainBobArea* stm_Fountain(GameObject* fountain) { return stm_AreaOf<FountainBobArea>(fountain); }

static void Sound3D(const char* name, i16 pitch, GameObject* at, SoundChannel** bind = nullptr)
{
    rgn_Sound3D(snd_FindSound(name), pitch, at, bind);
}

// --- doors, levers, wheels, plasma, the ankh ---------------------------------------------------

// The crypt's heavy doors turn at an eighth of the engine door's speed.
void stm_InitCryptDoor(GameObject* door)
{
    obj_InitAnimatedDoor(door);
    // Only an animated object uses these fields of its visual, so the kind is checked first.
    if (door->kind == okd_ANIMATED) door->visual.animated.animSpeed = 3;
    door->area.door.sound = snd_FindSound("CRYPTA_DOOR");
}

// The entrance slab sinks into the ground without a sound of its own.
void stm_InitCryptEntrance(GameObject* slab)
{
    obj_InitSlidingDoor(slab);
    DoorArea& d = slab->area.door;
    d.speed = 50;
    // The slide ends 6144 below the place where the slab stands.
    d.vector[0] = 0, d.vector[1] = -6144, d.vector[2] = 0;
    d.sound = -1;
}

// Both the lever and the wheel are switches that turn when used and differ only in the axis. A
// full turn is 4096, so the wheel's 1024 is a quarter turn of heading and the lever's 600 about 53
// degrees of pitch.
static void InitTurningSwitch(GameObject* obj, i16 heading, i16 pitch, const char* sound)
{
    obj_InitSwitch(obj);
    SwitchArea& s = obj->area.sw;
    s.motion = smo_ROTATE;
    s.rotation[0] = heading, s.rotation[1] = pitch, s.rotation[2] = 0;
    s.sound = snd_FindSound(sound);
}

void stm_InitMineLever(GameObject* lever) { InitTurningSwitch(lever, 0, 600, "SWITCH"); }

void stm_InitTankWheel(GameObject* wheel) { InitTurningSwitch(wheel, 1024, 0, "WHEEL"); }

// A field of light that blanks out and lets the hero through while open; no engine door set-up.
void stm_InitPlasma(GameObject* obj)
{
    obj->flagsB |= ofb_TWOSIDED;
    obj->flagsA = (obj->flagsA & ~ofa_CONTACTS) | ofa_JITTER;
    obj->colour[0] = obj->colour[1] = obj->colour[2] = 200;
    DoorArea& d = obj->area.door;
    d.motion = dmo_FADE;
    d.progress = 0;
    d.speed = 250;
    d.vector[0] = 0, d.vector[1] = 4096, d.vector[2] = 0;
    for (int k = 0; k < 3; k++) d.home[k] = obj->pos[k];
    // Takes the next number from the counter by hand, since no common door set-up is called here.
    d.doorIndex = gDoorCounter++;
    d.sound = snd_FindSound("PLASMA");
}

void stm_CollectAnkh(GameObject* ankh)
{
    scr_QueueConversation("QH_FOUNDANKH", nullptr, 0);
    // The ankh is only flagged here, not deleted.
    ankh->flagsA |= ofa_REMOVED;
}

// --- the sign ----------------------------------------------------------------------------------

static void Hold(SignArea& s, const GameObject* sign, i32 roll)
{
    // Start and end are the same place, so the sign hangs still and only its roll changes, by the
    // given amount from its present pose.
    for (int k = 0; k < 3; k++) s.start[k] = s.end[k] = sign->pos[k];
    s.startAngles[0] = sign->yaw, s.startAngles[1] = sign->pitch, s.startAngles[2] = sign->roll;
    s.endAngles[0] = sign->yaw, s.endAngles[1] = sign->pitch, s.endAngles[2] = sign->roll + roll;
}

void stm_InitSign(GameObject* sign)
{
    sign->behave = stm_UpdateSign;
    sign->flagsB |= ofb_TERRAINLIT | ofb_MODELSHADOW;
    SignArea& s = *stm_Sign(sign);
    s.progress = 0;
    s.rate = 210;
    s.timer = 0;
    // 99 waits for the hero. Then 0 is a pause, 1 the first swing, 2 the drop and 3 the end, after
    // which it stays as it is.
    s.state = 99;
    Hold(s, sign, 200);
}

// A box, not a circle: under 5120 on x and under 3072 on z. Without a hero nobody is near. The
// 64-bit differences cannot overflow.
static bool HeroNear(const GameObject* sign)
{
    if (!gHeroObject) return false;
    const i64 dx = mth_Abs64(i64(gHeroObject->pos[0]) - sign->pos[0]);
    const i64 dz = mth_Abs64(i64(gHeroObject->pos[2]) - sign->pos[2]);
    return dz < 3072 && dx < 5120;
}

void stm_UpdateSign(GameObject* sign)
{
    SignArea& s = *stm_Sign(sign);
    // The timer has been adding up ticks during the wait, so it is set back or the pause would be
    // cut short.
    if (s.state == 99 && HeroNear(sign)) s.state = 0, s.timer = 0;
    s.timer = i16(s.timer + frm_Ticks());
    if (s.state == 0 && s.timer > 500) {
        s.timer = 0;
        s.state = 1;
        Sound3D("SQUEAK", 3072, sign);
    } else if (s.state == 1 && s.timer > 250) {
        s.timer = 0;
        s.state = 2;
        // The drop starts a little way in and at a higher rate than the swing had at first.
        s.progress = 210;
        s.rate = 300;
        // Taken anew from the pose the swing has reached, so the drop goes on from there without a
        // jump.
        Hold(s, sign, 340);
    } else if (s.state == 2 && s.timer >= 181) {
        s.state = 3;
        const i32 at[3] = { sign->pos[0] - 6348, sign->pos[1] - 7168, sign->pos[2] };
        obj_SpawnDustPuffs(at, 12, 240, 140, 12);
        Sound3D("SIGN", i16(3584 + (mth_Rand() & 1023)), sign);
    }
    if (s.state != 1 && s.state != 2) return;
    s.progress += frm_ScaleToZero(s.rate);
    if (s.progress > 4096) s.progress = 4096;
    // The rate grows as well, so both movements speed up as they go.
    s.rate += frm_ScaleToZero(12);
    obj_LerpPosition(sign, s.progress, s.start[0], s.start[1], s.start[2], s.end[0], s.end[1], s.end[2]);
    obj_LerpRotation(sign, s.progress, s.startAngles[0], s.startAngles[1], s.startAngles[2], s.endAngles[0],
                     s.endAngles[1], s.endAngles[2]);
    // A wobble added after the angles were set from the progress, so it does not pile up. At
    // progress 1024 it is 32 on the yaw and 16 on the roll, and at 4096 it is gone.
    sign->yaw = u16(sign->yaw + (ang_Sin(s.progress) >> 7));
    sign->roll = u16(sign->roll + (ang_Sin(s.progress) >> 8));
}

// --- the cat -----------------------------------------------------------------------------------

// Its circle angle and miaow timer start at 0: it miaows on its first frame.
void stm_InitCat(GameObject* cat)
{
    obj_InitPickupItem(cat);
    CatArea& c = *stm_Cat(cat);
    c.sound = snd_FindSound("CAT");
    c.minInterval = 3000;
    c.intervalRange = 3000;
    c.soundTimer = 0;
    c.angle = 0;
    // The place it was put in is the centre of its circle, not a point on it; the first update
    // moves it out to the rim.
    c.centre[0] = cat->pos[0], c.centre[1] = cat->pos[2];
    // Set after the pickup set-up, so that the circling is what runs.
    cat->behave = stm_UpdateCat;
}

void stm_UpdateCat(GameObject* cat)
{
    CatArea& c = *stm_Cat(cat);
    c.soundTimer -= frm_Ticks();
    if (c.soundTimer < 0) {
        // Gives 3000 to 5999 ticks until the next miaow.
        c.soundTimer = c.minInterval + (mth_Rand() & 4095) * c.intervalRange / 4096;
        rgn_Sound3D(c.sound, i16(3584 + (mth_Rand() & 1023)), cat, nullptr);
    }
    c.angle = (c.angle + frm_ScaleToZero(24)) & 4095;
    // The heading turns against the angle by the same amount, so the cat keeps one side to the
    // centre all the way round.
    cat->yaw = u16((1024 - c.angle) & 4095);
    // The sine and cosine reach 4096, which makes the radius 1024.
    cat->pos[0] = c.centre[0] + ang_Sin(c.angle) * 1024 / 4096;
    cat->pos[2] = c.centre[1] + ang_Cos(c.angle) * 1024 / 4096;
}

// --- the pump and the fountain -------------------------------------------------------------------

void stm_InitPump(GameObject* pump)
{
    pump->behave = stm_UpdatePump;
    pump->flagsA &= ~ofa_CONTACTS;
    // The model and animation names come from the object type, so both it and an animated visual
    // are needed.
    if (pump->kind == okd_ANIMATED && pump->objectType) {
        ModelAnimState& a = pump->visual.animated;
        const int set = ren_FindAnimSet(pump->objectType->model);
        a.model = i8(set);
        a.requestedAnim = i8(ren_FindAnim(set, pump->objectType->animation));
        a.animSpeed = 0;   // the stroke sets the animation's time itself
    }
    *stm_Pump(pump) = {};
}

void stm_UpdatePump(GameObject* pump)
{
    PumpArea& p = *stm_Pump(pump);
    // The stroke phase of 0 to 16384 becomes a quarter turn of the cosine, so the animation time
    // runs from 4095 down to 2047 and back.
    if (pump->kind == okd_ANIMATED)
        pump->visual.animated.phase = i16((ang_Cos((p.phase >> 4) & 4095) + 4096) * 4095 / 8192);
    // The rate climbs to its limit from the first update on, whether the pump runs or not.
    p.rate += frm_ScaleToZero(6);
    if (p.rate > 1024) p.rate = 1024;
    if (p.run == 1) {
        p.phase += frm_ScaleToZero(p.rate);
        // The far end of the stroke: the phase is held at the limit and the direction turned, so
        // dust and sound come once per stroke.
        if (p.phase >= 16384) {
            p.phase = 16384;
            p.run = 2;
            const i32 at[3] = { pump->pos[0] - 9216, pump->pos[1] + 3276, pump->pos[2] + 5120 };
            obj_SpawnDustPuffs(at, 15, 200, 128, 20);
            Sound3D("PUMP", 4096, pump);
        }
    } else if (p.run == 2) {
        p.phase -= frm_ScaleToZero(p.rate);
        // Back to 1, so a pump once started keeps going until stm_RunPump changes it.
        if (p.phase < 1) p.phase = 0, p.run = 1;
    }
}

// Sets the first object of that name that behaves as a pump and leaves the others alone. 1 starts
// the stroke; 0 stops it where it is.
void stm_RunPump(const char* name, u32 run)
{
    for (GameObject* o = obj_FindByName(name, 0); o; o = obj_FindByName(name, 1))
        if (o->behave == stm_UpdatePump) {
            stm_Pump(o)->run = run;
            return;
        }
}

void stm_InitFountain(GameObject* fountain)
{
    fountain->behave = stm_UpdateFountain;
    fountain->flagsA &= ~ofa_CONTACTS;
    FountainBobArea& f = *stm_Fountain(fountain);
    f.run = 0;
    f.phase = 0;
    // At phase 0 the cosine adds 2048, so the fountain first stands at its placed height and then
    // moves between there and 4096 below.
    f.base = fountain->pos[1] - 2048;
}

void stm_UpdateFountain(GameObject* fountain)
{
    FountainBobArea& f = *stm_Fountain(fountain);
    fountain->pos[1] = f.base + ang_Cos(f.phase & 4095) / 2;
    // Without run the phase is kept, and the fountain with it.
    if (f.run) f.phase = (f.phase + frm_ScaleToZero(48)) & 4095;
}

// regions/volcano/lift.cpp — the crumbling lift that brings the hero into the first dungeon, and the
// torch checkers that hold a door open while their torches burn.
#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/areaspells.h"
#include "regions/common/region.h"
#include "regions/volcano/volcano.h"
#include "render/anim.h"
#include "render/weather.h"
#include "shell/screen.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/verbs.h"

// Two mechanisms run here from per-object updates. The lift moves through its states in one
// direction: it sinks to its stop height, trembles there, falls faster and faster to the terrain,
// then crashes once with rocks and dust. It stands idle while its off flag is set, and its hum is
// held in gVolcanoMechanisms so that the channel is remembered from one update to the next. The
// torch checker packs its burning torches into a bit pattern and commands the door when that
// pattern changes.
constexpr i16 LIFT_FALL = 50;
constexpr i32 SHAKE_END = 400;
constexpr i32 LIFT_FOOT = 1024;   // the lift's floor stands this far above the ground it lands on
constexpr int ROCKS = 10;
constexpr int SMOKE_PUFFS = 60;
constexpr u32 SMOKE_FLAGS_OFF = 0x4400;
constexpr u32 SMOKE_FLAGS_ON = 0x4000145;
constexpr u32 SMOKE_TYPE = 0x80000000;
constexpr i16 SMOKE_SPEED = 1000;
constexpr i16 SMOKE_ANIM_SPEED = 100;

enum : u8 { LIFT_DESCENDING, LIFT_SHAKING, LIFT_DROPPING, LIFT_CRASHING, LIFT_DONE };

static i32 R(i32 n) { return mth_RandBelow(n); }

static void Sound(GameObject* at, const char* name, i16 pitch, SoundChannel** bind = nullptr)
{
    rgn_Sound3D(snd_FindSound(name), pitch, at, bind);
}

// The sprite scale of the hero's screen: larger on the small screen.
static u16 SpriteScale() { return gScreenWidth == 640 ? 416 : 256; }

static void DropRocks(const GameObject* lift)
{
    for (int i = 0; i < ROCKS; i++) {
        GameObject* rock = spl_CreateFallingRock(lift->pos);
        if (!rock) continue;
        rock->pos[0] = lift->pos[0] + 2048 * R(3);
        rock->pos[1] = lift->pos[1] - 614;
        rock->pos[2] = lift->pos[2] + 2048 * R(3);
        rock->gravity = 4096;
        // With mth_Rand giving 0 to 32767 this comes to 0 to 479, which spreads out the moments at
        // which the rocks wake.
        rock->sleepTimer = u16(mth_Rand() * 15 / 1024);
    }
}

static void RaiseDust(const GameObject* lift)
{
    const int set = anm_FindSet("SMOKE");
    const int anim = set >= 0 ? anm_FindAnim(set, "SMOKE") : -1;
    for (int i = 0; i < SMOKE_PUFFS; i++) {
        GameObject* s = obj_Create(okd_SPRITE);
        // A failed creation gives up the remaining puffs, whereas DropRocks goes on to its next
        // rock.
        if (!s) return;
        s->typeMask |= SMOKE_TYPE;
        s->flagsA = (s->flagsA & ~SMOKE_FLAGS_OFF) | SMOKE_FLAGS_ON;
        s->colour[0] = 64, s->colour[1] = 56, s->colour[2] = 48;
        s->pos[0] = lift->pos[0] + 2048 - R(4096);
        s->pos[1] = lift->pos[1] + R(2048);
        s->pos[2] = lift->pos[2] + 2048 - R(4096);
        s->visual.sprite.anim.set = i8(set);
        s->visual.sprite.anim.anim = i8(anim < 0 ? 0 : anim);
        s->visual.sprite.anim.speed = SMOKE_ANIM_SPEED;
        s->scale[0] = s->scale[1] = SpriteScale();
        s->pitch = u16(R(4096));
        s->roll = u16(R(4096));
        s->speed = SMOKE_SPEED;
    }
}

void vlc_UpdateShachLift(GameObject* lift)
{
    VolcanoShachLift* l = vlc_Area<VolcanoShachLift>(lift);
    if (l->off) return;
    SoundChannel*& hum = gVolcanoMechanisms.liftSound;
    // The hum runs while the lift goes down; the sound system forgets the channel when it ends.
    if (!hum && l->state == LIFT_DESCENDING) Sound(lift, "ELEVATOR", 4096, &hum);
    switch (l->state) {
    case LIFT_DESCENDING:
        lift->fallSpeed = LIFT_FALL;
        if (lift->pos[1] <= l->stopHeight) l->state = LIFT_SHAKING;
        break;
    case LIFT_SHAKING:
        // The state lasts many updates; stopped makes the hum end and the thud sound just once.
        if (!l->stopped) {
            l->stopped = 1;
            if (hum) snd_StopChannel(hum);
            hum = nullptr;
            Sound(lift, "CHEST", 2048);
        }
        if (l->shake < SHAKE_END) {
            lift->fallSpeed = 0;
            l->shake += frm_Scale(16);
            // The tremble is 20 minus 0 to 39, so the lift jumps between 20 up and 19 down and
            // stays near its stop height.
            lift->pos[1] += 20 - mth_Rand() * 5 / 4096;
        }
        // Tested apart from the block above, so the update that brings shake to 400 also leaves
        // the state, with fallSpeed at 0 for the drop to build on.
        if (l->shake >= SHAKE_END) l->state = LIFT_DROPPING;
        break;
    case LIFT_DROPPING: {
        const i32 ground = obj_GetTerrainHeight(lift->pos[0], lift->pos[2], 0);
        // With ground at 2000, a lift at 3100 still falls because 2076 is above it; at 3000 it has
        // gone too deep and is set back to 3024.
        if (lift->pos[1] - LIFT_FOOT > ground) {
            lift->fallSpeed = i16(lift->fallSpeed + frm_Scale(16));
        } else {
            lift->pos[1] = ground + LIFT_FOOT;
            lift->fallSpeed = 0;
            l->state = LIFT_CRASHING;
        }
        break;
    }
    case LIFT_CRASHING:
        // Leaving the state in the same update makes the crash a single event.
        l->state = LIFT_DONE;
        wth_ShakeScreen(10, 10);
        lift->roll = u16(lift->roll - 150);
        Sound(lift, "CRUMBLE", 2048);
        DropRocks(lift);
        RaiseDust(lift);
        break;
    default: break;
    }
}

// A torch that is missing counts as out.
static bool TorchBurns(const GameObject* torch) { return torch && (torch->area.torch.state == 0 || torch->area.torch.state == 1); }

void vlc_UpdateTorchChecker(GameObject* obj)
{
    VolcanoTorchChecker* t = vlc_Area<VolcanoTorchChecker>(obj);
    const int count = t->count > 2 ? 2 : t->count;
    u8 pattern = 0;
    for (int i = 0; i < count; i++)
        if (TorchBurns(t->torches[i])) pattern |= u8(1 << i);
    // The door gets a command on a change of pattern, not on each update.
    if (pattern == t->lastPattern) return;
    // Rule 0 wants the exact pattern, rule 1 is content with one burning torch, and other rules
    // keep the door shut. With pattern 3 wanted and just the first torch lit, the value is 1: rule
    // 0 closes, rule 1 opens.
    const bool open = t->rule == 0 ? pattern == t->pattern : t->rule == 1 && pattern != 0;
    t->output = open ? 1 : 0;
    if (t->door) obj_Activate(t->door, open ? ovb_OPEN : ovb_CLOSE);
    t->lastPattern = pattern;
}

// hero/areaspells.h — spells: meteor rain, tornado, shield and earthquake, and the falling rock.
#pragma once

#include "foundation/types.h"
#include "hero/spells.h"

struct GameObject;
struct SoundChannel;

constexpr int METEOR_HALF_ANGLE = 512;
constexpr int SHIELD_OBJECT_LIMIT = 381;    // a shield needs three records and some room
constexpr i32 SHIELD_BROKEN = 1024;         // the recharge of a broken shield, until its shells faded
constexpr i32 SHIELD_REFUSE_LIMIT = 1000;   // spl_Update counts only recharges below this
constexpr int TORNADO_LEAVES = 8;
constexpr u16 TORNADO_CUT_LIFE = 360;
constexpr u16 TORNADO_FADE = 1024;   // the strength a cut tornado fades from
constexpr int QUAKE_WAVE_LIFE = 384;

// A rock of the meteor rain; the big one carries the caster's intelligence as its marker, the
// others -1.
struct MeteorArea {
    ObjectRef target;
    i32 point[3];
    i32 marker;
    i32 markTimer;
};
struct DebrisArea {
    i32 heat;   // 4096 when thrown; the red glow is out at 0
    i32 landed;
};
// The tornado's strength is the u16 at the head of its creature block (creatureId): the spell key
// fades a tornado by writing it.
struct TornadoArea {
    i32 intelligence;
    i32 centre[3];
    i32 angle;
    i32 spiral;   // distance from the centre
    i32 hitTimer;
    i32 puffs;
};
struct LeafArea {
    ObjectRef tornado;
    i32 radius;
    i32 angle;
    i32 rise;
};
struct ShieldArea {
    ObjectRef caster;
    i32 level;
    i32 flash;
    i32 growth;
    u32 shellsGone;   // bit 1 and bit 2: the shells that reported
    i32 up;
};
struct ShellArea {
    ObjectRef sensor;
    u32 number;   // 1 or 2
    i32 phase;
};
struct QuakeWaveArea {
    i32 intelligence;
    i32 strength;
    i32 speed;
    i32 radius;
    i32 counter;   // falling rocks are dropped whenever it runs below 0
    i32 height;
    i32 side;
    i32 blasted;
};
struct QuakeSoundArea {
    i32 volume;
};
static_assert(sizeof(MeteorArea) <= 112 && sizeof(TornadoArea) <= 112 && sizeof(ShieldArea) <= 112);

// Non-zero while a shield is up; the shell's word gHeroShield (hero/hero.h) follows it for the save.
extern i32 gShieldStrength;
extern i32 gShieldRecharge;       // a new shield cannot be cast while it is not 0
extern ObjectRef gShieldSensor;   // the sensor of the shield last cast

// The one tornado there may be, or null: the spell code's current spell object.
inline GameObject*& gCurrentTornado = gSpellObject;

void spl_CastMeteorRain(GameObject* caster, int headingOffset);
void spl_CastTornado(GameObject* caster, int headingOffset);
void spl_CastShield(GameObject* caster, int headingOffset);
void spl_CastEarthquake(GameObject* caster, int headingOffset);
GameObject* spl_CreateFallingRock(const i32 pos[3]);
void spl_Update();
void spl_InitAreaSpells();   // by spl_Init: the shield's recharge and sensor

// Behaviours, hooks and drawers of the area-spell objects.
void spl_UpdateMeteor(GameObject* rock);
void spl_DrawMeteorGlow(GameObject* rock);
void spl_UpdateMeteorMark(GameObject* mark);
void spl_DrawMeteorMark(GameObject* mark);
void spl_UpdateDebris(GameObject* debris);
void spl_DrawDebrisGlow(GameObject* debris);
void spl_UpdateFallingRock(GameObject* rock);
void spl_UpdateTornado(GameObject* tornado);
void spl_DrawTornado(GameObject* tornado);
void spl_ForgetTornado(GameObject* tornado);
void spl_UpdateLeaf(GameObject* leaf);
void spl_UpdateShield(GameObject* sensor);
void spl_UpdateShieldShell(GameObject* shell);
void spl_DrawShieldShell(GameObject* shell);
void spl_UpdateQuakeWave(GameObject* wave);
void spl_DrawQuakeWave(GameObject* wave);
void spl_UpdateQuakeSound(GameObject* sound);

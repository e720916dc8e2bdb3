// hero/spells.h — spells: what all spells share (attacks, sprites, sounds, the cast record) and
// the three aimed missiles: fireball, ice shot and lightning.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct AttackRule;
struct Sprite;
struct Light;

// Bits of gSpellsCast.
constexpr u32 spc_FIREBALL = 1;
constexpr u32 spc_LIGHTNING = 2;
constexpr u32 spc_METEOR = 4;
constexpr u32 spc_ICE = 8;
constexpr u32 spc_SHIELD = 16;
constexpr u32 spc_TORNADO = 32;
constexpr u32 spc_EARTHQUAKE = 64;

constexpr int SPELL_MAX_INTELLIGENCE = 40;
constexpr int ICE_TARGETS = 64;   // asked of the target search; it keeps the nearest 16
constexpr int ICE_FREEZES = 16;   // creatures one ice shot can freeze
constexpr int ICE_SPLINTERS = 8;

// Flag-word-C bits the spells read on their targets.
constexpr u32 ofc_FROZEN = 0x1;               // in an ice cube; cleared when its hold runs out
constexpr u32 ofc_NOFREEZE = 0x10000000;      // ice never freezes it
constexpr u32 ofc_NOVORTEX = 0x4000000;       // the tornado does not hurt it
constexpr u32 ofc_NOLIGHTNING = 0x40000000;   // lightning does not hurt it
constexpr u32 ofc_NOFIREBALL = 0x80000000;    // a fireball does not hurt it

// A pointer to another object kept across frames, with the serial the record had: it is recalled
// only while the record still holds that object.
struct ObjectRef {
    GameObject* object;
    u32 serial;
};

// Per-object values of the spell objects, kept in the object's class area.
struct MissileArea {   // fireball, ice shot
    i32 intelligence;
};
struct IceCubeArea {
    i32 intelligence;
    ObjectRef creature;
    u16 radius, height;   // the creature's own, given back when the cube shatters
    i32 fullScale;        // 4 times the creature's size
    i32 growth;           // 0..4096
    ObjectRef striker;    // what struck the cube, if anything
    AttackRule* strikerAttack;
    i32 struck;
};
struct SplinterArea {
    i32 pooled;   // the water pool was left
};
struct BoltArea {
    i32 intelligence;
    i32 start[3];
    i32 widths[4];
    u32 phases[3];   // the beam jitter
};

static_assert(sizeof(MissileArea) <= 112 && sizeof(IceCubeArea) <= 112 && sizeof(BoltArea) <= 112);

// Looked up by spl_Init for the map.
struct SpellAssets {
    AttackRule* fireball;
    AttackRule* lightning;
    AttackRule* ice;
    AttackRule* meteor;
    AttackRule* shield;
    AttackRule* vortex;
    AttackRule* quake;
    Sprite* shockWave;   // "FX_SHOCKWAVE_02"
    Sprite* lightningBlue;
    Sprite* lightningGreen;
    Sprite* pool;       // "POOL_WATER"
    Sprite* dustStar;   // "DUSTSTAR_BLUE"
    int shieldSound, quakeSound, blastSound, tornadoSound;
};

extern u32 gSpellsCast;            // spells cast since the map began
extern GameObject* gSpellObject;   // the current spell object (the tornado), or null
extern SpellAssets gSpellAssets;

void spl_Init();
void spl_CastFireball(GameObject* caster, int headingOffset);
void spl_CastIce(GameObject* caster, int headingOffset);
void spl_CastLightning(GameObject* caster, int headingOffset);

// Behaviours, hooks and drawers of the spell objects.
void spl_UpdateFireball(GameObject* fireball);
void spl_SpawnFireballTrail(GameObject* emitter, i32* pos, int zero, int arg);
void spl_DrawIceGlow(GameObject* missile);
void spl_UpdateIce(GameObject* missile);
void spl_UpdateIceDust(GameObject* dust);
void spl_UpdateIceCube(GameObject* cube);
void spl_ShatterIceCube(GameObject* cube);
void spl_UpdateSplinter(GameObject* splinter);
void spl_UpdateBolt(GameObject* bolt);
void spl_DrawBolt(GameObject* bolt);

// Shared by both spell files.
int spl_Intelligence();   // the hero's, 0..40
ObjectRef spl_Remember(GameObject* obj);
GameObject* spl_Recall(ObjectRef* ref);   // null (and forgotten) once the object was removed
void spl_PlayAt(const char* sound, int pitch, int volume, u32 flags, const i32 pos[3], GameObject* boundTo);
void spl_SetColour(GameObject* obj, u32 word);   // red | green << 8 | blue << 16 | blend << 24
void spl_Sparks(const i32 pos[3], int count, u32 colour);

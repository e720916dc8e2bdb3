// hero/melee.h — melee weapons and the charged attack.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct AttackRule;
struct Sprite;

constexpr int WPN_MELEE_ROWS = 5;   // weapon selections 1..5
constexpr int WPN_ALL_ROWS = 8;     // 6..8 are the bow with its three arrows
constexpr int WPN_SWING_VARIANTS = 3;
constexpr int WPN_CHARGE_FULL = 1920;
constexpr int WPN_LIVE_LIMIT = 382;   // with this many live objects a swing makes nothing

// Row = weapon selection - 1.
struct MeleeWeapon {
    const char* modelName;
    u16 model;   // resolved by wpn_Init
    i16 reach;   // distance of the hit object from the hero
    i16 hitRadius;
    i16 arcPitch;   // trail pitch offset of overhead swings
    i16 trailInner;
    i16 trailLength;
    u8 trailFade;   // brightness lost per 256 of swing angle, of 256
    u8 trailColour[3];
    const char* attackName;
    AttackRule* attack;   // resolved by wpn_Init
};

struct SwingVariant {
    i16 start, end;   // swing angles
    u8 overhead;
    i16 trailDistance;
    i16 trailHeight;
};

// Row = weapon selection - 1; null names and index -1 are no sound.
struct WeaponSounds {
    const char* swing;
    const char* hit;
    const char* extra;
    u16 pitch;
    i16 swingSound, hitSound, extraSound;   // resolved by wpn_Init
};

// The kind-specific area of a swing's hit object (parent: the hero).
struct MeleeHitArea {
    i32 variant;
    i32 angle;   // current swing angle
    i16 start, end;
    u8 overhead;
    u8 slam;   // a charged slam of weapons 3..5
    i16 trailDistance;
    i16 trailHeight;
    u16 yaw;   // the snapped swing direction
    i16 pitch;
    i32 slamCharge;   // the charge the slam was released with
    MeleeWeapon* row;
    GameObject* model;   // the weapon model drawn along the swing
};

// The kind-specific area of the power blade and the shock rings.
struct PowerArea {
    i32 power;        // 4096 = 1.0
    i32 sizeFactor;   // 4096 = 1.0
    i32 ring;         // shock ring number; 0 deals the damage
    i32 dealt;        // the ring's area damage is done
    MeleeWeapon* row;
};

struct ChargeState {
    GameObject* glow;   // the glowing weapon; null when none
    i32 charge;         // stored charge 0..1920
    i32 slam;           // a slam is pending or running
    i32 lastEmitted;    // the charge for which the last particle flew in
};

extern MeleeWeapon gMeleeWeapons[WPN_MELEE_ROWS];
extern const SwingVariant gSwingVariants[WPN_SWING_VARIANTS];
extern WeaponSounds gWeaponSounds[WPN_ALL_ROWS];
extern const char* const gWeaponNames[WPN_ALL_ROWS];   // the hit objects' and arrows' names
extern AttackRule* gArrowAttacks[3];                   // weapons 6..8
extern ChargeState gChargeState;
// Looked up by wpn_Init: "PARTICLE_BLOB", "FX_SHOCKWAVE_02", "DUSTSTAR_RED_RED", "DUSTSTAR_BLUE",
// "PARTICLE_FIRE", "DUSTSTAR_GREEN".
extern Sprite* gWpnBlobSprite;
extern Sprite* gWpnShockwaveSprite;
extern Sprite* gWpnRedStarSprite;
extern Sprite* gWpnBlueStarSprite;
extern Sprite* gWpnFireSprite;
extern Sprite* gWpnGreenStarSprite;

// The kind-specific areas of the objects this module makes.
MeleeHitArea* wpn_HitArea(GameObject* o);
PowerArea* wpn_PowerArea(GameObject* o);

void wpn_Init();
void wpn_MeleeAttack(GameObject* hero, int variant);
void wpn_ChargeAttack(int charge);

// The callbacks of the swing, the glowing weapon, the blade and the rings.
void wpn_UpdateMeleeHit(GameObject* hit);
void wpn_RemoveMeleeHit(GameObject* hit);
void wpn_UpdateSwingModel(GameObject* model);
void wpn_DrawSwing(GameObject* model);
void wpn_UpdateChargeGlow(GameObject* glow);
void wpn_DrawChargeGlow(GameObject* glow);
void wpn_UpdateBlade(GameObject* blade);
void wpn_DrawBlade(GameObject* blade);
void wpn_UpdateShock(GameObject* ring);
void wpn_DrawShock(GameObject* ring);

// A sprite drawn as a quad placed in the world: centre, angles (heading, pitch, roll), half width and
// height, colour 0xBBGGRR, additive or subtractive blend; shared with the bow and the spells.
void wpn_DrawWorldQuad(const i32 pos[3], const u16 angles[3], const Sprite* sprite, i32 halfWidth, i32 halfHeight,
                       u32 colour, int blend);

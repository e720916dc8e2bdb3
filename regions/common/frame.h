// regions/common/frame.h — the standard creature frame that the creatures of several regions follow:
// courage from a head counter, the idle sound, the moving states with a stop distance, and the attack
// that strikes on a sprite frame and ends when its animation has chained on; and the carried hit-box.
#pragma once

#include "foundation/types.h"
#include "world/object.h"

struct CreatureType;

// The words such a creature keeps behind its creature block.
struct FrameCreatureArea {
    CreatureArea creature;
    u8 animState;          // the state whose animation the behaviour last started
    u8 attackDone;         // the current attack has made its hit
    i16 timer;             // a charge or glow timer of a single behaviour
    i32 kept;              // a word of a single behaviour (the snowman's first hit points)
    GameObject* carried;   // a hit-box the creature carries along
};

// What a carried hit-box keeps in its own area: the owner's slot and the behaviour that made it.
struct CarriedHitBoxArea {
    GameObject** slot;
    void (*ownerBehave)(GameObject*);
};

FrameCreatureArea* rgn_Frame(GameObject* cr);
// The creature's row while its rule is known; null otherwise (the behaviours then do nothing).
const CreatureType* rgn_FrameRow(GameObject* cr);
bool rgn_IsMovingState(u8 aiState);
i32 rgn_HeroDistance(const GameObject* cr);
// A sound at the creature: pitch 4096, default volume and parameter, 3-D; bound when bind is given.
void rgn_SoundAt(GameObject* cr, int sound, SoundChannel** bind);

// Counts the creature in counter `counter`; courage from last frame's counter `from`, 0..255.
void rgn_CountCourage(GameObject* cr, int counter, int from);
// Counts the creature in `counter`; courage from last frame's value there as the 8-bit product
// (last - 1) x factor, not clamped, and never 0.
void rgn_CountCourage8(GameObject* cr, int counter);
// A frame right after a decision with the sound handle empty: an idle sound may start.
bool rgn_IdleSoundDue(GameObject* cr);
// A moving state: the move animation at rate `rate`, animState = aiState, and the speed (flee
// accelerates by 32 a step up to twice the walk speed, else the walk speed).
void rgn_MovePose(GameObject* cr, i16 rate);
// Within `distance` of the hero: stands, and decides again next frame when `rethink`. 1 when it stood.
int rgn_StopWithin(GameObject* cr, i32 distance, bool rethink);
// The attack's first frame: the attack animation at rate 32, facing `towards`, standing, animState 5,
// no hit yet, the row's attack sound.
void rgn_StartAttack(GameObject* cr, const i32 towards[3]);
// A melee hit-box with that attack (null: the creature's own), or null when the pool is full.
GameObject* rgn_HitBox(GameObject* cr, const char* attack);
// The hit at sprite frame `frame`, once an attack; the box, or null.
GameObject* rgn_StrikeAtFrame(GameObject* cr, int frame, const char* attack);
// Once the attack animation has chained on: the chase at the walk speed. 1 when it ended.
int rgn_EndAttack(GameObject* cr);
// The point `distance` ahead of the object along its heading, at its height.
void rgn_Ahead(const GameObject* o, i32 distance, i32 out[3]);
// The row's animation of that slot, when the row has one.
void rgn_SetAnim(GameObject* cr, const CreatureType* row, int slot);
bool rgn_InAnim(const GameObject* cr, const CreatureType* row, int slot);
// Turns the creature to its target point.
void rgn_FaceTarget(GameObject* cr);
// Eases the height towards a goal by at most `most` per frame.
void rgn_EaseHeight(GameObject* cr, i64 goal, i32 most);
// Towards a height: the difference clamped to +-128, then scaled to the frame step.
void rgn_GlideTo(GameObject* cr, i64 goal);
// A flyer's height: 2048 over the ground near it unless the hero is above, else 2048 over the hero
// while he is not in the air; at most 128 a step.
void rgn_Hover(GameObject* cr);

// Makes box the creature's carried hit-box, with the release hook bound to the creature's behaviour.
void rgn_CarryHitBox(GameObject* cr, GameObject* box);
// Marks the carried hit-box removed and forgets it.
void rgn_DropCarried(GameObject* cr);
// Removal hook of a carried hit-box: clears the owner's slot while the owner still runs the
// behaviour that made the box and the slot still holds this box.
void rgn_ReleaseCarriedHitBox(GameObject* box);

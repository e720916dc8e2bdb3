// regions/ruins/bigape.cpp — Arcan, who sits in the pose the scripts give him, and the big ape of map 9:
// a giant that never walks, throws coconuts at the hero or punches him by the zone he stands in,
// calls apes to a point beside it, and stays as a corpse once beaten.
#include <cstring>

#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/ruins/ruins.h"
#include "render/model.h"
#include "render/modeldraw.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/trigger.h"

// Runs two figures that stay in place: Arcan, who repeats whatever pose is stored in his area, and
// the big ape, whose fight state lives in this single global. Creating the ape resets the state
// and installs a draw hook that captures its hand positions; the update then picks an attack by
// the hero's zone and releases it on a set keyframe from those hands. The update also calls
// smaller apes on a timer of its own. Death starts the falling animation, and the removal hook
// turns the ape into a corpse and records the victory in the story bits.
BigApeState gBigApe;

// Pause between two attacks. At an unscaled 16 per update, 96 reaches 0 after six updates and
// drops below it, as the attack test demands, after the seventh.
constexpr i32 ATTACK_TICKS = 96;
// Keyframes of the throwing and punching animations at which the coconut leaves the hand or the
// blow lands, and the one the corpse rests on.
constexpr int COCONUT_FRAME = 5, PUNCH_FRAME = 6, CORPSE_FRAME = 7;
constexpr i32 APE_REACH = 24576;   // the hero this near the apes' point lets them come
constexpr int MOST_APES = 2;
// The order must match the bga_ numbers, which index the animations loaded from these names.
static const char* const kApeAnims[BIGAPE_ANIMS] = { "BIGAPE_STAND", "BIGAPE_ATTACK", "BIGAPE_BATTACK",
                                                     "BIGAPE_CRY",   "BIGAPE_HIT",    "BIGAPE_DIE" };

static ModelAnimState& Model(GameObject* o) { return o->visual.animated; }
// Compares the requested animation, so it is true as soon as SetAnim has been called.
static bool InAnim(GameObject* o, int which) { return Model(o).requestedAnim == gBigApe.anims[which]; }
static void SetAnim(GameObject* o, int which) { Model(o).requestedAnim = gBigApe.anims[which]; }
static void Sound(GameObject* at, const char* name) { rgn_Sound3D(snd_FindSound(name), 4096, at, nullptr); }
// Position of a hand as last captured by the draw hook, so it is only as fresh as the last time
// the ape was drawn.
static const i32* Hand(int i) { return gBigApe.capture.points[i]; }
// Sets the previous position as well, so that the object does not seem to have travelled here from
// its old place.
static void PlaceAt(GameObject* o, const i32 at[3])
{
    for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = at[k];
}

// Returns the row in the shared table itself, because rui_CreateBigApe stores the rule in it. The
// walk ends at the row with a null key.
static CreatureType* ApeRow()
{
    for (CreatureType* row = rui_GetCreatureTable(); row->key; row++)
        if (std::strcmp(row->key, "R_BIGAPE") == 0) return row;
    return nullptr;
}

// --- Arcan -------------------------------------------------------------------------------------

ArcanArea* rui_Arcan(GameObject* arcan)
{
    static_assert(sizeof(ArcanArea) <= sizeof arcan->area.raw);
    return arcan ? reinterpret_cast<ArcanArea*>(arcan->area.raw) : nullptr;
}

GameObject* rui_CreateArcan(int, const i32 pos[3], const char*, int, const char*)
{
    if (!pos) return nullptr;
    GameObject* o = obj_Create(okd_ANIMATED);
    if (!o) return nullptr;
    // The area must be cleared before the poses are written to it further down.
    std::memset(&o->area.creature, 0, sizeof o->area.creature);
    o->flagsA = (o->flagsA & ~ofa_GRAVITY) | ofa_CUTSCENE;
    o->flagsB |= ofb_IMMOVABLE;
    o->typeMask = 0;
    PlaceAt(o, pos);
    o->ground = o->water = pos[1];
    o->range = 0;
    o->speed = 0;
    o->gravity = 0;
    o->fade = 1024;
    o->radius = 1024;
    o->height = 5120;
    o->behave = rui_UpdateArcan;
    o->onDeath = o->onRemove = nullptr;
    ModelAnimState& m = Model(o);
    const int set = ren_FindAnimSet("ARCAN");
    m.model = i8(set);
    ArcanArea& a = *rui_Arcan(o);
    a.secondPose = i8(ren_FindAnim(set, "ARCAN_FREEZED"));
    // The stored pose is what counts: rui_UpdateArcan requests it again on each update, so a
    // change to requestedAnim alone would not last.
    a.pose = m.requestedAnim = i8(ren_FindAnim(set, "ARCAN_SIT"));
    m.animSpeed = 16;
    return o;
}

void rui_UpdateArcan(GameObject* arcan)
{
    ModelAnimState& m = Model(arcan);
    m.animSpeed = 4;
    m.requestedAnim = rui_Arcan(arcan)->pose;
}

// --- the big ape -------------------------------------------------------------------------------

GameObject* rui_CreateBigApe(int, const i32 pos[3], const char*, int, const char*)
{
    CreatureType* row = ApeRow();
    // Without its rule there are no dice for its hit points: no big ape.
    CreatureRule* rule = rul_FindCreature("R_BIGAPE");
    if (!row || !rule || !pos) return nullptr;
    GameObject* a = obj_Create(okd_ANIMATED);
    if (!a) return nullptr;
    BigApeState& s = gBigApe;
    // The reset comes after the last early return, so a failed creation leaves the state as it
    // was. As there is just one state, only one big ape can be active at a time.
    s = BigApeState{};
    std::memset(&a->area.creature, 0, sizeof a->area.creature);
    a->area.creature.creatureType = row;
    row->rule = rule;
    i32 hp = obj_RollDice(rule->hitDice, 0);
    // The last hit points are kept as an i16, so the roll is capped at its maximum. Both values
    // start equal, which keeps the first update from playing the hit sound.
    if (hp > 32767) hp = 32767;
    a->hitPoints = u16(hp);
    s.lastHp = i16(hp);
    a->flagsA = (a->flagsA & ~ofa_GRAVITY) | ofa_GROUND | ofa_CONTACTS;
    a->flagsB |= ofb_IMMOVABLE | ofb_DRAWHOOK;
    a->typeMask = otm_KNOCKALL | otm_CREATURE;
    // The given height is ignored and the ape is set on the terrain.
    const i32 at[3] = { pos[0], obj_GetTerrainHeight(pos[0], pos[2], 0), pos[2] };
    PlaceAt(a, at);
    a->ground = a->water = at[1];
    a->range = 26624;
    a->speed = 0;
    a->gravity = 0;
    a->fade = 1024;
    a->radius = 1024;
    a->height = 5120;
    a->onDeath = rui_OnBigApeDeath;
    a->onRemove = rui_OnBigApeRemoved;
    const int set = ren_FindAnimSet("BIGAPE");
    ModelAnimState& m = Model(a);
    m.model = i8(set);
    for (int i = 0; i < BIGAPE_ANIMS; i++) s.anims[i] = i8(ren_FindAnim(set, kApeAnims[i]));
    SetAnim(a, bga_STAND);
    m.animSpeed = 16;
    // The marked vertices must be found before the hook is installed, as the hook hands this
    // capture over on drawing.
    rgn_FindMarkedVertices(&s.capture, set, RUINS_MARKED_VERTEX, BIGAPE_HANDS, 0);
    ren_SetDrawHook(rui_CaptureBigApePoints);
    return a;
}

// Selects the ape's capture first, so that the points read from the vertices end up where Hand()
// looks for them.
void rui_CaptureBigApePoints(GameObject* ape, const ShortVector* vertices)
{
    rgn_SetVertexCapture(&gBigApe.capture);
    frs_CaptureVertexPoints(ape, vertices);
}

// Needs a hero; rui_UpdateBigApe returns before this call when there is none.
static void ThrowCoconut(GameObject* a)
{
    GameObject* c = obj_Create(okd_RIGID);
    if (!c) return;   // the throw counts all the same
    c->flagsA |= ofa_TERRAIN | ofa_SHADOW | ofa_GROUND | ofa_GRAVITY;
    c->typeMask |= otm_HARMFUL;
    c->behave = rui_UpdateCoconut;
    c->range = 0;
    c->visual.rigid.model = i16(ren_FindModel("COCONUT"));
    c->gravity = 1024;
    // Ranges from -4096 to -1, so the coconut starts against the fall, by a different amount each
    // throw.
    c->fallSpeed = i16((mth_Rand() & 4095) - 4096);
    c->scale[0] = c->scale[1] = c->scale[2] = 128;
    // Flies faster at a distant hero: a distance of 16000 gives 500 + 614 = 1114.
    c->speed = i16(obj_GetDistance(a->pos, gHeroObject->pos) / 32 + 614);
    // Must come before the heading, which is measured from the coconut's own position.
    PlaceAt(c, Hand(0));
    c->yaw = u16(ai_GetTargetHeading(c->pos, gHeroObject->pos) & 4095);
    c->life = 960;
    c->attack = rul_FindAttack("W_BIGAPE");
    c->radius = 1024;
    c->height = 2048;
    Sound(a, "BIGAPE_ATTACK");
}

// Places one hit box at each hand, both with the attack rule the coconut uses. A box that cannot
// be made is skipped and the other still strikes.
static void Punch(GameObject* a)
{
    AttackRule* blow = rul_FindAttack("W_BIGAPE");
    for (int i = 0; i < BIGAPE_HANDS; i++) {
        GameObject* box = crt_SpawnHitBox(a);
        if (!box) continue;
        PlaceAt(box, Hand(i));
        box->attack = blow;
    }
    Sound(a, "BIGAPE_BEAT");
}

// Apes come to the point beside it while the hero is near, two at a time at most.
static void CallApes(GameObject* a)
{
    BigApeState& s = gBigApe;
    GameObject* made = nullptr;
    if (s.apeTimer < 0 && gCreatureCountsLast[RUI_COUNT_APE] < MOST_APES) {
        const i32 spot[3] = { a->pos[0] + 6144, a->pos[1], a->pos[2] - 10240 };
        // The distance is measured from the hero to the calling point, not to the big ape.
        if (obj_GetDistance(gHeroObject->pos, spot) < APE_REACH) made = crt_CreateUntracked("R_APE", spot, "ATTACK");
    }
    if (!made) {
        // The timer goes on falling while no ape comes. Once negative it stays so, and the call is
        // tried again on each update until the conditions hold.
        s.apeTimer -= frm_Scale(16);
        return;
    }
    made->flagsA &= ~ofa_TERRAIN;
    made->pos[1] = made->prevPos[1] = made->ground = obj_GetTerrainHeight(made->pos[0], made->pos[2], 0);
    const CreatureRule* rule = a->area.creature.creatureType ? a->area.creature.creatureType->rule : nullptr;
    // The wait until the next ape is the big ape's own thinkTime. Without a rule it is 0, so
    // another may follow on the next update.
    s.apeTimer = (rule ? rule->thinkTime : 0) - frm_Scale(16);
}

void rui_UpdateBigApe(GameObject* a)
{
    BigApeState& s = gBigApe;
    ModelAnimState& m = Model(a);
    // Looks up again those animations that were not found when the ape was created.
    for (int i = 0; i < BIGAPE_ANIMS; i++)
        if (s.anims[i] < 0) s.anims[i] = i8(ren_FindAnim(m.model, kApeAnims[i]));
    // Tells rui_OnBigApeRemoved that the ape has been alive on this map.
    s.ran = 1;
    if (a->hitPoints != u16(s.lastHp)) {
        Sound(a, "BIGAPE_HIT");
        s.lastHp = i16(a->hitPoints);
    }
    if (s.attack == 0) s.attackTimer -= frm_Scale(16);
    // Has to stand before the choice of attack: the animation is still "STAND" when a new attack
    // is picked, and clearing it afterwards would cancel it.
    if (InAnim(a, bga_STAND)) s.attack = 0;
    if (!gHeroObject) return;
    if (s.attackTimer < 0 && s.attack == 0) {
        s.attackTimer = ATTACK_TICKS;
        s.fired = 0;
        if (trg_IsObjectInZone("_BIGAPEATTACKB", gHeroObject)) s.attack = 1;
        // Tested second, so the punch wins when the hero stands in both zones. In neither zone no
        // attack starts, and the pause runs anew.
        if (trg_IsObjectInZone("_BIGAPEATTACKA", gHeroObject)) s.attack = 2;
    }
    if (s.attack == 1) SetAnim(a, bga_ATTACK);
    if (s.attack == 2) SetAnim(a, bga_BATTACK);
    // A keyframe can last several updates; the fired flag limits each attack to one coconut or one
    // punch.
    if (InAnim(a, bga_ATTACK) && m.keyframe == COCONUT_FRAME && !s.fired) {
        s.fired = 1;
        ThrowCoconut(a);
    }
    if (InAnim(a, bga_BATTACK) && !s.fired && m.keyframe == PUNCH_FRAME) {
        Punch(a);
        s.fired = 1;
    }
    CallApes(a);
}

void rui_UpdateCoconut(GameObject* c)
{
    c->pitch = u16((c->pitch + frm_Scale(128)) & 4095);
    c->roll = u16((c->roll + frm_Scale(128)) & 4095);
    // Ends on hitting something or on reaching the ground, whichever comes first.
    if ((c->flagsA & (ofa_BLOCKED | ofa_TOUCHING)) || c->pos[1] == c->ground) {
        Sound(c, "BOMBFALL");
        c->flagsA |= ofa_REMOVED;
    }
}

void rui_OnBigApeDeath(GameObject* a)
{
    SetAnim(a, bga_DIE);
    Sound(a, "BIGAPE_DEAD");
}

void rui_OnBigApeRemoved(GameObject* a)
{
    ModelAnimState& m = Model(a);
    // Clearing the removed flag keeps the object in the world as a corpse.
    a->flagsA &= ~(ofa_WALKING | ofa_REMOVED);
    a->typeMask = 0;
    m.phase = 0;
    if (gBigApe.ran != 1) {
        // Made dead on entering the map: the end of its fall at once.
        SetAnim(a, bga_DIE);
        m.keyframe = m.prevKeyframe = CORPSE_FRAME;
        a->behave = nullptr;
    } else {
        // The ape died in play and its fall has been shown, so the animation only steps back one
        // keyframe.
        m.keyframe = i8(m.keyframe - 1);
    }
    // With no contact mask, radius or height, the corpse is out of the contact tests.
    a->contactMask = 0;
    a->radius = a->height = 0;
    gRuinsState.story |= rsb_BIG_APE;
}

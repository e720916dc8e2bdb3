// world/pickups.cpp — items lying in the world, their pickup hooks and sound, the hero's hit points
// and mana from pickups and potions, and the item-use tables.
#include "world/pickups.h"

#include <cstring>

#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/canyon/canyon.h"
#include "render/anim.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "shell/frame.h"
#include "shell/modes.h"
#include "world/chalk.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/script.h"

// Sets up items lying in the world, reacts when they are picked up and carries out their use. An
// init hook sizes an item and takes the next number from gItemCounter; the weapon and book hooks
// later remove it and queue a conversation. obj_UseItem looks a key up in the region's table and
// then in gItemUseTable, whose handlers answer non-zero when the item counts as used. Potions
// change the hero through obj_AddHeroHealthMana, which keeps the hero object and gHeroStats in
// step, while point cubes raise an attribute and start effect objects that count themselves down.
ItemUseEntry* gRegionItemUses;
u16 gItemCounter;

namespace {

constexpr int ATTRIBUTE_CAP = 40;
constexpr int MYSTIC_BONUS_FROM = 14;   // from this mystic value potions give 8 percent more
constexpr u8 TORCH_CARRIED = 0x80;      // top bit of the protection byte

int Sin(i32 a) { return ang_Sin(a); }
int Cos(i32 a) { return ang_Cos(a); }

// --- the point-cube effect ------------------------------------------------------------------

struct CubeState {
    // Counts down to 0 and alone drives the swirl: angle, radius and height are worked out from it
    // each frame.
    i32 phase;
    Sprite* sprite;
    u32 glows;
};
// The state is laid over the object's raw area, so a larger struct would write past it.
static_assert(sizeof(CubeState) <= sizeof(ObjectClassArea));

CubeState* CubeOf(GameObject* o) { return reinterpret_cast<CubeState*>(o->area.raw); }

// Read anew each frame, so the effect follows the hero; without a hero it stays where the object
// is.
const i32* CubeCentre(const GameObject* o) { return gHeroObject ? gHeroObject->pos : o->pos; }

// Places three particles a quarter turn (1024) apart. Radius and height shrink with the phase: the
// first particle starts near radius 8601 and height 8192 and ends near 409 and 0, so the swirl
// closes in on the hero from above.
void CubeParticles(GameObject* o, const CubeState& c)
{
    const i32* at = CubeCentre(o);
    for (int i = 0; i < 3; i++) {
        Particle* p = prt_Create(1);
        if (!p) return;
        i32 a = c.phase + 1024 * i, r = c.phase + 409 + 1024 * i, h = c.phase + 1024 * i;
        p->pos[0] = i32(at[0] + i64(r) * Sin(a) / 4096);
        p->pos[1] = at[1] + h;
        p->pos[2] = i32(at[2] + i64(r) * Cos(a) / 4096);
        // The sideways speed points against the offset from the centre, so particles drift
        // inwards.
        p->vx = i16(-Sin(a) / 32);
        p->vy = i16(47 + mth_Rand() / 128);
        p->vz = i16(-Cos(a) / 32);
        p->sprite = c.sprite;
        p->size = 24096;
        p->life = 120;
        p->fadeSpeed = 16;
        p->fade = 8;
        // The random part adds at most 63; with the brightest channel in use, 180, the sum is 243
        // and still fits the byte.
        for (int k = 0; k < 3; k++) p->colour[k] = u8(o->colour[k] + (mth_Rand() & 63));
    }
}

void CubeGlows(GameObject* o, const CubeState& c)
{
    // Phases above 8192 are held there, where the sine of half a turn is 0. The glow thus starts
    // dark, peaks at phase 4096 with size 4096 / 32 + 409 = 537, and is dark again at the end.
    i32 p = c.phase < 8192 ? c.phase : 8192;
    i32 s = Sin(p / 4);
    const i32* at = CubeCentre(o);
    const int mix[3][3] = { { 111, 15, 15 }, { 15, 111, 15 }, { 15, 15, 111 } };
    for (int i = 0; i < 3; i++) {
        const i32 pos[3] = { at[0], at[1] + 819 * (i + 1), at[2] };
        scrfx_DrawGlowAt(pos, u32(s / 32 + 409), mix[i][0] * s / 4096, mix[i][1] * s / 4096, mix[i][2] * s / 4096, 25,
                         3);
    }
}

void UpdateCube(GameObject* o)
{
    CubeState* c = CubeOf(o);
    // A frame step of 4096 takes off 80, so a phase of 8192 lasts 103 such frames. The product is
    // made in 64 bits before the shift.
    c->phase -= i32(i64(80) * gFrameStep >> 12);
    if (c->phase < 1) {
        o->flagsA |= ofa_REMOVED;
        return;
    }
    CubeParticles(o, *c);
    if (c->glows) CubeGlows(o, *c);
}

// Starts three swirls, each with a different colour channel cut to a quarter: (180, 20, 20) gives
// (45, 20, 20), (180, 5, 20) and (180, 20, 5). Their phases start 2000 apart, so they end one
// after another, and only the last draws the glows, which would otherwise be drawn three times.
void PointCubeEffect(u8 r, u8 g, u8 b)
{
    const u8 colours[3][3] = { { u8(r / 4), g, b }, { r, u8(g / 4), b }, { r, g, u8(b / 4) } };
    Sprite* sprite = anm_FindSprite("DUSTSTAR_BLUE");
    for (int i = 0; i < 3; i++) {
        GameObject* o = obj_Create(okd_EFFECT);
        // A failed creation costs one swirl; the others are still tried.
        if (!o) continue;
        if (gHeroObject)
            for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = gHeroObject->pos[k];
        o->flagsA |= ofa_CUTSCENE;
        // UpdateCube ends the object by its phase, not by its life.
        o->life = LIFE_ENDLESS;
        for (int k = 0; k < 3; k++) o->colour[k] = colours[i][k];
        *CubeOf(o) = { .phase = 8192 + 2000 * i, .sprite = sprite, .glows = i == 2 ? 1u : 0u };
        o->behave = UpdateCube;
    }
    mus_Play("JSTART");
}

void RaiseAttribute(i8& value)
{
    // At the cap the value stays as it is, yet the cube handlers still report the item as used.
    if (value < ATTRIBUTE_CAP) value++;
}

// --- the global item handlers ---------------------------------------------------------------

// Potions: a change of hit points and mana each (negative = percent of the maximum).
struct Potion {
    const char* key;
    int hitPoints, mana;
};

// A potion needs a row here and one in gItemUseTable: the table leads to UsePotion, and this list
// holds the amounts.
const Potion kPotions[] = {
    { .key = "HEAL_POTION", .hitPoints = -25, .mana = 0 },
    { .key = "HEAL_POTION_B", .hitPoints = -100, .mana = 0 },
    { .key = "MANA_POTION", .hitPoints = 0, .mana = -25 },
    { .key = "MANA_POTION_B", .hitPoints = 0, .mana = -100 },
    { .key = "COMBI_POTION", .hitPoints = -25, .mana = -25 },
    { .key = "COMBI_POTION_B", .hitPoints = -100, .mana = -100 },
};

u32 UsePotion(const char* item)
{
    for (const Potion& p : kPotions)
        if (std::strcmp(p.key, item) == 0) obj_AddHeroHealthMana(p.hitPoints, p.mana);
    return 1;
}

u32 UseAntidotePotion(const char*)
{
    HeroStats* h = gHeroStats;
    if (!h || h->poison <= 0) return 0;
    // The cure is the larger of a third of the poison and a tenth of the maximum hit points. With
    // a maximum of 100, poison 90 drops by 30 to 60, while poison 5 meets a cure of 10 and is
    // gone.
    i32 cure = h->poison / 3 > h->maxHitPoints / 10 ? h->poison / 3 : h->maxHitPoints / 10;
    i32 left = h->poison - cure;
    if (left < 0) {
        h->poison = 0;
        h->poisonTimer = 0;
    } else {
        h->poison = i16(left);
        h->poisonTimer = 2400;
    }
    return 1;
}

u32 UseAntidoteFlower(const char*)
{
    HeroStats* h = gHeroStats;
    if (!h || h->poison <= 0) return 0;
    h->poison = 0;
    h->poisonTimer = 0;
    return 1;
}

u32 UseChalk(const char*)
{
    if (!gHeroObject) return 0;
    return u32(obj_PlaceChalkMark(gHeroObject->pos, gHeroObject->yaw));
}

u32 UseTorch(const char*)
{
    // The exclusive or flips just the top bit, so a second use undoes the first and the lower
    // seven bits keep their value.
    gHeroGear.protection ^= TORCH_CARRIED;
    return 1;
}

u32 UseStrengthCube(const char*)
{
    PointCubeEffect(180, 20, 20);
    if (gHeroStats) RaiseAttribute(gHeroStats->strength);
    return 1;
}

u32 UseIntelligenceCube(const char*)
{
    PointCubeEffect(20, 20, 180);
    HeroStats* h = gHeroStats;
    if (!h) return 1;
    RaiseAttribute(h->intelligence);
    // The maximum follows the attribute: intelligence 13 gives 135. The current mana is left
    // alone.
    h->maxMana = i16(h->intelligence * 10 + 5);
    return 1;
}

u32 UseConstitutionCube(const char*)
{
    PointCubeEffect(20, 180, 20);
    HeroStats* h = gHeroStats;
    if (!h) return 1;
    RaiseAttribute(h->constitution);
    // Constitution 11 at level 3 gives 55 + 18 + 4 = 77. The current hit points are not raised
    // with it.
    h->maxHitPoints = i16(h->constitution * 5 + h->level * 6 + 4);
    return 1;
}

u32 UseMysticCube(const char*)
{
    PointCubeEffect(180, 140, 20);
    if (gHeroStats) RaiseAttribute(gHeroStats->mystic);
    return 1;
}

// The result of the first row of the key, 0 when no row has it or its handler is null.
u32 RunTable(const ItemUseEntry* table, const char* item)
{
    // The test of e lets a null table pass as an empty one.
    for (const ItemUseEntry* e = table; e && e->key; e++)
        if (std::strcmp(e->key, item) == 0) return e->handler ? e->handler(item) : 0;
    return 0;
}

// A pool value changed by an amount (negative: percent of the maximum), kept within 0..maximum.
i32 AddWithin(i32 value, i32 maximum, int amount, int mysticBonus)
{
    if (maximum < 0) maximum = 0;
    // The bonus is added to the percentage, so -25 with bonus 8 becomes 33 percent: 66 of a
    // maximum of 200. A negative amount therefore raises the value, and fixed amounts get no
    // bonus.
    if (amount < 0) amount = -i32(i64(maximum) * (amount - mysticBonus) / 100);
    i64 v = i64(value) + amount;
    return v < 0 ? 0 : v > maximum ? maximum : i32(v);
}

// A weapon or book taken: the item goes and its conversation is queued.
void RemoveAndTell(GameObject* obj, const char* conversation, StepRoutine end)
{
    // The argument 0 makes CloseConversation call the end routine only when the box closes with
    // result 0.
    obj->flagsA |= ofa_REMOVED;
    scr_QueueConversation(conversation, end, 0);
}

}   // namespace

const ItemUseEntry gItemUseTable[] = {
    { .key = "HEAL_POTION", .handler = UsePotion },
    { .key = "HEAL_POTION_B", .handler = UsePotion },
    { .key = "MANA_POTION", .handler = UsePotion },
    { .key = "MANA_POTION_B", .handler = UsePotion },
    { .key = "COMBI_POTION", .handler = UsePotion },
    { .key = "COMBI_POTION_B", .handler = UsePotion },
    { .key = "ANTIDOTE_POTION", .handler = UseAntidotePotion },
    { .key = "ANTIDOTE_FLOWER", .handler = UseAntidoteFlower },
    { .key = "CHALK", .handler = UseChalk },
    { .key = "TORCH_OFF", .handler = UseTorch },
    { .key = "POINTCUBE_STR", .handler = UseStrengthCube },
    { .key = "POINTCUBE_INT", .handler = UseIntelligenceCube },
    { .key = "POINTCUBE_CON", .handler = UseConstitutionCube },
    { .key = "POINTCUBE_MYS", .handler = UseMysticCube },
    { .key = nullptr, .handler = nullptr },
};

void obj_InitPickupItem(GameObject* obj)
{
    // The previous position is set along with the new one, so the snap to the terrain does not
    // count as movement.
    if (obj->flagsA & ofa_BOB) obj->pos[1] = obj->prevPos[1] = obj_GetTerrainHeight(obj->pos[0], obj->pos[2], 1);
    obj->radius = 1024;
    obj->height = 1638;
    obj->flagsA &= ~ofa_GROUND;
    obj->colour[0] = obj->colour[1] = obj->colour[2] = 200;
    obj->blend = 1;
    // The order of spawning decides the number, starting from the counter's value, so an extra
    // spawn shifts the numbers of the items after it.
    obj->area.item.itemIndex = gItemCounter++;
}

void obj_InitCompass(GameObject* obj)
{
    obj_InitPickupItem(obj);
    obj->bodyOffset = 614;
}

void obj_InitGoldCoin(GameObject* obj)
{
    // The shared setup comes first because it sets the radius to 1024, which is narrowed below.
    obj_InitPickupItem(obj);
    obj->visual.sprite.anim.speed = 32;
    obj->radius = 819;
    obj->height = 1638;
    obj->draw = obj_DrawGoldCoin;
}

void obj_DrawGoldCoin(GameObject* obj)
{
    if (obj->visual.sprite.anim.frame >= 3)
        obj->flagsB |= 0x1;
    else
        obj->flagsB &= ~0x1u;
}

void obj_InitShieldBook(GameObject* obj)
{
    obj_InitPickupItem(obj);
    obj->radius = 819;
}

void obj_OnMacePickup(GameObject* obj) { RemoveAndTell(obj, "QH_FOUNDSTAR", nullptr); }

void obj_OnHammerPickup(GameObject* obj) { RemoveAndTell(obj, "!QH_FOUNDHAMMER", nullptr); }

void obj_OnQuakeBookPickup(GameObject* obj) { RemoveAndTell(obj, "!QH_FOUNDQUAKE", nullptr); }

void obj_OnStormBookPickup(GameObject* obj)
{
    RemoveAndTell(obj, "!QH_FOUNDSTORM", cny_SetStormFound);
    // Saving is turned off at the pickup itself, while cny_SetStormFound waits for the
    // conversation to close.
    app_SetSaveAllowed(0);
}

void obj_RemoveOnPickup(GameObject* obj) { obj->flagsA |= ofa_REMOVED; }

void obj_PlayPickupSound(const char* typeKey)
{
    const ObjectType* row = typeKey ? obj_FindType(typeKey) : nullptr;
    // A null key, an unknown type and the table's end row, whose key is null, all fall back to the
    // default sound.
    const char* sound = row && row->key && row->pickupSound ? row->pickupSound : "POTION2";
    snd_PlaySound(snd_FindSound(sound), i16(3840 + (mth_Rand() & 511)), -1, -1, sndf_2D, nullptr, nullptr);
}

void obj_AddHeroHealthMana(int hp, int mana)
{
    HeroStats* h = gHeroStats;
    if (!h) return;
    int bonus = h->mystic >= MYSTIC_BONUS_FROM ? 8 : 0;
    // The hero object's value counts while it exists, and the result goes to both places. With 30
    // of 80 hit points and mystic 14, a -25 potion adds 80 * 33 / 100 = 26 and gives 56.
    i32 hit = gHeroObject ? gHeroObject->hitPoints : h->hitPoints;
    hit = AddWithin(hit, h->maxHitPoints, hp, bonus);
    if (gHeroObject) gHeroObject->hitPoints = u16(hit);
    h->hitPoints = i16(hit);
    h->mana = i16(AddWithin(h->mana, h->maxMana, mana, bonus));
}

// Only the pointer is kept, so the table must outlive its use.
void obj_SetRegionItemUses(ItemUseEntry* table) { gRegionItemUses = table; }

u32 obj_UseItem(const char* item)
{
    if (!item) return 0;
    u32 result = 0;
    if (gRegionItemUses) result = RunTable(gRegionItemUses, item);
    // The global table is searched even after the region's handler ran, so a key in both runs both
    // handlers, the region's first.
    return result | RunTable(gItemUseTable, item);
}

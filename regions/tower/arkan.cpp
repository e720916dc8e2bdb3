// regions/tower/arkan.cpp — the wizard Arkan frozen in a block of ice on the summit: the figure, the
// cube that grows round it and the nine ice pieces hidden on it; the heart's arrival wakes him, throws
// the pieces off and bursts the cube into splinters that tumble, melt and leave pools of water.
#include <cstring>

#include "foundation/random.h"
#include "foundation/units.h"
#include "regions/tower/tower.h"
#include "render/anim.h"
#include "render/decal.h"
#include "render/model.h"
#include "world/creature.h"
#include "world/motion.h"
#include "world/object.h"

// Sets up a frozen figure with a cube and loose pieces around it, and later takes the scene apart.
// twr_CreateIcedArkan records the body, cube and pieces in gIcedArkan, each with its serial, and
// later steps reach them through Held. The cube runs on twr_UpdateIceCube until a touch or
// twr_WakeArkan ends it; twr_BurstIceCube, its onRemove hook, then makes splinters that run on
// twr_UpdateIceSplinter. Waking takes the body out of the record before the cube bursts, so that
// burst finds no figure to change.
IcedArkan gIcedArkan;

constexpr u32 BODY_FLAGS_B = 0x82000;
constexpr u32 PIECE_CLEAR_A = ofa_TERRAIN | ofa_GROUND;
constexpr u32 CUBE_FLAGS_A = ofa_CUTSCENE | ofa_CONTACTS;
constexpr u32 PART_FLAGS_A = ofa_CONTACTS | ofa_NODRAW | ofa_GRAVITY;
constexpr u16 CUBE_SIZE = 2000;
constexpr u16 TREMBLE_LIFE = 800;
constexpr u16 MELT_LIFE = 512;
constexpr int SPLINTERS = 8;
constexpr u8 POOL_COLOUR[4] = { 0x20, 0x40, 0x80, 0x01 };   // the colour word 0x01804020

// Object records are reused, so a stored pointer proves nothing by itself. A pointer saved with
// serial 12 gives null once its record carries serial 15.
static GameObject* Held(GameObject* o, u32 serial) { return o && o->kind != 0 && o->serial == serial ? o : nullptr; }
GameObject* twr_IcedBody() { return Held(gIcedArkan.body, gIcedArkan.bodySerial); }
GameObject* twr_IceCube() { return Held(gIcedArkan.cube, gIcedArkan.cubeSerial); }

static IceCubeArea& Cube(GameObject* cube) { return *reinterpret_cast<IceCubeArea*>(cube->area.raw); }
static IceSplinterArea& Splinter(GameObject* s) { return *reinterpret_cast<IceSplinterArea*>(s->area.raw); }

static void PlaceAt(GameObject* o, const i32 pos[3])
{
    for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = pos[k];
}

// On the ground at x and z, the ground and water heights the same.
static void OnGround(GameObject* o, i32 x, i32 z)
{
    const i32 at[3] = { x, obj_GetTerrainHeight(x, z, 0), z };
    PlaceAt(o, at);
    o->ground = o->water = at[1];
}

// Arkan's figure, frozen or awake: standing still on the ground, a man's size, no gravity.
static void Figure(GameObject* o, i32 x, i32 z, u32 typeMask)
{
    // Must come first: twr_CreateIcedArkan writes creatureType into this same area after the call.
    std::memset(&o->area.creature, 0, sizeof o->area.creature);
    o->flagsA &= ~ofa_GRAVITY;
    o->flagsB |= BODY_FLAGS_B;
    o->typeMask = typeMask;
    OnGround(o, x, z);
    o->range = 0;
    o->speed = 0;
    o->gravity = 0;
    o->fade = 1024;
    o->radius = 1024;
    o->height = 5120;
}

static CreatureType* IcedRow()
{
    // The table ends at a row with a null key. With no matching row the body is left with a null
    // creature type.
    for (CreatureType* r = twr_GetCreatureTable(); r->key; r++)
        if (std::strcmp(r->key, "T_ARCAN_ICE") == 0) return r;
    return nullptr;
}

static void Rigid(GameObject* o, const char* model) { o->visual.rigid.model = i16(ren_FindModel(model)); }

GameObject* twr_CreateIcedArkan(int, const i32 pos[3], const char*, int, const char*)
{
    if (!pos) return nullptr;
    IcedArkan& a = gIcedArkan;
    GameObject* body = obj_Create(okd_RIGID);
    if (!body) return nullptr;
    // Reset only once the body exists, so a failed call leaves the earlier record as it was.
    // Pieces that cannot be created below stay null, and Held passes over them.
    a = IcedArkan{};
    Figure(body, pos[0], pos[2], ARKAN_ICE_TYPE);
    body->area.creature.creatureType = IcedRow();
    Rigid(body, "ARCANICED");
    a.body = body;
    a.bodySerial = body->serial;
    if (GameObject* cube = obj_Create(okd_RIGID)) {
        Rigid(cube, "ICECUBE");
        cube->typeMask = 0;
        cube->flagsA = (cube->flagsA & ~(PIECE_CLEAR_A)) | CUBE_FLAGS_A;
        PlaceAt(cube, body->pos);
        cube->range = body->range;
        cube->yaw = cube->roll = 0;
        cube->behave = twr_UpdateIceCube;
        cube->onRemove = twr_BurstIceCube;
        cube->scale[0] = cube->scale[1] = cube->scale[2] = 0;
        cube->parent = body;
        Cube(cube) = { 0, CUBE_SIZE, CUBE_SIZE, 0 };
        cube->life = LIFE_ENDLESS;
        a.cube = cube;
        a.cubeSerial = cube->serial;
    }
    char name[] = "ARCANICED_PART0";
    for (int n = 1; n <= ARKAN_ICE_PARTS; n++) {
        GameObject* part = obj_Create(okd_RIGID);
        if (!part) continue;
        // sizeof counts the closing zero, so this is the last visible character: n = 3 gives
        // ARCANICED_PART3. One character holds the number, so it cannot go past 9.
        name[sizeof name - 2] = char('0' + n);
        Rigid(part, name);
        part->flagsB |= ofb_TWOSIDED;
        // The pieces wait undrawn at the body's position until twr_WakeArkan clears ofa_NODRAW and
        // gives them speed.
        part->flagsA = (part->flagsA & ~PIECE_CLEAR_A) | PART_FLAGS_A;
        part->typeMask = otm_AMBIENT;
        PlaceAt(part, body->pos);
        part->range = body->range;
        part->scale[0] = part->scale[1] = part->scale[2] = 256;
        part->life = LIFE_ENDLESS;
        a.parts[n - 1] = part;
        a.partSerials[n - 1] = part->serial;
    }
    return body;
}

GameObject* twr_WakeArkan()
{
    IcedArkan& a = gIcedArkan;
    if (GameObject* cube = twr_IceCube()) cube->life = 10;   // it trembles and bursts within a frame
    GameObject* body = twr_IcedBody();
    // A second call ends here, because the first one cleared a.body.
    if (!body) return nullptr;
    GameObject* arkan = obj_Create(okd_ANIMATED);
    if (arkan) {
        Figure(arkan, body->pos[0], body->pos[2], 0);
        const int set = ren_FindAnimSet("TARCAN");
        arkan->visual.animated.model = i8(set);
        arkan->visual.animated.requestedAnim = i8(ren_FindAnim(set, "TARCAN_WAKEUP"));
        arkan->visual.animated.animSpeed = 16;
    }
    // The frozen body goes even when no awake figure could be created. With a.body cleared, the
    // cube no longer follows it.
    body->flagsA |= ofa_REMOVED;
    a.body = nullptr;
    for (int n = 0; n < ARKAN_ICE_PARTS; n++) {
        GameObject* part = Held(a.parts[n], a.partSerials[n]);
        if (!part) continue;
        part->yaw = u16(mth_Rand());
        part->flagsA &= ~ofa_NODRAW;
        part->fallSpeed = -2048;
        part->gravity = 800;
        part->speed = i16((mth_Rand() >> 5) + 409);
        part->life = 480;
    }
    return arkan;
}

void twr_UpdateIceCube(GameObject* cube)
{
    // While the body stands this also undoes the last frame's tremble, so the offsets cannot add
    // up.
    if (GameObject* body = twr_IcedBody()) PlaceAt(cube, body->pos);
    IceCubeArea& c = Cube(cube);
    if (cube->flagsA & ofa_TOUCHING) {
        cube->flagsA |= ofa_REMOVED;
        // Left for twr_BurstIceCube, which uses it to tell a touch from a life that ran out.
        c.touched = 1;
        return;
    }
    if (c.progress < 4096) {
        const i32 grown = c.progress + frm_Scale(1024);
        c.progress = u16(grown > 4096 ? 4096 : grown);
        // Progress counts in 4096ths: at 1024 a width of 2000 gives 2000 * 1024 / 4096 = 500, and
        // at 4096 the full 2000.
        cube->scale[0] = cube->scale[2] = u16(i32(c.width) * c.progress / 4096);
        cube->scale[1] = u16(i32(c.height) * c.progress / 4096);
    }
    if (cube->life < TREMBLE_LIFE) {
        // The shaking gets stronger as life runs out: with 700 left d is 100, and with the 10 set
        // by twr_WakeArkan it is 790.
        const i32 d = TREMBLE_LIFE - cube->life;
        cube->pos[0] += (mth_Rand() * d) >> 16;
        cube->pos[2] += (mth_Rand() * d) >> 16;
    }
}

void twr_BurstIceCube(GameObject* cube)
{
    IcedArkan& a = gIcedArkan;
    // A later wake must never write into the record another object takes.
    if (twr_IceCube() == cube) a.cube = nullptr;
    char name[] = "ICESPLINTER_1";
    for (int i = 0; i < SPLINTERS; i++) {
        GameObject* s = obj_Create(okd_RIGID);
        if (!s) continue;
        name[sizeof name - 2] = char('1' + mth_Rand() % 3);
        Rigid(s, name);
        s->flagsA = (s->flagsA & ~ofa_TERRAIN) | ofa_GROUND | ofa_GRAVITY;
        // The splinters start in a column, one cube scale apart: at scale 2000 the last one, i =
        // 7, starts 14000 above the cube's position.
        const i32 at[3] = { cube->pos[0], cube->pos[1] + i * cube->scale[1], cube->pos[2] };
        PlaceAt(s, at);
        s->range = 0;
        s->life = u16((mth_Rand() >> 5) + 1536);
        s->yaw = u16(mth_Rand()), s->pitch = u16(mth_Rand()), s->roll = u16(mth_Rand());
        // Each side is a quarter of the cube's plus a random share: for scale 2000 and a draw of
        // 16384 that is 125 + 500 = 625. A cube that bursts before it is fully grown gives smaller
        // splinters.
        for (int k = 0; k < 3; k++) s->scale[k] = u16(((mth_Rand() * cube->scale[k]) >> 18) + cube->scale[k] / 4);
        s->gravity = 800;
        const i32 k = (i32(s->scale[1]) * s->scale[0]) >> 3;
        s->fallSpeed = i16(-k);
        s->speed = i16(((mth_Rand() * (k / 128)) >> 14) + k / 128);
        s->behave = twr_UpdateIceSplinter;
        Splinter(s) = { mth_Rand() >> 7, mth_Rand() >> 7, 0 };
    }
    // Burst by a touch, the figure still stands: it grows in the way and hops.
    GameObject* body = twr_IcedBody();
    if (Cube(cube).touched && body) {
        body->radius = u16(body->radius * 2);
        body->height = u16(body->height * 2);
        body->holdTimer = 160;
        body->fallSpeed = i16(-5 * body->gravity);
    }
}

void twr_UpdateIceSplinter(GameObject* s)
{
    IceSplinterArea& a = Splinter(s);
    // Lying on the ground means exact equality. There the speed drops and stops at zero, so the
    // splinter never slides backwards; in the air it turns at the rates drawn when the cube burst.
    if (s->pos[1] == s->ground) {
        const i32 slower = s->speed - frm_Scale(16);
        s->speed = i16(slower < 0 ? 0 : slower);
    } else {
        s->pitch = u16(s->pitch + frm_ScaleToZero(a.pitchRate));
        s->roll = u16(s->roll + frm_ScaleToZero(a.rollRate));
    }
    if (s->life >= MELT_LIFE) return;
    if (!a.poolMade) {
        // Set before the land test, so each splinter tries only once, even over water or when the
        // decal cannot be made.
        a.poolMade = 1;
        // Over land only: water takes the melt.
        if (s->ground > s->water) {
            const u16 half = u16((mth_Rand() >> 6) + 307);
            if (Decal* d = dcl_Create(s->pos, anm_FindSprite("POOL_WATER"), u16(mth_Rand()), half, half, 32)) {
                for (int k = 0; k < 3; k++) d->colour[k] = POOL_COLOUR[k];
                d->blend = POOL_COLOUR[3];
            }
        }
    }
    s->scale[0] = u16(s->scale[0] - frm_Scale(8));
    s->scale[1] = u16(s->scale[1] - gFrameStep / 512);
    s->scale[2] = u16(s->scale[2] - gFrameStep / 512);
    // The sizes are unsigned, so a side that shrinks past zero wraps: 5 - 8 becomes 65533. A value
    // over 32768 therefore means the splinter has melted away.
    for (u16 scale : s->scale)
        if (scale > 32768) {
            s->life = 0;
            s->behave = nullptr;
            return;
        }
}

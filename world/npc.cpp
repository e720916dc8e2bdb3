// world/npc.cpp — non-player characters: types, talk poses, walkers.
#include "world/npc.h"

#include <cstring>
#include <initializer_list>

#include "foundation/bytes.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "hero/hero.h"
#include "regions/canyon/canyon.h"
#include "regions/common/region.h"
#include "regions/forest/forest.h"
#include "regions/hive/hive.h"
#include "regions/ruins/ruins.h"
#include "regions/steamtown/steamtown.h"
#include "regions/tower/tower.h"
#include "regions/town/town.h"
#include "regions/volcano/volcano.h"
#include "render/anim.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "world/ai.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/timer.h"
#include "world/verbs.h"

constexpr u16 NO_PATH = 0xFFFF;
constexpr u8 NO_ANIM = 255;
constexpr u32 NPC_MARK = 0x2000000;   // type-mask bit every created NPC carries
constexpr u32 SCRIPTED_WALK = 0x1;    // flags B: a script walks the object
constexpr i32 NODE_REACHED = 1400;
constexpr i32 WALK_ARRIVED = 40;   // in sixteenths of a unit
// The figure itself plus body, head, item and extra.
constexpr int MAX_PARTS = 5;

// Names of the type's list that are looked up when needed.
constexpr int NAME_BODYSPECIAL = 7;
constexpr int NAME_HEAD = 8;
constexpr int NAME_HEADTALK = 9;

GameObject* gTalkPartner;
GameObject* gTalkMarker;
u32 gBeetleCount;

static u16 sSerialCounter;
// Searched before the region's table; no region fills it.
static NpcType sExtraTypes[] = { {} };

// --- small helpers --------------------------------------------------------------------------

static bool IsNpc(const GameObject* o) { return o && o->kind && (o->typeMask & (NPC_MARK | otm_TALKER)); }
static bool IsTalkable(const GameObject* o) { return (o->typeMask & otm_TALKER) != 0; }
static bool Has(u8 index) { return index != NO_ANIM; }

// The first live NPC of that name; a null name names nobody here.
static GameObject* FindNpc(const char* name)
{
    if (!name) return nullptr;
    GameObject* o = obj_FindByName(name, 0);
    return IsNpc(o) ? o : nullptr;
}

// A node index from the level or a save counts only when the level has that node.
static Waypoint* PathNode(u32 index)
{
    if (!gWaypoints || index >= gWaypointCount) return nullptr;
    return &gWaypoints[index];
}

// The node the NPC heads for, when it still lies in the level's net.
static Waypoint* CurrentNode(const NpcArea& n)
{
    // TakeNextNode reads the links of whatever this returns, so a pointer outside the current
    // array must come back as null.
    if (!n.pathNode || !gWaypoints || n.pathNode < gWaypoints || n.pathNode >= gWaypoints + gWaypointCount)
        return nullptr;
    return n.pathNode;
}

static void WalkTowardsNode(GameObject* npc, const Waypoint* node)
{
    NpcArea& n = npc->area.npc;
    // Waypoints are stored in steps of 64 units: x 100 becomes 6400. The height is set to 0
    // because walkers ignore it; npc_FlyPath fills it in afterwards.
    n.walkTarget[0] = i32(node->x) * 64;
    n.walkTarget[1] = 0;
    n.walkTarget[2] = i32(node->z) * 64;
}

static void ForgetPath(NpcArea& n)
{
    // Both go together: pathNode steers the walk and pathIndex is what gets saved, so an index
    // left behind would restart a finished walk on loading.
    n.pathNode = nullptr;
    n.pathIndex = NO_PATH;
}

// A part of a composite while it still follows its figure.
static GameObject* Part(const GameObject* npc, GameObject* part)
{
    // The stored part pointers can outlive their objects. Kind, flags and parent are checked
    // before each use so that a removed part, or a record that now holds something else, is not
    // touched.
    if (!part || part->kind != okd_SPRITE || (part->flagsA & ofa_REMOVED) || !(part->flagsB & ofb_ATTACHED))
        return nullptr;
    const GameObject* body = npc->area.npc.body;
    // Head, item and extra may hang from the body instead of the NPC, so both parents count, but
    // the body cannot be its own.
    return part->parent == npc || (body && part != body && part->parent == body) ? part : nullptr;
}

static i8 CurrentAnim(const GameObject* o) { return o->visual.sprite.anim.anim; }

static void Show(GameObject* o, u8 index)
{
    // A missing animation leaves the current one running, and a null object is accepted, so the
    // result of Part can be passed straight in.
    if (o && Has(index)) o->visual.sprite.anim.anim = i8(index);
}

// The first frame of an animation, held.
static void ShowStill(GameObject* o, u8 index)
{
    if (!o || !Has(index)) return;
    o->visual.sprite.anim.anim = i8(index);
    o->visual.sprite.anim.frame = 0;
    o->flagsA &= ~ofa_WALKING;
}

static u8 FindAnim(int set, const char* name)
{
    int index = name ? anm_FindAnim(set, name) : -1;
    // Indices from 255 up do not fit beside the NO_ANIM mark and count as missing.
    return index < 0 || index >= NO_ANIM ? NO_ANIM : u8(index);
}

static const char* AnimName(const NpcArea& n, int slot) { return n.animNames ? n.animNames[slot] : nullptr; }

// Pool index and serial number: a delayed step finds its NPC again only while the record still
// holds the same NPC.
static int NpcHandle(const GameObject* npc) { return int(npc - gObjectPool) | int(npc->area.npc.serial) << 9; }

static GameObject* NpcFromHandle(int arg)
{
    int index = arg & 511;
    if (arg < 0 || index >= OBJECT_POOL_SIZE) return nullptr;
    GameObject* o = &gObjectPool[index];
    // A differing serial means the record was given to another NPC since the handle was made; the
    // delayed step then does nothing.
    if (!IsNpc(o) || (o->flagsA & ofa_REMOVED) || o->area.npc.serial != u32(arg) >> 9) return nullptr;
    return o;
}

static GameObject* LiveMarker()
{
    GameObject* m = gTalkMarker;
    return m && m->kind == okd_MARKER && !(m->flagsA & ofa_REMOVED) ? m : nullptr;
}

static void RemoveMarker()
{
    // The marker is only flagged for removal here, while both pointers are dropped at once, so a
    // new talk can start straight away.
    if (GameObject* m = LiveMarker()) m->flagsA |= ofa_REMOVED;
    gTalkMarker = nullptr;
    gTalkPartner = nullptr;
}

// --- types ----------------------------------------------------------------------------------

static NpcType* RegionTable()
{
    // The handlers' own table wins, even if it comes back null; the switch serves regions whose
    // handlers lack the call.
    if (RegionHandlers* region = rgn_GetHandlers())
        if (region->GetNpcTable) return region->GetNpcTable();
    switch (gRegionNumber) {
    case 1: return drm_GetNpcTable();
    case 2: return stm_GetNpcTable();
    case 3: return hiv_GetNpcTable();
    case 4: return frs_GetNpcTable();
    case 5: return cny_GetNpcTable();
    case 6: return twr_GetNpcTable();
    case 7: return vlc_GetNpcTable();
    case 8: return rui_GetNpcTable();
    default: return nullptr;
    }
}

// The row of key, or the table's end row (null when there is no table).
static NpcType* Lookup(NpcType* table, const char* key, NpcType** end)
{
    // The table ends at a row with a null key. On a miss that row goes out through end, still
    // usable as an empty type.
    NpcType* row = table;
    for (; row && row->key; row++)
        if (std::strcmp(row->key, key) == 0) return row;
    *end = row;
    return nullptr;
}

// Does not return null: an unknown key gives a row whose key is null, so callers test the key, as
// npc_Create does. The extra types are searched first and would hide a region row of the same key.
NpcType* npc_FindType(const char* key)
{
    static NpcType sNoTable = {};
    if (!key) return &sNoTable;
    NpcType* end = nullptr;
    if (NpcType* row = Lookup(sExtraTypes, key, &end)) return row;
    end = nullptr;
    if (NpcType* row = Lookup(RegionTable(), key, &end)) return row;
    return end ? end : &sNoTable;
}

void npc_Reset()
{
    sSerialCounter = 0;
    gBeetleCount = 0;
    // The objects of the last map are gone; so are its marker and its talking NPC.
    gTalkMarker = nullptr;
    gTalkPartner = nullptr;
}

// --- creation -------------------------------------------------------------------------------

static void NoDeath(GameObject*) {}

// The set names of a model: one, or after a '*' up to five, ended by an empty name or one
// starting with '$'.
static int ModelNames(const char* model, const char* names[MAX_PARTS])
{
    if (!model) return 0;
    if (model[0] != '*') {
        names[0] = model;
        return 1;
    }
    int count = 0;
    // The names lie back to back, each with its own terminator: '*', A, zero, B, zero, zero gives
    // A and B. A list of fewer than five needs its end mark, because the step past a name reads
    // straight on into the next bytes.
    for (const char* p = model + 1; count < MAX_PARTS && *p && *p != '$'; p += std::strlen(p) + 1) names[count++] = p;
    return count;
}

static GameObject* CreateObject(const char* setName, const i32 pos[3], const char* animName)
{
    GameObject* o = obj_Create(okd_SPRITE);
    if (!o) return nullptr;
    o->typeMask |= otm_TALKER;
    o->flagsA |= ofa_GRAVITY | ofa_CONTACTS | ofa_SHADOW;
    o->flagsB |= 0x8 | ofb_REFLECT;
    for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = pos[k];
    o->speed = o->fallSpeed = 0;
    o->gravity = 0;
    o->fade = 1024;
    o->radius = 1024;
    o->height = 819;
    int set = anm_FindSet(setName);
    int anim = animName ? anm_FindAnim(set, animName) : -1;
    o->visual.sprite.anim.set = i8(set);
    // An unknown or unnamed start animation becomes animation 0.
    o->visual.sprite.anim.anim = i8(anim < 0 ? 0 : anim);
    o->visual.sprite.anim.speed = 24;
    NpcArea& n = o->area.npc;
    // Clears whatever the record held before; the serial is assigned further down because this
    // would wipe it.
    n = NpcArea{};
    n.talkState = 2;
    n.savedAnim = u8(o->visual.sprite.anim.anim);
    o->behave = npc_Update;
    o->onDeath = NoDeath;
    n.serial = sSerialCounter++;
    return o;
}

static void SetUpNpc(GameObject* o, const NpcType* type)
{
    NpcArea& n = o->area.npc;
    o->flagsA |= ofa_GRAVITY;
    o->typeMask |= NPC_MARK;
    // The light value of 512 also silences footsteps, since obj_GroundStep plays them only for
    // gravity above 512.
    o->gravity = (type->flagsB & 0x8) ? 512 : 1024;
    n.talkState = 0;
    ForgetPath(n);
    for (int k = 0; k < 3; k++) n.walkTarget[k] = n.home[k] = o->pos[k];
    n.pathDirection = 0;
    n.walkSpeed = i16(type->walkSpeed);
    // Every slot starts as missing, so the body and head slots of a single figure read as NO_ANIM
    // until CreateParts fills them.
    std::memset(n.animIndex, NO_ANIM, sizeof n.animIndex);
    n.composite = 0;
    n.mode = 0;
    n.body = n.head = n.item = n.extra = nullptr;
    n.animNames = type->animNames;
    int set = o->visual.sprite.anim.set;
    // These slots use the NPC's own set. Body and head animations live in other sets and wait
    // until those parts exist.
    for (int slot = ani_STAND; slot <= ani_SPECIAL; slot++) n.animIndex[slot] = FindAnim(set, AnimName(n, slot));
    // A missing stand animation leaves the placement's start animation.
    if (n.animIndex[ani_STAND] != 0 && Has(n.animIndex[ani_STAND])) Show(o, n.animIndex[ani_STAND]);
    // The type key doubles as the object's name, which is what the functions taking a name search
    // for.
    o->name = type->key;
}

static void SetColour(u8 colour[3], u8 r, u8 g, u8 b) { colour[0] = r, colour[1] = g, colour[2] = b; }

// The tint of flags B 0x10, 0x20, 0x40 (and, for a held item, 0x80).
static void TintByFlags(u8 colour[3], u8 flagsB, bool item)
{
    // Later flags overwrite earlier ones rather than mixing: 0x10 together with 0x40 ends as 70,
    // 120, 70.
    if (flagsB & 0x10) SetColour(colour, 40, 90, 120);
    if (flagsB & 0x20) SetColour(colour, 120, 80, 60);
    if (flagsB & 0x40) SetColour(colour, 70, 120, 70);
    if (item && (flagsB & 0x80)) SetColour(colour, 120, 120, 40);
}

static void ApplyTypeFlags(GameObject* o, const NpcType* type)
{
    u8 a = type->flagsA, b = type->flagsB;
    if (a & 0x1) {
        SetColour(o->colour, 0, 0, 0);
        o->flagsA |= 0x24;
    }
    if (a & 0x2) o->flagsA &= ~ofa_SHADOW;
    if (a & 0x4) o->flagsA |= 0x60;
    if (a & 0x8) o->flagsA &= ~(ofa_GRAVITY | ofa_CONTACTS | ofa_TERRAIN);
    if (a & 0x10) o->flagsA &= ~ofa_TERRAIN;
    if (a & 0x20) o->area.npc.mode = 1;
    if (a & 0x80) o->flagsA &= ~ofa_GRAVITY;
    // A muted NPC still walks and animates through NPC_MARK, but the talk functions give it no
    // pose because IsTalkable fails.
    if (b & 0x1) o->typeMask = (o->typeMask & ~otm_TALKER) | otm_MUTE_NPC;
    if (b & 0x4) SetColour(o->colour, 200, 200, 200);
    // The comparison skips the first character, which is the '*' in a composite's list.
    if (type->model && type->model[0] && std::strncmp(type->model + 1, "L_VSHACHW", 9) == 0)
        TintByFlags(o->colour, b, false);
    // Puts the NPC on the terrain unless the type keeps its placed height. home and walkTarget
    // were copied earlier and retain the placed y, which npc_FlyPath uses as its starting height.
    if (!(b & 0x2)) o->pos[1] = o->prevPos[1] = obj_GetTerrainHeight(o->pos[0], o->pos[2], 1);
    // A type's own behaviour replaces npc_Update altogether, so path following and animation then
    // happen only if that routine asks for them.
    if (type->behaviour) o->behave = type->behaviour;
}

static GameObject* CreatePart(GameObject* npc, GameObject* parent, const char* setName, u32 attachPoint)
{
    GameObject* p = obj_Create(okd_SPRITE);
    if (!p) return nullptr;
    p->flagsB |= ofb_ATTACHED | ofb_STATIC;
    // Gravity, ground and contacts are cleared so that the motion code does not pull the part away
    // from the figure it follows.
    p->flagsA &= ~(ofa_GRAVITY | ofa_GROUND | ofa_CONTACTS | ofa_SHADOW | ofa_TERRAIN);
    for (int k = 0; k < 3; k++) p->pos[k] = p->prevPos[k] = npc->pos[k];
    p->range = 0;
    p->visual.sprite.anim.speed = npc->visual.sprite.anim.speed;
    p->visual.sprite.anim.set = i8(anm_FindSet(setName));
    p->visual.sprite.anim.anim = 0;
    p->parent = parent;
    p->area.creature.attachPoint = attachPoint;
    return p;
}

static void CreateParts(GameObject* npc, const NpcType* type, const char* names[MAX_PARTS], int count)
{
    NpcArea& n = npc->area.npc;
    n.composite = 1;
    // If the body cannot be created its pointer stays null, and the rest of the figure is built
    // without it.
    if (count > 1 && (n.body = CreatePart(npc, npc, names[1], 0))) {
        int set = n.body->visual.sprite.anim.set;
        for (int slot = ani_BODYSTAND; slot <= ani_BODYTALK; slot++)
            n.animIndex[slot] = FindAnim(set, AnimName(n, slot));
        Show(n.body, n.animIndex[ani_BODYSTAND]);
        // With one animation for standing and walking, the body is stopped so that it does not
        // stride on the spot. This also holds when both are missing.
        if (n.animIndex[ani_BODYSTAND] == n.animIndex[ani_BODYWALK]) n.body->flagsA &= ~ofa_WALKING;
    }
    // The remaining parts hang from the body, or from the NPC when there is none; these are the
    // two parents Part accepts.
    GameObject* holder = n.body ? n.body : npc;
    if (count > 2 && (n.head = CreatePart(npc, holder, names[2], 0))) {
        int set = n.head->visual.sprite.anim.set;
        // The names come from entries 8 and 9 of the type's list but are looked up in the head's
        // own set, so the resulting indices mean nothing for the NPC or its body.
        n.animIndex[ani_HEAD] = FindAnim(set, AnimName(n, NAME_HEAD));
        n.animIndex[ani_HEADTALK] = FindAnim(set, AnimName(n, NAME_HEADTALK));
        Show(n.head, n.animIndex[ani_HEAD]);
    }
    if (count > 3 && (n.item = CreatePart(npc, holder, names[3], 1))) {
        if (std::strncmp(names[3], "W_", 2) == 0 || std::strncmp(names[3], "LI", 2) == 0) {
            n.item->flagsA = (n.item->flagsA | 0x44) & ~0x20u;
            SpriteAnimState& s = n.item->visual.sprite.anim;
            // Starts on frame 0 or 2 at random, so that such items made together need not run in
            // step.
            s.frame = i8((mth_Rand() & 1) * 2);
            s.shownAnim = s.anim;   // start on the drawn frame
            s.timer = 0;
            TintByFlags(n.item->colour, type->flagsB, true);
        }
    }
    if (count > 4) n.extra = CreatePart(npc, holder, names[4], 2);
}

GameObject* npc_Create(const char* key, const i32 pos[3], const char* animName)
{
    NpcType* type = npc_FindType(key);
    // An unknown key arrives as a row with a null key, so the key is tested rather than the
    // pointer.
    if (!type->key || !pos) return nullptr;
    const char* names[MAX_PARTS] = {};
    int count = ModelNames(type->model, names);
    GameObject* o = CreateObject(count ? names[0] : nullptr, pos, animName);
    if (!o) return nullptr;
    SetUpNpc(o, type);
    ApplyTypeFlags(o, type);
    // Parts come last: they copy the NPC's position, which ApplyTypeFlags may just have moved to
    // the terrain.
    if (type->model && type->model[0] == '*') CreateParts(o, type, names, count);
    return o;
}

// --- animation choice -----------------------------------------------------------------------

static void ShowIdle(GameObject* npc)
{
    NpcArea& n = npc->area.npc;
    const u8* a = n.animIndex;
    // A stand animation equal to the walk is no standing pose. With stand 2, walk 2 and no talk
    // animation, the NPC is held on frame 0 of animation 2.
    if (Has(a[ani_STAND]) && a[ani_STAND] != a[ani_WALK])
        Show(npc, a[ani_STAND]);
    else if (Has(a[ani_TALK]))
        Show(npc, a[ani_TALK]);
    else
        ShowStill(npc, a[ani_WALK]);
    if (!n.composite) return;
    if (GameObject* body = Part(npc, n.body)) {
        if (Has(a[ani_BODYSTAND]))
            Show(body, a[ani_BODYSTAND]);
        else if (Has(a[ani_BODYTALK]))
            Show(body, a[ani_BODYTALK]);
        else
            ShowStill(body, a[ani_BODYWALK]);
    }
    if (GameObject* head = Part(npc, n.head)) Show(head, Has(a[ani_HEAD]) ? a[ani_HEAD] : a[ani_HEADTALK]);
    if (GameObject* item = Part(npc, n.item))
        if (!Has(a[ani_HEADTALK])) item->flagsA &= ~ofa_WALKING;
    if (GameObject* extra = Part(npc, n.extra)) extra->flagsA &= ~ofa_WALKING;
}

static void ShowWalk(GameObject* npc)
{
    NpcArea& n = npc->area.npc;
    const u8* a = n.animIndex;
    Show(npc, Has(a[ani_WALK]) ? a[ani_WALK] : a[ani_STAND]);
    // Undoes the stop that ShowStill or npc_StopWalk may have left; without it the figure would
    // glide on a frozen frame.
    npc->flagsA |= ofa_WALKING;
    if (!n.composite) return;
    if (GameObject* body = Part(npc, n.body)) Show(body, Has(a[ani_BODYWALK]) ? a[ani_BODYWALK] : a[ani_BODYSTAND]);
    if (GameObject* head = Part(npc, n.head)) Show(head, a[ani_HEAD]);
    for (GameObject* p : { n.body, n.head, n.item, n.extra })
        if (GameObject* part = Part(npc, p)) part->flagsA |= ofa_WALKING;
}

static void ShowTalk(GameObject* npc)
{
    NpcArea& n = npc->area.npc;
    const u8* a = n.animIndex;
    // Prefers talk, then stand, then a held walk frame. Unlike ShowIdle it accepts a stand
    // animation that equals the walk.
    if (Has(a[ani_TALK]))
        Show(npc, a[ani_TALK]);
    else if (Has(a[ani_STAND]))
        Show(npc, a[ani_STAND]);
    else
        ShowStill(npc, a[ani_WALK]);
    if (!n.composite) return;
    if (GameObject* body = Part(npc, n.body)) {
        if (Has(a[ani_BODYTALK]))
            Show(body, a[ani_BODYTALK]);
        else if (Has(a[ani_BODYSTAND]))
            Show(body, a[ani_BODYSTAND]);
        else
            ShowStill(body, a[ani_BODYWALK]);
    }
    if (GameObject* head = Part(npc, n.head)) Show(head, Has(a[ani_HEADTALK]) ? a[ani_HEADTALK] : a[ani_HEAD]);
    if (GameObject* extra = Part(npc, n.extra)) extra->flagsA &= ~ofa_WALKING;
}

void npc_SetIdleAnim(GameObject* npc)
{
    if (!IsNpc(npc)) return;
    u8 special = npc->area.npc.animIndex[ani_SPECIAL];
    // A special animation on show is not replaced by the idle pose. The cast matters because the
    // stored number is signed: index 200 is held as -56 and would not compare equal.
    if (Has(special) && u8(CurrentAnim(npc)) == special) return;
    ShowIdle(npc);
}

void npc_UpdateAnim(GameObject* npc)
{
    if (!IsNpc(npc)) return;
    NpcArea& n = npc->area.npc;
    // Mode 100 keeps the special animation up whatever the speed is.
    if (n.mode == 100)
        Show(npc, n.animIndex[ani_SPECIAL]);
    else if (npc->speed != 0)
        ShowWalk(npc);
    else
        npc_SetIdleAnim(npc);
}

void npc_StartTalkAnim(const char* name)
{
    if (GameObject* o = FindNpc(name)) ShowTalk(o);
}

void npc_ResetAnims(const char* name)
{
    GameObject* o = FindNpc(name);
    if (!o) return;
    NpcArea& n = o->area.npc;
    int set = o->visual.sprite.anim.set;
    // Looks the slots up again from the names, which undoes a permanent special animation written
    // over stand, walk and talk. The special slot itself was not overwritten and is left alone.
    for (int slot = ani_STAND; slot <= ani_TALK; slot++) n.animIndex[slot] = FindAnim(set, AnimName(n, slot));
    if (n.talkState == 255) n.talkState = 0;
    ShowIdle(o);
}

// --- special animations ---------------------------------------------------------------------

static u8 BodySpecial(GameObject* npc)
{
    NpcArea& n = npc->area.npc;
    GameObject* body = n.composite ? Part(npc, n.body) : nullptr;
    // Looked up on each use instead of being kept in a slot. A result other than NO_ANIM also
    // proves that n.body is live, and the callers rely on that when they use the pointer directly.
    return body ? FindAnim(body->visual.sprite.anim.set, AnimName(n, NAME_BODYSPECIAL)) : NO_ANIM;
}

// A stale handle gives null, which npc_EndSpecialAnim ignores.
static void EndSpecialStep(int arg) { npc_EndSpecialAnim(NpcFromHandle(arg)); }

void npc_PlaySpecialAnim(const char* name, int ms)
{
    GameObject* o = FindNpc(name);
    if (!o) return;
    NpcArea& n = o->area.npc;
    u8 special = n.animIndex[ani_SPECIAL];
    // A positive time ends the animation by timer and returns to the one saved here. -2 makes it
    // permanent by putting it in the stand, walk and talk slots. Other values show it until
    // npc_EndSpecialAnim or another reset is called.
    if (ms >= 1) {
        n.savedAnim = u8(CurrentAnim(o));
        tim_Add(EndSpecialStep, ms, NpcHandle(o));
    } else if (ms == -2 && Has(special)) {
        n.animIndex[ani_STAND] = n.animIndex[ani_WALK] = n.animIndex[ani_TALK] = special;
        n.savedAnim = special;
    }
    // Holds npc_Update off, so neither the path nor the idle choice replaces the animation.
    n.talkState = 255;
    Show(o, special);
    u8 bodySpecial = BodySpecial(o);
    if (Has(bodySpecial)) Show(n.body, bodySpecial);
}

void npc_EndSpecialAnim(GameObject* npc)
{
    if (!IsNpc(npc)) return;
    NpcArea& n = npc->area.npc;
    Show(npc, n.savedAnim);
    if (Has(BodySpecial(npc))) Show(n.body, n.animIndex[ani_BODYSTAND]);
    n.talkState = 0;
}

// --- modes, places, packed states -----------------------------------------------------------

int npc_GetMode(const char* name)
{
    GameObject* o = FindNpc(name);
    return o ? o->area.npc.mode : 0;
}

void npc_SetMode(const char* name, int mode)
{
    if (GameObject* o = FindNpc(name)) o->area.npc.mode = u8(mode);
}

void npc_SetPosition(const char* name, const i32 pos[3])
{
    // Takes any object of that name, not just an NPC, unlike the neighbouring functions.
    GameObject* o = obj_FindByName(name, 0);
    if (!o || !pos) return;
    for (int k = 0; k < 3; k++) o->pos[k] = pos[k];
}

void npc_SetWalkTarget(const char* name, const i32 pos[3])
{
    GameObject* o = FindNpc(name);
    if (!o || !pos) return;
    // Only the target changes; heading and speed follow when one of the walk functions next runs.
    for (int k = 0; k < 3; k++) o->area.npc.walkTarget[k] = pos[k];
}

void npc_PackState(const GameObject* npc, u8 out[NPC_STATE_SIZE])
{
    const NpcArea& n = npc->area.npc;
    // Positions lose their low 8 bits: 70000 packs as 273 and returns as 69888. Sixteen bits cover
    // 0 to 16777215. The height is not stored, and unpacking leaves it as it is.
    byt_Put16(out + 0, u32(npc->pos[0]) >> 8);
    byt_Put16(out + 2, u32(npc->pos[2]) >> 8);
    byt_Put16(out + 4, npc->yaw);
    byt_Put16(out + 6, n.pathIndex);
    out[8] = n.mode;
    out[9] = u8(n.pathDirection);
}

void npc_UnpackState(GameObject* npc, const u8 in[NPC_STATE_SIZE])
{
    NpcArea& n = npc->area.npc;
    npc->pos[0] = npc->prevPos[0] = i32(byt_Get16(in + 0)) << 8;
    npc->pos[2] = npc->prevPos[2] = i32(byt_Get16(in + 2)) << 8;
    npc->yaw = byt_Get16(in + 4);
    n.mode = in[8];
    n.pathIndex = byt_Get16(in + 6);
    n.pathDirection = in[9];
    if (n.pathIndex == NO_PATH) return;
    Waypoint* node = PathNode(n.pathIndex);
    // An index this level does not have drops the path, so the NPC is not sent to a node outside
    // the array.
    if (!node) {
        ForgetPath(n);
        return;
    }
    n.pathNode = node;
    // The target is not part of the packed state and is rebuilt from the node; the speed likewise
    // comes from the type's walking speed.
    WalkTowardsNode(npc, node);
    npc->speed = n.walkSpeed;
}

void npc_SaveState(const char* name, u8 out[NPC_STATE_SIZE])
{
    GameObject* o = FindNpc(name);
    if (o && out) npc_PackState(o, out);
}

void npc_LoadState(const char* name, const u8 in[NPC_STATE_SIZE])
{
    GameObject* o = FindNpc(name);
    if (o && in) npc_UnpackState(o, in);
}

// --- walking --------------------------------------------------------------------------------

static void HeadForTarget(GameObject* npc)
{
    NpcArea& n = npc->area.npc;
    npc->yaw = u16(ai_GetHeading(npc->pos, n.walkTarget));
    // While touching something the NPC keeps facing its target but stands; it walks again once the
    // flag is gone.
    npc->speed = (npc->flagsA & ofa_TOUCHING) ? 0 : n.walkSpeed;
}

// The next node along the current one's links: the first link forward, the second backward,
// the other way round at a missing link. A node with neither link ends the walk there.
static Waypoint* TakeNextNode(GameObject* npc)
{
    NpcArea& n = npc->area.npc;
    Waypoint* node = CurrentNode(n);
    if (!node) {
        ForgetPath(n);
        npc->speed = 0;
        return nullptr;
    }
    u16 link = n.pathDirection ? node->next[0] : node->next[1];
    // At the end of a line the direction flips: with direction 1 and no next[0], it becomes 0 and
    // next[1] is taken, so the walker goes back the way it came.
    if (!PathNode(link)) {
        n.pathDirection = n.pathDirection ? 0 : 1;
        link = n.pathDirection ? node->next[0] : node->next[1];
    }
    Waypoint* next = PathNode(link);
    if (!next) {
        ForgetPath(n);
        npc->speed = 0;
        return nullptr;
    }
    n.pathNode = next;
    // Kept in step with pathNode, since npc_PackState writes only the index.
    n.pathIndex = link;
    return next;
}

int npc_FollowPath(GameObject* npc)
{
    if (!IsNpc(npc)) return 0;
    NpcArea& n = npc->area.npc;
    // Comes before TakeNextNode: this sets the walking speed, and TakeNextNode sets it to 0 where
    // the path ends. The other order would start the NPC again.
    HeadForTarget(npc);
    // Without a node the NPC still heads for its target but gets no new one. The result is 1 only
    // on the step that moves on to another node.
    if (obj_FlatDistance(npc->pos, n.walkTarget) >= NODE_REACHED || !n.pathNode) return 0;
    Waypoint* next = TakeNextNode(npc);
    if (!next) return 0;
    WalkTowardsNode(npc, next);
    return 1;
}

int npc_FlyPath(GameObject* npc)
{
    if (!IsNpc(npc)) return 0;
    NpcArea& n = npc->area.npc;
    npc->flagsA &= ~ofa_GROUND;
    obj_TurnTowards(npc, ai_GetHeading(npc->pos, n.walkTarget), 48);
    npc->speed = (npc->flagsA & ofa_TOUCHING) ? 0 : n.walkSpeed;
    i64 d = obj_FlatDistance(npc->pos, n.walkTarget);
    // The added 1 keeps the divisor below from being 0 when home and target coincide.
    i64 leg = i64(obj_FlatDistance(n.home, n.walkTarget)) + 1;
    // Taking the larger value keeps m - d from going negative when the NPC is farther from the
    // target than the leg is long; the height then stays at home's.
    i64 m = leg > d ? leg : d;
    // The height follows the share of the leg already flown: from y 1000 to 2000 with leg 4000 and
    // 1000 still to go, it is 1000 + 1000 * 3000 / 4000 = 1750.
    npc->pos[1] = i32(n.home[1] + (i64(n.walkTarget[1]) - n.home[1]) * (m - d) / m);
    if (d >= NODE_REACHED || !n.pathNode) return 0;
    // Copied first because WalkTowardsNode overwrites the target, which is needed as the start of
    // the next leg.
    i32 oldTarget[3] = { n.walkTarget[0], n.walkTarget[1], n.walkTarget[2] };
    Waypoint* next = TakeNextNode(npc);
    if (!next) return 0;
    // The next leg starts at the old node's x and z but at the height actually reached, as the
    // turn comes up to 1400 units before the node.
    n.home[0] = oldTarget[0], n.home[1] = npc->pos[1], n.home[2] = oldTarget[2];
    WalkTowardsNode(npc, next);
    // Has to follow WalkTowardsNode, which sets the height to 0.
    n.walkTarget[1] = i32(next->y) * 64;
    return 1;
}

int npc_WalkToTarget(GameObject* npc)
{
    if (!IsNpc(npc)) return 0;
    HeadForTarget(npc);
    // Arrival counts from 1400 units away on the flat, so the NPC stops short of the exact point.
    // npc_StepWalkTo gets closer.
    if (obj_FlatDistance(npc->pos, npc->area.npc.walkTarget) >= NODE_REACHED) return 0;
    npc->speed = 0;
    return 1;
}

// --- the default behaviour ------------------------------------------------------------------

void npc_Update(GameObject* npc)
{
    if (!IsNpc(npc)) return;
    NpcArea& n = npc->area.npc;
    // Done before the talkState test, so the marker follows its NPC during the talk as well.
    if (gTalkPartner == npc)
        if (GameObject* m = LiveMarker())
            for (int k = 0; k < 3; k++) m->pos[k] = npc->pos[k];
    if (n.talkState != 0) return;
    // A visible figure shows its body, head and item again; a hidden one leaves its parts as they
    // are.
    if (n.composite && !(npc->flagsA & ofa_HIDDEN))
        for (GameObject* p : { n.body, n.head, n.item })
            if (GameObject* part = Part(npc, p)) part->flagsA &= ~ofa_HIDDEN;
    if (n.pathNode && n.mode == 0) npc_FollowPath(npc);
    // Follows the path step, because the choice between walk and idle depends on the speed set
    // there.
    npc_UpdateAnim(npc);
}

// --- talking --------------------------------------------------------------------------------

void npc_BeginTalk(const char* npcName, const char* partnerName)
{
    GameObject* o = npcName ? obj_FindByName(npcName, 0) : nullptr;
    if (!o) return;
    // The hero is the partner by default and also when the given name is not found; only "NONE"
    // leaves the NPC facing as it was.
    GameObject* partner = gHeroObject;
    if (partnerName && std::strcmp(partnerName, "NONE") == 0)
        partner = nullptr;
    else if (partnerName)
        if (GameObject* named = obj_FindByName(partnerName, 0)) partner = named;
    if (IsTalkable(o)) {
        NpcArea& n = o->area.npc;
        n.talkState = 1;
        // Animation and heading are saved before ShowTalk and the turn below change them;
        // npc_EndTalk puts both back.
        n.savedAnim = u8(CurrentAnim(o));
        n.savedHeading = o->yaw;
        o->speed = 0;
        ShowTalk(o);
    }
    // One marker at a time: a pose begun over another takes its marker away.
    RemoveMarker();
    GameObject* m = obj_Create(okd_MARKER);
    if (m) {
        for (int k = 0; k < 3; k++) m->pos[k] = m->prevPos[k] = o->pos[k];
        u32 size = obj_GetSize(o);
        u32 radius = (size & 0xFFFF) * 45, height = (size >> 16) * 45;
        // The smaller of the two scaled halves fits the marker to the object: 1024 and 819 give
        // 46080 and 36855, so 36855. The cap keeps large objects within 16 bits: 2000 and more
        // would give at least 90000.
        u32 s = radius < height ? radius : height;
        m->scale[0] = m->scale[2] = u16(s > 0xFFFF ? 0xFFFF : s);
        m->scale[1] = 0;
        SetColour(m->colour, 32, 32, 255);
    }
    // If no marker could be created this stays null, and the talk goes on without one.
    gTalkMarker = m;
    gTalkPartner = o;
    if (partner && partner != o) o->yaw = u16(ai_GetHeading(o->pos, partner->pos));
}

void npc_EndTalk(const char* npcName)
{
    GameObject* o = npcName ? obj_FindByName(npcName, 0) : nullptr;
    if (!o) return;
    if (IsTalkable(o)) {
        NpcArea& n = o->area.npc;
        n.talkState = 0;
        Show(o, n.savedAnim);
        o->yaw = n.savedHeading;
    }
    // Runs for objects that cannot talk too, since npc_BeginTalk gives them a marker as well.
    RemoveMarker();
}

// --- sight, colour, small maths -------------------------------------------------------------

int npc_CanSeeHero(GameObject* npc, int halfAngle, int range)
{
    GameObject* hero = gHeroObject;
    if (!npc || !hero) return 0;
    // The tests run in turn: the hero within the angle, then nearer than range, then in line of
    // sight. At exactly range he is not seen.
    if (obj_FindTargets(1, npc->pos, npc->yaw, halfAngle, otm_HERO) != 1 || gTargetList[0].object != hero) return 0;
    if (obj_GetDistance(npc->pos, hero->pos) >= range) return 0;
    return ai_HasLineOfSight(npc->pos, hero->pos) ? 1 : 0;
}

static void FadeStep(int arg)
{
    GameObject* o = NpcFromHandle(arg);
    if (!o) return;
    const NpcArea& n = o->area.npc;
    // Read afresh on each step, so a later npc_FadeColour also redirects a fade already running.
    u8 level = u8(n.fadeLevel);
    bool done = true;
    // Each channel moves one unit per step and stops on its own: from 100, 120, 105 to 110 takes
    // ten steps, set by the farthest channels.
    for (u8& c : o->colour) {
        if (c < level) c++;
        if (c > level) c--;
        if (c != level) done = false;
    }
    // The same handle goes round again, so the chain ends by itself once the NPC is gone.
    if (!done) tim_Add(FadeStep, n.fadeStep, arg);
}

void npc_FadeColour(const char* name, int stepMs, int level, GameObject* obj)
{
    GameObject* o = name ? FindNpc(name) : obj;
    if (!IsNpc(o)) return;
    NpcArea& n = o->area.npc;
    // Both values are clamped to 0..255: the delay is stored in a byte and the level is compared
    // with colour bytes.
    n.fadeStep = u8(stepMs < 0 ? 0 : stepMs > 255 ? 255 : stepMs);
    n.fadeLevel = u16(level < 0 ? 0 : level > 255 ? 255 : level);
    tim_Add(FadeStep, n.fadeStep, NpcHandle(o));
}

int npc_GetRandomHeading(int centre, int range)
{
    if (range < 1) return centre & 4095;
    // Gives centre - range up to centre + range - 1, wrapped into 0..4095: with centre 50 and
    // range 100, a draw of 0 gives -50, which becomes 4046. The 64-bit sum keeps a large range
    // from overflowing when doubled.
    return int((i64(centre) - range + mth_Rand() % (2 * i64(range))) & 4095);
}

int npc_GetWobble(int phase, int bias, int extra)
{
    (void)extra;
    i64 t = phase & 4095;
    // Bit 12 runs the phase backwards, making a triangle wave: 5096 has 1000 in its low bits and
    // becomes 3096.
    if ((phase >> 12) & 1) t = 4096 - t;
    i64 bent = t;
    // The bias bends the ramp but leaves its ends at 0 and 4096: for t 2048, a bias of -2048 gives
    // 1365 and one of 2048 gives 2730. The divisors can reach 0 at extreme biases, hence the
    // tests.
    if (bias < 0) {
        i64 tb = t * bias;
        i64 numerator = (tb & ~i64(4095)) + t * 4096;
        i64 divisor = (tb >> 12) + 4096;
        bent = divisor ? numerator / divisor : numerator;
    } else if (bias > 0) {
        i64 divisor = ((t * bias) >> 12) - bias + 4096;
        bent = divisor ? t * 4096 / divisor : t * 4096;
    }
    // A smooth step with 4096 as one: 0, 2048 and 4096 map to themselves, and the curve is flat at
    // both ends.
    i64 value = (((bent * bent) >> 12) * (6144 - bent) * 2) >> 12;
    return int(value < 0 ? 0 : value > 4096 ? 4096 : value);
}

// --- the scripted walker --------------------------------------------------------------------

void npc_WalkTo(GameObject* npc, const i32 point[3])
{
    if (!IsNpc(npc) || !point) return;
    NpcArea& n = npc->area.npc;
    npc->yaw = u16(ai_GetHeading(npc->pos, point));
    npc->speed = n.walkSpeed;
    for (int k = 0; k < 3; k++) n.walkTarget[k] = point[k];
    // The waypoint path is dropped, or npc_Update would steer back to it in place of this point.
    ForgetPath(n);
    npc_UpdateAnim(npc);
}

void npc_SetTurnTarget(GameObject* npc, int heading)
{
    // The heading shares pathDirection with the waypoint walk, so a path followed afterwards reads
    // any nonzero heading as direction 1.
    if (IsNpc(npc)) npc->area.npc.pathDirection = u32(heading & 4095);
}

void npc_StopWalk(GameObject* npc)
{
    if (!IsNpc(npc)) return;
    NpcArea& n = npc->area.npc;
    const u8* a = n.animIndex;
    npc->speed = 0;
    Show(npc, a[ani_STAND]);
    // With a shared stand and walk animation, only stopping it makes the NPC look still; ShowWalk
    // starts it again.
    if (a[ani_STAND] == a[ani_WALK]) npc->flagsA &= ~ofa_WALKING;
    if (n.composite) {
        Show(Part(npc, n.body), a[ani_BODYSTAND]);
        Show(Part(npc, n.head), a[ani_HEAD]);
    }
}

int npc_StepWalkTo(GameObject* npc)
{
    if (!IsNpc(npc)) return 0;
    NpcArea& n = npc->area.npc;
    // Height is left out and the distance counts in sixteenths, so arrival is below 640 units: 800
    // away reads as 50 and walks on, 600 reads as 37 and stops.
    const i32 d[3] = { i32((i64(n.walkTarget[0]) - npc->pos[0]) >> 4), 0,
                       i32((i64(n.walkTarget[2]) - npc->pos[2]) >> 4) };
    if (i32(gm_FastLength3D(d)) >= WALK_ARRIVED) {
        npc->yaw = u16(ai_GetHeading(npc->pos, n.walkTarget));
        npc->speed = n.walkSpeed;
        return 0;
    }
    npc_StopWalk(npc);
    // Cleared on arrival only, together with the result 1; until then the NPC is turned towards
    // the target again on each call.
    npc->flagsB &= ~SCRIPTED_WALK;
    return 1;
}

int npc_StepTurn(GameObject* npc)
{
    if (!IsNpc(npc)) return 0;
    return obj_TurnTowards(npc, int(npc->area.npc.pathDirection & 4095), 128);
}

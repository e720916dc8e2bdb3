// regions/common/region.h — the region interface: handlers, the region's story state block.
#pragma once

#include "foundation/types.h"
#include "shell/datafile.h"

// A region hands out one story-state block of at most this many bytes; a save keeps it.
constexpr int REGION_STATE_SIZE = 256;

// The region-state area of GameState: the first length bytes of the region's block, rest zero.
struct RegionState {
    u8 bytes[REGION_STATE_SIZE];
};

static_assert(sizeof(RegionState) == 256);

// Timed events kept inside a region's story block: a save carries them, the map's handlers run them.
constexpr int RGN_EVENT_SLOTS = 8;
constexpr int RGN_EVENT_HANDLERS = 32;
constexpr u32 RGN_EVENT_FREE = 0xDEADBEEF;   // all three words of a free slot

// A delayed region event; ticks of 1/480 s.
struct TimedEvent {
    u32 id;
    i32 ticks;
    i32 arg;
};

struct RegionEventHandler {
    u32 id;
    void (*routine)(int);
};

// Frees the slots, count 0.
void rgn_FreeEvents(TimedEvent* slots, u8* count);
// A loaded block: a free slot is all three words again and the count is what the slots hold.
void rgn_RecountEvents(TimedEvent* slots, u8* count);
// A save's copy: the events of ids 1..255 end with the map and are left out.
void rgn_DropMapEvents(TimedEvent* slots, u8* count);
// The first free slot, or nothing when the count says all are taken or none is free.
void rgn_BookEvent(TimedEvent* slots, u8* count, u32 id, i32 ticks, i32 arg);
// Another handler, while fewer than RGN_EVENT_HANDLERS are listed.
void rgn_AddEventHandler(RegionEventHandler* handlers, int* count, u32 id, void (*routine)(int));
// One frame: a slot without a handler is freed unrun; one whose ticks run out is freed, then run.
void rgn_RunEvents(TimedEvent* slots, u8* count, const RegionEventHandler* handlers, int handlerCount);

struct GameObject;
struct CreatureType;
struct ObjectType;
struct NpcType;

using RegionCreateHook = GameObject* (*)(const char* key, const i32 pos[3], const char* animName);

// The entry points through which the engine reaches a region; every slot may be empty
// and every caller tests it first.
struct RegionHandlers {
    void (*Update)();
    void (*GetStateBlock)(void** block, u32* length);
    void (*HandleWalkIn)(const char* zoneName);
    void (*HandleAction)(const char* name);
    void (*HandleTalk)(const char* name);
    void (*EnterMap)();
    void (*StoreMapState)();
    RegionCreateHook CreateBoss;
    RegionCreateHook CreateCreature;
    CreatureType* (*GetCreatureTable)();
    void (*ResetState)();
    ObjectType* (*GetObjectTable)();
    NpcType* (*GetNpcTable)();
};

// Eight records, gRegionHandlers[gRegionNumber - 1].
extern RegionHandlers gRegionHandlers[REGION_COUNT];

// The current region's record, null while gRegionNumber lies outside 1..8.
inline RegionHandlers* rgn_GetHandlers()
{
    if (gRegionNumber < 1 || gRegionNumber > REGION_COUNT) return nullptr;
    return &gRegionHandlers[gRegionNumber - 1];
}

// The common creature factory: the row of key in table (null key ends it), its prepare
// and create hooks, the class's animations and sounds, the creature id and behaviour.
GameObject* rgn_CreateFromTable(CreatureType* table, const char* key, const i32 pos[3], const char* animName);
// The row that ends a creature or boss table: a null key and the all-zero class.
CreatureType rgn_CreatureEndRow();
// A sprite creature's row: class row cls of the shared classes, no prepare step, sounds found at creation.
CreatureType rgn_CreatureRow(const char* key, const char* model, int cls, i8 blood,
                             GameObject* (*create)(int, const i32*, const char*, int, const char*),
                             void (*behave)(GameObject*), void (*onDeath)(GameObject*));

// What the regions' creature behaviours share besides the creature frame (regions/common/frame.h).
struct SoundChannel;
// A sound of the bank at the object, bound to the handle when one is given; index -1 plays nothing.
void rgn_Sound3D(int index, i16 pitch, GameObject* at, SoundChannel** bind);
// Group courage of the counter: the companions of the last frame times the rule's factor, 0..255.
void rgn_CountGroup(GameObject* cr, int group);
// The hero's weapons by the first four letters of their hit objects' names, in this order.
enum HeroWeapon { hwp_DAGGER, hwp_BLADE, hwp_HAMMER, hwp_MACE, hwp_AXE, hwp_BOW };
// The weapon of the first live object of the type mask named as one, or -1: the first found decides.
int rgn_LiveWeapon(u32 typeMask);

// The vertex capture of a fight: the draw hook frs_CaptureVertexPoints turns the listed vertices of
// the drawn model into world points, in the capture that the fight set last. Each fight keeps its own
// list and points (the toad four, the boulder five, the big ape and the wyrm two).
constexpr int CAPTURE_VERTICES = 8;
struct VertexCapture {
    u16 indices[CAPTURE_VERTICES];
    int count;
    i32 points[CAPTURE_VERTICES][3];
};
extern VertexCapture* gVertexCapture;
void rgn_SetVertexCapture(VertexCapture* capture);
// Collects into the capture, in model order, the vertices of the animated model whose flag word has
// any of the bits, at most max (and CAPTURE_VERTICES); their points start at start. The count found.
int rgn_FindMarkedVertices(VertexCapture* capture, int model, u16 bits, int max, i32 start);
void frs_CaptureVertexPoints(GameObject* obj, const ShortVector* vertices);

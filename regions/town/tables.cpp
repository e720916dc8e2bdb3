// regions/town/tables.cpp — the starting town's creature, object and NPC tables and their bindings
// to the common factory (the boss table stands with the mother rat in boss.cpp).
#include "regions/common/region.h"
#include "regions/town/town.h"
#include "world/creature.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/machines.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/objtype.h"

// Every town row is a generic sprite creature without a prepare or death hook of its own.
static CreatureType Row(const char* key, const char* model, int cls, i8 blood, void (*behave)(GameObject*))
{
    // The town's fixed choices go in here, the default create routine and the empty death hook, so
    // a table row names just what differs.
    return rgn_CreatureRow(key, model, cls, blood, crt_CreateDefault, behave, crt_OnDeathNone);
}

// Rows are found by key, so D_RAT and D_QRAT can share the model RAT and still have different
// update routines. The end row closes the table and must stay last. Row is not constexpr, so the
// table may be filled during start-up and should not be searched from another file's static
// initialiser.
static CreatureType sCreatures[] = {
    Row("D_RAT", "RAT", 6, 1, drm_RatUpdate),
    Row("D_QRAT", "RAT", 6, 1, drm_QuestRatUpdate),
    Row("D_BIRD", "BIRD", 8, 0, drm_BirdUpdate),
    Row("D_BUTTERFLY", "BUTTERFLY", 8, 0, drm_ButterflyUpdate),
    rgn_CreatureEndRow(),
};

// Quest items bob in place, while plants get gravity instead; both cast a shadow.
constexpr u32 QUEST_FLAGS = ofa_SHADOW | ofa_BOB;
constexpr u32 PLANT_FLAGS = ofa_SHADOW | ofa_GRAVITY;

static constexpr ObjectType Quest(const char* key)
{
    // The initialiser is positional here and in the two builders below, so a change to the field
    // order of ObjectType has to be carried into all three and into the banner row.
    return { 0, 0, key, "", "", "QUEST", QUEST_FLAGS, otm_ITEM, 1, 0, 0, nullptr, nullptr };
}

static constexpr ObjectType Plant(const char* key, const char* anim)
{
    // Plants share the model PLANTS and are told apart by the animation name, so D_VASE is simply
    // another animation of that model. The init routine is the same for them all.
    return { 0, 0, key, "PLANTS", anim, nullptr, PLANT_FLAGS, 0, 1, 0, 0, obj_InitGrounded, nullptr };
}

static constexpr ObjectType Model(const char* key, const char* model, u32 typeMask, void (*init)(GameObject*))
{
    // typeMask and init may be 0 and null, as for the torch and the note, which need no behaviour
    // of their own. The door is the one row here that passes a type mask.
    return { 1, 0, key, model, nullptr, nullptr, 0, typeMask, 1, 0, 0, init, nullptr };
}

// The builders are constexpr and the other values are constants, so this table is ready before any
// start-up code runs. The empty row at the end closes it; new rows go before that.
static ObjectType sObjects[] = {
    Quest("Q_ROSE"),
    Quest("Q_DREAMERBOOK"),
    Quest("Q_BALLON"),
    Quest("Q_FARN"),
    Quest("Q_STULLE"),
    Quest("Q_WINEBOTTLE"),
    Quest("Q_TRANQUILIZER"),
    Model("D_DOOR", "D_DOOR", otm_DOOR, obj_InitSlidingDoor),
    Plant("D_PLANT1", "PLANTA"),
    Plant("D_PLANT2", "PLANTB"),
    Plant("D_PLANT3", "PLANTC"),
    Plant("D_PLANT4", "PLANTD"),
    Plant("D_PLANT5", "PLANTE"),
    Plant("D_VASE", "PLANTF"),
    { 2, 0, "D_BANNER", "BANNER", "BANNERWAVE", nullptr, 0, 0, 1, 0, 0, obj_InitAnimatedProp, nullptr },
    Model("D_TORCH", "DTORCH", 0, nullptr),
    Model("D_ELEVATOR", "DELEVATOR", 0, obj_InitWoodenLift),
    Model("D_NOTE", "D_NOTE", 0, nullptr),
    {},
};

// Ten animation slots: stand, walk, talk, special, body stand, body walk, body talk, body
// special, head, head talk.
static const char* const kGuard[10] = { "STAND", nullptr, "STOP" };
// Slots without an initialiser are null, here the last six. The first four repeat SLEEP, so
// walking, talking or the special action does not wake the figure.
static const char* const kSleeper[10] = { "SLEEP", "SLEEP", "SLEEP", "SLEEP" };
// The walk slot takes whatever name it is given: girl, mother and messenger have RUN there.
static const char* const kGirl[10] = { "STAND", "RUN", "STAND" };
// The special slot is filled here and with PLAY in the next set; these two go with the rows that
// name drm_ChildIdle.
static const char* const kJumper[10] = { "STAND", nullptr, "STAND", "JUMP" };
static const char* const kPlayer[10] = { "STAND", nullptr, "STAND", "PLAY" };
static const char* const kTalker[10] = { "TALK", "WALK", "TALK" };
static const char* const kStander[10] = { "STAND", nullptr, "STAND" };
// For figures built from legs, body and head. The first four slots serve the legs, the next four
// the body and the last two the head, so a missing walk name would show on one part alone.
static const char* const kWoman[10] = {
    "TALK", "WALK", "TALK", nullptr, "WALK", "WALK", "TALK", nullptr, "WALK", "WALK"
};
static const char* const kMother[10] = { "STAND", "RUN", "TALK" };
// WALK stands in every one of the first four slots, the standing one included.
static const char* const kWalker[10] = { "WALK", "WALK", "WALK", "WALK" };
static const char* const kCouncil[10] = { "STAND", "WALK", "STAND" };
// Used with a two-part model, legs and one upper part, yet the head slots are filled as well.
static const char* const kInnkeeper[10] = { "STAND", "WALK",  "STAND", nullptr, "STAND",
                                            "STAND", "STAND", nullptr, "WALK",  "WALK" };
// Differs from the innkeeper in the body slots: no body walk, and TALK instead of STAND while
// talking.
static const char* const kLibrarian[10] = { "STAND", "WALK", "STAND", nullptr, "STAND",
                                            nullptr, "TALK", nullptr, "WALK",  "WALK" };
static const char* const kVine[10] = { "STAND", nullptr, "TALK" };
static const char* const kShach[10] = { "STAND", "STAND", "STAND", "STAND" };
// The talk slot holds READ, so the messenger reads where others talk.
static const char* const kMessenger[10] = { "STAND", "RUN", "READ" };
// Shared by the four dreamer rows, which combine the A and B parts differently. The body's
// standing slot holds WALK, and its talk slot is null.
static const char* const kDreamer[10] = { "STAND", "WALK",  "STAND", nullptr, "WALK",
                                          "WALK",  nullptr, nullptr, "WALK",  "WALK" };

// A composite's parts follow its legs in one block of strings, closed by an empty name.
static NpcType sNpcs[] = {
    { "D_GUARD", "DREAMER_GUARD", nullptr, kGuard, 40, 0, 0 },
    { "D_SLEEPGUARD", "DREAMER_GUARD", nullptr, kSleeper, 40, 0, 0 },
    { "D_GIRL", "DREAMER_GIRL_RED", nullptr, kGirl, 40, 0, 0 },
    { "D_GIRL2", "DREAMER_GIRL_BLUE", drm_ChildIdle, kJumper, 40, 0, 0 },
    { "D_BOY", "DREAMER_BOY", drm_ChildIdle, kPlayer, 80, 0, 0 },
    { "D_PRIEST", "DREAMER_PRIEST", nullptr, kTalker, 48, 0, 0 },
    { "D_OLDMAN", "DREAMER_OLDMAN", nullptr, kStander, 48, 0, 0 },
    { "D_HPRIEST", "DREAMER_HIGHPRIEST", nullptr, kStander, 80, 0, 0 },
    { "D_UNCLE", "DREAMER_UNCLE", nullptr, kTalker, 80, 0, 0 },
    { "D_WOMEN", "*L_DREAMERWOMANA\0B_DREAMERWOMANA\0H_DREAMERWOMANA\0", nullptr, kWoman, 48, 0, 0 },
    { "D_WOMEN2", "*L_DREAMERWOMANB\0B_DREAMERWOMANB\0H_DREAMERWOMANB\0BASKET\0", nullptr, kWoman, 48, 0, 0 },
    { "D_WOMEN3", "*L_DREAMERWOMANA\0B_DREAMERWOMANB\0H_DREAMERWOMANA\0", nullptr, kWoman, 48, 0, 0 },
    { "D_WOMEN4", "*L_DREAMERWOMANB\0B_DREAMERWOMANA\0H_DREAMERWOMANB\0", nullptr, kWoman, 48, 0, 0 },
    { "D_MOTHER", "DREAMER_MOTHER", nullptr, kMother, 80, 0, 0 },
    { "D_CLOWN", "DREAMER_CLOWN", nullptr, kStander, 80, 0, 0 },
    { "D_NORMAL", "DREAMER", nullptr, kWalker, 48, 0, 0 },
    { "D_COUNCIL", "DREAMER_COUNCILLOR", nullptr, kCouncil, 80, 0, 0 },
    { "D_INNKEEPER", "*L_DREAMERB\0DREAMER_INN_KEEPER\0", nullptr, kInnkeeper, 80, 0, 0 },
    { "D_LIBRARIAN", "*L_DREAMERA\0DREAMER_LIBRARIAN\0", nullptr, kLibrarian, 80, 0, 0 },
    { "D_VINE", "DREAMER_VINEGROWER", nullptr, kVine, 80, 0, 0 },
    { "D_SHACH", "SHACH_DREAMER", nullptr, kShach, 40, 0, 0 },
    { "D_MESSENGER", "ST_MESSENGER", nullptr, kMessenger, 128, 0, 0 },
    { "D_DREAMER2", "*L_DREAMERB\0B_DREAMERB\0H_DREAMERB\0", nullptr, kDreamer, 48, 0, 0 },
    { "D_DREAMER3", "*L_DREAMERA\0B_DREAMERB\0H_DREAMERA\0", nullptr, kDreamer, 48, 0, 0 },
    { "D_DREAMER4", "*L_DREAMERB\0B_DREAMERA\0H_DREAMERB\0", nullptr, kDreamer, 48, 0, 0 },
    { "D_DREAMER", "*L_DREAMERA\0B_DREAMERA\0H_DREAMERA\0", nullptr, kDreamer, 48, 0, 0 },
    {},
};

// The three getters return the tables themselves, not copies. They are writable and last as long
// as the program, so a change made through the pointer holds for every later lookup.
CreatureType* drm_GetCreatureTable() { return sCreatures; }
ObjectType* drm_GetObjectTable() { return sObjects; }
NpcType* drm_GetNpcTable() { return sNpcs; }

GameObject* drm_CreateCreature(const char* key, const i32 pos[3], const char* animName)
{
    // Searches the town's own creature table, so just the keys listed above can be created this
    // way; the result of the common routine is passed on unchecked.
    return rgn_CreateFromTable(sCreatures, key, pos, animName);
}

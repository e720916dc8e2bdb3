// regions/volcano/tables.cpp — the volcano's creature, object and NPC tables and the creature table's
// binding to the common factory (the boss table stands beside the wyrms, in boss.cpp).
#include "regions/common/region.h"
#include "regions/volcano/volcano.h"
#include "world/crates.h"
#include "world/creature.h"
#include "world/doors.h"
#include "world/npc.h"
#include "world/objtype.h"
#include "world/pickups.h"
#include "world/traps.h"

// Holds the volcano's creature, object and NPC tables, which tie a key to its art and to the
// functions that drive it. Small constructors fill the fields that similar rows share, three
// getters hand the tables out, and vlc_CreateCreature builds a creature by key from the first. Row
// supplies crt_OnDeathNone when no death function is given, as for V_SHOOTER3, which so lacks the
// falling wreck of the other shooters; an explicit nullptr, as for ARCAN, is passed on as null.
// The getters give no count, so each table closes with an end row and new rows belong before it.
static CreatureType Row(const char* key, const char* model, int cls, i8 blood, CreatureCreateHook create,
                        void (*behave)(GameObject*), void (*onDeath)(GameObject*) = crt_OnDeathNone)
{
    return rgn_CreatureRow(key, model, cls, blood, create, behave, onDeath);
}

// The volcano's "DREIBEIN2" runs the DREIBEIN behaviour; the old drone's death is the fire face's.
static CreatureType sCreatures[] = {
    Row("V_SHOOTER1", "SHOOTERENEMY_A", 19, 0, crt_CreateDefault, vlc_UpdateShooter1, vlc_OnShooterDeath),
    Row("V_SHOOTER2", "SHOOTERENEMY_B", 19, 0, crt_CreateDefault, vlc_UpdateShooter2, vlc_OnShooterDeath),
    Row("V_SHOOTER3", "SHOOTERENEMY_C", 19, 0, crt_CreateDefault, vlc_UpdateShooter3),
    Row("V_SHOOTER4", "SHOOTERENEMY_D", 19, 0, crt_CreateDefault, vlc_UpdateShooter4, vlc_OnShooterDeath),
    Row("V_SHOOTER5", "SHOOTERENEMY_E", 19, 0, crt_CreateDefault, vlc_UpdateShooter5, vlc_OnShooterDeath),
    Row("V_SHOOTER6", "SHOOTERENEMY_F", 19, 0, crt_CreateDefault, vlc_UpdateShooter6, vlc_OnShooterDeath),
    Row("F_RAPID", "RAPID", 0, 5, crt_CreateDefault, vlc_UpdateRapid),
    Row("V_HAUNTEDKNIGHT", "HAUNTEDKNIGHT", 0, -1, crt_CreateDefault, vlc_UpdateHauntedKnight),
    Row("V_ABT", "ABT", 0, -1, crt_CreateDefault, vlc_UpdateAbt),
    Row("V_PAPAGEI", "PAPAGEI", 8, 0, crt_CreateDefault, vlc_UpdateParrot),
    Row("V_BUTTERFLY", "BUTTERFLY(SHACH)", 8, 0, crt_CreateDefault, vlc_UpdateButterfly),
    Row("V_SHACHLIZZARD", "SHACH_LIZZARD", 3, 0, crt_CreateDefault, vlc_UpdateShachLizard),
    Row("S_OLDDROHNE", "OLDDROHNE", 0, 6, crt_CreateDefault, vlc_UpdateOldDrone, vlc_OnFireFaceDeath),
    Row("V_DROIDEMIT", "DROIDEMIT", 40, 0, crt_CreateDefault, vlc_UpdateDroidEmitter, vlc_OnDroidEmitterDeath),
    Row("V_FIREFACE", "FIREFACE", 36, -1, crt_CreateDefault, vlc_UpdateFireFace, vlc_OnFireFaceDeath),
    Row("V_FIREFACE2", "FIREFACE", 36, -1, crt_CreateDefault, vlc_UpdateFireFace2, vlc_OnFireFace2Death),
    Row("POPOP", "POPOP", 0, 0, crt_CreatePopop, crt_UpdatePopop),
    Row("DREIBEIN", "DREIBEIN", 0, 0, crt_CreateDreibein, crt_UpdateDreibein),
    Row("DREIBEIN2", "DREIBEIN2", 0, 0, crt_CreateDreibein2, crt_UpdateDreibein),
    Row("ARCAN", "ARCAN", 0, 0, vlc_CreateArkan, nullptr, nullptr),
    Row("V_WYRM2", "", 37, 0, vlc_CreateWyrm2, nullptr, nullptr),
    rgn_CreatureEndRow(),
};
// The values are placed by position and must follow the field order of ObjectType. The leading 0
// tells these rows from Mesh's 1 and Anim's 2. Leaving out the last argument gives a null pickup
// function.
static constexpr ObjectType Sprite(const char* key, const char* set, const char* anim, const char* sound, u32 flagsA,
                                   u32 typeMask, void (*init)(GameObject*), void (*pickup)(GameObject*) = nullptr)
{
    return { 0, 0, key, set, anim, sound, flagsA, typeMask, 1, 0, 0, init, pickup };
}

// Fixes the sound, flags, type mask and init function, so a row names its key and art and, for
// Q_DOKU, a pickup function. Something that needs another init function, such as Q_BALLBLUE with
// vlc_InitGambleBall, has to use Sprite directly even though it shares the QUEST sound.
static constexpr ObjectType Quest(const char* key, const char* set, const char* anim,
                                  void (*pickup)(GameObject*) = nullptr)
{
    return Sprite(key, set, anim, "QUEST", 0x2002, otm_ITEM, obj_InitPickupItem, pickup);
}

// The model name sits where Sprite has its set, and flagsA is 0 for these rows. The type mask
// stays an argument because doors, switches, traps and plain machinery all use this form.
static constexpr ObjectType Mesh(const char* key, const char* model, u32 typeMask, void (*init)(GameObject*))
{
    return { 1, 0, key, model, nullptr, nullptr, 0, typeMask, 1, 0, 0, init, nullptr };
}

// Unlike Mesh it takes an animation name, which may be null as for VSD_WALLFACE, and it fixes the
// type mask at 0.
static constexpr ObjectType Anim(const char* key, const char* model, const char* anim, void (*init)(GameObject*))
{
    return { 2, 0, key, model, anim, nullptr, 0, 0, 1, 0, 0, init, nullptr };
}

// Some entries are tied to code elsewhere. Q_EIMER and Q_EIMERP are the names the scale's code
// takes from and gives to the inventory, so a rename must cover both places. V_STONE carries
// otm_DRAGGABLE, the type vlc_IsRiddleRoomFilled counts in its zones. Objects with the same type
// mask can still start differently: VS_LEVERB uses obj_InitSwitch, while VSD_LEVER and V_LEVER3
// use vlc_InitLever.
static ObjectType sObjects[] = {
    Sprite("Q_BALLBLUE", "VS_BALLBLUE", "BALLBLUE", "QUEST", 0, 0, vlc_InitGambleBall),
    Sprite("Q_BALLRED", "VS_BALLRED", "BALLRED", "QUEST", 0, 0, vlc_InitGambleBall),
    Quest("Q_EIMER", "VS_EIMER", "EIMER"),
    Quest("Q_EIMERP", "VS_EIMERPLATT", "EIMERPLATT"),
    Quest("Q_SHOVEL", "VS_SCHAUFEL", "SCHAUFEL"),
    Quest("Q_DOKU", "DOKUMENTE", "DOKU", vlc_PickUpEvidence),
    Quest("Q_CRYST_BLUE", "VS_CRYSTBLUE", "CRYSTFREDO"),
    Quest("Q_STARDUST", "STARDUST", "SACK"),
    Quest("Q_GAEN", "GAEN", "GAEN"),
    Sprite("VS_WAAGE", "VS_WAAGE", "WAAGE", nullptr, 0, 0, nullptr),
    Sprite("VS_GOLDA", "VS_GOLD_A", "GOLDHAUFA", "QUEST", 0, 0, nullptr),
    Sprite("VS_GOLDB", "VS_GOLD_B", "GOLDHAUFB", "QUEST", 0, 0, nullptr),
    Sprite("VS_GOLDC", "VS_GOLD_C", "GOLDHAUFC", "QUEST", 0, 0, nullptr),
    Sprite("VS_GOLDD", "VS_GOLD_D", "GOLDHAUFD", "QUEST", 0, 0, nullptr),
    Mesh("VS_MAGNET", "VSMAGNET", 0, vlc_InitMagnet),
    Mesh("VS_LIFT", "VSLIFT", 0, vlc_InitShachLift),
    Mesh("VSD_DOOR", "VSD_DOOR", otm_DOOR, vlc_InitDungeonDoor),
    Mesh("VSD_SWITCH", "VSD_SWITCH", otm_SWITCH, obj_InitFloorSwitch),
    Mesh("VSD_GEAR", "VSD_GEAR", 0, nullptr),
    Mesh("VSD_GEAR2", "VSD_GEAR2", 0, nullptr),
    Mesh("VS_LEVERB", "VS_LEVERB", otm_SWITCH, obj_InitSwitch),
    Mesh("VSD_PLATFORM", "VSD_PLATFORM", 0, vlc_InitDungeonPlatform),
    Mesh("VSD_SAILOR1", "VSD_SAILOR1", otm_SWITCH, obj_InitFloorSwitch),
    Mesh("VSD_SAILOR2", "VSD_SAILOR2", otm_SWITCH, obj_InitFloorSwitch),
    Mesh("VSD_SAILOR3", "VSD_SAILOR3", otm_SWITCH, obj_InitFloorSwitch),
    Mesh("VSD_SAILOR4", "VSD_SAILOR4", otm_SWITCH, obj_InitFloorSwitch),
    Sprite("V_TRAPFIRE", nullptr, nullptr, nullptr, 0, otm_TRAP, obj_InitFireTrap),
    Anim("VSD_WALLFACE", "WALLFACE", nullptr, vlc_InitWallFace),
    Mesh("VSD_LEVER", "VSD_LEVER", otm_SWITCH, vlc_InitLever),
    Mesh("VSD_CRYSTAL", "VSD_CRYSTAL", otm_MUTE_NPC, vlc_InitCrystal),
    Mesh("VSD_CRYSTAL2", "VSD_CRYSTAL2", 0, vlc_InitCrystalLight),
    Sprite("S_LIFEPOOL", "BLINKSTAR", "STAR", nullptr, 0x64, otm_AMBIENT, vlc_InitLifePool),
    Sprite("S_MAGTORCH", nullptr, nullptr, nullptr, 0, otm_TORCH, vlc_InitMagicTorch),
    Mesh("V_FRAGILE", "VFRAGILE", otm_TRAP, vlc_InitFragileFloor),
    Mesh("V_RAMME_A", "VRAMME_A", 0, vlc_InitRamA),
    Mesh("V_STONE", "VSTONE", otm_DRAGGABLE, obj_InitCrate),
    Anim("V_FLIPPER2", "FLIPPER", "FLIPPER_PLAY", vlc_InitFlipper),
    Mesh("V_FLIPPER3", "VFLIPPER3", 0, nullptr),
    Mesh("V_FLIPPER4", "VFLIPPER4", 0, vlc_InitFlipperStop),
    Mesh("V_PLATFORM", "VPLATFORM", 0, vlc_InitStonePlatform),
    Mesh("V_KUGEL", "VKUGEL", otm_AMBIENT, vlc_InitRollingBall),
    Mesh("V_PLATFORM22", "VPLATFORM22", 0, vlc_InitStonePlatform),
    Mesh("V_PLATFORM42", "VPLATFORM42", 0, vlc_InitStonePlatform),
    Mesh("V_LEVER3", "VLEVER3", otm_SWITCH, vlc_InitLever),
    Mesh("V_PRISM2", "VPRISM2", 0, vlc_InitPrism3),
    Mesh("V_PRISM3", "VPRISM3", 0, vlc_InitPrism4),
    Mesh("V_SCHLEUSE1", "VSCHLEUSE1", 0, vlc_InitLock),
    Mesh("V_SCHLEUSE3", "VSCHLEUSE3", 0, vlc_InitLock),
    Mesh("V_SCHLEUSE4", "VSCHLEUSE4", 0, vlc_InitLock),
    Mesh("V_RAMME", "VRAMME", 0, vlc_InitRam),
    Sprite("V_VISION_FX", "BLINKSTAR", "STAR", nullptr, 0x64, otm_AMBIENT, vlc_InitVisionEffect),
    {},
};

// In these lists the position selects the use of a name, so a gap needs an explicit nullptr and
// names left out at the end are null. RUN is not listed here: vlc_UpdateTalis looks it up in the
// animation set when mode 2 arrives.
static const char* const kTalis[10] = { "STAND", "WALK", "STAND", "BOUND" };
// Holds the same three names that vlc_UpdateOldOne chooses from by mode, so a renamed animation
// has to be changed in both places.
static const char* const kOldOne[10] = { "TALK", "CAST", "TALK", "CASTB" };
static const char* const kElder[10] = { "STAND", "WALK", "STAND" };
static const char* const kPrayer[10] = { "PRAY", nullptr, "TALK" };
// The nullptr at positions 3 and 7 keeps the later names in their places; removing one would shift
// every name behind it.
static const char* const kStill[10] = { "STAND", "WALK", "STAND", nullptr, "STAND", "STAND", "STAND", nullptr, "STAND", "STAND" };
static const char* const kStroller[10] = { "STAND", "WALK", "STAND", nullptr, "STAND", "STAND", "STAND", nullptr, "WALK" };
// Matches kStill except at position 7, where PLAY fills the gap.
static const char* const kGambler[10] = { "STAND", "WALK", "STAND", nullptr, "STAND", "STAND", "STAND", "PLAY", "STAND", "STAND" };
static const char* const kWoman[10] = { "STAND", "WALK", "STAND", nullptr, "WALK", "WALK", "WALK", nullptr, "STAND", "STAND" };

// Only the first two rows have an update function of their own. Several rows may share one set and
// differ in their animation list, as V_SHACHZOCKER and V_SHACHBROTHER do. The three women share
// set and list and differ in the last value, which has a separate bit for each: 0x10, 0x20 and
// 0x40. The written "\0" adds a second zero byte after the name, while string functions stop at
// the first.
static NpcType sNpcs[] = {
    { "TALIS_VU", "TALIS_VULCANO", vlc_UpdateTalis, kTalis, 48, 0, 0 },
    { "OLDONE_VU", "OLDONE_VULCANO", vlc_UpdateOldOne, kOldOne, 80, 0, 0 },
    { "V_SHACHGUARD", "*L_VSHACHC\0", nullptr, kStill, 48, 0, 0 },
    { "V_SHACHGRANDPA2", "SHACH_GRANDPA2", nullptr, kElder, 48, 0, 0 },
    { "V_SHACHGRANDPA", "SHACH_GRANDPA1", nullptr, kElder, 48, 0, 0 },
    { "V_SHACHTRADE2", "*L_VSHACHB\0", nullptr, kStroller, 64, 0, 0 },
    { "V_SHACHTRADE", "SHACH_HANDELSMEISTER", nullptr, kElder, 64, 0, 0 },
    { "V_SHACHPRAYER", "SHACH_PRAYER", nullptr, kPrayer, 48, 0, 0 },
    { "V_SHACHZOCKER", "*L_VSHACHB\0", nullptr, kGambler, 64, 0, 0 },
    { "V_SHACHBROTHER", "*L_VSHACHB\0", nullptr, kStill, 64, 0, 0 },
    { "V_SHACHWORKER", "*L_VSHACHA\0", nullptr, kStill, 64, 0, 0 },
    { "V_SHACHFREDO", "*L_VSHACHB\0", nullptr, kStill, 64, 0, 0 },
    { "V_SHACHMAN1", "*L_VSHACHA\0", nullptr, kStroller, 64, 0, 0 },
    { "V_SHACHMAN2", "*L_VSHACHB\0", nullptr, kStroller, 64, 0, 0 },
    { "V_SHACHMAN3", "*L_VSHACHB\0", nullptr, kStroller, 64, 0, 0 },
    { "V_SHACHWOMAN1", "*L_VSHACHW\0", nullptr, kWoman, 64, 0x4, 0x10 },
    { "V_SHACHWOMAN2", "*L_VSHACHW\0", nullptr, kWoman, 64, 0x4, 0x20 },
    { "V_SHACHWOMAN3", "*L_VSHACHW\0", nullptr, kWoman, 64, 0x4, 0x40 },
    {},
};

// This getter and the two below return the table itself, not a copy, and not as const, so whatever
// a caller writes into a row stays there for later readers.
CreatureType* vlc_GetCreatureTable() { return sCreatures; }
ObjectType* vlc_GetObjectTable() { return sObjects; }
NpcType* vlc_GetNpcTable() { return sNpcs; }

// Hands over sCreatures alone, so a creature needs a row in that table before it can be made here
// by key.
GameObject* vlc_CreateCreature(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sCreatures, key, pos, animName);
}

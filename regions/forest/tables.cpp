// regions/forest/tables.cpp — the fairy forest's creature, object and NPC tables and their bindings to the
// common factory (the boss table stands beside the toad).
#include "regions/common/region.h"
#include "regions/forest/forest.h"
#include "world/creature.h"
#include "world/doors.h"
#include "world/machines.h"
#include "world/npc.h"
#include "world/objtype.h"
#include "world/pickups.h"
#include "world/traps.h"

// Supplies the forest's three type tables, for creatures, placed objects and NPCs, which tie a
// name to a model and to the functions that set it up and drive it. Small row helpers fill in the
// fields that rows of one sort have in common, and rows that fit no helper are written out in
// full. The getters hand out bare pointers with no length, so each table has to keep its closing
// row. frs_CreateCreature is the one function here that builds something, and it looks only in the
// creature table.
static CreatureType Row(const char* key, const char* model, int cls, i8 blood, CreatureCreateHook create,
                        void (*behave)(GameObject*), void (*onDeath)(GameObject*) = crt_OnDeathNone)
{
    return rgn_CreatureRow(key, model, cls, blood, create, behave, onDeath);
}

// A row without a last argument gets crt_OnDeathNone. F_BUGA and F_BUGB share one update function,
// but only F_BUGA has frs_KeepRacer as its death hook. The biting plant and its leaf have no
// update function and rely on their own create hooks. DREIBEIN2 has its own create hook yet is
// driven by crt_UpdatePopop, so a change there reaches both POPOP and DREIBEIN2. New rows go
// before the end row.
static CreatureType sCreatures[] = {
    Row("F_MANTIS", "MANTIS", 0, 2, crt_CreateDefault, frs_UpdateMantis),
    Row("F_GORGOR", "GORGOR", 0, 0, crt_CreateDefault, frs_UpdateGorgor, frs_GorgorDeath),
    Row("F_BUNNY", "BUNNY", 3, 0, crt_CreateDefault, frs_UpdateBunny),
    Row("F_BIRD2", "BIRD2", 8, 0, crt_CreateDefault, frs_UpdateBird),
    Row("F_KOBOLD", "KOBOLD", 0, 0, crt_CreateDefault, frs_UpdateKobold),
    Row("F_PIRANHIA", "PIRANHIA", 12, 7, crt_CreateDefault, frs_UpdatePiranha),
    Row("F_DARKLING", "DARKLING", 1, 6, crt_CreateDefault, frs_UpdateDarkling),
    Row("F_ASSEL", "ASSEL", 0, 2, crt_CreateDefault, frs_UpdateWoodlouse),
    Row("F_JELLYFISH", "JELLYFISH", 14, 3, crt_CreateDefault, frs_UpdateJellyfish),
    Row("FIO_BPLANT", "FIO_BPLANT", 0, 0, frs_CreateBitingPlant, nullptr, frs_RemoveBitingPlant),
    Row("FIO_BBLATT", "FIO_BBLATT", 0, 0, frs_CreatePlantLeaf, nullptr),
    Row("F_BUGA", "BUGA", 18, 0, crt_CreateDefault, frs_UpdateRaceBug, frs_KeepRacer),
    Row("F_BUGB", "BUGB", 18, 0, crt_CreateDefault, frs_UpdateRaceBug),
    Row("F_SLUG", "SLUG", 18, 0, crt_CreateDefault, frs_UpdateRaceSlug),
    Row("F_KOBOLD2", "KOBOLD2", 0, 0, crt_CreateDefault, frs_UpdateKobold2),
    Row("F_KOBOLDCHEF", "KOBOLD_CHEF", 0, 0, crt_CreateDefault, frs_UpdateKoboldChief, frs_KoboldChiefDeath),
    Row("F_SWAMPTHING", "SWAMPTHING", 0, 4, crt_CreateDefault, frs_UpdateSwampThing),
    Row("F_TWISTER", "TWISTER", 0, 0, frs_CreateTwister, frs_UpdateTwister, frs_RemoveTwister),
    Row("POPOP", "POPOP", 0, 0, crt_CreatePopop, crt_UpdatePopop),
    Row("DREIBEIN", "DREIBEIN", 0, 0, crt_CreateDreibein, crt_UpdateDreibein),
    Row("DREIBEIN2", "DREIBEIN2", 0, 0, crt_CreateDreibein2, crt_UpdatePopop),
    rgn_CreatureEndRow(),
};

// For rows with a model but no animation name. The values are placed by position, so they must
// keep the field order of ObjectType. A null init is allowed and is used by plain scenery such as
// the light rays and fog.
static constexpr ObjectType Model(const char* key, const char* model, u32 flagsA, u32 typeMask,
                                  void (*init)(GameObject*))
{
    return { 1, 0, key, model, nullptr, nullptr, flagsA, typeMask, 1, 0, 0, init, nullptr };
}

// For items the hero can pick up: it adds the item type, the pickup init and the QUEST name.
// F_BEEBASKET in the table below uses the same model and the QUEST name but has neither type nor
// init, which is why it is written out by hand.
static constexpr ObjectType Quest(const char* key, const char* model, const char* anim)
{
    return { 0, 0, key, model, anim, "QUEST", 0x2002, otm_ITEM, 1, 0, 0, obj_InitPickupItem, nullptr };
}

// Has an animation like a quest row, but no item type and no QUEST name, and its init is
// obj_InitGrounded, so it is not set up as a pickup.
static constexpr ObjectType Token(const char* key, const char* model, const char* anim)
{
    return { 0, 0, key, model, anim, nullptr, 0, 0, 1, 0, 0, obj_InitGrounded, nullptr };
}

// Keys differ even where models are shared: F_RAFT and F_RAFT2 both show FRAFT but start through
// different functions, while F_RAFT and FD_RAFT share a function and differ in model.
// F_MAGICFLOWER names no model at all and depends on frs_InitLightWisps. The empty braces at the
// end give a row with a null key, which marks the end of the table.
static ObjectType sObjects[] = {
    Quest("Q_HEARTA", "QHEARTA", "STAND"),
    Quest("Q_HEARTB", "QHEARTB", "STAND"),
    Quest("Q_HEARTC", "QHEARTC", "STAND"),
    Quest("Q_KNIFE", "KNIFE", "KNIFE"),
    Quest("Q_BEEBASKET", "BEEBASKET", "BEEBASKET"),
    Quest("Q_ZAHNRAD", "ZAHNRAD", "ZAHNRAD"),
    Model("F_LIGHTRAY1", "FLIGHTRAY1", 0, 0, nullptr),
    Model("F_LIGHTRAY2", "FLIGHTRAY2", 0, 0, nullptr),
    Model("F_LIGHTRAY3", "FLIGHTRAY3", 0, 0, nullptr),
    Model("F_LIGHTRAY4", "FLIGHTRAY4", 0, 0, nullptr),
    Model("F_ROOMLIGHT", "FROOMLIGHT", ofa_LIGHTMODE, 0, obj_InitDimLight),
    Model("F_BELL", "FBELL", 0, otm_AMBIENT, frs_InitBell),
    Model("F_FOG1", "FFOG1", 0, 0, nullptr),
    Model("F_FOG2", "FFOG2", 0, 0, nullptr),
    Model("F_FOG3", "FFOG3", 0, 0, nullptr),
    Model("F_FOG4", "FFOG4", 0, 0, nullptr),
    Model("F_LEAF1", "FLEAF1", 0, 0, obj_InitNoCollide),
    Model("F_LEAF2", "FLEAF2", 0, 0, obj_InitNoCollide),
    Model("F_LEAF1B", "FLEAF1B", 0, 0, obj_InitNoCollide),
    Model("F_LEAF2B", "FLEAF2B", 0, 0, obj_InitNoCollide),
    Model("F_LIGHT", "FLIGHT", 0, 0, nullptr),
    Model("F_MUSHROOMHEAD1", "FMUSHROOMHEAD1", 0, 0, nullptr),
    Model("F_CABLERAILWAY", "FCABLERAILWAY", 0, 0, frs_InitCableCar),
    Model("F_RAFT2", "FRAFT", 0, 0, frs_InitRaft2),
    Model("F_RAFT", "FRAFT", 0, 0, frs_InitRaft),
    Model("FD_RAFT", "FDRAFT", 0, 0, frs_InitRaft),
    Model("F_FOGPATCH2", "FFOGPATCH", ofa_LIGHTMODE, 0, frs_InitGreyFog),
    Model("F_FOGPATCH", "F_FOGPATCH", ofa_LIGHTMODE, 0, frs_InitFogPatch),
    Model("F_FOGPATCH_N", "F_FOGPATCH_N", ofa_LIGHTMODE, 0, frs_InitFogPatch),
    Model("FBAUM1_AST", "FBAUM1_AST", 0, 0, obj_InitNoCollide),
    Model("FBAUM2_AST", "FBAUM2_AST", 0, 0, obj_InitNoCollide),
    Model("FBAUMW_AST", "FBAUMW_AST", 0, 0, obj_InitNoCollide),
    Model("FBAUMH_AST", "FBAUMH_AST", 0, 0, obj_InitNoCollide),
    Model("FBAUMT_AST", "FBAUMT_AST", 0, 0, obj_InitNoCollide),
    Model("FBAUMP_AST", "FBAUMP_AST", 0, 0, obj_InitNoCollide),
    Model("FIO_LIGHTRAY", "FIOLIGHTRAY", ofa_LIGHTMODE, 0, obj_InitDimLight),
    Model("FIO_BIGLEAV2", "FBIGLEAV2", 0, 0, nullptr),
    Model("FIO_BIGLEAV", "FBIGLEAV", 0, 0, nullptr),
    { 1, 0, "F_BEEBASKET", "BEEBASKET", nullptr, "QUEST", 0, 0, 1, 0, 0, nullptr, nullptr },
    Model("FIO_SEEROSE", "FIOSEEROSE", 0, otm_TRAP, obj_InitRoseTrap),
    Model("FEXTREMOTRAP", "FEXTREMOTRAP", 0, otm_TRAP, frs_InitLeafTrap),
    Model("F_GUARDFACE", "FGUARDFACE", 0, 0, frs_InitGuardFace),
    { 2, 0, "F_GUARDIAN_LARM", "GUARDIANL", nullptr, nullptr, 0, 0, 1, 0, 0, frs_InitGuardianArm, nullptr },
    Token("F_LAPTOKEN", "LAP", "LAP1"),
    Token("F_POSTOKEN", "POS", "POS1"),
    Model("FIO_HARPSTRINGS", "FHARPSTRINGS", 0, 0, nullptr),
    Model("FIO_DOOR", "FIODOOR", 0, otm_DOOR, obj_InitSwingDoor),
    Model("FIO_BEEBASKET", "FIOBEEBASKET", 0, 0, nullptr),
    Model("F_LUKE", "FLUKE", 0, otm_DOOR, obj_InitHatch),
    Model("FC_GATEWING", "FCGATEWING", 0, 0, frs_InitGateWing),
    Model("F_BANDIT", "FBANDIT", 0, 0, frs_InitBandit),
    Model("F_MAGICACRYSTAL", "FMAGICACRYSTAL", 0, 0, frs_InitMagicCrystal),
    { 0, 0, "F_MAGICFLOWER", nullptr, nullptr, nullptr, 0, 0, 1, 0, 0, frs_InitLightWisps, nullptr },
    Model("DF_LEVER", "DFLEVER", 0, otm_SWITCH, frs_InitLever),
    {},
};
// These arrays hold ten animation names by slot and are shared by the NPC rows through pointers,
// so changing one changes each NPC that uses it. The slot matters: a nullptr in the middle keeps
// later names in place, and slots left off the end are null. Here 3, 7 and 9 have no animation.
static const char* const kS[10] = { "WALK", "WALK", "WALK", nullptr, "STAND", "STAND", "STAND", nullptr, "STAND" };
// Only the first four slots are named; the other six are null.
static const char* const kD[10] = { "TALK", "TALK", "TALK", "TALK" };
// Differs from kB, which has FLY in slots 0 and 2 alone. An NPC moved from one array to the other
// gains or loses slots.
static const char* const kF[10] = { "FLY", "FLY", "FLY", nullptr, "FLY", "FLY", "FLY", nullptr, "FLY", "FLY" };
static const char* const kP[10] = { "FLY", "FLY", "FLY", "FLY" };
static const char* const kW[10] = { "WALK", "WALK", "WALK", nullptr, "WALK", "WALK", "WALK", nullptr, "WALK", "WALK" };
// The one array with WALK in slot 1 and STAND on both sides of it. Slot 6 is empty here, though
// kS, kF, kW and kA fill it.
static const char* const kG[10] = { "STAND", "WALK", "STAND", nullptr, "WALK", "WALK", nullptr, nullptr, "WALK", "WALK" };
static const char* const kM[10] = { "STAND", "STAND", "STAND", "STAND" };
// Used by F_PRINCESS alone, with a sad pose in slot 3 where most of the longer arrays have
// nothing.
static const char* const kH[10] = { "FLY", "FLY", "TALK", "SAD", "FLY", "FLY", "FLY", nullptr, "FLY", "FLY" };
static const char* const kA[10] = { "STAND", "STAND", "STAND", nullptr, "STAND", "STAND", "STAND", nullptr, "STAND", "STAND" };
// Slots 1 and 5 are empty and slots 3 and 7 are filled, the reverse of kS, kF, kW and kA.
static const char* const kR[10] = { "TALK", nullptr, "TALK", "STAND", "TALK", nullptr, "TALK", "STAND", "TALK", "TALK" };
static const char* const kB[10] = { "FLY", nullptr, "FLY" };
// Slot 1 is empty, so STOP and SLEEP stay in slots 2 and 3. Only F_BRIDGETROLL uses it.
static const char* const kT[10] = { "STAND", nullptr, "STOP", "SLEEP" };
static const char* const kJ[10] = { "JUMP", "JUMP", "JUMP", "JUMP" };
// The one array with an attack, in slot 3, for the chief's NPC form F_KOBOLDCHEF2. His fighting
// form is the separate creature row F_KOBOLDCHEF.
static const char* const kK[10] = { "WALK", "WALK", "WALK", "ATTACK" };

// A composite's parts follow its legs in one block of strings, closed by an empty name.
static NpcType sNpcs[] = {
    { "F_SHACH1", "*L_SHACHD\0", nullptr, kS, 48, 0, 0 },
    { "F_SHACH2", "*L_SHACHD\0", nullptr, kS, 48, 0, 0 },
    { "F_DRUIDESS", "DRUIDESS", nullptr, kD, 48, 0, 0 },
    { "F_LITTLEFAIRY2", "*LITTLEFAIRY_GREEN\0", frs_UpdateLittleFairy, kF, 100, 0xC2, 0 },
    { "F_LITTLEFAIRY", "*LITTLEFAIRY\0", frs_UpdateLittleFairy, kF, 100, 0xC2, 0 },
    { "F_LPRINCESS", "LITTLEPRINCESS", frs_UpdateLittleFairy, kP, 100, 0xC2, 0 },
    { "F_FAIRY1", "*L_FAIRYA\0", frs_UpdateFairy, kW, 64, 0, 0 },
    { "F_FAIRY2", "*L_FAIRYB\0", frs_UpdateFairy, kW, 64, 0, 0 },
    { "F_FAIRY3", "*L_FAIRYC\0", frs_UpdateFairy, kW, 64, 0, 0 },
    { "F_FAIRY4", "*L_FAIRYA\0", frs_UpdateFairy, kW, 64, 0, 0 },
    { "F_FAIRY5", "*L_FAIRYC\0", frs_UpdateFairy, kW, 64, 0, 0 },
    { "F_GUARD", "*FAIRY_GUARD\0", nullptr, kG, 48, 0, 0 },
    { "F_IMKERIN", "*FAIRY_IMKERIN\0", nullptr, kF, 48, 0, 0 },
    { "F_ERZMAGUS", "FAIRY_ERZMAGUS", nullptr, kM, 48, 0, 0 },
    { "F_PRINCESS", "*FAIRY_PRINCESS\0", nullptr, kH, 48, 0, 0 },
    { "F_AMME", "*FAIRY_AMME\0", nullptr, kA, 48, 0, 0 },
    { "F_ALCHEMISTIN", "*FAIRY_ALCHEMISTIN\0", nullptr, kG, 48, 0, 0 },
    { "F_DORFMEISTERIN", "*FAIRY_DORFMEISTERIN\0", nullptr, kF, 48, 0, 0 },
    { "F_SCHNITZERIN", "*FAIRY_SCHNITZERIN\0", nullptr, kA, 48, 0, 0 },
    { "F_RACEBUNNY", "*FAIRY_RACEBUNNY\0", frs_UpdateRaceBunny, kR, 48, 0, 0 },
    { "F_LADYBUG_R", "LADYBUGRED", frs_UpdateLadybug, kB, 48, 0x80, 0x01 },
    { "F_LADYBUG_G", "LADYBUGGREEN", frs_UpdateLadybug, kB, 48, 0x80, 0x01 },
    { "F_LADYBUG_Y", "LADYBUGYELLOW", frs_UpdateLadybug, kB, 48, 0x80, 0x01 },
    { "F_BRIDGETROLL", "BRIDGETROLL", nullptr, kT, 48, 0, 0x01 },
    { "F_TOLLEMCHEN", "TOLLEMCHEN", frs_UpdateTollemchen, kJ, 48, 0, 0 },
    { "F_SUMMERMIST", "*FAIRY_SUMMER_MISTRESS\0", nullptr, kG, 48, 0, 0x80 },
    { "F_SPRINGMIST", "*FAIRY_SPRING_MISTRESS\0", nullptr, kG, 48, 0, 0x40 },
    { "F_WINTERMIST", "*FAIRY_WINTER_MISTRESS\0", nullptr, kG, 48, 0, 0x10 },
    { "F_AUTUMNMIST", "*FAIRY_AUTUMN_MISTRESS\0", nullptr, kG, 48, 0, 0x20 },
    { "F_BEE", "BEE", frs_UpdateBee, kB, 160, 0x90, 0x02 },
    { "F_KOBOLDCHEF2", "KOBOLD_CHEF", nullptr, kK, 48, 0x20, 0 },
    { "F_AMB_BUGA", "*FT_BUGA\0", frs_UpdateAmbientBugA, kF, 170, 0x80, 0x02 },
    { "F_AMB_BUGB", "*FT_BUGB\0", frs_UpdateAmbientBugB, kF, 140, 0x80, 0x02 },
    { "F_AMB_BUGC", "FT_BUGC", frs_UpdateAmbientBugC, kB, 200, 0x80, 0x02 },
    {},
};

// Returns the static array itself, so a change made through the pointer lasts for the rest of the
// run. A reader has to stop at the end row.
CreatureType* frs_GetCreatureTable() { return sCreatures; }
ObjectType* frs_GetObjectTable() { return sObjects; }
// NPC rows whose model string starts with a star are composites and need the second terminator
// written in the literal, as it supplies the empty name that closes the parts.
NpcType* frs_GetNpcTable() { return sNpcs; }

// Knows only the rows of sCreatures. F_ASQKROETE, the toad that state.cpp creates on map 28, has
// no row there and is made through crt_Create instead.
GameObject* frs_CreateCreature(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sCreatures, key, pos, animName);
}


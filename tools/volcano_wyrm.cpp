// tools/volcano_wyrm.cpp — the wyrms in the sample data: map 4's arena before the wyrm's hole with
// its three attack zones, the hero's way in beside the neck through the music zone that wakes the wyrm,
// the small wyrm in the west wall with its two fire zones, the wyrms' models (the head animated,
// with two marked eye vertices), their rules and attacks and the "VBOSS_" sounds.
#include <cstdio>
#include <cstring>

#include "tools/level_writer.h"
#include "tools/model_writer.h"
#include "tools/rules_writer.h"
#include "tools/volcano_writer.h"

namespace {

constexpr int kWyrmMap = 4;
constexpr u16 kEyeVertex = 0x4;
constexpr i32 kArenaX = 135168, kHoleZ = 137216;

// The arena's zones by how far from the hole the hero stands: close (bite, breath), further, far.
const struct {
    const char* name;
    i32 z0, z1;
} kAttackZones[] = {
    { "_WYRMATTACK1", 100352, 124928 },
    { "_WYRMATTACK2", 81920, 100352 },
    { "_WYRMATTACK3", 61440, 81920 },
};
constexpr i32 kArenaHalfWidth = 16384;
// The way in: beside the neck, close to the hole, facing along the neck.
constexpr i32 kEntryX = 147456, kEntryZ = 118784;

// The small wyrm in the west wall, facing -z over its two fire zones, clear of the break-through.
constexpr i32 kSmallX = 20480, kSmallZ = 71680;

// The break-through's wall by its zone: the second wyrm's root deep in it, so that its head comes
// out of the hole at the glimpse's furthest, by the point the camera looks at.
constexpr i32 kShowX = 40960, kShowZ = 124928;
constexpr i32 kWyrm2X = 42188, kWyrm2Z = 95232;

TriggerZone Box(const char* name, i32 y, i32 x0, i32 z0, i32 x1, i32 z1)
{
    const i32 lo[3] = { x0, y - 4096, z0 }, hi[3] = { x1, y + 8192, z1 };
    return levw_Zone(name, lo, hi);
}

}   // namespace

void vlcw_AddWyrmModels(LevelDesc& level)
{
    const struct {
        const char* name;
        i16 half, y0, y1;
    } boxes[] = { { "BODYPART", 1536, -1536, 1536 }, { "OHRLEFT", 384, 0, 1536 }, { "OHRRIGHT", 384, 0, 1536 },
                  { "WYRM_EX", 1024, 0, 2867 },      { "WYRM_EX_DEAD", 1024, 0, 512 } };
    for (const auto& b : boxes) {
        level.rigidModels.push_back(mdw_UprightBox(b.half, b.y0, b.y1, 0));
        level.modelNames.push_back(b.name);
    }
    // The head's two front top corners are its eyes; its roar's two key frames are the jaws open and shut.
    std::vector<u16> flags(8, 0);
    flags[4] = flags[5] = kEyeVertex;
    mdw_AddAnimatedBoxFrames(level, "WYRMHEAD", 2048, 2048, { { "WYRMHEAD_ROAR", 2 } }, flags);
}

void vlcw_AddWyrm(LevelDesc& level, const VolcanoMapInfo& m)
{
    if (m.map != kWyrmMap) return;
    const i32 y = m.base * 512;
    for (const auto& z : kAttackZones)
        level.zones.push_back(Box(z.name, y, kArenaX - kArenaHalfWidth, z.z0, kArenaX + kArenaHalfWidth, z.z1));
    // The hero comes in beside the neck, close to the hole, where the wyrm wakes.
    for (ObjectPlacement& o : level.objects)
        if ((o.flags & plc_KIND) == pkd_ENTRY) {
            o.pos[0] = kEntryX - 3072 * o.params[0];
            o.pos[2] = kEntryZ;
        } else if ((o.flags & plc_KIND) == pkd_RESPAWN) {
            o.pos[0] = kEntryX, o.pos[2] = kEntryZ - 4096;
        }
    for (TriggerZone& z : level.zones)
        if (!std::strcmp(z.name, "W_MUSICON")) {
            const i32 lo[3] = { kEntryX - 2048, y - 4096, kEntryZ - 2048 }, hi[3] = { kEntryX + 2048, y + 8192, kEntryZ + 2048 };
            z = levw_Zone("W_MUSICON", lo, hi);
        }
    for (TriggerZone& z : level.zones)
        if (!std::strcmp(z.name, "WD_SHOW")) z = Box("WD_SHOW", y, kShowX - 2048, kShowZ - 2048, kShowX + 2048, kShowZ + 2048);
    CreaturePlacement wyrm2 = levw_Creature("V_WYRM2", "WALK", kWyrm2X - 1024, y, kWyrm2Z - 1024, 0);
    std::snprintf(reinterpret_cast<char*>(wyrm2.priv), sizeof wyrm2.priv, "%s", "WYRM");
    level.creatures.push_back(wyrm2);
    CreaturePlacement small = levw_Creature("VS_WYRM_EX", "WALK", kSmallX - 1024, y, kSmallZ - 1024, 0);
    level.creatures.push_back(small);
    level.zones.push_back(Box("_WYRMFIRE1", y, kSmallX - 6144, kSmallZ - 14336, kSmallX + 6144, kSmallZ - 4096));
    level.zones.push_back(Box("_WYRMFIRE2", y, kSmallX - 6144, kSmallZ - 24576, kSmallX + 6144, kSmallZ - 14336));
}

void vlcw_AddWyrmSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    const struct {
        const char* name;
        int hz, ms;
        bool noise;
    } sounds[] = {
        { "VBOSS_HIT", 160, 250, true },      { "VBOSS_MOVE", 70, 400, false },     { "VBOSS_DEAD", 55, 1500, false },
        { "VBOSS_BALLHIT", 0, 300, true },    { "VBOSS_ATTACK", 110, 700, false },  { "VBOSS_FIREBALL", 0, 500, true },
        { "VBOSS_FIREON", 0, 600, true },     { "VBOSS_TORPEDO", 330, 900, false }, { "VBOSS_LASER", 880, 1200, false },
    };
    u32 seed = 760;
    for (const auto& s : sounds)
        out.push_back(sndw_Sound(s.name, s.noise ? sndw_Noise(r, s.ms, 8000, seed++) : sndw_Tone(r, s.hz, s.ms, 8000), r));
    SoundDesc loop = sndw_Sound("VBOSS_FIRELOOP", sndw_Noise(r, 1000, 6000, seed), r);
    loop.loop = 1;
    out.push_back(loop);
}

void vlcw_AddWyrmRules(std::vector<CreatureRule>& creatures, std::vector<AttackRule>& attacks)
{
    // The wyrm's pool: a fixed 400, worth 6000 to a hero of its level.
    // Every kind of blow bites its parts in full: without it none would wound the wyrms.
    const auto bitten = [](CreatureRule r) {
        for (u8& share : r.resist) share = 100;
        return r;
    };
    creatures.push_back(bitten(rulw_Creature("V_WYRM", 6, 0x20000 | 400, 6000)));
    creatures.push_back(bitten(rulw_Creature("V_WYRM_HEAD", 6, 0x20000 | 1000, 0)));
    creatures.push_back(bitten(rulw_Creature("V_WYRM_EAR", 6, 0x20000 | 1000, 0)));
    CreatureRule small = bitten(rulw_Creature("V_WYRM_EX", 3, 0x0A02, 300));
    small.attackTime = 960;
    creatures.push_back(small);
    for (const char* a : { "W_WYRM", "W_WYRM_HEAD", "W_WYRM_EAR", "W_WYRM_BITE", "W_WYRM_EX", "W_WYRM_FIRE", "W_WYRM_GLOW",
                           "W_WYRM_RAY" })
        attacks.push_back(rulw_Attack(a, 0x0102, 0x0102, 0));
}

void vlcw_AddWyrmTexts(DlgEntries& texts)
{
    texts.push_back({ "QH_WHATWASTHAT", u"What was that?! Something huge lives behind that wall." });
    texts.push_back({ "SAVE_HINT", u"Save before you go on?@SAVE_HINT_YES SAVE_HINT_NO" });
    texts.push_back({ "SAVE_HINT_YES", u"Yes" });
    texts.push_back({ "SAVE_HINT_NO", u"No" });
    texts.push_back({ "!QH_FOUNDQUAKE", u"The earthquake spell, out of the glowing coal." });
}

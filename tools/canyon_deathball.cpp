// tools/canyon_deathball.cpp — the death-ball machine's sample data on map 7: Talis and the
// surfboard on the escape's walk, the machine's models, its rules, sounds and texts.
#include <cstdio>

#include "tools/canyon_writer.h"
#include "tools/model_writer.h"
#include "tools/rules_writer.h"

// AddFixed calls this for map 7 alone, while cnyw_Map is still filling the level. It only appends
// to the level's lists, so a second call on the same level would place and name everything twice.
void cnyw_AddDeathBallHall(LevelDesc& level)
{
    // Cells are 2048 wide, so Talis stands in column 45, row 21, and the board one column and two
    // rows further on, inside the map's 51 by 30. Height 0 is the ground because map 7 has base 0.
    CreaturePlacement talis = levw_Creature("TALIS_CM", "STAND", 92160, 0, 43008, 0);
    // The name goes into the placement's private bytes, where placements are looked up by name;
    // snprintf cuts it to fit and ends it with a zero.
    std::snprintf(reinterpret_cast<char*>(talis.priv), sizeof talis.priv, "%s", "TALIS");
    talis.flags |= plc_HIDDEN;   // shown when the escape begins
    level.creatures.push_back(talis);
    level.objects.push_back(rgnw_Object("CM_SURFBOARD", 0, "CMINE SURFBOARD", 94208, 0, 47104));
    // The machine drawn by code: a box for each rigid part, animated boxes for the doors and pliers.
    const struct {
        const char* name;
        i16 half;
    } parts[] = { { "DEATHBALLSEITE", 2560 },  { "DEATHBALLIRISA", 768 }, { "DEATHBALLIRISB", 1024 },
                  { "DEATHBALLOBEN", 3072 },   { "DEATHBALLARM1", 512 },  { "DEATHBALLARM2", 384 },
                  { "DEATHBALLSEITEB", 2048 }, { "DEATHBALLIRISC", 640 } };
    for (const auto& p : parts) {
        // Box and name are pushed as a pair, as in cnyw_Archives, to keep the two lists in step.
        level.rigidModels.push_back(levw_BoxModel(p.half));
        level.modelNames.push_back(p.name);
    }
    mdw_AddAnimatedBox(level, "DBALLTUERA", 1024, 2048, { "DBALLTUERA_OPEN", "DBALLTUERA_CLOSE" });
    mdw_AddAnimatedBox(level, "DBALLTUERB", 1024, 1024, { "DBALLTUERB_OPEN", "DBALLTUERB_CLOSE" });
    mdw_AddAnimatedBox(level, "DBALLZANGE", 768, 1536, { "DBALLZANGE_OPEN", "DBALLZANGE_CLOSE" });
}

// Hit points a hero of level 11 with the bow wears down in a few dozen arrows; every damage type bites.
static CreatureRule Part(const char* name, u8 level, u16 hitPoints, u16 experience, u8 dropChance)
{
    // The shift binds before the or: 90 hit points give 0x20000 | 0x5A = 0x2005A. As a u16,
    // hitPoints cannot spill into the upper half.
    CreatureRule r = rulw_Creature(name, level, 2u << 16 | hitPoints, experience);
    // The loop variable must be a reference, or only copies would be set.
    for (u8& resist : r.resist) resist = 100;
    r.dropChance = dropChance;
    return r;
}

// Appends to the lists cnyw_Rules has begun, before rulw_Build turns them into bytes.
void cnyw_AddDeathBallRules(std::vector<CreatureRule>& creatures, std::vector<AttackRule>& attacks)
{
    creatures.push_back(Part("C_DEATHBALL", 12, 90, 800, 100));
    creatures.push_back(Part("C_DB_WELDER", 11, 45, 200, 0));
    creatures.push_back(Part("C_DB_EYE", 11, 30, 150, 0));
    creatures.push_back(Part("C_DB_PLIERS", 11, 30, 150, 0));
    attacks.push_back(rulw_Attack("W_DB_BODY", 0x0403, 0x0403, 0));
    attacks.push_back(rulw_Attack("W_DB_EYE", 0x0302, 0x0302, 0));
    attacks.push_back(rulw_Attack("W_DB_PLIERS", 0x0603, 0x0603, 0));
    attacks.push_back(rulw_Attack("W_DEATHBALL", 0x0604, 0x0604, 0));
}

void cnyw_AddDeathBallSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    for (const char* name : { "DEATHBALL_WALK", "DEATHBALL_FLAMELOOP" }) {
        // "DEATHBALL_" fills indexes 0 to 9, so index 10 is the first letter that differs: W takes
        // the tone, F the noise. A new name in this list must keep that prefix length.
        SoundDesc loop =
            sndw_Sound(name, name[10] == 'W' ? sndw_Tone(r, 70, 900, 6000) : sndw_Noise(r, 900, 5000, 611), r);
        // Set before the push, which stores a copy.
        loop.loop = 1;
        out.push_back(loop);
    }
    out.push_back(sndw_Sound("DEATHBALL_FLAME", sndw_Noise(r, 400, 8000, 612), r));
    out.push_back(sndw_Sound("DEATHBALL_DEAD", sndw_Noise(r, 1200, 12000, 613), r));
    out.push_back(sndw_Sound("DEATHBALL_HIT1", sndw_Tone(r, 300, 120, 9000), r));
    out.push_back(sndw_Sound("DEATHBALL_HIT2", sndw_Noise(r, 500, 11000, 614), r));
    out.push_back(sndw_Sound("DEATHBALL_OPEN", sndw_Tone(r, 180, 250, 7000), r));
    out.push_back(sndw_Sound("DEATHBALL_ELECTRIC1", sndw_Noise(r, 500, 7000, 615), r));
    out.push_back(sndw_Sound("DEATHBALL_ELECTRIC2", sndw_Noise(r, 300, 6000, 616), r));
    out.push_back(sndw_Sound("DRONE_HIT", sndw_Tone(r, 900, 90, 8000), r));
}

// cnyw_Texts ignores its language, so these lines are the same for each one.
void cnyw_AddDeathBallTexts(DlgEntries& out)
{
    out.push_back({ "AS2CMINE_QH1TALK", u"Talis! The mine is coming down!" });
    out.push_back({ "AS2CMINE_TALIS1TALK", u"You broke it! Quick, the board is this way." });
    out.push_back({ "AS2CMINE_TALIS2", u"Stand on the board and hold on." });
    out.push_back({ "AS2CMINE_TALIS3", u"The shaft runs on to the tower." });
    out.push_back({ "AS2CMINE_TALISLASTTALK", u"Go now, I shall follow you." });
}

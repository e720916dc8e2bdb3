// tools/shell_writers.cpp — writers of the shell's own files.
#include "tools/shell_writers.h"

#include <bit>
#include <cstring>

#include "compat/file.h"

static void put_Text(Bytes& out, const std::string& text, int size) { bw_Name(out, text.c_str(), size); }

static void put_Bytes(Bytes& out, const u8* bytes, int size) { out.insert(out.end(), bytes, bytes + size); }

Bytes shw_SettingsFile(const SettingsRecord& r, const u8* keys)
{
    Bytes out;
    bw_U32(out, SETTINGS_MAGIC);
    bw_U32(out, r.effectsVolume);
    bw_U32(out, r.musicVolume);
    bw_U32(out, r.speechVolume);
    bw_U32(out, std::bit_cast<u32>(r.gamma));
    put_Bytes(out, r.driverGuid, 16);
    put_Bytes(out, r.deviceGuid, 16);
    bw_U32(out, r.colourDepth);
    put_Bytes(out, (const u8*)r.providerName, SETTINGS_PATH_SIZE);
    bw_U32(out, r.soundFlags);
    if (keys) put_Bytes(out, keys, 58);
    return out;
}

Bytes shw_OldSettingsFile(const OldSettings& s)
{
    Bytes out;
    bw_U32(out, s.effectsVolume);
    bw_U32(out, s.musicVolume);
    bw_U32(out, s.speechVolume);
    bw_U32(out, s.fourthVolume);
    bw_U32(out, s.startRegion);
    bw_U32(out, s.startMap);
    bw_U32(out, s.forceFeedback);
    bw_U32(out, s.forceFeedback);   // the unused word; the game writes the flag there too
    bw_U32(out, s.sound);
    bw_U32(out, s.movies);
    bw_U32(out, s.mouseFlags);
    bw_U32(out, s.loRes);
    bw_U32(out, s.windowed);
    bw_U32(out, s.smallTextureMemory);
    bw_U32(out, s.noZBuffer);
    bw_U32(out, std::bit_cast<u32>(s.gamma));
    put_Text(out, s.moviePath, 260);
    put_Bytes(out, s.driverGuid, 16);
    put_Bytes(out, s.deviceGuid, 16);
    bw_U32(out, s.colourDepth);
    put_Text(out, s.providerName, 260);
    bw_U32(out, s.copyToDisk);
    put_Text(out, s.cdPath, 260);
    bw_U16(out, s.startMaxHitPoints);
    bw_U16(out, s.startMaxMana);
    bw_U32(out, s.gore);
    bw_U32(out, s.soundFlags);
    bw_U32(out, s.language);
    put_Bytes(out, s.start, 5);
    bw_U32(out, s.startExperience);
    put_Bytes(out, s.keys, 58);
    return out;
}

Bytes shw_ConfigFile(const std::vector<std::pair<std::string, std::string>>& lines)
{
    Bytes out;
    for (const auto& [key, value] : lines) {
        std::string line = key + "=" + value + "\r\n";
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

Bytes shw_SaveGame(const GameState& state)
{
    Bytes out(GAME_STATE_SIZE);
    gst_Encode(&state, out.data());
    return out;
}

Bytes shw_Recording(const std::vector<u32>& words)
{
    Bytes out;
    for (u32 w : words) bw_U32(out, w);
    return out;
}

std::vector<u32> shw_RecordingOf(const std::vector<RecStep>& steps)
{
    std::vector<u32> r;
    for (const RecStep& s : steps) r.insert(r.end(), size_t(s.frames > 0 ? s.frames : 0), s.word);
    return r;
}

std::vector<RecStep> shw_SampleWalkSteps()
{
    constexpr u32 UP = 0x1000, RIGHT = 0x2000, DOWN = 0x4000, LEFT = 0x8000, CAML = 0x1, CAMR = 0x2, JUMP = 0x40,
                  ACTION = 0x80, TOOL = 0x20, SPELL = 0x10;
    constexpr int RELEASED = 16;   // shift of the keys released in a frame
    return {
        { 20, 0 },                   // the iris opens
        { 4, RIGHT },                // in line with the crate ahead
        { 1, UP },                   // facing it
        { 3, 0 },                    //
        { 2, ACTION },               // grab it
        { 12, ACTION | UP },         // push
        { 1, ACTION << RELEASED },   // let go: the step under way ends first
        { 20, 0 },                   //
        { 8, DOWN },                 // back
        { 8, RIGHT },                // over the potion
        { 6, RIGHT | CAMR },         // the camera turns as he walks
        { 1, RIGHT | JUMP },         //
        { 12, RIGHT },               // towards the rat, which bites
        { 6, DOWN },                 //
        { 1, JUMP },                 //
        { 14, 0 },                   //
        { 4, CAML },                 // and back
        { 4, 0 },                    //
        { 10, UP | LEFT },           // after the rat over the dagger, bitten again
        { 4, 0 },                    //
        { 1, ACTION },               // and strikes it with the dagger: it flees
        { 1, ACTION << RELEASED },   //
        { 8, 0 },                    //
        { 1, TOOL },                 // the tool key: he owns no tool, nothing happens
        { 1, TOOL << RELEASED },     //
        { 16, DOWN | RIGHT },        // on to the south-east
        { 44, 0 },                   //
        { 30, DOWN | RIGHT },        // over the fireball's book and into the mana fountain
        { 22, UP | LEFT },           // back towards the rat
        { 1, SPELL },                // a fireball, which falls onto the rat and burns it
        { 1, SPELL << RELEASED },    //
        { 5, 0 },                    // the blast
    };
}

std::vector<u32> shw_SampleWalk() { return shw_RecordingOf(shw_SampleWalkSteps()); }

int shw_WriteGameFile(const char* name, const Bytes& bytes)
{
    FILE* f = fopen(name, "wb");
    if (!f) return 0;
    size_t n = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
    return fclose(f) == 0 && n == bytes.size();
}

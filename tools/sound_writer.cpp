// tools/sound_writer.cpp — sound banks of tones and noise.
#include "tools/sound_writer.h"

#include <cctype>
#include <cmath>

#include "audio/speech.h"
#include "shell/datafile.h"
#include "tools/wav_writer.h"

// Synthesises the sample audio in memory: sine tones and noise become sound banks, music tracks
// and scrambled speech clips, all returned as bytes, samples or text for the caller to store. For
// effects, tone or noise samples are wrapped in a SoundDesc, gathered in a list and laid out as a
// bank. Music and speech share one melody builder, whose samples go through the WAV writer. The
// text lists name tracks that the track builders must supply under the same names. No state
// changes between calls; the region tunes are a constant table.
Bytes sndw_BuildBank(const std::vector<SoundDesc>& sounds)
{
    Bytes out;
    bw_U32(out, u32(sounds.size()));
    for (const SoundDesc& s : sounds) {
        bw_Name(out, s.name.c_str(), 32);
        // This counts samples, not bytes: a sound of 2646 samples takes 5292 bytes in the data
        // that follows the records.
        bw_U32(out, u32(s.pcm.size()));
        bw_U8(out, s.loop);
        bw_U8(out, u8(s.duration));
        bw_U16(out, s.rate);
        bw_U8(out, u8(s.volume));
        bw_U8(out, u8(s.param));
        bw_U8(out, u8(s.priority));
        bw_U8(out, s.maxInstances);
        bw_U8(out, s.live);
        // The fields so far take 45 bytes, so three zeros put the two distances at offset 48 and
        // bring the record to 56 bytes.
        bw_Zero(out, 3);
        bw_U32(out, s.minDistance);
        bw_U32(out, s.occlusionRadius);
    }
    // No record holds a data offset, so a reader finds a sound by adding up the sizes before it.
    // This pass must therefore keep the order of the first.
    for (const SoundDesc& s : sounds)
        for (i16 v : s.pcm) bw_U16(out, u16(v));
    return out;
}

// Computes each sample straight from its index, so equal arguments give equal tones. The amplitude
// must fit an i16, as nothing clamps the result, and ms must not be negative.
std::vector<i16> sndw_Tone(u32 rate, int hz, int ms, int amplitude)
{
    // Widening rate first keeps the product out of 32-bit arithmetic where size_t is larger. At
    // 22050 Hz, 120 ms gives 2646 samples, and the fade is 110 samples, about 5 ms.
    size_t n = size_t(rate) * ms / 1000, fade = rate / 200;
    std::vector<i16> pcm(n);
    for (size_t i = 0; i < n; i++) {
        // The distance to the nearer end sets the gain: 0 at the first and last sample, 0.5 at
        // sample 55 of a 110-sample fade, then 1. This avoids a click at either end. Below 200 Hz
        // the fade rounds to 0, hence the divisor of 1.
        double edge = std::min<double>(1.0, double(std::min(i, n - 1 - i)) / double(fade ? fade : 1));
        pcm[i] = i16(std::lround(amplitude * edge * std::sin(2.0 * 3.14159265358979 * hz * double(i) / rate)));
    }
    return pcm;
}

// Noise starts at full level and falls in a straight line towards silence. The same seed gives the
// same samples, so rebuilt banks do not change.
std::vector<i16> sndw_Noise(u32 rate, int ms, int amplitude, u32 seed)
{
    size_t n = size_t(rate) * ms / 1000;
    std::vector<i16> pcm(n);
    // The xorshift step below maps zero to zero for ever, so seed 0 is replaced and sounds the
    // same as seed 1.
    u32 x = seed ? seed : 1;
    for (size_t i = 0; i < n; i++) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        double envelope = 1.0 - double(i) / double(n);
        // The low 16 bits are mapped to the range from -1 up to just below 1: 0 gives -1, 32768
        // gives 0. The amplitude and the falling envelope then scale that.
        pcm[i] = i16(std::lround((double(x & 0xFFFF) / 32768.0 - 1.0) * amplitude * envelope));
    }
    return pcm;
}

// Fields not set here keep the defaults of SoundDesc, and callers change them afterwards. The rate
// must be the one the samples were made with, and not zero, since it divides below.
SoundDesc sndw_Sound(const char* name, std::vector<i16> pcm, u16 rate)
{
    SoundDesc s;
    s.name = name;
    s.rate = rate;
    // Adding rate - 1 makes the division round up: 2646 samples at 22050 Hz are 3.6 units and are
    // stored as 4.
    size_t frames30 = (pcm.size() * 30 + rate - 1) / rate;   // whole 1/30 s, rounded up
    // The field is a signed byte, so sounds longer than about 4.2 s all store 127.
    s.duration = i8(frames30 > 127 ? 127 : frames30);
    // The move empties pcm, so it has to come after the length has been read.
    s.pcm = std::move(pcm);
    return s;
}

// The menu sounds: short rising and falling tones.
static void AddMenuSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    out.push_back(sndw_Sound("MENU_ON", sndw_Tone(r, 660, 120, 9000), r));
    out.push_back(sndw_Sound("MENU_OFF", sndw_Tone(r, 440, 120, 9000), r));
    out.push_back(sndw_Sound("MENU_SELECT", sndw_Tone(r, 880, 60, 8000), r));
    out.push_back(sndw_Sound("MENU_POSITIVE", sndw_Tone(r, 990, 180, 8000), r));
    out.push_back(sndw_Sound("MENU_NEGATIVE", sndw_Tone(r, 220, 180, 8000), r));
}

// The town's own: the ambience of its emitters, the clock bells, its creatures and armour's clang.
static void AddTownSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    // The town's ambience: a bird call that an emitter repeats, and the fountain's loop.
    SoundDesc bird = sndw_Sound("AMB_BIRD", sndw_Tone(r, 2200, 250, 7000), r);
    bird.minDistance = 16384;
    bird.occlusionRadius = 2048;
    bird.priority = 2;
    out.push_back(bird);
    SoundDesc fountain = sndw_Sound("AMB_FOUNTAIN", sndw_Noise(r, 1000, 3000, 99), r);
    fountain.loop = 1;
    fountain.minDistance = 12288;
    fountain.priority = 2;
    out.push_back(fountain);
    // The clock bells, outside and in the houses, and the birds' call.
    for (const char* name : { "BELL_OUT", "BELL_IN" }) {
        SoundDesc bell = sndw_Sound(name, sndw_Tone(r, name[5] == 'O' ? 440 : 660, 600, 9000), r);
        bell.minDistance = 24576;
        bell.priority = 3;
        out.push_back(bell);
    }
    out.push_back(sndw_Sound("BIRD_WALK", sndw_Tone(r, 2600, 120, 6000), r));
    // The rat's squeaks, armour's clang and the mother rat's cries.
    const struct {
        const char* name;
        int hz, ms;
    } creature[] = { { "RAT_WALK", 3100, 80 },       { "RAT_ATTACK", 2600, 120 },     { "RAT_HIT", 3600, 90 },
                     { "RAT_DEAD", 1800, 300 },      { "CLANG", 1500, 120 },          { "MOTHERRAT_HIT", 900, 160 },
                     { "MOTHERRAT_DEAD", 300, 700 }, { "MOTHERRAT_ATTACK", 600, 250 } };
    for (const auto& c : creature) out.push_back(sndw_Sound(c.name, sndw_Tone(r, c.hz, c.ms, 8000), r));
}

// The order of the list is the order in the bank. Callers that need no sounds of their own pass
// null for addOwn.
std::vector<SoundDesc> sndw_RegionSounds(void (*addOwn)(std::vector<SoundDesc>&))
{
    const u16 r = 22050;
    std::vector<SoundDesc> out;
    AddMenuSounds(out);
    // Footsteps of the materials: short noise bursts of different colour.
    const char* steps[] = { "DIRT1", "GRASS1", "WOOD1", "STONE1", "SAND_DRY1", "WATER1", "WATER_HIT", "WATER_OUT" };
    // One counter seeds most of the noises: the eight footsteps take 17 to 24, the hits start at
    // 25. A new noise put in the middle with seed++ changes the samples of all later ones; a fixed
    // seed, as the bomb's sounds use, does not.
    u32 seed = 17;
    for (const char* name : steps) {
        SoundDesc s = sndw_Sound(name, sndw_Noise(r, 90, 6000, seed++), r);
        s.maxInstances = 2;
        s.priority = 3;
        out.push_back(s);
    }
    SoundDesc tick = sndw_Sound("BOMBTICK", sndw_Tone(r, 1200, 40, 9000), r);
    out.push_back(tick);
    // The tools: the bomb's toss and its fuse burning down (the claw swishes with the sword's swing).
    out.push_back(sndw_Sound("BOMBTHROW", sndw_Noise(r, 150, 4000, 71), r));
    out.push_back(sndw_Sound("BOMBFALL", sndw_Noise(r, 700, 2500, 72), r));
    // The callback cannot reach the seed, so the sounds after it have the same samples in every
    // region. Their positions do shift: SWORDHIT is at index 16 without own sounds and at 29 after
    // the town's thirteen.
    if (addOwn) addOwn(out);
    // The weapons' hits on creatures.
    const char* hits[] = { "SWORDHIT", "HAMMERHIT", "AXEHIT", "ARROWHIT", "TRASHY_TRASH" };
    for (const char* name : hits) out.push_back(sndw_Sound(name, sndw_Noise(r, 110, 9000, seed++), r));
    // The weapons' swings (blades, heavy weapons, the bow and the darts), the heavy weapons' punch,
    // the power blade's whirr and the rising charge.
    const struct {
        const char* name;
        int ms, volume;
    } swings[] = { { "SWORD", 160, 6000 },
                   { "AXE", 220, 7000 },
                   { "ARROW", 120, 5000 },
                   { "PUNCH", 140, 10000 },
                   { "SWORD2", 400, 7000 } };
    // This volume is the amplitude of the generated samples; the record's own volume byte keeps
    // its default of 127.
    for (const auto& w : swings) out.push_back(sndw_Sound(w.name, sndw_Noise(r, w.ms, w.volume, seed++), r));
    out.push_back(sndw_Sound("POWER_UP", sndw_Tone(r, 440, 900, 6000), r));
    // The lava vent and the fire traps: the fireball's roar on its way and the blast where it lands.
    out.push_back(sndw_Sound("FIRECAST", sndw_Noise(r, 600, 5000, seed++), r));
    out.push_back(sndw_Sound("EXPLO01", sndw_Noise(r, 400, 11000, seed++), r));
    // The magic torch's burning loop and the fountain's draught.
    SoundDesc flame = sndw_Sound("FLAME", sndw_Noise(r, 800, 2500, seed++), r);
    flame.loop = 1;
    flame.minDistance = 8192;
    out.push_back(flame);
    out.push_back(sndw_Sound("POTION1", sndw_Tone(r, 1320, 200, 7000), r));
    // The spells: the ice shot and its hit, the thunder, the meteors, the tornado's loop, the shield
    // and its loop, the earthquake's rumble and its waves' blast.
    out.push_back(sndw_Sound("ICESHOOT", sndw_Tone(r, 2400, 180, 6000), r));
    out.push_back(sndw_Sound("ICEHIT", sndw_Noise(r, 250, 8000, seed++), r));
    out.push_back(sndw_Sound("LIGHTNING", sndw_Noise(r, 700, 12000, seed++), r));
    out.push_back(sndw_Sound("METEORRAIN", sndw_Noise(r, 1500, 6000, seed++), r));
    out.push_back(sndw_Sound("CRUMBLE", sndw_Noise(r, 500, 7000, seed++), r));
    out.push_back(sndw_Sound("BLAST", sndw_Noise(r, 350, 10000, seed++), r));
    out.push_back(sndw_Sound("SHIELD", sndw_Tone(r, 880, 300, 7000), r));
    for (const char* name : { "TORNADO", "SHIELDLOOP", "EARTHQUAKE" }) {
        SoundDesc loop = sndw_Sound(name, sndw_Noise(r, 1000, 6000, seed++), r);
        loop.loop = 1;
        loop.minDistance = 8192;
        out.push_back(loop);
    }
    return out;
}


std::vector<SoundDesc> sndw_SampleTownSounds() { return sndw_RegionSounds(AddTownSounds); }

std::vector<SoundDesc> sndw_SampleMenuSounds()
{
    std::vector<SoundDesc> out;
    AddMenuSounds(out);
    return out;
}

// Each tone fades to zero at both ends, so notes can be joined without a jump between them.
std::vector<i16> sndw_Melody(u32 rate, const std::vector<int>& hz, int ms, int amplitude)
{
    std::vector<i16> out;
    for (int h : hz) {
        // A rest needs its own branch to get zeroed samples, with the same length formula as a
        // tone, so it keeps the beat.
        std::vector<i16> note = h ? sndw_Tone(rate, h, ms, amplitude) : std::vector<i16>(size_t(rate) * ms / 1000);
        out.insert(out.end(), note.begin(), note.end());
    }
    return out;
}

std::string sndw_SampleMusicList()
{
    std::string text = "- Quillhaven music list: a track name with its volume plus one, then the maps -\r\n"
                       "options 101\r\n"
                       "credits 101\r\n"
                       "jdeath 111, jflash 121\r\n"
                       "JMBOSS=101\r\n"
                       "- a name given twice keeps the later number -\r\n"
                       "Options 91\r\n"
                       "- region, map, music, sound bank, volume, reverb -\r\n"
                       "1 1 dreamertown dreamer 100 0\r\n"
                       "1 2 dreamertown dreamer\r\n"
                       "   100 40\r\n";
    // Maps 1 and 2 are written by hand above with spaces and a line break inside a record; these
    // use commas, as in 1,3,dreamertown,dreamer,100,40.
    for (int map = 3; map <= 13; map++) {
        const char* music = map == 12 ? "dreamerstorm" : "dreamertown";
        int reverb = map == 1 || map == 12 ? 0 : 40;
        text += "1," + std::to_string(map) + "," + music + ",dreamer,100," + std::to_string(reverb) + "\r\n";
    }
    // Map 12 already has a record from the loop, at volume 100, so this one repeats its region and
    // map with 110.
    text += "- the storm track once more, louder -\r\n1 12 dreamerstorm dreamer 110 0\r\n";
    text += "- the cellar fight, its victory jingle and the mystic tune after it -\r\n"
            "fight_i 101\r\njsuccess 111\r\ndreamer_mystic 101\r\n";
    return text;
}

// Every track named in sndw_SampleMusicList needs a file here, its name in upper case; a track
// added there must be added here too.
std::vector<DataFile> sndw_SampleTracks()
{
    const u32 r = 11025;
    std::vector<DataFile> out;
    // Appends to out by reference, so files are listed in call order. The cast to u16 keeps the
    // bit pattern of negative samples.
    auto pcm = [&](const char* name, const std::vector<i16>& samples) {
        Bytes data;
        for (i16 v : samples) bw_U16(data, u16(v));
        out.push_back({ std::string("MUS/") + name + ".WAV", wavw_BuildPcm(1, r, 16, data) });
    };
    // The town's tune, in IMA ADPCM.
    std::vector<i16> town = sndw_Melody(r, { 392, 440, 494, 523, 494, 440, 392, 0, 330, 392, 440, 392 }, 500, 6000);
    out.push_back({ "MUS/DREAMERTOWN.WAV", wavw_BuildImaAdpcm(1, r, town, 256) });
    pcm("DREAMERSTORM", sndw_Melody(r, { 196, 0, 185, 0, 175, 0, 165, 0 }, 500, 7000));
    pcm("OPTIONS", sndw_Melody(r, { 523, 659, 784, 659, 523, 0 }, 400, 5000));
    pcm("CREDITS", sndw_Melody(r, { 262, 330, 392, 523, 392, 330, 262, 0 }, 600, 5000));
    pcm("JDEATH", sndw_Melody(r, { 392, 330, 262, 196 }, 300, 7000));
    pcm("JFLASH", sndw_Melody(r, { 1047, 1319 }, 150, 6000));
    pcm("JMBOSS", sndw_Melody(r, { 147, 156, 147, 139, 147, 156 }, 400, 8000));
    pcm("FIGHT_I", sndw_Melody(r, { 220, 233, 220, 208, 220, 262, 247, 233 }, 250, 7000));
    pcm("JSUCCESS", sndw_Melody(r, { 523, 659, 784, 1047 }, 200, 7000));
    pcm("DREAMER_MYSTIC", sndw_Melody(r, { 330, 0, 392, 0, 494, 0, 440, 0 }, 600, 5000));
    return out;
}

Bytes sndw_BuildSpeechPack(const std::vector<SpeechClipDesc>& clips, u8 key)
{
    Bytes out;
    bw_U32(out, u32(clips.size()));
    u32 offset = 0;
    for (const SpeechClipDesc& c : clips) {
        bw_Name(out, c.name.c_str(), 32);
        // Offsets count from the end of the directory, so a clip starts at 4 + 40 * count +
        // offset. With three clips the first one begins at byte 124.
        bw_U32(out, offset);
        bw_U32(out, u32(c.wav.size()));
        offset += u32(c.wav.size());
    }
    for (const SpeechClipDesc& c : clips) {
        // The key starts afresh for each clip, so one clip can be decoded without reading those
        // before it. It wraps as a byte: from 250 it runs to 255 and goes on at 0. The same XOR
        // restores the data.
        u8 k = key;
        for (u8 b : c.wav) out.push_back(u8(b ^ k++));
    }
    return out;
}

// Each syllable lasts 140 ms, which is 1543 samples at this rate, and a 0 is a pause of that
// length.
Bytes sndw_Voice(std::vector<int> syllables)
{
    const u32 r = 11025;
    Bytes data;
    for (i16 v : sndw_Melody(r, syllables, 140, 7000)) bw_U16(data, u16(v));
    return wavw_BuildPcm(1, r, 16, data);
}

Bytes sndw_SampleSpeechPack()
{
    return sndw_BuildSpeechPack({ { "TOWN_WELCOME", sndw_Voice({ 220, 247, 0, 262, 220, 196 }) },
                                  { "TOWN_SIGN", sndw_Voice({ 180, 200, 160 }) },
                                  { "TOWN_SIGN_AGAIN", sndw_Voice({ 200, 170 }) } },
                                SPEECH_KEY_START);
}

// Every map of a region shares the region's tune; region 1's maps have theirs above.
static const struct {
    // Indexes gMapCounts and gMapTables directly, so it must be a valid region number there.
    int region;
    // Kept in lower case for the music list; sndw_RegionMapTracks makes the file name from it in
    // upper case, so one edit here renames both.
    const char* music;
    // The vectors are filled during static initialisation, so code that runs in another file's
    // static initialisers must not rely on this table. Each tune ends with a rest, leaving a gap
    // before a repeat.
    std::vector<int> notes;
} kRegionTunes[] = {
    { 2, "steamer", { 220, 262, 330, 262, 294, 247, 196, 0 } },
    { 3, "thehive", { 185, 196, 185, 175, 165, 0, 175, 0 } },
    { 4, "forest", { 523, 587, 659, 784, 659, 587, 523, 0 } },
    { 5, "canyon", { 147, 220, 196, 175, 147, 131, 147, 0 } },
    { 6, "tower", { 294, 349, 440, 415, 349, 294, 277, 0 } },
    { 7, "vulcano", { 110, 131, 117, 110, 98, 110, 131, 0 } },
    { 8, "ruins", { 330, 0, 311, 0, 294, 277, 262, 0 } },
};

std::string sndw_RegionMapMusicList()
{
    std::string text = "- every map of the other regions: its region's tune, its set's bank -\n";
    for (const auto& t : kRegionTunes)
        for (int map = 1; map <= gMapCounts[t.region]; map++) {
            // Maps are numbered from 1 but the table starts at 0.
            const MapEntry& e = gMapTables[t.region][map - 1];
            std::string bank = e.setName;
            // The cast to u8 matters because tolower is undefined for negative char values other
            // than EOF.
            for (char& c : bank) c = char(std::tolower(u8(c)));
            // Building a string compares the text itself, not the addresses of two literals.
            const int reverb = std::string(e.sky) == "BLACK" ? 40 : 0;   // interiors and caves echo
            text += std::to_string(t.region) + " " + std::to_string(map) + " " + t.music + " " + bank + " 90 " +
                    std::to_string(reverb) + "\n";
        }
    return text;
}

// Makes one file per region, not per map, since all the maps of a region name the same track.
std::vector<DataFile> sndw_RegionMapTracks()
{
    const u32 r = 11025;
    std::vector<DataFile> out;
    for (const auto& t : kRegionTunes) {
        std::string name = t.music;
        for (char& c : name) c = char(std::toupper(u8(c)));
        // The eight notes of 400 ms give 35280 samples, a tune of 3.2 s. The name steamer becomes
        // MUS/STEAMER.WAV.
        out.push_back({ "MUS/" + name + ".WAV", wavw_BuildImaAdpcm(1, r, sndw_Melody(r, t.notes, 400, 6000), 256) });
    }
    return out;
}

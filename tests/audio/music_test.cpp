// Music by name: the music list's parser and its limits, and playing tracks on stream 0 (from the
// start, resumed, the "JM" rule) under the null device on the stepped clock.
#include "audio_fixture.h"

#include <cstring>

#include "audio/music.h"
#include "compat/mss.h"
#include "shell/datafile.h"
#include "tools/wav_writer.h"

namespace {

class MusicTest : public AudioFixture {
protected:
    // Parsing writes into the global map tables, so they are copied first. Region 0 is copied as
    // well, which makes the index here equal to the region number; only regions from 1 on are put
    // back.
    std::vector<std::vector<MapEntry>> savedMaps;
    u32 savedSoundOn = gSoundOn;

    void SetUp() override
    {
        AudioFixture::SetUp();
        for (int r = 0; r <= REGION_COUNT; r++) savedMaps.emplace_back(gMapTables[r], gMapTables[r] + gMapCounts[r]);
        gSoundOn = 1;
    }
    void TearDown() override
    {
        for (int r = 1; r <= REGION_COUNT; r++) std::copy(savedMaps[r].begin(), savedMaps[r].end(), gMapTables[r]);
        std::memset(gMusicTracks, 0, sizeof gMusicTracks);
        // The current track points into the table just zeroed, so it is cleared along with it.
        gCurrentTrack = nullptr;
        gSoundOn = savedSoundOn;
        AudioFixture::TearDown();
    }
    void Parse(const std::string& text)
    {
        // Playing null starts no track but has the list read. A second call in one test replaces
        // the earlier list: names fit again even after a list that filled the table.
        WriteData("MUSIC.CFG", Bytes(text.begin(), text.end()));
        mus_Play(nullptr);
    }
    static const MusicTrack* Track(const char* name)
    {
        // Names are kept in capitals and compared exactly, so ask for "BOSS" even when the list
        // says "boss".
        for (const MusicTrack& t : gMusicTracks)
            if (t.name && std::strcmp(t.name, name) == 0) return &t;
        return nullptr;
    }
    static int TrackCount()
    {
        // Slots are filled from the front without gaps, so the first one without a name ends the
        // count.
        int n = 0;
        while (n < MUSIC_TRACKS && gMusicTracks[n].name) n++;
        return n;
    }
    // A 16-bit mono PCM track at 1000 Hz: 2,000 bytes a second.
    void WriteTrack(const char* name, u32 dataBytes)
    {
        WriteData(std::string("MUS\\") + name + ".WAV", wavw_BuildPcm(1, 1000, 16, Bytes(dataBytes, 1)));
    }
    static void Frames(int n)
    {
        // One frame of the game at a thirtieth of a second. At 2 bytes a millisecond, 30 frames
        // move a track by about 2,000 bytes.
        for (int i = 0; i < n; i++) {
            snd_Update(16);
            snd_UpdateStreams();
            oal_StepClock(33333);
        }
    }
    static float MusicGain() { return mss_ViewSample(mss_SampleForTest(0)).gain; }
};

TEST_F(MusicTest, ReadsNameAndMapRecordsWhateverTheLayout)
{
    // A pair of dashes encloses a comment, which may span lines; commas, equals signs and line
    // ends separate words like blanks do. A record that starts with a name is name and volume. One
    // that starts with a number is region, map, music, bank, volume and reverb.
    Parse("-list of the game- boss 101,\r\n"
          "town 10 - a comment\r\n"
          "over two lines - Boss=51\n"
          "4 2 forest_A\r\n  forest_bank 100 40 - open comment to the end 1 1 lost lost 5 5");
    // BOSS is listed twice but holds one slot; FOREST_A gets its slot from the map record.
    EXPECT_EQ(TrackCount(), 3);
    ASSERT_NE(Track("BOSS"), nullptr);
    EXPECT_EQ(Track("BOSS")->volume, 50u);   // the later record, minus one
    EXPECT_EQ(Track("TOWN")->volume, 9u);
    // Regions index the tables directly, while maps count from 1 in the list: "4 2" is entry
    // [4][1].
    const MapEntry& e = gMapTables[4][1];
    ASSERT_NE(e.music, nullptr);
    EXPECT_STREQ(e.music, "FOREST_A");
    EXPECT_STREQ(e.soundBank, "FOREST_BANK");
    EXPECT_EQ(e.reverb, 40);
    // A map record's volume is taken as it stands, where a name record's is lowered by one.
    EXPECT_EQ(Track("FOREST_A")->volume, 100u);
    EXPECT_STREQ(gMapTables[1][0].music, savedMaps[1][0].music);   // inside the open comment
}

TEST_F(MusicTest, DropsWhatTheListCannotHold)
{
    std::string text;
    // 65 names, T0 to T64, one more than the table takes.
    for (int i = 0; i < 65; i++) text += std::string("T").append(std::to_string(i)).append(" 5 ");
    text += "9 1 A 5 ";                    // region 9: dropped after "9 1"; "A 5" follows as a name record
    text += "0 1 ";                        // region 0, as region 9
    text += "1 99 ROOMS ROOMBANK 100 4";   // map 99 is not in region 1's table
    Parse(text);
    EXPECT_EQ(TrackCount(), MUSIC_TRACKS);
    EXPECT_EQ(Track("T64"), nullptr);
    EXPECT_EQ(Track("A"), nullptr);   // no free slot for it
    EXPECT_EQ(Track("ROOMS"), nullptr);

    // "9 1" is dropped as two words only, so the next "1 1" begins a proper record for region 1,
    // map 1.
    Parse("ZERO 0 9 1 1 1 LOUD DREAMER 300 4");
    EXPECT_EQ(Track("ZERO")->volume, 0u);     // 0 - 1 clamped
    EXPECT_EQ(Track("LOUD")->volume, 127u);   // clamped
    EXPECT_STREQ(gMapTables[1][0].music, "LOUD");
    EXPECT_EQ(gMapTables[1][0].reverb, 4);
}

TEST_F(MusicTest, OptionsStartsFromTheBeginningEveryTime)
{
    WriteTrack("OPTIONS", 20000);
    Parse("OPTIONS 128");
    snd_OpenDriver(4, 16);
    snd_SetVolumes(127, 127, 127);
    for (int pass = 0; pass < 2; pass++) {
        mus_Play("OPTIONS");
        // On the second pass the track had been stopped past 1,000, yet it begins at 0 again,
        // unlike the map track in the next test.
        EXPECT_EQ(snd_GetStreamPosition(0), 0) << pass;
        Frames(30);
        EXPECT_GT(snd_GetStreamPosition(0), 1000);
        mus_Stop();
    }
    EXPECT_EQ(gCurrentTrack, nullptr);
}

TEST_F(MusicTest, AMapTrackResumesWhereItStoppedWithAFadeIn)
{
    WriteTrack("TOWN", 20000);
    WriteTrack("OPTIONS", 20000);
    Parse("1 1 TOWN DREAMER 127 0 OPTIONS 128");
    snd_OpenDriver(4, 16);
    snd_SetVolumes(127, 127, 127);
    mus_Play("TOWN");
    Frames(40);
    EXPECT_NEAR(MusicGain(), 1.0f, 0.01f);
    mus_Stop();
    // Stopping stores the position in the track's own record, so it outlives another track played
    // on the same stream.
    u32 stopped = Track("TOWN")->position;
    EXPECT_GT(stopped, 2000u);
    mus_Play("OPTIONS");
    Frames(10);
    mus_Stop();
    mus_Play("TOWN");
    EXPECT_EQ(u32(snd_GetStreamPosition(0)), stopped);
    Frames(1);
    // The gain starts close to silence after the resume and is full again within 31 frames.
    EXPECT_LT(MusicGain(), 0.1f);
    Frames(30);
    EXPECT_NEAR(MusicGain(), 1.0f, 0.01f);
}

TEST_F(MusicTest, AJmTrackStartsOverWhenLittleOfItWasLeft)
{
    // 100,044 bytes: the load's result is 400,176.
    WriteTrack("JMFIGHT", 100000);
    Parse("JMFIGHT 101");
    snd_OpenDriver(4, 16);
    struct Case {
        u32 playedMs;
        u32 resumedAt;
    };
    const Case cases[] = {
        { 15000, 0 },       // stopped at 30,000: 370,176 left counts as below 375,000
        { 10000, 20000 },   // stopped at 20,000: 380,176 left, it goes on from there
    };
    for (const Case& c : cases) {
        // Back to the start, or the second case would go on from the position the first one
        // stored.
        gMusicTracks[0].position = 0;
        mus_Play("JMFIGHT");
        snd_Update(16);
        // The clock takes microseconds. 15,000 ms at 2 bytes each are the 30,000 of the first
        // case, well short of the track's end at 50 seconds.
        oal_StepClock(u64(c.playedMs) * 1000);
        mus_Stop();
        mus_Play("JMFIGHT");
        EXPECT_EQ(u32(snd_GetStreamPosition(0)), c.resumedAt) << c.playedMs;
        mus_Stop();
    }
}

TEST_F(MusicTest, NothingPlaysWithSoundOffOrWithoutItsFile)
{
    WriteTrack("TOWN", 20000);
    Parse("TOWN 101 GONE 101 JDEATH 101");
    snd_OpenDriver(4, 16);
    gSoundOn = 0;
    // The track is listed and its file exists, so only the sound switch can hold it back.
    mus_Play("TOWN");
    EXPECT_EQ(gCurrentTrack, nullptr);
    gSoundOn = 1;
    mus_Play("NOT_LISTED");
    EXPECT_EQ(gCurrentTrack, nullptr);
    mus_Play("TOWN");
    Frames(30);
    mus_Play("GONE");   // listed, but no file: the town plays on as the current track
    EXPECT_EQ(gCurrentTrack, Track("TOWN"));
    EXPECT_EQ(AIL_sample_status(mss_SampleForTest(0)), SMP_PLAYING);
    // The position also shows that TOWN was not started over by the failed request.
    EXPECT_GT(snd_GetStreamPosition(0), 1000);
}

}   // namespace

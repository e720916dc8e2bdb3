// Sound banks and channels: refused banks, lookups, the instance limit, stealing and stopping.
#include "audio_fixture.h"

#include <cstring>

#include "foundation/bytes.h"

namespace {

using SoundTest = AudioFixture;

TEST_F(SoundTest, RefusesBanksItCannotHold)
{
    Bytes good = sndw_BuildBank({ Sound("A", 5, 10), Sound("B", 5, 10) });
    // A bank is a count of 4 bytes, then records of 56 bytes, then the samples. The table here is
    // complete for its 257 records, so the count alone is the reason to refuse it.
    Bytes tooMany;
    bw_U32(tooMany, 257);
    bw_Zero(tooMany, 257 * 56);
    Bytes tooLarge = sndw_BuildBank({ Sound("A", 5, 10) });
    // Offset 32 of a record, behind the name, holds its number of samples; 1,048,577 of 2 bytes
    // each are 2,097,154 bytes.
    byt_Put32(tooLarge.data() + 4 + 32, 1048577);   // 2 MB and two bytes of samples
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The table is cut 20 bytes into its second record, the samples lose their last 16-bit value,
    // and the last bank has only half of its count.
    const Case cases[] = {
        { "more than 256 sounds", tooMany },
        { "more than 2 MB of samples", tooLarge },
        { "table cut short", Bytes(good.begin(), good.begin() + 4 + 56 + 20) },
        { "samples cut short", Bytes(good.begin(), good.end() - 2) },
        { "no count", Bytes(2, 0) },
    };
    // After a refusal no table is left, and both the lookup and the player must cope with that.
    for (const Case& c : cases) {
        LoadBytes(c.bytes);
        EXPECT_EQ(gSoundTable, nullptr) << c.what;
        EXPECT_EQ(snd_FindSound("A"), -1) << c.what;
        EXPECT_EQ(snd_PlaySound(0, 4096, -1, -1, sndf_2D, nullptr, nullptr), nullptr) << c.what;
    }
    // The refusals before it leave nothing behind that keeps a good bank from loading.
    LoadBytes(good);
    ASSERT_NE(gSoundTable, nullptr);
    EXPECT_EQ(snd_FindSound("B"), 1);
    EXPECT_EQ(gSoundTable[2].name[0], 0);   // the zero record ends the table
}

TEST_F(SoundTest, LoadTakesTheLiveCountAsZeroAndGivesEveryRecordItsSamples)
{
    std::vector<SoundDesc> sounds = { Sound("FIRST", 5, 10), Sound("", 5, 10), Sound("THIRD", 5, 10) };
    // A count of playing instances stored in the file must not be believed, or the sound would
    // start with its limit partly used up.
    sounds[0].live = 7;
    sounds[1].pcm.assign(10, 2);
    sounds[2].pcm.assign(4, 3);
    Load(sounds);
    EXPECT_EQ(gSoundTable[0].live, 0);
    ASSERT_NE(gSoundSamples[2], nullptr);   // behind the record with the empty name
    // Samples lie one after the other in record order: 2205 of the first and 10 of the second put
    // the third at 2215. Its value 3 confirms the place.
    EXPECT_EQ(gSoundSamples[2] - gSoundSamples[0], 2205 + 10);
    EXPECT_EQ(gSoundSamples[2][0], 3);
    // The search runs by the number of records and does not end at an empty name, so the nameless
    // record is found like the others.
    EXPECT_EQ(snd_FindSound(""), 1);
}

TEST_F(SoundTest, FindsNamesExactlyWithinTheirThirtyTwoBytes)
{
    // 31 letters and a terminator just fill the field; 32 letters leave no room for one.
    std::string longName(31, 'L'), fullName(32, 'F');
    Bytes bank = sndw_BuildBank({ Sound("MENU_SELECT", 5, 10), Sound(longName.c_str(), 5, 10), Sound("F", 5, 10) });
    // The third record starts at 4 + 2 x 56 = 116 with its name. Its "F" becomes 32 of them, so
    // looking up "F" alone must fail.
    std::memcpy(bank.data() + 4 + 2 * 56, fullName.data(), 32);   // a name field without terminator
    LoadBytes(bank);
    ASSERT_NE(gSoundTable, nullptr);
    struct Case {
        const char* name;
        int index;
    };
    std::string longer = longName + "X", fuller = fullName + "X";
    const Case cases[] = {
        { "MENU_SELECT", 0 },   { "menu_select", -1 },
        { "MENU", -1 },         { "", -1 },
        { nullptr, -1 },        { longName.c_str(), 1 },
        { longer.c_str(), -1 }, { fullName.c_str(), 2 },
        { fuller.c_str(), -1 }, { "F", -1 },
    };
    for (const Case& c : cases) EXPECT_EQ(snd_FindSound(c.name), c.index) << (c.name ? c.name : "null");
}

TEST_F(SoundTest, InstanceLimitStopsTheInstanceWithLeastTimeLeft)
{
    Load({ Sound("NEVER", 5, 10, 0), Sound("TWICE", 5, 10, 2) });
    // A limit of 0 means the sound does not play at all, even with every channel free.
    EXPECT_EQ(snd_PlaySound(0, 4096, -1, -1, sndf_2D, nullptr, nullptr), nullptr);
    SoundChannel *a = nullptr, *b = nullptr, *c = nullptr;
    a = snd_PlaySound(1, 4096, -1, -1, sndf_2D, nullptr, &a);
    b = snd_PlaySound(1, 4096, -1, -1, sndf_2D, nullptr, &b);
    ASSERT_TRUE(a && b);
    // Set by hand so that b, the later one, has less time left; stopping the oldest would take a
    // instead.
    a->remaining = 100;
    b->remaining = 50;
    c = snd_PlaySound(1, 4096, -1, -1, sndf_2D, nullptr, &c);
    EXPECT_EQ(c, &gSoundChannels[1]);   // b's channel, taken again
    // Stopping clears the pointer whose address was given at the start, so an owner can tell that
    // its channel now belongs to another sound.
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(gSoundTable[1].live, 2);
}

TEST_F(SoundTest, StealsOnlyFromLowerPriorityOrShorterRemainders)
{
    // Four 2-D channels busy with priority-5 sounds, 100, 40, 70 and 90 ticks left.
    Load({ Sound("BUSY", 5, 10), Sound("HIGH", 6, 10), Sound("SAME", 5, 60), Sound("SHORT", 5, 30),
           Sound("LOW", 4, 10) });
    const i16 left[4] = { 100, 40, 70, 90 };
    // The four plays fill the 2-D channels in order, so left[i] belongs to channel i. The sound's
    // own limit of 8 does not come into play.
    for (int i = 0; i < 4; i++) snd_PlaySound(0, 4096, -1, -1, sndf_2D, nullptr, nullptr)->remaining = left[i];
    struct Case {
        const char* sound;
        SoundChannel* expected;
    };
    // The order matters, as each case meets the channels the one before left. The new sound's
    // duration is compared as given: 30 is not above the least remainder of 40, while 60 is.
    const Case cases[] = {
        { "LOW", nullptr },               // priority 4 never steals from 5
        { "SHORT", nullptr },             // 30: nothing has less left
        { "SAME", &gSoundChannels[1] },   // 60: the 40 left
        { "HIGH", &gSoundChannels[2] },   // priority 6: the least left among the 5s (70)
    };
    for (const Case& c : cases) {
        SoundChannel* ch = snd_PlaySound(snd_FindSound(c.sound), 4096, -1, -1, sndf_2D, nullptr, nullptr);
        EXPECT_EQ(ch, c.expected) << c.sound;
        // Puts the taken channel out of the running. After "SAME" the remainders are 100, 500, 70
        // and 90, so "HIGH" finds 70 on channel 2.
        if (ch) ch->remaining = 500;
    }
    EXPECT_EQ(gSoundKindLive[0], 4);
}

TEST_F(SoundTest, StealingLooksAtTheLastThreeDimensionalChannel)
{
    Load({ Sound("BUSY", 5, 10, 16), Sound("HIGH", 6, 10) });
    const i32 pos[3] = { 1, 2, 3 };
    // The remainders fall from 200 to 185, so the last channel has the least. A search that
    // stopped one short would take the one before it.
    for (int i = 0; i < 16; i++) snd_PlaySound(0, 4096, -1, -1, sndf_3D, pos, nullptr)->remaining = i16(200 - i);
    SoundChannel* ch = snd_PlaySound(1, 4096, -1, -1, sndf_3D, pos, nullptr);
    // The four 2-D channels come first in the array, so the sixteen 3-D ones are 4 to 19.
    EXPECT_EQ(ch, &gSoundChannels[4 + 15]);
    EXPECT_EQ(ch->position[2], 3);
    // The previous position starts out equal to the position, so a new sound has no movement yet.
    EXPECT_EQ(ch->previous[2], 3);
}

TEST_F(SoundTest, StoppingClearsTheOwnersHandleAndTheCounts)
{
    Load({ Sound("LOOP", 5, 10, 4, 1), Sound("ONCE", 5, 10) });
    // No position is given: at the listener the sound still counts as a 3-D one and takes a
    // channel of that kind.
    SoundChannel* handle = snd_PlaySound(0, 4096, -1, -1, sndf_AT_LISTENER, nullptr, &handle);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->flags & sndf_3D);
    // A volume of 200 and a parameter of 300 are both held to 127.
    SoundChannel* once = snd_PlaySound(1, 4096, 200, 300, sndf_2D, nullptr, &once);
    EXPECT_EQ(once->volume, 127);
    EXPECT_EQ(once->param, 127);
    // Pitch 0 and parameter -1 mean no change, so only the volume is marked as altered.
    snd_ModifyChannel(once, 0, 20, -1);
    EXPECT_EQ(once->flags & (sndf_PITCH | sndf_VOLUME | sndf_PARAM), sndf_VOLUME);
    EXPECT_EQ(snd_IsLooping(handle), 1);
    snd_StopLoops();
    EXPECT_EQ(handle, nullptr);
    EXPECT_NE(once, nullptr);
    snd_StopChannel(once);
    EXPECT_EQ(once, nullptr);
    // Stopping null must do nothing, since an owner's handle may have been cleared already.
    snd_StopChannel(nullptr);
    EXPECT_EQ(gSoundTable[0].live + gSoundTable[1].live, 0);
    EXPECT_EQ(gSoundKindLive[0] + gSoundKindLive[1], 0);
}

}   // namespace

// tests/setup/provider_test.cpp — the ranking of the sound library's 3-D providers.
#include "tests/setup/setup_fixture.h"

#include <cstring>

// Checks how the providers reported by the sound library become the list that set-up offers:
// filtered, ranked, limited in number, with one of them chosen. Build installs a fake library,
// clears the globals that the list builder works on and runs it; the tests then read the slots,
// the best index, the chosen provider and the fake's log of calls. Offered copies the used slots'
// names in slot order, so a whole ranking is compared at once.
static std::vector<std::string> Offered()
{
    std::vector<std::string> names;
    for (int i = 0; i < gProviderCount; i++) names.push_back(gProviderSlots[i].name);
    return names;
}

// The list as start-up builds it, with no saved name unless given.
static void Build(const std::vector<std::string>& names, const char* saved = "", u32 soundFlags = sfl_EAX_ON,
                  const std::vector<int>& failsToOpen = {})
{
    UseFakeSound(names);
    // Set after UseFakeSound, which starts from an empty fake and would drop the list.
    gFakeSound.failsToOpen = failsToOpen;
    std::memset(&gSettingsRecord, 0, sizeof gSettingsRecord);
    std::snprintf(gSettingsRecord.providerName, sizeof gSettingsRecord.providerName, "%s", saved);
    gSettingsRecord.soundFlags = soundFlags;
    gProviderCount = 0;
    // No choice is left over from an earlier build, so one found afterwards was made by this call.
    gCurrentProvider = -1;
    gChosenProvider = nullptr;
    hws_BuildProviderList();
}

// One row of the ranking table: names in the order the library reports them, names in the order
// they must be offered, and the index of the best among the offered. That index is 0 for an empty
// list too, so it says nothing without the count.
struct RankCase {
    const char* what;
    std::vector<std::string> reported;
    std::vector<std::string> offered;
    int best;
};

TEST_F(SetupTest, ProvidersAreOfferedInTheirFamiliesOrder)
{
    const std::string a = "Vendor A 3D", b = "Vendor B 3D";
    // Of the two EAX names only the higher is offered, whichever is reported first. Some known
    // names are dropped altogether, such as "DirectSound3D Hardware Support" or "Dolby Surround".
    // Names the program does not know are kept but go behind the known ones, each new one ahead of
    // the earlier: A then B is offered as B, A.
    const RankCase cases[] = {
        { "the higher EAX wins its family",
          { "Creative Labs EAX (TM)", "Creative Labs EAX 2 (TM)" },
          { "Creative Labs EAX 2 (TM)" },
          0 },
        { "also when enumerated first",
          { "Creative Labs EAX 2 (TM)", "Creative Labs EAX (TM)" },
          { "Creative Labs EAX 2 (TM)" },
          0 },
        { "only the two software DirectSound3D providers",
          { "DirectSound3D Hardware Support", "DirectSound3D 7+ Software - Full HRTF", "DirectSound3D",
            "DirectSound3D 7+ Software - Pan and Volume", "DirectSound3D 7+ Software - Light HRTF" },
          { "DirectSound3D 7+ Software - Pan and Volume", "DirectSound3D 7+ Software - Full HRTF" },
          0 },
        { "unlisted providers after the families, the later first",
          { a, "Aureal A3D 2.0 (TM)", b, "Miles Fast 2D Positional Audio", "Dolby Surround" },
          { "Aureal A3D 2.0 (TM)", b, a },
          0 },
        { "unlisted only", { a, b }, { b, a }, 0 },
        { "the best is the first of the highest priority",
          { "RAD Game Tools RSX 3D Audio", a, "DirectSound3D 7+ Software - Full HRTF" },
          { "DirectSound3D 7+ Software - Full HRTF", a },
          0 },
        { "nothing reported", {}, {}, 0 },
    };
    for (const RankCase& c : cases) {
        Build(c.reported);
        EXPECT_EQ(Offered(), c.offered) << c.what;
        EXPECT_EQ(gBestProvider, c.best) << c.what;
    }
}

TEST_F(SetupTest, UnlistedProvidersCarryClassThreeAndNoFlags)
{
    Build({ "Vendor A 3D", "Vendor B 3D" });
    ASSERT_EQ(gProviderCount, 2);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(gProviderSlots[i].textClass, 3);
        EXPECT_EQ(gProviderSlots[i].flags, 0u);
        // All unlisted providers share one priority, so the best among them is simply the first in
        // the list.
        EXPECT_EQ(gProviderSlots[i].priority, 0);
    }
}

TEST_F(SetupTest, ThirtyUnlistedProvidersLoseTheFirstEnumerated)
{
    std::vector<std::string> names;
    for (int i = 0; i < 30; i++) names.push_back("Unlisted " + std::to_string(i));
    Build(names);
    // Later names go in front, so slot i holds number 29 - i. Slot 27 holds number 2, and numbers
    // 0 and 1 have fallen off the end.
    ASSERT_EQ(gProviderCount, 28);
    EXPECT_STREQ(gProviderSlots[0].name, "Unlisted 29");
    EXPECT_STREQ(gProviderSlots[27].name, "Unlisted 2");
}

TEST_F(SetupTest, ProvidersThatDoNotOpenAreNotOffered)
{
    // The last argument holds positions in the name list: 0 makes the EAX provider refuse to open,
    // although it would rank first.
    Build({ "Creative Labs EAX 2 (TM)", "DirectSound3D 7+ Software - Full HRTF" }, "", sfl_EAX_ON, { 0 });
    EXPECT_EQ(Offered(), std::vector<std::string>{ "DirectSound3D 7+ Software - Full HRTF" });
}

TEST_F(SetupTest, TheSavedProviderIsChosenElseTheBestWithItsFlags)
{
    const std::vector<std::string> names = { "DirectSound3D 7+ Software - Pan and Volume", "Creative Labs EAX 3 (TM)" };
    Build(names, "DirectSound3D 7+ Software - Pan and Volume", 0);
    ASSERT_NE(gChosenProvider, nullptr);
    EXPECT_STREQ(gChosenProvider->name, "DirectSound3D 7+ Software - Pan and Volume");
    // Reported first but ranked second, behind the EAX provider; the index counts offered slots,
    // not the reported order.
    EXPECT_EQ(gCurrentProvider, 1);
    EXPECT_EQ(gSettingsRecord.soundFlags, 0u);   // kept as read
    // No saved name: the EAX provider, with the EAX switch on.
    Build(names, "", 0);
    ASSERT_NE(gChosenProvider, nullptr);
    EXPECT_STREQ(gChosenProvider->name, "Creative Labs EAX 3 (TM)");
    EXPECT_EQ(gSettingsRecord.soundFlags, 0x3u);
    // A saved name only begun by an offered one is not that one.
    Build(names, "DirectSound3D 7+ Software", 0);
    // The whole name has to match. A match on the beginning alone would have picked the pan and
    // volume provider at index 1.
    EXPECT_EQ(gCurrentProvider, gBestProvider);
}

TEST_F(SetupTest, NoOutputOffersNothingAndKeepsTheFlags)
{
    // Build is not used here because its own call of UseFakeSound would clear noOutput again.
    UseFakeSound({ "Creative Labs EAX 2 (TM)" });
    gFakeSound.noOutput = 1;
    std::memset(&gSettingsRecord, 0, sizeof gSettingsRecord);
    // Starts with both bits set, so that a reset to 0 on the failure path would show.
    gSettingsRecord.soundFlags = 0x3;
    gProviderCount = 0;
    gCurrentProvider = -1;
    gChosenProvider = nullptr;
    hws_BuildProviderList();
    EXPECT_EQ(gProviderCount, 0);
    EXPECT_EQ(gChosenProvider, nullptr);
    EXPECT_EQ(gSettingsRecord.soundFlags, 0x3u);
    // An output that failed to open is not closed, yet the library is still shut down. The numbers
    // after "open" are the device, whether a wave handle was passed, and the format: 2 channels of
    // 16 bits make 4 bytes a block, and 44100 * 4 = 176400 bytes a second.
    EXPECT_EQ(gFakeSound.calls, (std::vector<std::string>{ "redist MILES\\REDIST\\WIN32", "startup", "preference 15 0",
                                                           "open -1 0 1 2 44100 176400 4 16", "shutdown" }));
}

TEST_F(SetupTest, EnumerationOpensAndClosesEachProviderBetweenOutputOpenAndClose)
{
    Build({ "Creative Labs EAX 2 (TM)", "Vendor A 3D" });
    // The fake numbers its providers from 1. Each is closed before the next is opened, and the
    // output outlives them all.
    EXPECT_EQ(gFakeSound.calls,
              (std::vector<std::string>{ "redist MILES\\REDIST\\WIN32", "startup", "preference 15 0",
                                         "open -1 0 1 2 44100 176400 4 16", "open provider 1", "close provider 1",
                                         "open provider 2", "close provider 2", "close", "shutdown" }));
}

TEST_F(SetupTest, LongProviderNamesAreCut)
{
    // 25 + 400 = 425 characters; 259 of them are kept, which with the closing zero fills 260
    // bytes.
    std::string name = "Creative Labs EAX 2 (TM) " + std::string(400, 'x');
    Build({ name });
    ASSERT_EQ(gProviderCount, 1);
    EXPECT_EQ(std::strlen(gProviderSlots[0].name), 259u);
    // The flags are those of the EAX 2 provider, so a longer name that begins with the known one
    // is still recognised.
    EXPECT_EQ(gProviderSlots[0].flags, 0x3u);
}

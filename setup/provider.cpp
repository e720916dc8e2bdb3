// setup/provider.cpp — the 3-D sound providers: the ranking of known names into families, the
// list the dialog steps through, the best provider and the user's earlier choice.
#include "setup/hwsetup.h"

#include <cstdio>
#include <cstring>

// The names are compared with what the sound library reports and must stay exactly as written;
// the first row whose name begins the provider's name wins.
const ProviderRank gProviderRanks[PROVIDER_RANKS] = {
    { "Creative Labs EAX 3 (TM)", 0, 100, 0, 0x3 },
    { "Creative Labs EAX 2 (TM)", 0, 90, 0, 0x3 },
    { "Creative Labs EAX (TM)", 0, 80, 0, 0x3 },
    { "Aureal A3D 3.0 (TM)", 1, 70, 0, 0 },
    { "Aureal A3D 2.0 (TM)", 1, 60, 0, 0 },
    { "Aureal A3D Interactive (TM)", 1, 50, 0, 0 },
    { "DirectSound3D 7+ Software - Pan and Volume", 2, 40, 2, 0 },
    { "DirectSound3D 7+ Software - Full HRTF", 3, 30, 1, 0 },
    { "DirectSound3D", -1, 0, 3, 0 },
    { "Miles Fast 2D Positional Audio", -1, 0, 2, 0 },
    { "RAD Game Tools RSX 3D Audio", -1, 0, 1, 0 },
    { "Dolby", -1, 0, 3, 0 },
    { nullptr, 4, 0, 3, 0 },
};

ProviderSlot gProviderSlots[PROVIDER_SLOTS];
int gProviderCount;
int gCurrentProvider = -1;
ProviderSlot* gChosenProvider;
int gBestProvider;
char gProviderTexts[4][PROVIDER_TEXT_SIZE];

constexpr int UNLISTED_SLOT = 4;

static const ProviderRank& RankOf(const char* name)
{
    for (const ProviderRank& r : gProviderRanks)
        if (!r.name || std::strncmp(name, r.name, std::strlen(r.name)) == 0) return r;
    return gProviderRanks[PROVIDER_RANKS - 1];
}

void hws_RankProvider(const char* providerName)
{
    if (!providerName) return;
    const ProviderRank& r = RankOf(providerName);
    if (r.slot < 0 || r.slot >= PROVIDER_SLOTS) return;
    // Unlisted providers collect from slot 4 on, the one enumerated last first.
    if (r.slot == UNLISTED_SLOT) {
        std::memmove(&gProviderSlots[UNLISTED_SLOT + 1], &gProviderSlots[UNLISTED_SLOT],
                     sizeof(ProviderSlot) * (PROVIDER_SLOTS - UNLISTED_SLOT - 1));
        gProviderSlots[UNLISTED_SLOT] = ProviderSlot{};
    }
    ProviderSlot& s = gProviderSlots[r.slot];
    if (r.priority < s.priority) return;
    s.priority = r.priority;
    s.textClass = r.textClass;
    s.flags = r.flags;
    std::snprintf(s.name, sizeof s.name, "%.*s", PROVIDER_NAME_SIZE - 1, providerName);
}

void hws_CompactProviders()
{
    gProviderCount = 0;
    for (const ProviderSlot& s : gProviderSlots)
        if (s.name[0]) gProviderCount++;
    int end = PROVIDER_SLOTS;
    for (int i = 0; i < end;) {
        if (gProviderSlots[i].name[0]) {
            i++;
            continue;
        }
        std::memmove(&gProviderSlots[i], &gProviderSlots[i + 1], sizeof(ProviderSlot) * size_t(PROVIDER_SLOTS - 1 - i));
        gProviderSlots[PROVIDER_SLOTS - 1] = ProviderSlot{};
        end--;
    }
    // The first slot of the highest priority.
    gBestProvider = 0;
    for (int i = 1; i < PROVIDER_SLOTS; i++)
        if (gProviderSlots[i].priority > gProviderSlots[gBestProvider].priority) gBestProvider = i;
}

void hws_ChooseProvider()
{
    gCurrentProvider = -1;
    gChosenProvider = nullptr;
    for (int i = 0; i < gProviderCount; i++)
        if (std::strcmp(gProviderSlots[i].name, gSettingsRecord.providerName) == 0) gCurrentProvider = i;
    if (gCurrentProvider < 0 && gProviderCount > 0) {
        gCurrentProvider = gBestProvider;
        gSettingsRecord.soundFlags = gProviderSlots[gBestProvider].flags;
    }
    if (gProviderCount == 0) {
        gCurrentProvider = 0;
        gSettingsRecord.soundFlags = 0;
        return;
    }
    gChosenProvider = &gProviderSlots[gCurrentProvider];
}

// tools/text_writer.cpp — text files.
#include "tools/text_writer.h"

Bytes dlgw_Build(const DlgEntries& entries)
{
    Bytes block;
    for (const auto& [key, text] : entries) {
        for (char c : key) bw_U16(block, u8(c));
        bw_U16(block, 0);
        for (char16_t c : text) bw_U16(block, c);
        bw_U16(block, 0);
    }
    Bytes out;
    bw_U32(out, u32(block.size()));
    bw_U32(out, u32(entries.size()));
    bw_Append(out, block);
    return out;
}

DlgEntries dlgw_SampleGlobals(const std::string& language)
{
    (void)language;   // the sample world speaks English in every folder
    DlgEntries e = {
        { "OPT_RESUME", u"Resume game" },
        { "OPT_OPTIONS", u"Options" },
        { "OPT_KEYCONFIG", u"Configure keys" },
        { "OPT_MOVIE", u"Movie:" },
        { "OPT_QUIT", u"Quit to the start menu" },
        { "OPT_ON", u"On" },
        { "OPT_OFF", u"Off" },
        { "OPT_START", u"New game" },
        { "OPT_LOAD", u"Load game" },
        { "OPT_QUIT_GAME", u"Quit" },
        { "OPTIONS", u"Options" },
        { "CREDITS", u"Credits" },
        { "GT_GAME_SAVED", u"Game saved" },
        { "GT_GAME_LOADED", u"Game loaded" },
        { "QUICK_HEAL_USED", u"Healing potion used" },
        { "QUICK_MANA_USED", u"Mana potion used" },
        { "QUICK_COMBI_USED", u"Combined potion used" },
        { "QUICK_ANTIDOTE_USED", u"Antidote used" },
        { "JANEIN", u"#Yes #No" },
        { "OPT_PAUSE", u"Paused" },
        { "STAT_STR", u"Strength" },
        { "STAT_INT", u"Intelligence" },
        { "STAT_CON", u"Constitution" },
        { "STAT_MYS", u"Mystic" },
        { "STAT_EXP", u"Experience" },
        { "QUICK_HEAL_POTION", u"Healing potion" },
        { "QUICK_MANA_POTION", u"Mana potion" },
        { "QUICK_COMPASS", u"Compass" },
    };
    const char* movies[] = { "LOGO",    "INTRO", "CUT1",    "CUT2", "VISION1", "CUT3", "VISION2", "CUT4",
                             "VISION3", "CUT5",  "VISION4", "CUT6", "VISION5", "CUT7", "OUTRO" };
    for (const char* m : movies) {
        std::u16string name;
        for (const char* c = m; *c; c++) name += char16_t(*c);
        e.push_back({ std::string("MOVIENAME_") + m, name });
    }
    return e;
}

DlgEntries dlgw_SampleTown(const std::string& language)
{
    (void)language;
    // The mayor at the first entry point: speaker and portrait, a gift of coins, a coloured word,
    // two pages and a question whose answers lead on.
    return {
        { "TOWN_WELCOME", u"%MAYOR#NAME_MAYOR $GOLDCOIN 50 Welcome, traveller! Take these coins. The [old mill] "
                          u"stopped turning. Will you look at it?@TOWN_MAYOR_YES TOWN_MAYOR_NO" },
        { "TOWN_MAYOR_YES", u"%MAYOR#NAME_MAYOR Thank you! The mill lies past the bridge." },
        { "TOWN_MAYOR_NO", u"%MAYOR#NAME_MAYOR Perhaps another day, then." },
        { "NAME_MAYOR", u"Mayor Hobb" },
        { "TOWN_SIGN", u"The sign reads: market on the square." },
        { "TOWN_SIGN_AGAIN", u"Still the market sign." },
    };
}

// tools/text_writer.cpp — text files.
#include "tools/text_writer.h"

// Turns lists of key and text pairs into the bytes of a text file, and supplies two such lists of
// sample texts. The two sample functions only gather pairs in memory; dlgw_Build is the single
// place that knows the byte layout, and it takes a list from either of them. Entries are written
// in list order, with no sorting and no check for repeated keys, so a key added twice appears
// twice in the output. Nothing is shared between calls, and an empty list still gives a valid
// eight-byte header with both numbers zero.
Bytes dlgw_Build(const DlgEntries& entries)
{
    // The entries are collected apart from the output because the header in front of them needs
    // their total size, which is known only once the last one is written.
    Bytes block;
    for (const auto& [key, text] : entries) {
        // Keys are widened byte by byte, not decoded, so they should stay plain ASCII. The u8 cast
        // keeps a char above 127 from being sign-extended to 0xFFxx where char is signed.
        for (char c : key) bw_U16(block, u8(c));
        bw_U16(block, 0);
        // Code units are copied as they are, so a surrogate pair simply takes two units. A zero
        // unit inside the text would look like its terminator and shift all that follows; an empty
        // text is just the terminator.
        for (char16_t c : text) bw_U16(block, c);
        bw_U16(block, 0);
    }
    Bytes out;
    // The size is that of the entries alone, without these eight header bytes. For the single
    // entry "OPT_ON" with "On", the key takes 14 bytes and the text 6, so the header says 20 and
    // 1, and the whole output is 28 bytes.
    bw_U32(out, u32(block.size()));
    bw_U32(out, u32(entries.size()));
    bw_Append(out, block);
    return out;
}

// Starts from a fixed table of menu texts, then appends four generated families: map names, item
// texts, field help and movie names. The generated keys are joined from a prefix and a name, so
// searching the source for a full key such as "INVBUY_CHALK" finds nothing.
DlgEntries dlgw_SampleGlobals(const std::string& language)
{
    (void)language;   // the sample world speaks English in every folder
    DlgEntries e = {
        { "OPT_RESUME", u"Resume game" },
        { "OPT_OPTIONS", u"Options" },
        { "OPT_KEYCONFIG", u"Configure keys" },
        { "OPT_MOVIE", u"Movie:" },
        { "OPT_QUIT", u"Quit to the start menu" },
        { "OPT_SFXVOL", u"Effects" },
        { "OPT_MUSVOL", u"Music" },
        { "OPT_SPCVOL", u"Speech" },
        { "OPT_GAMMA", u"Brightness" },
        { "KFG_ACTION", u"Action" },
        { "KFG_JUMP", u"Jump" },
        { "KFG_SPELL", u"Cast spell" },
        { "KFG_TOOL", u"Use tool" },
        { "KFG_CAML", u"Camera left" },
        { "KFG_CAMR", u"Camera right" },
        { "KFG_INVENTORY", u"Inventory" },
        { "KFG_MAP", u"Map" },
        { "KFG_QUESTLOG", u"Quest log" },
        { "KFG_LEFT", u"Left" },
        { "KFG_RIGHT", u"Right" },
        { "KFG_UP", u"Forward" },
        { "KFG_DOWN", u"Back" },
        { "KFG_MOUSEWALK", u"Mouse walk" },
        { "KFG_MWHEEL", u"Mouse wheel" },
        { "KFG_FORCE_FEEDBACK", u"Force feedback" },
        { "KFG_OK", u"OK" },
        { "KFG_CANCEL", u"Cancel" },
        { "KFG_DEFAULT", u"Default" },
        { "KFG_RMOUSE", u"Right mouse button" },
        { "KFG_LMOUSE", u"Left mouse button" },
        { "KFG_MMOUSE", u"Middle mouse button" },
        { "KFG_JOY_BUTTON", u"Button " },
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
        { "DEFAULT", u"Choose with the arrow keys." },
        { "EMPTY_SLOT", u"Nothing here." },
        { "INVDESC_EMPTY_SLOT", u"An empty place in the pack." },
        { "INV_SWAPPING", u"Choose the place to swap with." },
        { "INV_MORE_XP", u"Spend all free points first." },
        { "INVBUY_EMPTY_SLOT", u"Sold out." },
        { "INVBUY_NO_MONEY", u"You have too little gold." },
        { "INVBUY_ENOUGH", u"You carry enough of these." },
        { "INVSELL_EMPTY_SLOT", u"Nothing left to sell." },
        { "INVSELL_NO_INTEREST", u"The trader does not want this." },
        { "INVSELL_ENOUGH", u"The trader has enough of these." },
        { "INVSELL_NOT_ENOUGH", u"You have too few of these." },
        { "QUEST_TITLE", u"Quest log" },
        { "QUEST_NO_JOB", u"No tasks yet." },
        { "LSM_LOAD", u"Load" },
        { "LSM_SAVE", u"Save" },
        { "LSM_DELETE", u"Delete" },
        { "LSM_EXIT", u"Back" },
        { "LSM_YES", u"Yes" },
        { "LSM_NO", u"No" },
        { "LSM_SURE_LOAD", u"Load this game?" },
        { "LSM_SURE_SAVE", u"Save the game here?" },
        { "LSM_SURE_DELETE", u"Delete this game?" },
        { "LSM_SURE_OVERWRITE", u"Save over this game?" },
        { "LSM_ERROR_LOAD", u"The game could not be loaded." },
        { "LSM_ERROR_SAVE", u"The game could not be saved." },
        { "LSM_ERROR_DELETE", u"The game could not be deleted." },
        { "LSM_ERROR_OK", u"OK" },
        { "LSM_FREE_SLOT", u"Free" },
        { "LSM_QUICKSAVE_USED", u"Quick save" },
        { "LSM_QUICKSAVE_FREE", u"Quick save (free)" },
        { "STAT_TIME", u"Time" },
        { "STAT_HP", u"Health" },
        { "STAT_MANA", u"Mana" },
        { "WORLDNAME_1", u"Quillhaven town" },
    };
    // The maps of the starting town by number, as the load/save menu names a saved game's place.
    for (int map = 1; map <= 13; map++) {
        std::u16string name = map == 5 ? u"Mother's house" : map == 1 || map == 12 ? u"Market square" : u"Town map ";
        // The prefix doubles as the mark that a number is still needed, so it must match the
        // literal in the line above exactly, trailing space included. Map 7 becomes "Town map 07"
        // and map 13 "Town map 13"; a number above 99 would lose its leading digits.
        if (name == u"Town map ") name += char16_t(u'0' + map / 10 % 10), name += char16_t(u'0' + map % 10);
        // The key's number is not padded, unlike the one in the text: map 7 is stored under
        // "STAGENAME1_7".
        e.push_back({ "STAGENAME1_" + std::to_string(map), name });
    }
    // The menu's help texts of the sample items: what they are, what they cost, what they fetch.
    const struct {
        const char* key;
        const char16_t* name;
    } items[] = { { "WP_DAGGER", u"A dagger." },
                  { "WP_AMMO_BROAD", u"Arrows." },
                  { "HEAL_POTION", u"A healing potion." },
                  { "MANA_POTION", u"A mana potion." },
                  { "TORCH_OFF", u"A torch." },
                  { "CHALK", u"Chalk." },
                  { "GOLDCOIN", u"Gold coins." },
                  { "WP_LONGSWORD", u"A long sword." },
                  { "WP_WARMACE", u"A war mace." },
                  { "WP_AMMO_FIRE", u"Fire arrows." },
                  { "CRYSTAL_GREEN", u"The green crystal." } };
    // Each item gives three entries with the same text, so "CHALK" is found under "INVDESC_CHALK",
    // "INVBUY_CHALK" and "INVSELL_CHALK".
    for (const auto& it : items)
        for (const char* prefix : { "INVDESC_", "INVBUY_", "INVSELL_" })
            e.push_back({ std::string(prefix) + it.key, it.name });
    for (const char* field :
         { "CS_WEAPON", "CS_SPELL", "CS_DEFENSE", "CS_TOOL", "MY_BON_XP", "MY_BON_HP", "MY_POWER", "MY_DRAIN", "SB_EXP",
           "SB_WEAPON", "SB_SPELL", "SB_DEFENSE", "SB_TOOL", "IS_MAP", "IS_QUESTLOG", "IS_LSM" })
        e.push_back({ std::string("INVDESC_") + field, u"Choose with the action key." });
    const char* movies[] = { "LOGO",    "INTRO", "CUT1",    "CUT2", "VISION1", "CUT3", "VISION2", "CUT4",
                             "VISION3", "CUT5",  "VISION4", "CUT6", "VISION5", "CUT7", "OUTRO" };
    for (const char* m : movies) {
        std::u16string name;
        // A movie's text is its own name, so "MOVIENAME_CUT1" reads "CUT1". Widening char by char
        // is enough because the names above are ASCII.
        for (const char* c = m; *c; c++) name += char16_t(*c);
        e.push_back({ std::string("MOVIENAME_") + m, name });
    }
    return e;
}

// The entries refer to each other by key inside their texts: the welcome names "TOWN_MAYOR_YES"
// and "TOWN_MAYOR_NO" after the @, and the mayor's lines name "NAME_MAYOR" after the #. Renaming
// one of these keys means changing those texts too, since dlgw_Build writes the marks through as
// ordinary characters and checks no reference.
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
        { "QUESTLOG_MILL", u"Look at the old mill past the bridge." },
        { "QUESTLOG_MARKET", u"Visit the market on the square." },
        { "FOUNTAIN", u"Fountain" },
        { "MILL", u"Old mill" },
        { "MARKET", u"Market" },
    };
}

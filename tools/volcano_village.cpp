// tools/volcano_village.cpp — the village's gambler, barter traders and departures: the gambler at
// his place by the pond with its cup, the two balls hidden at their throws' starts, Fredo at the far
// end of his corridor, the trade master's second self and the lift with its lever at the east end,
// the flight's sound and the scenes' lines.
#include "tools/volcano_writer.h"

#include "shell/levelblob.h"
#include "tools/level_writer.h"

// The pond: cells of x and z in [POND_X0, POND_X1) x [POND_Z0, POND_Z1), water level with the ground.
constexpr int POND_X0 = 35, POND_X1 = 41, POND_Z0 = 85, POND_Z1 = 87;
constexpr u16 VILLAGE_COLUMNS = 88;

static ObjectPlacement Hidden(ObjectPlacement p)
{
    p.flags |= plc_HIDDEN;
    return p;
}

static void AddPond(LevelDesc& level)
{
    level.cellMeshes.push_back(levw_FlatCellMesh(0));
    const int mesh = int(level.cellMeshes.size());
    for (int z = POND_Z0; z < POND_Z1; z++)
        for (int x = POND_X0; x < POND_X1; x++) {
            u32* cell = &level.grid[2 * (size_t(z) * VILLAGE_COLUMNS + size_t(x))];
            cell[0] = levw_CellWord(0, 0, mesh, 5);
            cell[1] = levw_CellWord(0, 0, mesh, 0);
        }
}

void vlcw_AddVillageTrade(LevelDesc& level)
{
    AddPond(level);
    // The gambler at his place west of the pond, the cup between the two balls' middle points.
    vlcw_MovePerson(level, "ZOCKER", 68136, 174981);
    level.objects.push_back(rgnw_Object("BARREL", 0, "CUP", 79216, 0, 175616));
    level.objects.push_back(Hidden(rgnw_Object("Q_BALLBLUE", 0, "BLUEBALL", 69365, 0, 175308)));
    level.objects.push_back(Hidden(rgnw_Object("Q_BALLRED", 0, "REDBALL", 69365, 0, 176128)));
    // Fredo at the far end of the corridor he walks down, clear of the hero's step aside.
    vlcw_MovePerson(level, "SHACH FREDO", 31744, 132096);
    // By the lift at the east end: the trade master's second self, the lift and its lever.
    vlcw_Person(level, "V_SHACHTRADE", "HANDELSMEISTER_A", 137216, 0, 114688);
    level.objects.push_back(rgnw_Object("VS_LIFT", 0, "SHACHLIFT", 140800, 0, 118722));
    level.objects.push_back(rgnw_Object("VS_LEVERB", 0, "SHACH LEVER B", 143360, 0, 116736));
}

void vlcw_AddVillageTradeSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    // The magnet's hum while a ball flies.
    SoundDesc hum = sndw_Sound("MAGNET", sndw_Tone(r, 160, 1200, 7000), r);
    hum.loop = 1;
    out.push_back(hum);
}

void vlcw_AddVillageTradeTexts(DlgEntries& texts)
{
    const DlgEntries lines = {
        // The gambler's game.
        { "QUESTLOG_FINDZOCKERCHEAT", u"Find out how the gambler cheats." },
        { "ASGAMBLER_SHOWYAHOW", u"Watch, stranger, this is how it is done." },
        { "ASGAMBLER_YOUWIN", u"Your ball is in the cup! Take the coin, then." },
        { "ASGAMBLER_YOULOOSE", u"Mine is in the cup. Bad luck, stranger." },
        // The barter traders' offers and hints.
        { "TRADER1_MET", u"Mead! I give you a book for it." },
        { "TRADER2_BUCH", u"A book! Take this egg and a mushroom." },
        { "TRADER3_BUCH", u"A book! Take this picture and this sword." },
        { "TRADER4_HIVEEI", u"A hive egg! Here is a dragon's tooth." },
        { "TRADER3_DRAZAHN", u"A dragon's tooth! The ring is yours." },
        { "TRADER1_RING", u"A ring and a mushroom! Take the blue ball." },
        { "TRADER4_MUTTER", u"Your mother's picture? Fifteen gold for it." },
        { "TRADER2_CONAN", u"That sword! A skull and a mushroom for it." },
        { "TRADER4_SCHAEDEL", u"A skull! Take this ring." },
        { "DEAL_TRADER1DEAL1", u"I trade only for what I like." },
        { "DEAL_TRADER1DEAL2", u"Bring me something to drink." },
        { "DEAL_TRADER2DEAL1", u"I read a lot, you know." },
        { "DEAL_TRADER2DEAL2", u"A fine sword would please me." },
        { "DEAL_TRADER3DEAL1", u"Books, I collect books." },
        { "DEAL_TRADER3DEAL2", u"A dragon's tooth is worth a ring." },
        { "DEAL_TRADER4DEAL1", u"Eggs of the hive are rare here." },
        { "DEAL_TRADER4DEAL2", u"I buy pictures too." },
        { "DEAL_TRADER4DEAL3", u"Skulls, I like skulls." },
        { "DEAL_TRADER1NOTHING", u"We are done trading." },
        { "DEAL_TRADER2NOTHING", u"I have nothing more for you." },
        { "DEAL_TRADER3NOTHING", u"Nothing left to trade." },
        { "DEAL_TRADER4NOTHING", u"No more deals today." },
        { "SHACH_TRADERX_TRADE", u"Take your pick." },
        // Fredo's crystal trade.
        { "ASCRYSTAL_FREDO1TALK", u"Come, candidate. The crystal buys your way out." },
        { "ASCRYSTAL_CANDIDATE1TALK", u"At last! Lead the way, Fredo." },
        // The trade master's farewell.
        { "ASEND_MASTER1TALK", u"Three coins and the ball. The lift is yours." },
        { "ASEND_FREDO1TALK", u"Good luck down there." },
        { "!ASEND_MASTER2TALK", u"The lift goes down to the old dungeon. Mind the traps." },
        { "ASEND_QH1TALK", u"Thank you all." },
        { "ASEND_QH2TALK", u"Down I go, then." },
    };
    texts.insert(texts.end(), lines.begin(), lines.end());
}

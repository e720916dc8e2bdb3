// regions/volcano/barter.cpp — the village trader's shop, and the four barter traders' chain of
// swaps that ends with the blue ball for the gambler's game.
#include "hero/experience.h"
#include "regions/volcano/volcano.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "ui/trader.h"
#include "world/script.h"
#include "world/timer.h"

constexpr int GOLD_TRADE = 9999;   // the fourth trader buys the mother's picture for gold
constexpr int BALL_TRADE = 9;
constexpr u8 ANY_STEP = 255;
constexpr u8 STEP_KEPT = 0;   // a trade that leaves the chain where it is
constexpr int SHOP_DELAY_MS = 500;

// Who swaps what: the hero gives one each of gives and receives one each of gets (gold: goldCoins).
struct BarterTrade {
    int number;
    u8 trader;
    const char* gives[2];
    const char* gets[2];
    int goldCoins;
    u8 nextStep;
};

static const BarterTrade kTrades[] = {
    { 1, 1, { "H_MET" }, { "H_BUCH" }, 0, 1 },
    { 2, 2, { "H_BUCH" }, { "H_HIVEEI", "H_PILZCHEN" }, 0, 2 },
    { 3, 3, { "H_BUCH" }, { "H_MUTTER", "H_CONAN" }, 0, 3 },
    { 4, 2, { "H_CONAN" }, { "H_SCHAEDEL", "H_PILZCHEN" }, 0, 4 },
    { 5, 4, { "H_HIVEEI" }, { "H_DRAZAHN" }, 0, 5 },
    { 7, 4, { "H_SCHAEDEL" }, { "H_RING" }, 0, 7 },
    { 8, 3, { "H_DRAZAHN" }, { "H_RING" }, 0, 8 },
    { BALL_TRADE, 1, { "H_RING", "H_PILZCHEN" }, { "Q_BALLBLUE" }, 0, 9 },
    { GOLD_TRADE, 4, { "H_MUTTER" }, {}, 15, STEP_KEPT },
};

// A line a trader says at a chain step within [lowStep, highStep] while the hero carries the item
// (null: whatever he carries); trade is the trade its box closes on, 0 for none.
struct BarterLine {
    u8 trader;
    u8 lowStep, highStep;
    const char* carries;
    const char* key;
    int trade;
};

// Tested in this order; the first that fits is the only offer.
static const BarterLine kOffers[] = {
    { 1, 0, 0, "H_MET", "TRADER1_MET", 1 },
    { 2, 1, 1, "H_BUCH", "TRADER2_BUCH", 2 },
    { 3, 1, 1, "H_BUCH", "TRADER3_BUCH", 3 },
    { 4, 2, 2, "H_HIVEEI", "TRADER4_HIVEEI", 5 },
    { 3, 5, 5, "H_DRAZAHN", "TRADER3_DRAZAHN", 8 },
    { 1, 8, 8, "H_RING", "TRADER1_RING", BALL_TRADE },
    { 4, 7, ANY_STEP, "H_MUTTER", "TRADER4_MUTTER", GOLD_TRADE },
    { 2, 3, 3, "H_CONAN", "TRADER2_CONAN", 4 },
    { 4, 4, 4, "H_SCHAEDEL", "TRADER4_SCHAEDEL", 7 },
    { 1, 7, 7, "H_RING", "TRADER1_RING", BALL_TRADE },
};

// Without an offer every one that fits is said, in this order.
static const BarterLine kHints[] = {
    { 1, 0, 8, nullptr, "DEAL_TRADER1DEAL1", 0 },          { 1, 0, 0, nullptr, "DEAL_TRADER1DEAL2", 0 },
    { 2, 0, 1, nullptr, "DEAL_TRADER2DEAL1", 0 },          { 2, 0, 3, nullptr, "DEAL_TRADER2DEAL2", 0 },
    { 3, 0, 2, nullptr, "DEAL_TRADER3DEAL1", 0 },          { 3, 0, 7, nullptr, "DEAL_TRADER3DEAL2", 0 },
    { 4, 0, 4, nullptr, "DEAL_TRADER4DEAL1", 0 },          { 4, 7, ANY_STEP, "H_MUTTER", "DEAL_TRADER4DEAL2", 0 },
    { 4, 0, 6, nullptr, "DEAL_TRADER4DEAL3", 0 },          { 1, 9, ANY_STEP, nullptr, "DEAL_TRADER1NOTHING", 0 },
    { 2, 4, ANY_STEP, nullptr, "DEAL_TRADER2NOTHING", 0 }, { 3, 8, ANY_STEP, nullptr, "DEAL_TRADER3NOTHING", 0 },
    { 4, 7, ANY_STEP, nullptr, "DEAL_TRADER4NOTHING", 0 },
};

static bool Carries(const char* item) { return inv_GetCount(item) > 0; }

static bool Fits(const BarterLine& l, u8 trader)
{
    const u8 step = gVolcanoState.barterStep;
    return l.trader == trader && step >= l.lowStep && step <= l.highStep && (!l.carries || Carries(l.carries));
}

void vlc_OpenVillageTrader(int step)
{
    VolcanoState& s = gVolcanoState;
    switch (step) {
    case 1: tim_Add(vlc_OpenVillageTrader, SHOP_DELAY_MS, 2); break;
    case 2:
        // A list from a save is read no further than its own room, whatever became of its end mark.
        inv_OpenTraderList(s.traderGoods, VOLCANO_GOODS, "SHACH_TRADERX_TRADE");
        s.talkFlags &= ~1u;
        break;
    case -1: s.talkFlags &= ~1u; break;
    default: break;
    }
}

void vlc_TalkBarterTrader(u8 trader)
{
    gVolcanoState.barterTrader = trader;
    for (const BarterLine& l : kOffers)
        if (Fits(l, trader)) {
            scr_QueueConversation(l.key, vlc_DoBarterTrade, l.trade);
            return;
        }
    for (const BarterLine& l : kHints)
        if (Fits(l, trader)) scr_QueueConversation(l.key, nullptr, 0);
}

// Only a listed trade with its own trader moves the chain on, and only to that trade's own step:
// the trade's number itself is never stored (9999 does not fit the chain's byte).
void vlc_DoBarterTrade(int number)
{
    VolcanoState& s = gVolcanoState;
    const BarterTrade* t = nullptr;
    for (const BarterTrade& row : kTrades)
        if (row.number == number) t = &row;
    if (!t || t->trader != s.barterTrader) return;
    if (number == BALL_TRADE && s.barterStep != 7 && s.barterStep != 8) return;
    if (number == GOLD_TRADE && !Carries("H_MUTTER")) return;
    for (const char* item : t->gives)
        if (item) inv_RemoveItem(item, 1);
    for (const char* item : t->gets)
        if (item) inv_AddItem(item, 1);
    if (t->goldCoins) inv_AddItem("GOLDCOIN", t->goldCoins);
    if (number == BALL_TRADE) {
        quest_AddDone("QUESTLOG_NEEDQUATTERBALL");
        hero_AddExperience(-10000, 0);
    }
    if (t->nextStep != STEP_KEPT) s.barterStep = t->nextStep;
}

// tests/render/digits_test.cpp — floating numbers: layout, merged and replaced hits, the pop and the
// spread, the limits; plasma balls over their parent.
#include "render/digits.h"

#include "tests/render/effect_fixture.h"
#include "world/object.h"

namespace {

class DigitsTest : public EffectTest {
protected:
    GameObject target = {};

    void SetUp() override
    {
        // The base set-up comes first because it resets the pool and empties the banks that
        // LoadSprites then fills.
        EffectTest::SetUp();
        LoadSprites();
        dig_Init();
        Ahead(target.pos, 2048);
    }
    static void Frames(int n)
    {
        // NewFrame clears the buckets before each update, so Lines() afterwards shows the last
        // frame only.
        for (int i = 0; i < n; i++) NewFrame(), dig_Update();
    }
};

TEST_F(DigitsTest, AFreedSetTakesItsDigitFontAlong)
{
    ASSERT_NE(gDigitFont, nullptr);
    anm_CleanUp();
    EXPECT_EQ(gDigitFont, nullptr);
    // Without a font the number still gets its entry in the pool; only its layout stays empty.
    dig_AddNumber(&target, 42, 0);
    ASSERT_NE(target.digits, nullptr);
    EXPECT_EQ(target.digits->width, 0) << "no font: no glyphs to lay out";
}

TEST_F(DigitsTest, LayoutTakesOneGlyphPerDigitAroundTheCentre)
{
    ASSERT_NE(gDigitFont, nullptr);
    dig_AddNumber(&target, 12345, 0);
    SmartDigit* d = target.digits;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->digitCount, 5);
    // Five glyphs of 8 make 40. The first centre lies at -20 + 4 = -16, and the others follow in
    // steps of 8.
    EXPECT_EQ(d->width, 40);
    const int offsets[5] = { -16, -8, 0, 8, 16 };
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(d->glyphs[i], i + 1);
        EXPECT_EQ(d->offsets[i], offsets[i]);
        EXPECT_EQ(d->halfWidths[i], 4);
    }
    EXPECT_EQ(d->life, 1520);
    EXPECT_EQ(d->colour, 128u | 16u << 8 | 16u << 16);
    const struct {
        i32 value;
        int count;
        i32 shown;
    } cases[] = { { 0, 1, 0 }, { 10, 2, 10 }, { 99, 2, 99 }, { 10000, 5, 10000 }, { 123456, 5, 99999 }, { -5, 1, 0 } };
    for (const auto& c : cases) {
        GameObject other = {};
        dig_AddNumber(&other, c.value, 2);
        ASSERT_NE(other.digits, nullptr);
        EXPECT_EQ(other.digits->digitCount, c.count) << c.value;
        EXPECT_EQ(other.digits->value, c.shown) << c.value;
        other.digits->life = 0;   // freed with the next update, before `other` goes
        dig_Update();
    }
}

TEST_F(DigitsTest, AHitSoonAfterAddsAndALaterOneReplaces)
{
    dig_AddNumber(&target, 7, 0);
    // Each update takes 32 off the life. After 7 updates it is 1520 - 224 = 1296 and a new hit is
    // added; after 8 it is 1264 and the new hit replaces the number.
    Frames(7);
    dig_AddNumber(&target, 5, 0);
    EXPECT_EQ(target.digits->value, 12);
    EXPECT_EQ(target.digits->life, 1520);
    Frames(8);
    dig_AddNumber(&target, 3, 0);
    EXPECT_EQ(target.digits->value, 3);
    EXPECT_EQ(gDigitCount, 1);
    // This comes right after the 3, so the sum is 99993, and 50 more would make 100043.
    dig_AddNumber(&target, 99990, 0);
    dig_AddNumber(&target, 50, 0);
    EXPECT_EQ(target.digits->value, 99999);   // the sum is kept within five digits
}

TEST_F(DigitsTest, PopsInSqueezedAndIsFreedAfterItsLife)
{
    dig_AddNumber(&target, 12, 1);
    // Set just above the usual 1520 so that a single update of 32 ends on exactly 1500.
    target.digits->life = 1532;
    Frames(1);   // life 1500: s = 20, semi-transparent
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // Both on bucket 3; the first digit from sx - 5 to sx + 3, the second from sx - 4 to sx + 4.
    EXPECT_EQ(lines[1].rfind("3 FLAT_TEX_QUAD code=0x2E flags=0x02 alpha=0 rgb=16,16,128 xy=(315,", 0), 0u) << lines[1];
    // The digit 1 is one glyph of 8 into the font at (0, 200). It comes second in the list
    // although it is the first digit.
    EXPECT_NE(lines[1].find("uv=(8,200)"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("page=5/1"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[0].rfind("3 FLAT_TEX_QUAD code=0x2E flags=0x02 alpha=0 rgb=16,16,128 xy=(316,", 0), 0u) << lines[0];
    // Ten more updates bring the life to 1180, where the code changes from 0x2E, semi-transparent,
    // to 0x2C.
    Frames(10);   // held: opaque at full colour
    lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("3 FLAT_TEX_QUAD code=0x2C flags=0x00 alpha=0 rgb=16,16,128", 0), 0u) << lines[0];
    // 50 x 32 = 1600 is more than what is left, so the number is freed and the object's pointer to
    // it is cleared.
    Frames(50);
    EXPECT_EQ(gDigitCount, 0);
    EXPECT_EQ(target.digits, nullptr);
}

TEST_F(DigitsTest, NumberWhoseObjectWentKeepsItsLastPlace)
{
    dig_AddNumber(&target, 4, 0);
    SmartDigit* d = target.digits;
    d->object = nullptr;   // what the object manager does when it reclaims the object
    // The object moves after the link is cut, so a number that still followed it would fail the
    // position check.
    target.pos[0] += 5000;
    Frames(1);
    EXPECT_EQ(d->pos[0], kFocus);
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(DigitsTest, ThirtyTwoNumbersAtMost)
{
    // One object more than the pool can hold: the last one must be left without a number.
    GameObject others[DIGIT_POOL_SIZE + 1] = {};
    for (GameObject& o : others) dig_AddNumber(&o, 1, 0);
    EXPECT_EQ(gDigitCount, DIGIT_POOL_SIZE);
    EXPECT_EQ(others[DIGIT_POOL_SIZE].digits, nullptr);
    // The objects are local, so their numbers are ended here, before the array goes out of scope.
    for (GameObject& o : others)
        if (o.digits) o.digits->life = 0;
    dig_Update();
    EXPECT_EQ(gDigitCount, 0);
}

TEST_F(DigitsTest, PlasmaHoversOverItsParentAndFadesWithItsLife)
{
    obj_ResetAll();
    GameObject* parent = obj_Create(okd_PLAIN);
    ASSERT_NE(parent, nullptr);
    parent->pos[0] = 1000, parent->pos[1] = 500, parent->pos[2] = 2000;
    GameObject* ball = fx_CreatePlasma(parent, 2, 100);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->kind, okd_RIGID);
    EXPECT_EQ(ball->life, 100);
    EXPECT_EQ(ball->parent, parent);
    EXPECT_EQ(ball->flagsA & ofa_LIGHTMODE, 0x60u);
    EXPECT_NE(ball->flagsA & ofa_CUTSCENE, 0u);
    EXPECT_EQ(ball->flagsA & (ofa_GROUND | ofa_TERRAIN), 0u);
    ball->behave(ball);
    // The ball hovers 2048 above its parent: 500 + 2048 = 2548.
    EXPECT_EQ(ball->pos[1], 2548);
    // The colour is twice the life, limited to 255: 100 gives 200, while 200 would give 400.
    EXPECT_EQ(ball->colour[0], 200);
    ball->life = 200;
    ball->behave(ball);
    EXPECT_EQ(ball->colour[0], 255);
    EXPECT_EQ(fx_CreatePlasma(nullptr, 0, 10), nullptr);
    obj_ResetAll();
}

}   // namespace

// Magic torches lit and put out by the damage shares of what touches them, and by the verbs' states.
#include "world/torches.h"

#include "shell/rules.h"
#include "tests/world/worldobj_fixture.h"

namespace {

class TorchesTest : public WorldObjectTest {
protected:
    // The hitters keep pointers into this array, so it must live as long as the test and not just
    // as long as one Touch call.
    AttackRule attacks[2] = {};
    GameObject* hitters[2] = {};

    void SetUp() override
    {
        // The base fixture must be set up before sounds are loaded. The counters start at 0
        // because the tests check the index each torch and star receives.
        WorldObjectTest::SetUp();
        LoadSounds({ "FLAME" });
        gTorchCounter = gStarCounter = 0;
    }
    GameObject* Torch(u8 element = 0)
    {
        GameObject* t = obj_Create(okd_LOGIC);
        t->pos[0] = 5000, t->pos[1] = 100, t->pos[2] = 7000;
        obj_InitMagicTorch(t);
        // Set after the init call, which works because the element is looked at when the torch
        // lights.
        t->area.torch.element = element;
        return t;
    }
    // This frame's contacts of the torch: one without an attack, then one whose attack has the share.
    void Touch(GameObject* torch, int damageType)
    {
        for (int i = 0; i < 2; i++) {
            attacks[i] = AttackRule{};
            // Hitters are created once and used again by later Touch calls. Only their attack
            // rules are rebuilt.
            if (!hitters[i]) hitters[i] = obj_Create(okd_LOGIC);
            // The contact without an attack comes first, so the torch has to pass over a null
            // attack to reach the one that counts.
            hitters[i]->attack = i == 1 ? &attacks[i] : nullptr;
            gContactTable[i].other = hitters[i];
        }
        attacks[1].shares[damageType] = 40;
        torch->flagsA |= ofa_TOUCHING;
        torch->firstContact = 0;
        torch->contactCount = 2;
    }
    static void Untouch(GameObject* torch)
    {
        torch->flagsA &= ~ofa_TOUCHING;
        torch->contactCount = 0;
    }
};

TEST_F(TorchesTest, AttackSharesLightAndQuench)
{
    struct Case {
        int damageType;
        bool lightsUnlit;
        bool quenchesLit;
    };
    // Damage type 2 lights an unlit torch, types 3 and 5 quench a lit one, and the rest change
    // nothing. The states seen here are 0 lit, 1 lighting, 2 unlit and 3 going out.
    const Case cases[] = { { 0, false, false }, { 1, false, false }, { 2, true, false },
                           { 3, false, true },  { 4, false, false }, { 5, false, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damageType);
        GameObject* unlit = Torch();
        Touch(unlit, c.damageType);
        unlit->behave(unlit);
        EXPECT_EQ(unlit->area.torch.state, c.lightsUnlit ? 0 : 2);

        GameObject* lit = Torch();
        lit->area.torch.state = 1;   // lighting, as a verb leaves it
        // Passing through state 1 gives the torch a real light, so the check for a null light
        // after quenching means something.
        lit->behave(lit);
        ASSERT_EQ(lit->area.torch.state, 0);
        Touch(lit, c.damageType);
        lit->behave(lit);
        EXPECT_EQ(lit->area.torch.state, c.quenchesLit ? 2 : 0);
        EXPECT_EQ(lit->area.torch.light == nullptr, c.quenchesLit);
        lit->flagsA |= ofa_REMOVED;
        unlit->flagsA |= ofa_REMOVED;
    }
}

TEST_F(TorchesTest, LitTorchFlickersWithAGlowAndItsFlameStopsTheFrameAfterItGoesOut)
{
    GameObject* t = Torch();
    EXPECT_EQ(t->area.torch.torchIndex, 0);
    EXPECT_EQ(Torch()->area.torch.torchIndex, 1);
    EXPECT_EQ(t->contactMask, 0x3000u);
    EXPECT_TRUE(t->flagsA & ofa_NODRAW);
    Touch(t, 2);
    // The touch lights the torch and creates its light in the same call. The sound is checked
    // after the next call.
    t->behave(t);
    Light* l = t->area.torch.light;
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->type, 3);
    EXPECT_EQ(l->flickerSpeed, 820);
    EXPECT_EQ(l->glowFlags, 73);
    EXPECT_EQ(l->glowSize, 256);
    EXPECT_EQ(l->glowColour[2], 88);
    EXPECT_EQ(l->flags, 0);
    // The contact is taken away so that the next call shows a torch that is simply burning.
    Untouch(t);
    t->behave(t);
    EXPECT_EQ(Playing("FLAME"), 1);
    EXPECT_TRUE(t->flagsA & ofa_SOUND);

    // Taken while the torch is lit, so quenching must lower the count by exactly one.
    int lights = gLightCount;
    Touch(t, 5);
    t->behave(t);
    EXPECT_EQ(gLightCount, lights - 1);
    EXPECT_EQ(Playing("FLAME"), 1);   // the loop ends on the next frame
    Untouch(t);
    t->behave(t);
    EXPECT_EQ(Playing("FLAME"), 0);
    EXPECT_FALSE(t->flagsA & ofa_SOUND);
}

TEST_F(TorchesTest, ElementsChooseTheLightAndGoingOutFreesIt)
{
    GameObject* volcano = Torch(2);
    volcano->area.torch.state = 1;
    volcano->behave(volcano);
    ASSERT_NE(volcano->area.torch.light, nullptr);
    EXPECT_EQ(volcano->area.torch.light->type, 4);
    EXPECT_EQ(volcano->area.torch.light->colour[1], 153);
    // State 3 is the way a verb puts the torch out. One call takes it to 2 and drops the light,
    // with no contact involved.
    volcano->area.torch.state = 3;
    volcano->behave(volcano);
    EXPECT_EQ(volcano->area.torch.state, 2);
    EXPECT_EQ(volcano->area.torch.light, nullptr);

    GameObject* odd = Torch(7);   // lit without a light
    odd->area.torch.state = 1;
    odd->behave(odd);
    EXPECT_EQ(odd->area.torch.state, 0);
    EXPECT_EQ(odd->area.torch.light, nullptr);
}

TEST_F(TorchesTest, StarIsOnlyAStarAndCountsItsIndex)
{
    GameObject* s = obj_Create(okd_SPRITE);
    // The mask and the contact flag are set beforehand to show that obj_InitStar replaces the
    // whole mask and clears the flag.
    s->typeMask = 0x1;
    s->flagsA |= ofa_CONTACTS;
    obj_InitStar(s);
    EXPECT_EQ(s->typeMask, otm_STAR);
    EXPECT_FALSE(s->flagsA & ofa_CONTACTS);
    EXPECT_EQ(s->area.star.pulsePhase, 1024u);
    EXPECT_EQ(s->draw, obj_DrawStar);
    GameObject* s2 = obj_Create(okd_SPRITE);
    obj_InitStar(s2);
    EXPECT_EQ(s2->area.star.starIndex, 1);
}

}   // namespace

// Teleporter fields and their partners, the generator ring, tanks and the eight looped sounds with
// their fades.
#include "world/machines.h"

#include "tests/world/worldobj_fixture.h"

namespace {

// Adds the sounds that the machines play and a few helpers to the shared world fixture. Most tests
// call an object's behave directly, one call standing for one frame; the tests of sound fades run
// whole frames, because the fade steps are not driven by an object.
class MachinesTest : public WorldObjectTest {
protected:
    void SetUp() override
    {
        WorldObjectTest::SetUp();
        LoadSounds({ "TELEPORTER", "GENERATOR", "HUM", "FILL" });
        // The sound slots are global, so they are emptied here to let each test start at slot 0.
        obj_ResetLoopSounds();
    }
    GameObject* Field(u32 id, i32 x, i32 z)
    {
        GameObject* f = obj_Create(okd_LOGIC);
        f->typeMask = otm_AMBIENT;
        f->pos[0] = x, f->pos[2] = z;
        obj_InitTeleporterField(f);
        // The id pairs the fields: two with the same id are partners. The field is still off, and
        // a test has to ask for the switch-on by setting state 1.
        f->area.teleporter.fieldId = id;
        return f;
    }
    // Whether the hero was sent off since the last look (the teleport freezes him).
    bool Sent()
    {
        bool sent = hero->freezeTimer != 0;
        // Without this reset, one teleport would be reported again by the next call.
        hero->freezeTimer = 0;
        return sent;
    }
    void Place(i32 x, i32 z) { hero->pos[0] = x, hero->pos[2] = z; }
    static int LiveEmitters()
    {
        int n = 0;
        // Bit 0 of the flags marks an emitter in use.
        for (int i = 0; i < SOUND_EMITTERS; i++) n += gSoundEmitters[i].flags & 1;
        return n;
    }
};

TEST_F(MachinesTest, TeleporterSendsToItsPartnerAndNotBackUntilLeftAndReentered)
{
    GameObject* a = Field(0x41424344, 20000, 20000);
    GameObject* b = Field(0x41424344, 60000, 20000);
    GameObject* other = Field(0x5A5A5A5A, 20000, 60000);
    Place(0, 0);
    for (GameObject* f : { a, b, other }) {
        // States 1 and 3 are requests that the next update turns into the lasting states 0 for on
        // and 2 for off.
        f->area.teleporter.state = 1;   // switch on
        f->behave(f);
        EXPECT_EQ(f->area.teleporter.state, 0);
        EXPECT_NE(f->area.teleporter.effect, nullptr);
    }
    EXPECT_EQ(LiveEmitters(), 3);

    Place(20300, 20000);   // within 614 of a
    a->behave(a);
    EXPECT_TRUE(Sent());
    EXPECT_EQ(a->area.teleporter.timer, 128);
    EXPECT_EQ(b->area.teleporter.timer, 128);
    // The partner is told in advance that the hero is inside, so his arrival does not count as an
    // entry that would send him straight back.
    EXPECT_EQ(b->area.teleporter.heroInside, 1);

    Place(60000, 20200);   // arrived at b: no way back while he stays
    for (int i = 0; i < 20; i++) {
        a->behave(a);
        b->behave(b);
    }
    EXPECT_FALSE(Sent());
    EXPECT_EQ(a->area.teleporter.heroInside, 0);

    // 700 from the centre is outside the radius of 614, which ends the stay and arms the field
    // again.
    Place(60000, 20700);   // left b's radius
    b->behave(b);
    EXPECT_EQ(b->area.teleporter.heroInside, 0);
    Place(60000, 20000);   // and back in: off to a again
    b->behave(b);
    EXPECT_TRUE(Sent());

    Place(20000, 60000);   // a field without a partner does nothing
    for (int i = 0; i < 10; i++) other->behave(other);
    EXPECT_FALSE(Sent());
    EXPECT_EQ(other->area.teleporter.heroInside, 1);
}

TEST_F(MachinesTest, TeleporterKeepsOneEmitterAndStopsItAtSwitchOff)
{
    GameObject* f = Field(1, 20000, 20000);
    f->area.teleporter.state = 1;
    f->behave(f);
    GameObject* effect = f->area.teleporter.effect;
    f->area.teleporter.state = 1;   // a second switch-on while on
    f->behave(f);
    EXPECT_EQ(f->area.teleporter.effect, effect);
    EXPECT_EQ(LiveEmitters(), 1);
    EXPECT_EQ(f->area.teleporter.hum->range, 4096);   // half the sound's distance

    f->area.teleporter.state = 3;
    f->behave(f);
    EXPECT_EQ(f->area.teleporter.state, 2);
    EXPECT_EQ(f->area.teleporter.effect, nullptr);
    // The removed effect is only flagged at this point, so the old pointer can still be read here.
    EXPECT_TRUE(effect->flagsA & ofa_REMOVED);
    EXPECT_EQ(LiveEmitters(), 0);
}

// Fading in adds 8 a step from volume 1: the first step gives 9, the fifteenth 121, and the
// sixteenth would give 129 and is cut to 127.
TEST_F(MachinesTest, LoopSoundsFadeInAndOutInSixteenStepsOfEight)
{
    const i32 at[3] = { 100, 200, 300 };
    int slot = obj_StartLoopSound("HUM", at, 400);
    ASSERT_EQ(slot, 0);
    SoundChannel* ch = obj_GetLoopSoundChannel(slot);
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->volume, 1);
    std::vector<int> volumes;
    for (int i = 0; i < 100 && ch->volume < 127; i++) {
        int before = ch->volume;
        Frames(1);
        if (ch->volume != before) volumes.push_back(ch->volume);
    }
    ASSERT_EQ(volumes.size(), 16u);
    EXPECT_EQ(volumes[0], 9);
    EXPECT_EQ(volumes[14], 121);
    EXPECT_EQ(volumes[15], 127);

    obj_SetLoopSoundPitch(slot, 5000);
    EXPECT_EQ(ch->pitch, 5000);
    EXPECT_EQ(ch->volume, 127);

    obj_FadeOutLoopSound(slot);
    obj_FadeOutLoopSound(slot);   // a second fade-out does not double the speed
    int steps = 0;
    for (int i = 0; i < 100 && obj_GetLoopSoundChannel(slot); i++) {
        int before = ch->volume;
        Frames(1);
        // The last step frees the slot, so a vanished channel counts as a step too. From 127,
        // fifteen steps lead to 7 and the sixteenth ends the sound.
        if (!obj_GetLoopSoundChannel(slot) || ch->volume != before) steps++;
    }
    EXPECT_EQ(steps, 16);
    EXPECT_EQ(obj_GetLoopSoundChannel(slot), nullptr);
    EXPECT_EQ(Playing("HUM"), 0);
}

TEST_F(MachinesTest, NinthLoopSoundAndUnplayableSoundsGetMinusOne)
{
    const i32 at[3] = { 0, 0, 0 };
    // A name that is not found must not use up a slot, which the next line and the loop confirm.
    EXPECT_EQ(obj_StartLoopSound("NO_SUCH_SOUND", at, 100), -1);
    EXPECT_EQ(obj_GetLoopSoundChannel(0), nullptr);
    for (int i = 0; i < LOOP_SOUND_SLOTS; i++) EXPECT_EQ(obj_StartLoopSound("HUM", at, 100), i);
    EXPECT_EQ(obj_StartLoopSound("HUM", at, 100), -1);
    EXPECT_EQ(Playing("HUM"), LOOP_SOUND_SLOTS);
    // -1 is what a failed start returns, so a caller can pass it on unchecked; 8 is the first
    // number past the slots. Neither may have an effect.
    for (int bad : { -1, 8 }) {
        EXPECT_EQ(obj_GetLoopSoundChannel(bad), nullptr);
        obj_StopLoopSound(bad);
        obj_FadeOutLoopSound(bad);
        obj_MoveLoopSound(bad, at);
    }
    obj_StopLoopSound(3);
    // Slot 3 is the only free one, so the new sound must land there.
    EXPECT_EQ(obj_StartLoopSound("HUM", at, 100), 3);

    obj_ResetLoopSounds();   // map start
    EXPECT_EQ(Playing("HUM"), 0);
    for (int i = 0; i < LOOP_SOUND_SLOTS; i++) EXPECT_EQ(obj_GetLoopSoundChannel(i), nullptr);
}

// The fade of the first sound is still pending when its slot goes to another sound. Full volume
// after 60 frames shows that the old fade did not pull the new sound down.
TEST_F(MachinesTest, FadeStepOfAStoppedSoundLeavesTheSlotsNextSoundAlone)
{
    const i32 at[3] = { 0, 0, 0 };
    int slot = obj_StartLoopSound("HUM", at, 0);
    obj_FadeOutLoopSound(slot);
    obj_StopLoopSound(slot);
    ASSERT_EQ(obj_StartLoopSound("GENERATOR", at, 0), slot);
    Frames(60);
    SoundChannel* ch = obj_GetLoopSoundChannel(slot);
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->volume, 127);
}

TEST_F(MachinesTest, GeneratorRisesSpinningWithItsLoop)
{
    GameObject* ring = obj_Create(okd_RIGID);
    ring->pos[1] = 1000;
    obj_InitGenerator(ring);
    ring->behave(ring);
    EXPECT_EQ(ring->area.generator.lift, 0);   // not running
    ring->area.generator.run = 1;
    for (int i = 0; i < 100; i++) ring->behave(ring);
    EXPECT_EQ(ring->area.generator.lift, 2048);
    // The height rises by a quarter of lift: 2048 / 4 = 512 above the starting height of 1000.
    EXPECT_EQ(ring->pos[1], 1000 + 512);
    EXPECT_EQ(Playing("GENERATOR"), 1);
    u16 yaw = ring->yaw;
    ring->behave(ring);
    // The cast keeps the difference right when yaw wraps: from 65500 to 220 is still 256.
    EXPECT_EQ(u16(ring->yaw - yaw), 256);   // full speed at the top
}

TEST_F(MachinesTest, TankFillsToItsLevelAndStopsItsSound)
{
    GameObject* tank = obj_Create(okd_ANIMATED);
    obj_InitTank(tank);
    EXPECT_EQ(tank->area.tank.fillSpeed, 30);
    EXPECT_EQ(tank->visual.animated.phase, 0);
    tank->area.tank.fillLevel = 100;
    const i32 at[3] = { 0, 0, 0 };
    tank->area.tank.fillSound =
        snd_PlaySound(snd_FindSound("FILL"), -1, -1, -1, sndf_3D, at, &tank->area.tank.fillSound);
    for (int i = 0; i < 3; i++) tank->behave(tank);
    EXPECT_EQ(tank->visual.animated.phase, 90);
    EXPECT_EQ(Playing("FILL"), 1);
    // Three updates of 30 gave 90; a fourth full one would reach 120, so it is cut to the level of
    // 100.
    tank->behave(tank);
    EXPECT_EQ(tank->visual.animated.phase, 100);   // never past the level
    EXPECT_EQ(tank->area.tank.fillSound, nullptr);
    EXPECT_EQ(Playing("FILL"), 0);
}

}   // namespace

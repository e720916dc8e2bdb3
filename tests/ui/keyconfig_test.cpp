// The packed key record: export and import of the bindings and the two options.
#include "ui/keyconfig.h"

#include <gtest/gtest.h>

#include <cstring>

#include "shell/app.h"
#include "shell/settings.h"

namespace {

class KeyConfigTest : public testing::Test {
protected:
    void SetUp() override
    {
        savedWord_ = gSettingsWord;
        savedForce_ = gForceFeedback;
    }
    void TearDown() override
    {
        kfg_ImportBindings((const u8*)&gDefaultKeyConfig);
        gSettingsWord = savedWord_;
        gForceFeedback = savedForce_;
    }
    u32 savedWord_ = 0;
    u32 savedForce_ = 0;
};

TEST_F(KeyConfigTest, TheCompiledInTableExportsAsTheDefaultRecord)
{
    gSettingsWord = MOUSE_DEFAULT_FLAGS;
    gForceFeedback = 1;
    u8 out[KEY_CONFIG_SIZE];
    kfg_ExportBindings(out);
    EXPECT_EQ(std::memcmp(out, &gDefaultKeyConfig, KEY_CONFIG_SIZE), 0);
    // Row 17, the mouse-walk action, is the last group: right mouse button, then left Shift.
    EXPECT_EQ(out[52], kdv_MOUSE);
    EXPECT_EQ(out[53], 4);
    EXPECT_EQ(out[54], kdv_KEYBOARD);
    EXPECT_EQ(out[55], 42);
}

TEST_F(KeyConfigTest, ImportThenExportReproducesEveryBindingAndBothOptions)
{
    u8 in[KEY_CONFIG_SIZE];
    for (int i = 0; i < KEY_CONFIG_SIZE; i++) in[i] = (u8)(i * 7 + 3);
    in[56] = 1;
    in[57] = 0;
    kfg_ImportBindings(in);
    u8 out[KEY_CONFIG_SIZE];
    kfg_ExportBindings(out);
    EXPECT_EQ(std::memcmp(in, out, KEY_CONFIG_SIZE), 0);
    // Spacer rows take no group: row 5 (camera left) holds the fifth group.
    EXPECT_EQ(gInputActions[5].binding[0].device, in[16]);
    EXPECT_EQ(gInputActions[5].binding[1].code, in[19]);
}

struct OptionCase {
    u8 wheel, force;
    u32 wheelBit;
    u32 forceFlag;
};

TEST_F(KeyConfigTest, OptionBytesSetTheWheelBitAndTheSignedForceFlag)
{
    const OptionCase cases[] = {
        { 0, 0, 0, 0 },
        { 1, 1, MOUSE_WHEEL, 1 },
        { 3, 0xFF, MOUSE_WHEEL, 0xFFFFFFFF },   // bit 0 only; the force byte is signed
        { 2, 0x80, 0, 0xFFFFFF80 },
    };
    for (const OptionCase& c : cases) {
        gSettingsWord = MOUSE_ON | MOUSE_STEERING;
        u8 in[KEY_CONFIG_SIZE];
        std::memcpy(in, &gDefaultKeyConfig, KEY_CONFIG_SIZE);
        in[56] = c.wheel;
        in[57] = c.force;
        kfg_ImportBindings(in);
        EXPECT_EQ(gSettingsWord & MOUSE_WHEEL, c.wheelBit);
        EXPECT_EQ(gSettingsWord & ~MOUSE_WHEEL, MOUSE_ON | MOUSE_STEERING);
        EXPECT_EQ(gForceFeedback, c.forceFlag);
    }
}

// Code 255 ends the mapping lists built from the bindings: a hand-edited record must not bind it.
TEST_F(KeyConfigTest, BindingToTheListEndCodeIsImportedAsUnbound)
{
    const u8 devices[] = { kdv_KEYBOARD, kdv_MOUSE, kdv_JOYSTICK };
    for (u8 device : devices) {
        SCOPED_TRACE(device);
        u8 in[KEY_CONFIG_SIZE];
        std::memcpy(in, &gDefaultKeyConfig, KEY_CONFIG_SIZE);
        in[0] = device;
        in[1] = 255;
        in[3] = 254;
        kfg_ImportBindings(in);
        const InputAction& action = gInputActions[0];
        EXPECT_TRUE(action.binding[0].device < kdv_KEYBOARD || action.binding[0].device > kdv_JOYSTICK);
        // Any other code stays bound, and the rest of the record is taken as it is.
        EXPECT_EQ(action.binding[1].device, kdv_MOUSE);
        EXPECT_EQ(action.binding[1].code, 254);
        EXPECT_EQ(gInputActions[1].binding[0].code, 56);
    }
}

}   // namespace

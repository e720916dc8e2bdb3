// render/weather.h — weather: rain, snow, leaves, lightning, the screen tint, the shake and the
// ruins' sky cycle.
#pragma once

#include "foundation/types.h"

struct SoundChannel;
struct Sprite;

constexpr int WEATHER_DROPS = 256;   // shared by rain and snow

// Preset flags.
constexpr u32 wtf_RAIN = 0x1;
constexpr u32 wtf_SNOW = 0x2;
constexpr u32 wtf_LEAVES = 0x4;
constexpr u32 wtf_LIGHTNING = 0x8;
constexpr u32 wtf_FLAMELIGHT = 0x10;
constexpr u32 wtf_SKYCYCLE = 0x40;
constexpr u32 wtf_WIND = 0x80;

struct WeatherPreset {
    const char* name;   // null ends the table
    u32 flags;
};

// A rain drop or a snow flake; for snow vx is the drift phase and vz its speed.
struct WeatherDrop {
    u16 poolIndex;
    i32 x, y, z;
    i16 vx, vy, vz;
};

struct WeatherState {
    u32 flags;
    WeatherDrop drops[WEATHER_DROPS];
    WeatherDrop* stack[WEATHER_DROPS];   // the first dropCount are in use
    int dropCount;
    int dropsFree;
    i32 accumulator;
    int fxSet, splatterAnim, splashAnim;
    SoundChannel* rainChannel;
    i32 rainLevel;   // 0..4096
    i32 lightningTimer;
    i32 thunderPitch = 4096;
    i32 flash;      // white, 0..4095
    i32 redFlash;   // 0..4095; the hit code sets 4096 when the hero is hurt
    i32 shakeX, shakeY, shakeSum;
    i32 flameTimer;
    i32 flameLevel = 4096;
    i32 skyPhase, skyTimer;
    i32 areaX, areaZ, areaXRange, areaZRange;   // ranges 0: around the camera
    Sprite* snowflake;
    Sprite* ripple;
};

extern const WeatherPreset gWeatherPresets[];
extern WeatherState gWeather;

void wth_Start(const char* preset);
void wth_Update();
void wth_ShakeScreen(i32 x, i32 y);
void wth_SetFlash(i32 level);
void wth_SetArea(i32 x, i32 z, i32 xRange, i32 zRange);

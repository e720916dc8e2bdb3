// tools/model_writer.h — cell meshes, rigid models and animated models of a level blob, face by face.
#pragma once

#include <vector>

#include "tools/archive_writer.h"

// A face of a cell mesh or rigid model: 3 or 4 vertices, u/v 0..255 across its texture.
struct MeshFaceDesc {
    int n = 3;
    i16 v[4][3] = {};
    u8 light[4] = {};
    u8 code = 0x34;     // packet code: 0x34 triangles, 0x3C quads (prm_SEMI bit = semi-transparent)
    u8 faceFlags = 0;   // bits 0-1 blend mode
    u8 uv[4][2] = {};
    u16 texture = 0;   // index in the level's texture list
    u16 shades = 0;
};

// A face of an animated model: vertex indices into the model's vertices.
struct AnimFaceDesc {
    int n = 3;
    u16 v[4] = {};
    u8 light[4] = {};
    u8 code = 0x34;   // 0x34 triangles, 0x3C quads
    u8 blend = 0;
    u8 uv[4][2] = {};
    u16 texture = 0;
};

// Triangles are written before quads whatever their order in faces.
Bytes mdw_CellMesh(i8 waterLevel, const std::vector<MeshFaceDesc>& faces);
Bytes mdw_RigidModel(const i16 corner1[3], const i16 corner2[3], i16 objectRadius, i16 lightReach,
                     const std::vector<MeshFaceDesc>& faces);
// vertexFlags: one word per vertex (bits 8-10: glow size / 64); missing words are 0.
Bytes mdw_AnimModel(u16 vertexCount, const i16 corner1[3], const i16 corner2[3], const std::vector<AnimFaceDesc>& faces,
                    const std::vector<u16>& vertexFlags);

// A rigid box of four walls and a lid from y0 up to y1, half wide, on texture t of the level's list.
Bytes mdw_UprightBox(i16 half, i16 y0, i16 y1, u16 texture);
// The same box of additive, semi-transparent faces: it glows, and with its colour blanked it is gone.
Bytes mdw_GlowBox(i16 half, i16 y0, i16 y1, u16 texture);

struct LevelDesc;

// The models the start of the game looks up by name: the HUD's "WINDROSE", "RADAR_RING" and
// "RADAR_WAVE" and the hero's cape "ODRICKCAPE" (animated model, set with the looping "CAPE"),
// added to a level (its texture list gains "ODRICK_CAPE"); then the object types' barrels, crates
// and chests and the respawn rune "LIFERUNE".
void mdw_AddSampleModels(LevelDesc& level);
// The five melee weapons "WARDAGGER", "WARBLADE", "WARMACESPIKED", "WARHAMMER", "WARAXE" and the
// bow's and dart traps' "ARROW", added to a level.
void mdw_AddWeaponModels(LevelDesc& level);

// The spells' models: the rigid "ICEARROW", "ICECUBE", "ICESPLINTER_1" to "_3" and "OSHIELD", and the
// animated "TWISTER" (set "TWISTER" with the looping "TWISTER_TWIST"); the level's texture list gains
// the ice texture "ICE_A".
void mdw_AddSpellModels(LevelDesc& level);

// An animated model of a box (half wide, height tall, on y 0) and its set of that name, with one
// key frame for each animation named (the level's texture list gains "STONE_A" when it lacks it).
void mdw_AddAnimatedBox(LevelDesc& level, const char* setName, i16 half, i16 height,
                        const std::vector<const char*>& anims);
// The same with `frames` key frames in each animation, the box a little lower in each frame.
struct AnimBoxDesc {
    const char* name;
    u8 frames;
    u16 duration = 8;   // of each key frame: the phase it advances a frame at rate 16
};
// vertexFlags: the words of the eight vertices (0-3 the bottom ring, 4-7 the top), as mdw_AnimModel's.
void mdw_AddAnimatedBoxFrames(LevelDesc& level, const char* setName, i16 half, i16 height,
                              const std::vector<AnimBoxDesc>& anims, const std::vector<u16>& vertexFlags = {});

// The cellar boss's animated model "MOTHERRAT": its set with "STAND", "ATTACK" (event values 2 and
// 3 on its third and fourth key frames), "HIT", "DEATH" and "DEAD", and its model points, two of
// them marked for bite sensors (the level's texture list gains "STONE_A" when it lacks it).
void mdw_AddMotherRat(LevelDesc& level);

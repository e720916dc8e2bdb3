// tools/model_writer.cpp — writes mesh and model blocks field by field.
#include "tools/model_writer.h"

#include "platform/drawlist.h"
#include "platform/packet.h"
#include "render/model.h"
#include "tools/level_writer.h"

// Turns lists of faces into the byte blocks a level holds for cell meshes, rigid models and
// animated models, and fills a LevelDesc with sample shapes made from them. The box helpers build
// face descriptions, three writers put a header before all triangles and then all quads, and the
// mdw_Add functions append the results to the level. A rigid model pairs with its entry in
// modelNames and an animated one with its entry in animSets by index, so they must be added in
// step. Animated shapes also share keyFrames and keyFrameVertices, whose sizes they read before
// adding their own data.
static void MeshFaces(Bytes& out, const std::vector<MeshFaceDesc>& faces, int n)
{
    // A corner takes 8 bytes: three coordinates, the light and a spare byte that carries face
    // data, the code at corner 0 and the face flags at corner 1. A triangle is therefore 3 x 8 +
    // 12 = 36 bytes and a quad 4 x 8 + 16 = 48; the offsets noted below count from the record's
    // start.
    for (const MeshFaceDesc& f : faces) {
        // The two kinds of face lie apart in a block, so the writers run this once for 3 and once
        // for 4; a face with another n lands in neither pass.
        if (f.n != n) continue;
        for (int k = 0; k < n; k++) {
            for (int a = 0; a < 3; a++) bw_U16(out, u16(f.v[k][a]));
            bw_U8(out, f.light[k]);
            bw_U8(out, k == 0 ? f.code : k == 1 ? f.faceFlags : 0);
        }
        if (n == 3) {
            bw_U8(out, f.uv[0][0]), bw_U8(out, f.uv[0][1]), bw_U16(out, 0);           // 24 uv0, clut
            bw_U8(out, f.uv[1][0]), bw_U8(out, f.uv[1][1]), bw_U16(out, f.texture);   // 28 uv1, page
            bw_U8(out, f.uv[2][0]), bw_U8(out, f.uv[2][1]), bw_U16(out, f.shades);    // 32 uv2, shades
        } else {
            bw_U8(out, f.uv[0][0]), bw_U8(out, f.uv[0][1]), bw_U16(out, 0);           // 32 uv0, clut
            bw_U8(out, f.uv[1][0]), bw_U8(out, f.uv[1][1]), bw_U16(out, f.texture);   // 36 uv1, page
            bw_U8(out, f.uv[2][0]), bw_U8(out, f.uv[2][1]), bw_U16(out, 0);           // 40 uv2, unused
            bw_U8(out, f.uv[3][0]), bw_U8(out, f.uv[3][1]), bw_U16(out, f.shades);    // 44 uv3, shades
        }
    }
}

// Uses the same test on n as MeshFaces, so the counts in a header agree with the records that
// follow it.
static u32 Count(const std::vector<MeshFaceDesc>& faces, int n)
{
    u32 c = 0;
    for (const MeshFaceDesc& f : faces) c += f.n == n;
    return c;
}

// The header is 12 bytes: two counts, the water level, a zero byte and two zero words. Each count
// is a single byte, so a cell mesh can hold at most 255 triangles and 255 quads. A negative water
// level keeps its bit pattern, -1 being stored as 255.
Bytes mdw_CellMesh(i8 waterLevel, const std::vector<MeshFaceDesc>& faces)
{
    Bytes out;
    bw_U8(out, Count(faces, 3));
    bw_U8(out, Count(faces, 4));
    bw_U8(out, u8(waterLevel));
    bw_U8(out, 0);
    bw_U32(out, 0);
    bw_U32(out, 0);
    MeshFaces(out, faces, 3);
    MeshFaces(out, faces, 4);
    return out;
}

// The header is 32 bytes: two 16-bit counts, two zero words, the two box corners padded to 8 bytes
// each, the radius and the light reach. The calls below pass the lower bounds as corner1 and the
// upper ones as corner2.
Bytes mdw_RigidModel(const i16 corner1[3], const i16 corner2[3], i16 objectRadius, i16 lightReach,
                     const std::vector<MeshFaceDesc>& faces)
{
    Bytes out;
    bw_U16(out, Count(faces, 3));
    bw_U16(out, Count(faces, 4));
    bw_U32(out, 0);
    bw_U32(out, 0);
    for (int a = 0; a < 3; a++) bw_U16(out, u16(corner1[a]));
    bw_U16(out, 0);
    for (int a = 0; a < 3; a++) bw_U16(out, u16(corner2[a]));
    bw_U16(out, 0);
    bw_U16(out, u16(objectRadius));
    bw_U16(out, u16(lightReach));
    MeshFaces(out, faces, 3);
    MeshFaces(out, faces, 4);
    return out;
}

// Faces hold vertex indices instead of coordinates, as the positions come from the level's key
// frames; a frame must supply vertexCount vertices in the order the indices expect. The header
// takes 40 bytes, a triangle 24 and a quad 28.
Bytes mdw_AnimModel(u16 vertexCount, const i16 corner1[3], const i16 corner2[3], const std::vector<AnimFaceDesc>& faces,
                    const std::vector<u16>& vertexFlags)
{
    u32 tris = 0, quads = 0;
    // Whatever is not a triangle counts as a quad here, yet the second loop below writes a face
    // only when n is 4. So n must be 3 or 4, or the quad count would exceed the records.
    for (const AnimFaceDesc& f : faces) (f.n == 3 ? tris : quads)++;
    Bytes out;
    bw_U16(out, tris);
    bw_U16(out, quads);
    bw_U16(out, vertexCount);
    bw_U16(out, 0);
    bw_Zero(out, 12);
    for (int a = 0; a < 3; a++) bw_U16(out, u16(corner1[a]));
    bw_U16(out, 0);
    for (int a = 0; a < 3; a++) bw_U16(out, u16(corner2[a]));
    bw_U16(out, 0);
    bw_Zero(out, 4);
    for (const AnimFaceDesc& f : faces) {
        if (f.n != 3) continue;
        for (int k = 0; k < 3; k++) bw_U16(out, f.v[k]);
        bw_U16(out, 0);
        bw_U8(out, f.light[0]), bw_U8(out, f.light[1]), bw_U8(out, f.light[2]), bw_U8(out, f.code);
        bw_U8(out, f.uv[0][0]), bw_U8(out, f.uv[0][1]), bw_U16(out, 0);
        bw_U8(out, f.uv[1][0]), bw_U8(out, f.uv[1][1]), bw_U16(out, f.texture);
        bw_U8(out, f.uv[2][0]), bw_U8(out, f.uv[2][1]), bw_U8(out, f.blend), bw_U8(out, 0);
    }
    for (const AnimFaceDesc& f : faces) {
        if (f.n != 4) continue;
        for (int k = 0; k < 4; k++) bw_U16(out, f.v[k]);
        // Four lights fill the word that a triangle shares with its code, so a quad's code moves
        // behind the blend byte of uv2.
        for (int k = 0; k < 4; k++) bw_U8(out, f.light[k]);
        bw_U8(out, f.uv[0][0]), bw_U8(out, f.uv[0][1]), bw_U16(out, 0);
        bw_U8(out, f.uv[1][0]), bw_U8(out, f.uv[1][1]), bw_U16(out, f.texture);
        bw_U8(out, f.uv[2][0]), bw_U8(out, f.uv[2][1]), bw_U8(out, f.blend), bw_U8(out, f.code);
        bw_U8(out, f.uv[3][0]), bw_U8(out, f.uv[3][1]), bw_U16(out, 0);
    }
    // One 16-bit flag word per vertex closes the block, rounded up to an even number so that the
    // length stays a multiple of four: 5 vertices give 6 words, and 6 give 6. A short or empty
    // vertexFlags is filled up with zeros, and surplus entries are dropped.
    u32 even = (u32(vertexCount) + 1) & ~1u;
    for (u32 k = 0; k < even; k++) bw_U16(out, k < vertexFlags.size() ? vertexFlags[k] : 0);
    return out;
}

// Full shade (1.0) on every vertex: 16 on each of a triangle's three, 8 on each of a quad's four. A
// shade of 0 leaves a face black wherever no light of the map reaches it.
constexpr u16 kFullTriShades = 16 | 16 << 5 | 16 << 10, kFullQuadShades = 0x8888;

// A level quad at height y with its corners in strip order: the third starts again at the x0 side
// instead of going round the edge. The texture is stretched once over the quad, whatever its size.
static MeshFaceDesc FlatQuad(i16 x0, i16 z0, i16 x1, i16 z1, i16 y, u16 texture)
{
    MeshFaceDesc f;
    f.n = 4;
    f.code = 0x3C;   // a gouraud textured quad
    const i16 v[4][3] = { { x0, y, z0 }, { x1, y, z0 }, { x0, y, z1 }, { x1, y, z1 } };
    const u8 uv[4][2] = { { 0, 0 }, { 255, 0 }, { 0, 255 }, { 255, 255 } };
    for (int k = 0; k < 4; k++) {
        for (int a = 0; a < 3; a++) f.v[k][a] = v[k][a];
        f.uv[k][0] = uv[k][0], f.uv[k][1] = uv[k][1];
        f.light[k] = 128;
    }
    f.texture = texture;
    f.shades = kFullQuadShades;
    return f;
}

// The four walls and the lid of a box from y0 up to y1 on texture t.
static std::vector<MeshFaceDesc> BoxFaces(i16 half, i16 y0, i16 y1, u16 texture)
{
    // The lid comes first because it doubles as the pattern for the walls, which copy its code,
    // texture, texture coordinates, light and shades and replace just the positions. No floor is
    // made.
    std::vector<MeshFaceDesc> faces = { FlatQuad(i16(-half), i16(-half), half, half, y1, texture) };
    // The first corner is repeated at the end so that side + 1 needs no wrap for the fourth wall.
    const i16 corners[5][2] = { { i16(-half), i16(-half) },
                                { half, i16(-half) },
                                { half, half },
                                { i16(-half), half },
                                { i16(-half), i16(-half) } };
    for (int side = 0; side < 4; side++) {
        MeshFaceDesc f = faces[0];
        const i16* a = corners[side];
        const i16* b = corners[side + 1];
        // Upper edge first, then the lower one, in FlatQuad's strip order, so v 0 of the texture
        // lies at y1 and v 255 at y0.
        const i16 v[4][3] = { { a[0], y1, a[1] }, { b[0], y1, b[1] }, { a[0], y0, a[1] }, { b[0], y0, b[1] } };
        for (int k = 0; k < 4; k++)
            for (int c = 0; c < 3; c++) f.v[k][c] = v[k][c];
        faces.push_back(f);
    }
    return faces;
}

// A box standing on the ground: four walls and a lid on texture t.
static Bytes StandingBox(i16 half, i16 height, u16 texture)
{
    const i16 c1[3] = { i16(-half), 0, i16(-half) }, c2[3] = { half, height, half };
    return mdw_RigidModel(c1, c2, half, 0, BoxFaces(half, 0, height, texture));
}

// Like StandingBox but with a free lower end, so the box may start above or below the model's
// origin. y0 goes into both the faces and the bounding box, which have to agree.
Bytes mdw_UprightBox(i16 half, i16 y0, i16 y1, u16 texture)
{
    const i16 c1[3] = { i16(-half), y0, i16(-half) }, c2[3] = { half, y1, half };
    return mdw_RigidModel(c1, c2, half, 0, BoxFaces(half, y0, y1, texture));
}

Bytes mdw_GlowBox(i16 half, i16 y0, i16 y1, u16 texture)
{
    std::vector<MeshFaceDesc> faces = BoxFaces(half, y0, y1, texture);
    // A glowing face needs both settings: the bit in its code for semi-transparency and the
    // additive blend in its flags. The bit is or-ed in to keep the quad's 0x3C, while the flags
    // are replaced.
    for (MeshFaceDesc& f : faces) f.code |= prm_SEMI, f.faceFlags = blend_ADD;
    const i16 c1[3] = { i16(-half), y0, i16(-half) }, c2[3] = { half, y1, half };
    return mdw_RigidModel(c1, c2, half, 0, faces);
}

// The fixed texture indices 0 and 1 used here count into the level's own texture list, so the
// level must keep the textures meant for them in its first two places. The cape's texture is
// appended instead and its index read from the list.
void mdw_AddSampleModels(LevelDesc& level)
{

    const i16 small1[3] = { -512, -64, -512 }, small2[3] = { 512, 64, 512 };
    // A four-pointed star of triangles (both sides, as the compass culls faces turned away), a ring
    // of four bars and a flat wave quad.
    std::vector<MeshFaceDesc> star;
    const i16 arms[4][2] = { { 0, 512 }, { 512, 0 }, { 0, -512 }, { -512, 0 } };
    for (const auto& arm : arms)
        for (int side = 0; side < 2; side++) {
            MeshFaceDesc f;
            // The arm's base lies across its direction: (x, z) turned into (-z, x) and divided by
            // 5 gives one end. The arm (0, 512) gets left at (-102, 0), right at (102, 0) and its
            // tip at (0, 512).
            const i16 left[3] = { i16(-arm[1] / 5), 0, i16(arm[0] / 5) },
                      right[3] = { i16(arm[1] / 5), 0, i16(-arm[0] / 5) };
            const i16 tip[3] = { arm[0], 0, arm[1] };
            const i16* corners[3] = { left, tip, right };
            for (int k = 0; k < 3; k++) {
                // The second side takes the corners backwards, which reverses the winding. The tip
                // stays in the middle either way, so the texture coordinates can go by k alone.
                const i16* c = corners[side ? 2 - k : k];
                for (int a = 0; a < 3; a++) f.v[k][a] = c[a];
                f.light[k] = 128;
                f.uv[k][0] = u8(k * 127), f.uv[k][1] = u8(k == 1 ? 0 : 255);
            }
            f.shades = kFullTriShades;
            star.push_back(f);
        }
    level.rigidModels.push_back(mdw_RigidModel(small1, small2, 512, 0, star));
    level.modelNames.push_back("WINDROSE");
    // The first two bars take the full width and the other two stop at +-448, so the bars, 64
    // wide, meet at the corners without overlapping.
    level.rigidModels.push_back(
        mdw_RigidModel(small1, small2, 512, 0,
                       { FlatQuad(-512, -512, 512, -448, 0, 1), FlatQuad(-512, 448, 512, 512, 0, 1),
                         FlatQuad(-512, -448, -448, 448, 0, 1), FlatQuad(448, -448, 512, 448, 0, 1) }));
    level.modelNames.push_back("RADAR_RING");
    level.rigidModels.push_back(mdw_RigidModel(small1, small2, 512, 0, { FlatQuad(-512, -512, 512, 512, 0, 1) }));
    level.modelNames.push_back("RADAR_WAVE");
    // Then the object types' barrel and draggable crate (texture 1, the town's stone).
    level.rigidModels.push_back(StandingBox(384, 1024, 1));
    level.modelNames.push_back("INNEN_FASS");
    level.rigidModels.push_back(StandingBox(768, 1536, 1));
    level.modelNames.push_back("KISTE_DRAG");

    // The cape: two columns of three vertices hanging from the shoulders, swinging over four key
    // frames; four triangles, the lowest row below the ripple line.
    u16 texture = u16(level.textureNames.size());
    // The index was read before this push, so it points at the entry added here; the other way
    // round it would be one too high.
    level.textureNames.push_back("ODRICK_CAPE");
    std::vector<AnimFaceDesc> faces;
    for (int row = 0; row < 2; row++)
        for (int half = 0; half < 2; half++) {
            AnimFaceDesc f;
            f.n = 3;
            f.code = 0x34;
            // Vertex 2 x row + side is the numbering the key frames below must follow. Row 1 gives
            // the quad 2, 3, 4, 5, split into the triangles 2, 3, 4 and 3, 5, 4.
            const u16 quad[4] = { u16(2 * row), u16(2 * row + 1), u16(2 * row + 2), u16(2 * row + 3) };
            const int corners[2][3] = { { 0, 1, 2 }, { 1, 3, 2 } };
            for (int k = 0; k < 3; k++) {
                int c = corners[half][k];
                f.v[k] = quad[c];
                f.light[k] = 128;
                f.uv[k][0] = u8(c & 1 ? 255 : 0);
                f.uv[k][1] = u8((row * 2 + (c >> 1)) * 255 / 4);
            }
            f.texture = texture;
            faces.push_back(f);
        }
    const i16 cape1[3] = { -300, -1600, -400 }, cape2[3] = { 300, 0, 400 };
    // Three numbers make a vertex, hence the division. Both starts are taken before anything is
    // added, so the cape also fits a level that already has animated models.
    u32 firstVertex = u32(level.keyFrameVertices.size() / 3);
    u16 firstFrame = u16(level.keyFrames.size());
    level.animModels.push_back(mdw_AnimModel(6, cape1, cape2, faces, {}));
    for (int frame = 0; frame < 4; frame++) {
        level.keyFrames.push_back({ u32(firstVertex + 6 * frame), 8 });
        for (int row = 0; row < 3; row++)
            for (int side = 0; side < 2; side++) {
                // The swing grows with the row, so the shoulders stay put and the hem moves
                // farthest: the lowest row's z runs -120, -200, -280, -200 over the four frames.
                i16 swing = i16(row * (frame == 0 ? 40 : frame == 2 ? -40 : 0));
                level.keyFrameVertices.push_back(i16(side ? 256 : -256));
                level.keyFrameVertices.push_back(i16(-768 * row));
                level.keyFrameVertices.push_back(i16(-100 * row + swing));
            }
    }
    // The final 0 is the animation to go on with, the cape's own index, so the swing repeats.
    level.animSets.push_back({ "ODRICKCAPE", { { "CAPE", firstFrame, 4, 0 } } });

    // A breakable container and a chest with its lid.
    level.rigidModels.push_back(StandingBox(768, 1536, 0));
    level.modelNames.push_back("KISTE_CONTAINER");
    level.rigidModels.push_back(StandingBox(640, 1280, 1));
    level.modelNames.push_back("CHESTA");
    level.rigidModels.push_back(StandingBox(640, 256, 0));
    level.modelNames.push_back("CHESTB");

    // The respawn rune: an upright diamond of eight faces, both sides of each, which the rune's
    // shock-wave sprite covers as its environment map; the vertices' light indices spread the map's
    // bands over the faces, and every vertex takes its light in full.
    const i16 ring[4][3] = { { 384, 0, 0 }, { 0, 0, 384 }, { -384, 0, 0 }, { 0, 0, -384 } };
    const i16 tips[2][3] = { { 0, 768, 0 }, { 0, -768, 0 } };
    std::vector<MeshFaceDesc> rune;
    for (int t = 0; t < 2; t++)
        for (int k = 0; k < 4; k++)
            for (int side = 0; side < 2; side++) {
                const i16* corners[3] = { ring[k], tips[t], ring[(k + 1) % 4] };
                // The ring points get the light indices 32, 96, 160 and 224, the tips 16 and 240.
                // The % 4 brings the last face back to ring point 0 and its 32, so neighbouring
                // faces agree at a shared point.
                const u8 lights[3] = { u8(k * 64 + 32), u8(t ? 240 : 16), u8(((k + 1) % 4) * 64 + 32) };
                MeshFaceDesc f;
                for (int c = 0; c < 3; c++) {
                    // Position and light both go through this index, so a point keeps its light on
                    // the back face. The texture coordinates go by place, as the tip is in the
                    // middle in both orders.
                    int from = side ? 2 - c : c;
                    for (int a = 0; a < 3; a++) f.v[c][a] = corners[from][a];
                    f.light[c] = lights[from];
                    f.uv[c][0] = u8(c * 127), f.uv[c][1] = u8(c == 1 ? 0 : 255);
                }
                f.texture = 1;
                f.shades = kFullTriShades;
                rune.push_back(f);
            }
    const i16 rune1[3] = { -384, -768, -384 }, rune2[3] = { 384, 768, 384 };
    level.rigidModels.push_back(mdw_RigidModel(rune1, rune2, 768, 0, rune));
    level.modelNames.push_back("LIFERUNE");
    // The grappling claw's head and the post it grips.
    level.rigidModels.push_back(StandingBox(160, 320, 1));
    level.modelNames.push_back("TOOL_CLAW");
    level.rigidModels.push_back(StandingBox(256, 3072, 1));
    level.modelNames.push_back("POLDER");
}

void mdw_AddWeaponModels(LevelDesc& level)
{
    // A shaft on the town's stone and a head on its grass: the blades are all shaft, the three heavy
    // weapons carry a head at the top; the arrow is a thin shaft.
    const struct {
        const char* name;
        i16 shaft, length, head, headLength;
    } kWeapons[] = { { "WARDAGGER", 40, 700, 0, 0 },          { "WARBLADE", 48, 1200, 0, 0 },
                     { "WARMACESPIKED", 40, 1000, 160, 300 }, { "WARHAMMER", 40, 1000, 192, 256 },
                     { "WARAXE", 40, 1000, 224, 200 },        { "ARROW", 16, 1024, 0, 0 } };
    for (const auto& w : kWeapons) {
        // The shaft runs the full length, also through the head, which fills the top headLength
        // units: the hammer's head reaches from 1000 - 256 = 744 up to 1000.
        std::vector<MeshFaceDesc> faces = BoxFaces(w.shaft, 0, w.length, 1);
        if (w.head) {
            std::vector<MeshFaceDesc> head = BoxFaces(w.head, i16(w.length - w.headLength), w.length, 0);
            faces.insert(faces.end(), head.begin(), head.end());
        }
        // The bounding box must enclose the wider part, which is the head where there is one; a
        // head of 0 means a bare shaft.
        i16 half = w.head ? w.head : w.shaft;
        const i16 c1[3] = { i16(-half), 0, i16(-half) }, c2[3] = { half, w.length, half };
        level.rigidModels.push_back(mdw_RigidModel(c1, c2, i16(w.length / 2), 0, faces));
        level.modelNames.push_back(w.name);
    }
}

// A box centred on the origin with half sizes h on texture t.
static Bytes CentredBox(i16 hx, i16 hy, i16 hz, u16 texture)
{
    const i16 lo[3] = { i16(-hx), i16(-hy), i16(-hz) }, hi[3] = { hx, hy, hz };
    std::vector<MeshFaceDesc> faces;
    for (int axis = 0; axis < 3; axis++)
        for (int side = 0; side < 2; side++) {
            MeshFaceDesc f;
            f.n = 4;
            f.code = 0x3C;
            // The two other axes, in cyclic order, span the face: axis 1 gives u = 2 and v = 0, so
            // bit 0 of k picks z and bit 1 picks x. Unlike BoxFaces, this makes all six faces, the
            // bottom included.
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (int k = 0; k < 4; k++) {
                f.v[k][axis] = side ? hi[axis] : lo[axis];
                f.v[k][u] = (k & 1) ? hi[u] : lo[u];
                f.v[k][v] = (k & 2) ? hi[v] : lo[v];
                f.uv[k][0] = u8(k & 1 ? 255 : 0), f.uv[k][1] = u8(k & 2 ? 255 : 0);
                f.light[k] = 160;
            }
            f.texture = texture;
            f.shades = kFullQuadShades;
            faces.push_back(f);
        }
    // The largest half size becomes the radius: 128, 144, 128 gives 144.
    i16 radius = hx > hy ? (hx > hz ? hx : hz) : (hy > hz ? hy : hz);
    return mdw_RigidModel(lo, hi, radius, 0, faces);
}

void mdw_AddSpellModels(LevelDesc& level)
{
    // The rigid ice models and the tornado share this one texture.
    u16 ice = u16(level.textureNames.size());
    level.textureNames.push_back("ICE_A");
    const struct {
        const char* name;
        i16 hx, hy, hz;
    } rigid[] = { { "ICEARROW", 24, 24, 160 },     { "ICECUBE", 80, 80, 80 },       { "ICESPLINTER_1", 40, 16, 24 },
                  { "ICESPLINTER_2", 24, 32, 16 }, { "ICESPLINTER_3", 16, 16, 40 }, { "OSHIELD", 128, 144, 128 } };
    for (const auto& m : rigid) {
        level.rigidModels.push_back(CentredBox(m.hx, m.hy, m.hz, ice));
        level.modelNames.push_back(m.name);
    }

    // The tornado: a funnel of two rings of six vertices, narrow at the ground and wide on top, the
    // top ring turning over four key frames.
    std::vector<AnimFaceDesc> faces;
    for (int k = 0; k < 6; k++) {
        // Vertices 0 to 5 are the ground ring and 6 to 11 the top. The % 6 closes the funnel: k =
        // 5 gives b0 5, b1 0, t0 11 and t1 6.
        u16 b0 = u16(k), b1 = u16((k + 1) % 6), t0 = u16(6 + k), t1 = u16(6 + (k + 1) % 6);
        const u16 tris[2][3] = { { b0, t0, b1 }, { b1, t0, t1 } };
        for (const auto& t : tris) {
            AnimFaceDesc f;
            f.n = 3;
            f.code = 0x34;
            for (int c = 0; c < 3; c++) {
                f.v[c] = t[c];
                f.light[c] = 160;
                f.uv[c][0] = u8(t[c] % 6 * 42), f.uv[c][1] = u8(t[c] < 6 ? 255 : 0);
            }
            f.texture = ice;
            faces.push_back(f);
        }
    }
    const i16 c1[3] = { -1024, 0, -1024 }, c2[3] = { 1024, 3072, 1024 };
    u32 firstVertex = u32(level.keyFrameVertices.size() / 3);
    u16 firstFrame = u16(level.keyFrames.size());
    level.animModels.push_back(mdw_AnimModel(12, c1, c2, faces, {}));
    const i16 ring[6][2] = { { 0, 1024 }, { 887, 512 }, { 887, -512 }, { 0, -1024 }, { -887, -512 }, { -887, 512 } };
    for (int frame = 0; frame < 4; frame++) {
        level.keyFrames.push_back({ u32(firstVertex + 12 * frame), 8 });
        for (int top = 0; top < 2; top++)
            for (int k = 0; k < 6; k++) {
                // Shifting the index by the frame number turns the top ring a sixth of a circle
                // per frame while the bottom ring stays still, which twists the sides. The bottom
                // ring must be written first to match the face indices.
                const i16* p = ring[(k + (top ? frame : 0)) % 6];
                int r = top ? 1 : 4;   // the bottom ring a quarter as wide
                level.keyFrameVertices.push_back(i16(p[0] / r));
                level.keyFrameVertices.push_back(i16(top ? 3072 : 0));
                level.keyFrameVertices.push_back(i16(p[1] / r));
            }
    }
    level.animSets.push_back({ "TWISTER", { { "TWISTER_TWIST", firstFrame, 4, 0 } } });
}

// The cellar's mother rat: a body box with a snout, two ears and a tail, standing on y 0 and
// facing -z; two marked points at the snout carry its bite sensors.
void mdw_AddMotherRat(LevelDesc& level)
{
    // Searches for STONE_A and adds it if the search runs off the end, so a level that has the
    // texture does not get it twice. Either way fur ends as a valid index, before the lambdas that
    // capture it run.
    u16 fur = 0;
    while (fur < level.textureNames.size() && level.textureNames[fur] != "STONE_A") fur++;
    if (fur == level.textureNames.size()) level.textureNames.push_back("STONE_A");
    auto quad = [&](u16 a, u16 b, u16 c, u16 d) {
        AnimFaceDesc f;
        f.n = 4;
        f.code = 0x3C;
        const u16 v[4] = { a, b, c, d };
        for (int k = 0; k < 4; k++) {
            f.v[k] = v[k];
            f.light[k] = 140;
            f.uv[k][0] = u8(k & 1 ? 255 : 0), f.uv[k][1] = u8(k & 2 ? 255 : 0);
        }
        f.texture = fur;
        return f;
    };
    auto tri = [&](u16 a, u16 b, u16 c) {
        // The fourth index is a filler: with n set to 3, mdw_AnimModel writes three indices and
        // three lights for the face.
        AnimFaceDesc f = quad(a, b, c, 0);
        f.n = 3;
        f.code = 0x34;
        return f;
    };
    // Box corners 0..7 (front four at -z), snout 8, ears 9 and 10, tail 11.
    const std::vector<AnimFaceDesc> faces = {
        quad(0, 1, 2, 3), quad(5, 4, 7, 6), quad(4, 0, 6, 2), quad(1, 5, 3, 7), quad(2, 3, 6, 7),
        quad(4, 5, 0, 1), tri(2, 3, 8),     tri(0, 2, 8),     tri(3, 1, 8),     tri(1, 0, 8),
        tri(2, 9, 3),     tri(2, 10, 3),    tri(4, 5, 11),    tri(6, 7, 11),
    };
    const i16 c1[3] = { -800, 0, -2400 }, c2[3] = { 800, 1500, 2800 };
    u32 firstVertex = u32(level.keyFrameVertices.size() / 3);
    u16 firstFrame = u16(level.keyFrames.size());
    level.animModels.push_back(mdw_AnimModel(12, c1, c2, faces, {}));
    // One key frame: the body's height, how far the snout reaches and how far the whole sinks.
    auto frame = [&](int top, int snout, int sink, u16 event) {
        // The number of frames this rat has so far, times its 12 vertices, gives the offset. The
        // size is read before push_back grows the list, so the first frame starts at firstVertex
        // itself.
        level.keyFrames.push_back({ u32(firstVertex + 12 * (level.keyFrames.size() - firstFrame)), 680, event });
        const i16 body[8][3] = { { -800, 0, -900 }, { 800, 0, -900 }, { -800, 1200, -900 }, { 800, 1200, -900 },
                                 { -800, 0, 1300 }, { 800, 0, 1300 }, { -800, 1200, 1300 }, { 800, 1200, 1300 } };
        auto put = [&](int x, int y, int z) {
            level.keyFrameVertices.push_back(i16(x));
            // Sinking stops at the ground: in the first DEATH frame a top of 1000 ends at 700, and
            // in the DEAD frame the sink of 1000 exceeds every height, so the whole shape lies
            // flat at y 0.
            level.keyFrameVertices.push_back(i16(y > sink ? y - sink : 0));
            level.keyFrameVertices.push_back(i16(z));
        };
        // The 1200 in the table just marks an upper corner, whose real height is top. The order of
        // these puts must match the vertex numbers the faces use.
        for (const auto& b : body) put(b[0], b[1] == 0 ? 0 : top, b[2]);
        put(0, 500, -snout);
        put(-400, top + 300, -800), put(400, top + 300, -800);
        put(0, 300, 2800);
    };
    // The frames enter the level in the order of these calls, the comma running them left to
    // right, and the start numbers in the set below rely on it.
    frame(1200, 1900, 0, 0), frame(1260, 1900, 0, 0);   // STAND, breathing
    frame(1200, 2000, 0, 0), frame(1300, 2200, 0, 0), frame(1300, 2500, 0, 2), frame(1250, 2400, 0, 3),
        frame(1200, 2000, 0, 0);                           // ATTACK: the bite, then the snort
    frame(1100, 1700, 0, 0), frame(1200, 1900, 0, 0);      // HIT
    frame(1000, 1900, 300, 0), frame(700, 1900, 700, 0);   // DEATH
    frame(400, 1900, 1000, 0);                             // DEAD
    auto at = [&](int i) { return u16(firstFrame + i); };
    // Starts and lengths cover the twelve frames without a gap: 0-1, 2-6, 7-8, 9-10 and 11. STAND
    // repeats, ATTACK and HIT return to it, and DEATH leads to index 4, DEAD, which stops. An
    // extra frame above shifts every later start.
    ModelAnimSetDesc set{ "MOTHERRAT",
                          { { "STAND", at(0), 2, 0 },
                            { "ATTACK", at(2), 5, 0 },
                            { "HIT", at(7), 2, 0 },
                            { "DEATH", at(9), 2, 4 },
                            { "DEAD", at(11), 1, MODEL_ANIM_STOP } },
                          { { -300, 600, -1900, 1 }, { 300, 600, -1900, 1 }, { 0, 1200, 0, 0 } } };
    level.animSets.push_back(set);
}

// Gives each name a single key frame, with the duration left to AnimBoxDesc, and hands over to
// mdw_AddAnimatedBoxFrames; the order of the names becomes the order in the set.
void mdw_AddAnimatedBox(LevelDesc& level, const char* setName, i16 half, i16 height,
                        const std::vector<const char*>& anims)
{
    std::vector<AnimBoxDesc> one;
    for (const char* a : anims) one.push_back({ a, 1 });
    mdw_AddAnimatedBoxFrames(level, setName, half, height, one);
}

void mdw_AddAnimatedBoxFrames(LevelDesc& level, const char* setName, i16 half, i16 height,
                              const std::vector<AnimBoxDesc>& anims, const std::vector<u16>& vertexFlags)
{
    u16 texture = 0;
    while (texture < level.textureNames.size() && level.textureNames[texture] != "STONE_A") texture++;
    if (texture == level.textureNames.size()) level.textureNames.push_back("STONE_A");
    // Vertices 0-3 the bottom ring, 4-7 the top; four sides and the top as quads.
    const u16 sides[5][4] = { { 0, 1, 4, 5 }, { 1, 2, 5, 6 }, { 2, 3, 6, 7 }, { 3, 0, 7, 4 }, { 4, 5, 7, 6 } };
    std::vector<AnimFaceDesc> faces;
    // A side lists its bottom edge and then its top edge. The lid names 7 before 6 because the
    // ring runs round the box while a quad wants strip order.
    for (const auto& s : sides) {
        AnimFaceDesc f;
        f.n = 4;
        f.code = 0x3C;
        for (int k = 0; k < 4; k++) {
            f.v[k] = s[k];
            f.light[k] = 140;
            f.uv[k][0] = u8(k & 1 ? 255 : 0), f.uv[k][1] = u8(k & 2 ? 255 : 0);
        }
        f.texture = texture;
        faces.push_back(f);
    }
    const i16 c1[3] = { i16(-half), 0, i16(-half) }, c2[3] = { half, height, half };
    level.animModels.push_back(mdw_AnimModel(8, c1, c2, faces, vertexFlags));
    // The box a little lower in each animation and each of its key frames.
    ModelAnimSetDesc set{ setName, {} };
    // Not reset between animations: with height 1024 and animations of 2 and 1 frames, the tops
    // are 1024, 960 and 896. Keep the total of all frames at height / 64 or fewer so that the top
    // stays above the ground.
    int step = 0;
    for (size_t a = 0; a < anims.size(); a++) {
        // The list's size is this animation's first frame, so the entry has to be made before its
        // frames are pushed. Naming its own index a as the next one makes the animation repeat.
        set.anims.push_back({ anims[a].name, u16(level.keyFrames.size()), anims[a].frames, u16(a) });
        for (int f = 0; f < anims[a].frames; f++, step++) {
            const u32 firstVertex = u32(level.keyFrameVertices.size() / 3);
            level.keyFrames.push_back({ firstVertex, anims[a].duration });
            const i16 top = i16(height - 64 * step);
            const i16 ring[4][2] = {
                { i16(-half), i16(-half) }, { half, i16(-half) }, { half, half }, { i16(-half), half }
            };
            for (int y = 0; y < 2; y++)
                for (const auto& p : ring) {
                    level.keyFrameVertices.push_back(p[0]);
                    level.keyFrameVertices.push_back(y ? top : i16(0));
                    level.keyFrameVertices.push_back(p[1]);
                }
        }
    }
    level.animSets.push_back(set);
}

// The vertex capture the fights' draw hooks share: the marked vertices of a model in model order, and
// each listed vertex turned and moved by the transform unit's matrix into its world point.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/transform.h"
#include "regions/common/region.h"
#include "render/model.h"
#include "world/object.h"

namespace {

// An animated model of eight vertices with their flag words behind it.
struct FlaggedModel {
    AnimModel model;
    u16 flags[8];
};

class VertexCaptureTest : public ::testing::Test {
protected:
    FlaggedModel m{};
    GameObject obj{};
    AnimModel* saved = nullptr;
    void SetUp() override
    {
        m.model.vertexCount = 8;
        m.model.vertexFlags = u32(offsetof(FlaggedModel, flags));
        const u16 flags[8] = { 0, 0x10, 0, 0x110, 0x8, 0x10, 0, 0x10 };
        std::memcpy(m.flags, flags, sizeof flags);
        saved = gAnimModels[5];
        gAnimModels[5] = &m.model;
        obj.kind = okd_ANIMATED;
        obj.visual.animated.model = 5;
    }
    void TearDown() override
    {
        gAnimModels[5] = saved;
        rgn_SetVertexCapture(nullptr);
    }
};

TEST_F(VertexCaptureTest, FindsTheMarkedVerticesInModelOrderUpToItsMaximum)
{
    VertexCapture c{};
    EXPECT_EQ(rgn_FindMarkedVertices(&c, 5, 0x10, 3, 2048), 3);
    EXPECT_EQ(c.indices[0], 1);
    EXPECT_EQ(c.indices[1], 3);
    EXPECT_EQ(c.indices[2], 5);
    EXPECT_EQ(c.points[0][1], 2048);
    EXPECT_EQ(rgn_FindMarkedVertices(&c, 6, 0x10, 4, 0), 0) << "no model";
}

// A quarter turn about y and a move: (x, y, z) becomes (z, y, -x) plus the translation; a listed
// vertex the model lacks keeps its point.
TEST_F(VertexCaptureTest, TurnsAndMovesEachListedVertexIntoItsPoint)
{
    VertexCapture c{};
    c.count = 2;
    c.indices[0] = 2;
    c.indices[1] = 9;
    c.points[1][0] = c.points[1][1] = c.points[1][2] = 77;
    rgn_SetVertexCapture(&c);
    Matrix& R = gTransformUnit.R;
    const Matrix saved = R;
    R = {};
    R.m[2] = 4096, R.m[4] = 4096, R.m[6] = -4096;
    R.t[0] = 10000, R.t[1] = 2000, R.t[2] = 30000;
    ShortVector v[8] = {};
    v[2] = { 100, 200, 300, 0 };
    frs_CaptureVertexPoints(&obj, v);
    R = saved;
    EXPECT_EQ(c.points[0][0], 10300);
    EXPECT_EQ(c.points[0][1], 2200);
    EXPECT_EQ(c.points[0][2], 29900);
    EXPECT_EQ(c.points[1][0], 77);
    frs_CaptureVertexPoints(nullptr, v);   // no object, no capture: nothing happens
    rgn_SetVertexCapture(nullptr);
    frs_CaptureVertexPoints(&obj, v);
}

}   // namespace

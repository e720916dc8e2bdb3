// Whether a loaded rigid model glows: every face additive and semi-transparent, so that an object of
// it whose colour is blanked (an open plasma field or door) adds nothing to the picture.
#pragma once

#include <gtest/gtest.h>

#include "platform/drawlist.h"
#include "platform/packet.h"
#include "render/model.h"

inline void rgnt_ExpectGlowingModel(const char* name)
{
    const u16 id = ren_FindModel(name);
    ASSERT_NE(id, ren_FindModel("NO SUCH MODEL")) << name;
    const RigidModel* m = gRigidModels[id];
    ASSERT_NE(m, nullptr) << name;
    ASSERT_GT(m->triCount + m->quadCount, 0) << name;
    const u8* base = reinterpret_cast<const u8*>(m);
    auto expect = [name](const MeshVertex* v, u16 page, int i) {
        EXPECT_TRUE(v[0].extra & prm_SEMI) << name << " face " << i;
        EXPECT_EQ(v[1].extra & mff_BLEND, blend_ADD) << name << " face " << i;
        EXPECT_EQ((page >> 5) & 3, blend_ADD) << name << " face " << i;
    };
    const auto* tris = reinterpret_cast<const MeshTri*>(base + m->tris);
    const auto* quads = reinterpret_cast<const MeshQuad*>(base + m->quads);
    for (int i = 0; i < m->triCount; i++) expect(tris[i].verts, tris[i].page, i);
    for (int i = 0; i < m->quadCount; i++) expect(quads[i].verts, quads[i].page, m->triCount + i);
}

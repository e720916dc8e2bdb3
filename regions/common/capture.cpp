// regions/common/capture.cpp — the vertex capture that the fights' draw hooks share: chosen vertices
// of the drawn model, turned and moved by the transform unit's model matrix into world points.
#include "foundation/transform.h"
#include "regions/common/region.h"
#include "render/model.h"
#include "world/object.h"

VertexCapture* gVertexCapture;

void rgn_SetVertexCapture(VertexCapture* capture) { gVertexCapture = capture; }

int rgn_FindMarkedVertices(VertexCapture* capture, int model, u16 bits, int max, i32 start)
{
    if (!capture) return 0;
    capture->count = 0;
    if (max > CAPTURE_VERTICES) max = CAPTURE_VERTICES;
    for (auto& p : capture->points) p[0] = p[1] = p[2] = start;
    if (model < 0 || model >= ANIM_MODEL_TABLE_SIZE || !gAnimModels[model]) return 0;
    const AnimModel* m = gAnimModels[model];
    const u8* flags = reinterpret_cast<const u8*>(m) + m->vertexFlags;
    for (int k = 0; k < m->vertexCount && capture->count < max; k++) {
        const u16 word = u16(flags[2 * k] | flags[2 * k + 1] << 8);
        if (word & bits) capture->indices[capture->count++] = u16(k);
    }
    return capture->count;
}

void frs_CaptureVertexPoints(GameObject* obj, const ShortVector* vertices)
{
    VertexCapture* c = gVertexCapture;
    if (!obj || !vertices || !c || obj->kind != okd_ANIMATED) return;
    const int model = obj->visual.animated.model;
    if (model < 0 || model >= ANIM_MODEL_TABLE_SIZE || !gAnimModels[model]) return;
    const int vertexCount = gAnimModels[model]->vertexCount;
    const Matrix& m = gTransformUnit.R;
    for (int i = 0; i < c->count && i < CAPTURE_VERTICES; i++) {
        // A list from another model may name a vertex this one lacks: its point stays.
        if (c->indices[i] >= vertexCount) continue;
        const ShortVector& v = vertices[c->indices[i]];
        for (int r = 0; r < 3; r++) {
            const i64 p = i64(m.m[3 * r]) * v.x + i64(m.m[3 * r + 1]) * v.y + i64(m.m[3 * r + 2]) * v.z;
            c->points[i][r] = i32((p >> 12) + m.t[r]);
        }
    }
}

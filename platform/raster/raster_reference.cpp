// The reference rasterizer: one pixel centre at a time (one sample plane at a time when
// multisampled), edge functions and interpolants evaluated exactly, then depth test,
// colour pipeline, blending and the pixel store.

#include "raster/raster_internal.h"

// Texel positions go to fixed point before a filter is chosen, so point and linear sampling start
// from the same fu and fv. The minify flag picks between the stage's two filters, and x and y are
// then mapped by the address mode separately.
uint32_t raster_sample(const RasterState* state, bool minify, double u, double v) {
    const RasterSurface* tex = state->texture;
    // With no texture bound every channel reads 255, the same value raster_shade starts from when
    // the draw uses no texture.
    if (!tex) return 0xFFFFFFFFu;
    const RasterStage& s = state->stage[0];
    int64_t fu = raster_texel_fixed(u, tex->width);
    int64_t fv = raster_texel_fixed(v, tex->height);
    uint32_t filter = minify ? s.minFilter : s.magFilter;
    // Any filter value other than LINEAR ends up here and reads a single texel.
    if (filter != RASTER_TEXF_LINEAR) {
        int x = raster_address(raster_point_texel(fu), tex->width, s.addressU);
        int y = raster_address(raster_point_texel(fv), tex->height, s.addressV);
        return raster_read_pixel(tex, x, y);
    }
    int64_t iu, iv;
    int wu, wv;
    raster_bilinear_texel(fu, &iu, &wu);
    raster_bilinear_texel(fv, &iv, &wv);
    // Each neighbour is addressed on its own: in a texture 4 texels wide, iu = 3 is inside but iu
    // + 1 = 4 is not, and must be mapped before it is read.
    int x0 = raster_address(iu, tex->width, s.addressU);
    int x1 = raster_address(iu + 1, tex->width, s.addressU);
    int y0 = raster_address(iv, tex->height, s.addressV);
    int y1 = raster_address(iv + 1, tex->height, s.addressV);
    return raster_bilinear(raster_read_pixel(tex, x0, y0), raster_read_pixel(tex, x1, y0),
                           raster_read_pixel(tex, x0, y1), raster_read_pixel(tex, x1, y1), wu, wv);
}

static uint32_t ref_argument(uint32_t arg, uint32_t diffuse, uint32_t specular, uint32_t texel,
                             uint32_t factor) {
    switch (arg) {
    case RASTER_TA_TEXTURE:  return texel;
    case RASTER_TA_TFACTOR:  return factor;
    case RASTER_TA_SPECULAR: return specular;
    default:              return diffuse;   // DIFFUSE, and CURRENT in the first stage
    }
}

// Whatever is not one of the two selects modulates, DISABLE included, so raster_combine has to
// test for DISABLE before calling.
static uint32_t ref_operation(uint32_t op, uint32_t a1, uint32_t a2) {
    switch (op) {
    case RASTER_TOP_SELECTARG1: return a1;
    case RASTER_TOP_SELECTARG2: return a2;
    default: return raster_modulate(a1, a2);
    }
}

// Interpolates diffuse, specular and texture coordinates from the edge weights over the triangle's
// area, then leaves the rest to raster_combine. Attributes marked constant take vertex 0's colour
// without interpolation.
uint32_t raster_shade(const RasterDraw* draw, const RasterTriangle* tri, int64_t w0, int64_t w1,
                      int64_t w2) {
    uint32_t diffuse = tri->constantDiffuse
                           ? tri->diffuse[0]
                           : raster_interp_color(w0, w1, w2, tri->area, tri->diffuse[0],
                                                 tri->diffuse[1], tri->diffuse[2]);
    uint32_t specular = tri->constantSpecular
                            ? tri->specular[0]
                            : raster_interp_color(w0, w1, w2, tri->area, tri->specular[0],
                                                  tri->specular[1], tri->specular[2]);
    uint32_t texel = 0xFFFFFFFFu;
    if (draw->usesTexture) {
        double u = raster_interp_float(w0, w1, w2, tri->area, tri->u[0], tri->u[1], tri->u[2]);
        double v = raster_interp_float(w0, w1, w2, tri->area, tri->v[0], tri->v[1], tri->v[2]);
        texel = raster_sample(draw->state, tri->minify, u, v);
    }
    return raster_combine(draw->state, diffuse, specular, texel);
}

// The order is fixed: texture stage, specular add, fog, pack. Alpha is settled by the stage alone;
// specular and fog change only red, green and blue.
uint32_t raster_combine(const RasterState* state, uint32_t diffuse, uint32_t specular, uint32_t texel) {
    const RasterStage& s = state->stage[0];
    uint32_t color = diffuse;
    if (s.colorOp != RASTER_TOP_DISABLE) {
        uint32_t f = state->textureFactor;
        uint32_t rgb = ref_operation(s.colorOp, ref_argument(s.colorArg1, diffuse, specular, texel, f),
                                     ref_argument(s.colorArg2, diffuse, specular, texel, f));
        // With alphaOp disabled the diffuse alpha passes through. A disabled colorOp skips the
        // whole stage, so alphaOp then has no effect either.
        uint32_t alpha = diffuse;
        if (s.alphaOp != RASTER_TOP_DISABLE)
            alpha = ref_operation(s.alphaOp, ref_argument(s.alphaArg1, diffuse, specular, texel, f),
                                  ref_argument(s.alphaArg2, diffuse, specular, texel, f));
        // Both operations give four channels and only the wanted ones are kept: rgb 0x80112233
        // with alpha 0x40FFFFFF gives 0x40112233.
        color = (rgb & 0x00FFFFFFu) | (alpha & 0xFF000000u);
    }

    int a = raster_channel(color, 24);
    int r = raster_channel(color, 16);
    int g = raster_channel(color, 8);
    int b = raster_channel(color, 0);
    if (state->specularEnable) {
        // The sum can leave the byte range (200 + 100 = 300), so it is saturated before fog uses
        // it.
        r = raster_saturate(r + raster_channel(specular, 16));
        g = raster_saturate(g + raster_channel(specular, 8));
        b = raster_saturate(b + raster_channel(specular, 0));
    }
    if (state->fogEnable) {
        // Pre-transformed vertices carry their fog factor in the specular alpha:
        // 255 keeps the colour, 0 gives the fog colour.
        int f = raster_channel(specular, 24);
        uint32_t fog = state->fogColor;
        // The two weights add up to 255: f = 51 leaves a fifth of the colour and takes four fifths
        // (204) from the fog.
        r = raster_mul255(r, f) + raster_mul255(raster_channel(fog, 16), 255 - f);
        g = raster_mul255(g, f) + raster_mul255(raster_channel(fog, 8), 255 - f);
        b = raster_mul255(b, f) + raster_mul255(raster_channel(fog, 0), 255 - f);
        r = raster_saturate(r);
        g = raster_saturate(g);
        b = raster_saturate(b);
    }
    return raster_pack(a, r, g, b);
}

// Draws into one sample plane only, the one named by tri->sample. The bounds minX..maxX and
// minY..maxY are inclusive.
void raster_reference_triangle(const RasterDraw* draw, const RasterTriangle* tri) {
    const RasterState* state = draw->state;
    RasterTarget* target = draw->target;
    RasterSurface colorPlane = draw->colorPlane[tri->sample];
    RasterSurface depthPlane = draw->depthPlane[tri->sample];
    RasterSurface* color = &colorPlane;
    RasterSurface* depth = &depthPlane;
    RasterSceneBuffer* scene = target->scene;
    bool blend = state->alphaBlendEnable != 0;
    bool dither = state->ditherEnable != 0;
    // Clipping needs z even when the depth test is off.
    bool needZ = draw->depthTest || state->clipping;
    uint64_t fragments = 0;
    for (int py = tri->minY; py <= tri->maxY; ++py) {
        // Skip the parts of the row that no edge can accept; each centre is still tested.
        int64_t x0 = tri->minX, x1 = tri->maxX;
        for (const RasterEdge& e : tri->edge) raster_edge_row_span(e, py, &x0, &x1);
        if (x0 > x1) continue;
        // The edge functions are evaluated in full once per row, at the first centre of the span;
        // from there they are stepped.
        int64_t w0 = raster_edge_eval(tri->edge[0], (int)x0, py);
        int64_t w1 = raster_edge_eval(tri->edge[1], (int)x0, py);
        int64_t w2 = raster_edge_eval(tri->edge[2], (int)x0, py);
        // The weights advance in the loop header so that a continue for a rejected pixel still
        // moves them on. Stepping them in the body would leave them behind px after the first
        // rejection.
        for (int px = (int)x0; px <= (int)x1;
             ++px, w0 += tri->edge[0].a, w1 += tri->edge[1].a, w2 += tri->edge[2].a) {
            if (!raster_edge_inside(tri->edge[0], w0) || !raster_edge_inside(tri->edge[1], w1) ||
                !raster_edge_inside(tri->edge[2], w2))
                continue;
            // Counted before the depth range and depth tests, so covered pixels that those reject
            // are included.
            ++fragments;
            uint32_t zValue = 0;
            if (needZ) {
                double z = raster_interp_float(w0, w1, w2, tri->area, tri->z[0], tri->z[1], tri->z[2]);
                // A pixel outside the depth range is dropped, not clamped; exactly 0 and 1 are
                // kept.
                if (state->clipping && (z < 0.0 || z > 1.0)) continue;
                if (draw->depthTest) {
                    // The comparison is between values at the depth buffer's precision, so two
                    // depths that convert to the same value count as equal.
                    zValue = raster_depth_value(z, draw->depthBits);
                    if (!raster_compare(state->zFunc, zValue, raster_read_depth(depth, px, py))) continue;
                }
            }
            // Depth above uses the weights as they are, while shading uses them less shadeShift. A
            // constant shade skips the interpolation altogether.
            uint32_t src = tri->constantShade ? tri->shade
                                              : raster_shade(draw, tri, w0 - tri->shadeShift[0],
                                                             w1 - tri->shadeShift[1], w2 - tri->shadeShift[2]);
            uint32_t* cell = nullptr;
            // A cell means the colour lives in the scene buffer; a null cell sends the read and
            // the write below to the colour plane. The tile must be loaded first, or blending
            // would read stale contents.
            if (draw->sceneStore) {
                // A tile comes from the target the first time the scene touches it.
                if (!scene->tileLoaded[(size_t)(py / RASTER_TILE_SIZE) * scene->tilesX + px / RASTER_TILE_SIZE])
                    raster_scene_load_rect(target, px, py, px + 1, py + 1);
                cell = raster_scene_pixel(scene, tri->sample, px, py);
            }
            uint32_t out = src;
            if (blend) {
                uint32_t dst = cell ? *cell : raster_read_pixel(color, px, py);
                // A target without alpha blends as if its alpha were 255, whatever the read
                // returned.
                if (!draw->targetHasAlpha) dst |= 0xFF000000u;
                out = raster_blend(src, dst, state->srcBlend, state->destBlend, state->blendOp);
            }
            // Dithering applies only on the direct path; the scene buffer takes the full 32-bit
            // colour.
            if (cell) *cell = out;
            else raster_write_pixel(color, px, py, out, dither);
            // zValue is computed only under the depth test, so without the test nothing may be
            // written, even with zWriteEnable set.
            if (draw->depthTest && state->zWriteEnable) raster_write_depth(depth, px, py, zValue);
        }
    }
    raster_stats().fragments += fragments;
}

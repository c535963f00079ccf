// The demonstration's triangle scene drawn by the system's CPU OpenGL driver, as the peer our
// rasterizer is measured against: EGL on the surfaceless platform, a desktop GL context, an
// offscreen framebuffer in RGB565 or RGBA8, ONE/ONE blending, dithering on, and glFinish
// after every frame, so each frame is timed to the last pixel.
//
//   bench-llvmpipe --size=WxH --bpp=16|32 [--threads=N] [--frames=F]
//
// Prints one line on stdout:
//   llvmpipe WxHxBPP threads=N frames=F ms_per_frame=X fragments_per_frame=K renderer=...
// and exits with status 1 and a message on stderr when the driver is not the CPU one or
// cannot run. Frame k shows the scene at animation time (k + 1)/60 s, as bench-device draws it.

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "demo_scene.h"

namespace {

struct PeerOptions {
    int width = 640;
    int height = 480;
    int bpp = 32;
    int threads = 1;
    int frames = 120;
};

// The GL entry points past OpenGL 1.1, looked up through EGL.
struct GlExtensions {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
    PFNGLGENQUERIESPROC genQueries;
    PFNGLBEGINQUERYPROC beginQuery;
    PFNGLENDQUERYPROC endQuery;
    PFNGLGETQUERYOBJECTUI64VPROC getQueryObjectui64v;
};

bool fail(const char* message) {
    std::fprintf(stderr, "bench-llvmpipe: %s\n", message);
    return false;
}

bool parse_options(int argc, char** argv, PeerOptions* options) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        char tail = 0;
        if (std::sscanf(arg, "--size=%dx%d%c", &options->width, &options->height, &tail) == 2) continue;
        if (std::sscanf(arg, "--bpp=%d%c", &options->bpp, &tail) == 1) continue;
        if (std::sscanf(arg, "--threads=%d%c", &options->threads, &tail) == 1) continue;
        if (std::sscanf(arg, "--frames=%d%c", &options->frames, &tail) == 1) continue;
        std::fprintf(stderr, "bench-llvmpipe: unknown option %s\n", arg);
        return false;
    }
    if (options->width < 1 || options->height < 1 || options->width > 8192 || options->height > 8192 ||
        (options->bpp != 16 && options->bpp != 32) || options->threads < 0 || options->threads > 64 ||
        options->frames < 1) {
        return fail("usage: bench-llvmpipe --size=WxH --bpp=16|32 [--threads=N] [--frames=F]");
    }
    return true;
}

template <typename Proc>
bool look_up(const char* name, Proc* proc) {
    *proc = reinterpret_cast<Proc>(eglGetProcAddress(name));
    if (*proc == nullptr) {
        std::fprintf(stderr, "bench-llvmpipe: the driver has no %s\n", name);
        return false;
    }
    return true;
}

bool look_up_extensions(GlExtensions* gl) {
    return look_up("glGenFramebuffers", &gl->genFramebuffers) &&
           look_up("glBindFramebuffer", &gl->bindFramebuffer) &&
           look_up("glGenRenderbuffers", &gl->genRenderbuffers) &&
           look_up("glBindRenderbuffer", &gl->bindRenderbuffer) &&
           look_up("glRenderbufferStorage", &gl->renderbufferStorage) &&
           look_up("glFramebufferRenderbuffer", &gl->framebufferRenderbuffer) &&
           look_up("glCheckFramebufferStatus", &gl->checkFramebufferStatus) &&
           look_up("glGenQueries", &gl->genQueries) && look_up("glBeginQuery", &gl->beginQuery) &&
           look_up("glEndQuery", &gl->endQuery) && look_up("glGetQueryObjectui64v", &gl->getQueryObjectui64v);
}

// A current desktop GL context on the surfaceless platform, without any window system.
bool make_context(EGLDisplay* display) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) return fail("EGL has no eglGetPlatformDisplayEXT");
    *display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (*display == EGL_NO_DISPLAY || !eglInitialize(*display, &major, &minor)) {
        return fail("the surfaceless EGL platform is not available");
    }
    if (!eglBindAPI(EGL_OPENGL_API)) return fail("EGL cannot bind desktop OpenGL");
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(*display, configAttributes, &config, 1, &count) || count < 1) {
        return fail("EGL offers no desktop OpenGL configuration");
    }
    EGLContext context = eglCreateContext(*display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) return fail("EGL cannot create a desktop OpenGL context");
    if (!eglMakeCurrent(*display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        return fail("EGL cannot make a context current without a surface");
    }
    return true;
}

// The offscreen colour buffer of the benchmark's size and depth, bound for drawing.
bool make_framebuffer(const GlExtensions& gl, const PeerOptions& options) {
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;
    gl.genFramebuffers(1, &framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.genRenderbuffers(1, &renderbuffer);
    gl.bindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    gl.renderbufferStorage(GL_RENDERBUFFER, options.bpp == 16 ? GL_RGB565 : GL_RGBA8, options.width,
                           options.height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        return fail("the offscreen framebuffer is incomplete");
    }
    return true;
}

// Fixed-function state: pixel coordinates with pixel centres at integers (GL puts them at
// half-integers), additive blending, the dither, no depth test.
void set_scene_state(const PeerOptions& options) {
    glViewport(0, 0, options.width, options.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, options.width - 0.5, options.height - 0.5, -0.5, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_DITHER);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
}

// Clears and draws frame `frame` of the scene from client memory, as DrawPrimitiveUP does.
void draw_frame(const PeerOptions& options, int frame) {
    RasterVertex vertices[3 * DEMO_SCENE_TRIANGLES];
    demo_scene_vertices(float(frame + 1) / 60.0f, options.width, options.height, vertices);
    GLfloat positions[3 * DEMO_SCENE_TRIANGLES][2];
    GLubyte colors[3 * DEMO_SCENE_TRIANGLES][4];
    for (int i = 0; i < 3 * DEMO_SCENE_TRIANGLES; ++i) {
        positions[i][0] = vertices[i].x;
        positions[i][1] = vertices[i].y;
        const uint32_t argb = vertices[i].diffuse;
        colors[i][0] = GLubyte(argb >> 16);
        colors[i][1] = GLubyte(argb >> 8);
        colors[i][2] = GLubyte(argb);
        colors[i][3] = GLubyte(argb >> 24);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glVertexPointer(2, GL_FLOAT, 0, positions);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
    glDrawArrays(GL_TRIANGLES, 0, 3 * DEMO_SCENE_TRIANGLES);
}

// The fragments the driver shades per frame on average over the timed frames, counted in
// a separate pass so the query does not weigh on the timing.
uint64_t fragments_per_frame(const GlExtensions& gl, const PeerOptions& options) {
    GLuint query = 0;
    gl.genQueries(1, &query);
    uint64_t total = 0;
    for (int frame = 0; frame < options.frames; ++frame) {
        gl.beginQuery(GL_SAMPLES_PASSED, query);
        draw_frame(options, frame);
        gl.endQuery(GL_SAMPLES_PASSED);
        GLuint64 samples = 0;
        gl.getQueryObjectui64v(query, GL_QUERY_RESULT, &samples);
        total += samples;
    }
    return total / uint64_t(options.frames);
}

} // namespace

int main(int argc, char** argv) {
    PeerOptions options;
    if (!parse_options(argc, argv, &options)) return 1;
    // The driver reads these when it loads: the CPU driver, with the requested worker count.
    setenv("LP_NUM_THREADS", std::to_string(options.threads).c_str(), 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);

    EGLDisplay display = EGL_NO_DISPLAY;
    GlExtensions gl{};
    if (!make_context(&display) || !look_up_extensions(&gl) || !make_framebuffer(gl, options)) return 1;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer == nullptr || std::strstr(renderer, "llvmpipe") == nullptr) {
        std::fprintf(stderr, "bench-llvmpipe: the renderer is \"%s\", not llvmpipe\n", renderer ? renderer : "");
        return 1;
    }
    set_scene_state(options);

    const uint64_t fragments = fragments_per_frame(gl, options);
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < options.frames; ++frame) {
        draw_frame(options, frame);
        glFinish();
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    if (glGetError() != GL_NO_ERROR) {
        std::fprintf(stderr, "bench-llvmpipe: the driver reported an error while drawing\n");
        return 1;
    }
    std::printf("llvmpipe %dx%dx%d threads=%d frames=%d ms_per_frame=%.3f fragments_per_frame=%llu renderer=%s\n",
                options.width, options.height, options.bpp, options.threads, options.frames,
                elapsed.count() / options.frames, (unsigned long long)fragments, renderer);
    eglTerminate(display);
    return 0;
}

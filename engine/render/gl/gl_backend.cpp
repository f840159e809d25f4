// The OpenGL 3.3 core backend: the only place with GL calls. Every camera draws into an
// offscreen frame (or its render texture); the frame is blitted to the window at the end,
// so hidden windows and screenshots read exactly what was drawn.
#include <epoxy/gl.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/platform/log.h"
#include "engine/platform/window.h"
#include "engine/render/gl/gl_shaders.h"
#include "engine/render/render_internal.h"

namespace engine {

namespace {

// The model matrix fills four attribute locations, 8 to 11, because one vertex attribute holds at
// most four floats. upload(const Mesh&) points all four at the instance buffer in each mesh's
// vertex array, so the surface and terrain vertex shaders must read the matrix from these
// locations.
constexpr GLuint kModelAttribute = 8;
// The capacity of the instance buffer in matrices. drawList ends a run at this length, so its
// glBufferSubData stays inside the storage: 1200 equal neighbours become draws of 512, 512 and 176
// instances.
constexpr int kMaxInstances = 512;
constexpr int kLowFlushDraws = 16;

// The GL side of a Texture or RenderTexture. The texture owns it through setGpu, so it can outlive
// the backend: alive is the flag shared with the backend, and once that is false the destructor
// leaves the names alone, as the context they belonged to may be gone. The framebuffer stays 0 for
// plain textures, and depth stays 0 for targets without depth bits.
struct GlTexture final : GpuResource {
  std::shared_ptr<bool> alive;
  const void* owner = nullptr;
  GLuint texture = 0, framebuffer = 0, depth = 0;
  Color mean = Color::white();  // of its pixels: the cheap ground's colour for a layer
  ~GlTexture() override {
    if (!alive || !*alive) return;
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (depth) glDeleteRenderbuffers(1, &depth);
    if (texture) glDeleteTextures(1, &texture);
  }
};

// The GL side of a Mesh: one vertex buffer with the attributes in sections, and one index buffer
// with the sub-meshes end to end. The mesh owns it, under the same alive rule as GlTexture.
struct GlMesh final : GpuResource {
  std::shared_ptr<bool> alive;
  const void* owner = nullptr;
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::vector<std::pair<std::size_t, std::size_t>> subMeshes;  // first index, count
  ~GlMesh() override {
    if (!alive || !*alive) return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
  }
};

// Returns the shader name even when compiling failed. The failure is logged here and then shows
// again in Program::build, where linking such a shader fails and build returns false.
GLuint compile(GLenum type, const std::string& source) {
  GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    spdlog::error("GL shader did not compile: {}", log);
  }
  return s;
}

// A linked program with the locations of its uniforms. A uniform the program lacks keeps location
// -1, which the glUniform calls ignore, so one setter such as setPassUniforms serves several
// different programs.
struct Program {
  GLuint id = 0;
  // Compared with the backend's passSerial_ in use(). Zero means no pass yet, as the serial is
  // raised to 1 before the first pass draws anything.
  std::uint64_t passSet = 0;  // the pass whose uniforms it holds
  GLint uViewProjection = -1, uCameraPos = -1, uToSun = -1, uSunColor = -1, uAmbient = -1, uZenith = -1, uHorizon = -1,
        uGround = -1, uFogMode = -1, uFogColor = -1, uFogParams = -1;
  GLint uColor = -1, uMainST = -1, uGloss = -1, uSpecular = -1, uReflection = -1, uUseFog = -1;
  GLint uTiles = -1, uDetailTile = -1, uInverseViewProjection = -1, uSunDisk = -1, uSunTint = -1, uSunSize = -1,
        uClouds = -1, uCloudColor = -1, uScreen = -1, uPixelLights = -1, uLayerColors = -1;

  bool build(const char* vertex, const char* fragment, bool common, const char* defines = "") {
    // GLSL wants the version directive before everything else, so the defines come right after it
    // and ahead of the shared code, where both can be tested by what follows.
    const std::string header = std::string("#version 330 core\n") + defines;
    const std::string shared = common ? std::string(gl::kCommon) : std::string();
    GLuint vs = compile(GL_VERTEX_SHADER, header + shared + vertex);
    GLuint fs = compile(GL_FRAGMENT_SHADER, header + shared + fragment);
    id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    // The linked program keeps the shaders attached, so GL only marks them here and frees them
    // together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048];
      glGetProgramInfoLog(id, sizeof log, nullptr, log);
      spdlog::error("GL program did not link: {}", log);
      return false;
    }
    auto at = [&](const char* name) { return glGetUniformLocation(id, name); };
    uViewProjection = at("uViewProjection"), uCameraPos = at("uCameraPos"), uToSun = at("uToSun");
    uSunColor = at("uSunColor"), uAmbient = at("uAmbient"), uZenith = at("uZenith"), uHorizon = at("uHorizon");
    uGround = at("uGround"), uFogMode = at("uFogMode"), uFogColor = at("uFogColor"), uFogParams = at("uFogParams");
    uColor = at("uColor"), uMainST = at("uMainST"), uGloss = at("uGloss");
    uSpecular = at("uSpecular"), uReflection = at("uReflection"), uUseFog = at("uUseFog");
    uTiles = at("uTiles"), uDetailTile = at("uDetailTile"), uInverseViewProjection = at("uInverseViewProjection");
    uSunDisk = at("uSunDisk"), uSunTint = at("uSunTint"), uSunSize = at("uSunSize"), uClouds = at("uClouds");
    uCloudColor = at("uCloudColor"), uScreen = at("uScreen"), uPixelLights = at("uPixelLights");
    uLayerColors = at("uLayerColors");
    // glUniform1i writes to the program in use, so it must be current before the samplers get
    // their units. The units are set once and hold for the program's life, so they must agree with
    // bindMaterial: splat map or main texture on 0, ground layers on 1 to 4, detail on 5,
    // reflection on 1.
    glUseProgram(id);
    const char* samplers[] = {"uMainTex", "uSplat", "uLayer0", "uLayer1", "uLayer2", "uLayer3", "uDetail", "uTexture", "uReflectionTex", "uCloudTex"};
    const int units[] = {0, 0, 1, 2, 3, 4, 5, 0, 1, 0};
    for (int i = 0; i < 10; ++i)
      if (GLint l = at(samplers[i]); l >= 0) glUniform1i(l, units[i]);
    return true;
  }
};

// The processor time of all the program's threads: under a software rasteriser the drawing's
// own work, which a busy machine hardly changes.
double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Timed passes: at each change of draw group it waits for the drawing so far and charges the
// time since the last change to the group that was drawing.
struct GroupClock {
  bool on = false;
  int group = 0;
  std::chrono::steady_clock::time_point mark;
  double cpuMark = 0;

  // Waits for earlier work first, so that drawing from before this pass is not charged to it. Time
  // counts for group 0 until to() names another group.
  void start(bool timed) {
    on = timed, group = 0;
    if (on) glFinish(), mark = std::chrono::steady_clock::now(), cpuMark = processSeconds();
  }
  // A call with the group already running returns at once, so drawList can call this for every run
  // of items and pay for a glFinish just where the group changes.
  void to(int next, BackendCounts& counts) {
    if (!on || next == group) return;
    stop(counts);
    group = next;
  }
  void stop(BackendCounts& counts) {
    if (!on) return;
    // GL queues commands and returns early. Without this wait the clock would measure the
    // recording of the draws and charge their execution to a later group.
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    const double cpu = processSeconds();
    counts.seconds[group] += std::chrono::duration<double>(now - mark).count();
    counts.cpuSeconds[group] += cpu - cpuMark;
    // Moving both marks forward lets the clock run on after a stop: to() stops the old group and
    // the next one starts from this moment, so no time is counted twice.
    mark = now, cpuMark = cpu;
  }
};

// An offscreen colour and depth target: the window's frame, or the smaller scene of a scaled
// preset.
struct FrameTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;

  // Replaces any earlier target and leaves the new framebuffer bound. The colour storage starts
  // undefined, so beginFrame clears it before use. Colour is a texture, while depth is a
  // renderbuffer because nothing samples it.
  void create(int w, int h) {
    destroy();
    width = w, height = h;
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) spdlog::error("the {}x{} frame buffer is incomplete", w, h);
  }
  // Zeroing the names and sizes matters as much as deleting: drawPass takes a zero fbo to mean
  // there is no scaled scene, and beginFrame sees the zero size as different and creates the
  // target again when it is needed.
  void destroy() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (depth) glDeleteRenderbuffers(1, &depth);
    if (color) glDeleteTextures(1, &color);
    fbo = depth = color = 0;
    width = height = 0;
  }
};

void setColor3(GLint location, Color c) {
  if (location >= 0) glUniform3f(location, c.r, c.g, c.b);
}

class GlBackend final : public RenderBackend {
public:
  // Makes no GL calls. init() must succeed before anything is drawn, and makeGlBackend sees to
  // that order.
  explicit GlBackend(Window& window) : window_(window), alive_(std::make_shared<bool>(true)) {}

  bool init() {
    window_.makeCurrent();
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
      spdlog::error("the renderer needs OpenGL 3.3 core; this context has version {}", epoxy_gl_version());
      return false;
    }
    spdlog::info("OpenGL {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                 reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // Shader mode 0 is built here in both lightings, so a surface shader that cannot build stops
    // the start instead of the first draw. The other modes wait until a material needs them. The
    // chain ends at the first program that fails.
    if (!built(0, false) || !built(0, true) ||
        !terrain_.build(gl::kTerrainVertex, gl::kTerrainFragment, true) ||
        !cheapTerrain_.build(gl::kTerrainVertex, gl::kTerrainFragment, true, "#define CHEAP_GROUND\n") || !sky_.build(gl::kSkyVertex, gl::kSkyFragment, true) ||
        !cheapSky_.build(gl::kSkyVertex, gl::kSkyFragment, true, "#define CHEAP_SKY\n") ||
        !ui_.build(gl::kUiVertex, gl::kUiFragment, false) || !flare_.build(gl::kFlareVertex, gl::kFlareFragment, false))
      return false;
    // The core profile refuses to draw without a vertex array bound, even when no attributes are
    // read. The sky draws its three vertices with this one.
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, kMaxInstances * sizeof(Matrix4x4), nullptr, GL_STREAM_DRAW);

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiIbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    // The index buffer binding is stored in the vertex array, so drawUi can refill the indices
    // with just uiVao_ bound. The GL_ARRAY_BUFFER binding is not stored there, which is why drawUi
    // binds uiVbo_ again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised, so each colour byte reaches the shader as 0 to 1: 255 becomes 1.0 and 51 becomes
    // 0.2.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, rgba)));

    glGenVertexArrays(1, &flareVao_);
    glGenBuffers(1, &flareVbo_);
    glBindVertexArray(flareVao_);
    glBindBuffer(GL_ARRAY_BUFFER, flareVbo_);
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
    // Eight floats per vertex: position (2), corner (2) and colour (4). drawFlares writes them in
    // this order and divides by 8 for the vertex count, so the three must change together.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    // One white pixel that bindTexture uses when there is no texture to bind, so a colour
    // multiplied by the sample stays as it is.
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Arrays a mesh lacks read these constants.
    glVertexAttrib3f(1, 0, 1, 0);
    // upload(const Mesh&) has no section for attribute 2, so meshes read this constant. Such
    // constants belong to the context and not to a vertex array, so setting them once here serves
    // every mesh.
    glVertexAttrib4f(2, 1, 0, 0, 1);
    glVertexAttrib4f(3, 1, 1, 1, 1);
    glVertexAttrib2f(4, 0, 0);
    // Software rasterisers may take minutes over one frame with anisotropic filtering (seen on
    // high at track 6's start): it is for graphics cards only.
    const std::string name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // These are names that software renderers give in the renderer string. When one matches,
    // maxAnisotropy_ stays 0 and the test for more than 1 in the texture upload leaves anisotropic
    // filtering off.
    const bool software = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
                          name.find("swrast") != std::string::npos;
    if (!software && epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
      glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy_);
    return true;
  }

  // The context must be current for the deletions to reach it. Names still zero, as after an
  // init() that failed early, are ignored by GL. Clearing the alive flag comes last and tells
  // textures and meshes that outlive the backend to make no GL calls in their own destructors.
  ~GlBackend() override {
    window_.makeCurrent();
    for (auto& lighting : surfaces_)
      for (Program& p : lighting)
        if (p.id) glDeleteProgram(p.id);
    glDeleteProgram(terrain_.id), glDeleteProgram(cheapTerrain_.id), glDeleteProgram(sky_.id), glDeleteProgram(cheapSky_.id);
    glDeleteProgram(ui_.id), glDeleteProgram(flare_.id);
    GLuint vaos[] = {emptyVao_, uiVao_, flareVao_};
    glDeleteVertexArrays(3, vaos);
    GLuint buffers[] = {instanceVbo_, uiVbo_, uiIbo_, flareVbo_};
    glDeleteBuffers(4, buffers);
    glDeleteTextures(1, &white_);
    if (clouds_) glDeleteTextures(1, &clouds_);
    frame_.destroy();
    scene_.destroy();
    *alive_ = false;
  }

  bool isNull() const override { return false; }
  // At least 1 by 1, so a window reporting zero size still gives a size a framebuffer can be made
  // with.
  void surfaceSize(int& width, int& height) const override {
    width = std::max(1, window_.width());
    height = std::max(1, window_.height());
  }

  // Gets the targets ready and clears them, and must come before the frame's passes. Targets are
  // made again just when their size changes. With a scale of 0.75 a 1280 x 720 frame gets a 960 x
  // 540 scene; the rounding keeps at least one pixel each way.
  void beginFrame(int width, int height, RenderQuality quality) override {
    quality_ = quality;
    if (width != frame_.width || height != frame_.height) frame_.create(width, height);
    const float scale = renderScale(quality);
    const int sw = std::max(1, int(std::lround(float(width) * scale))), sh = std::max(1, int(std::lround(float(height) * scale)));
    // A full-size preset gives the scene target up, and its zero fbo then sends window cameras
    // straight to frame_.
    if (scale >= 1) scene_.destroy();
    else if (sw != scene_.width || sh != scene_.height) scene_.create(sw, sh);
    // glClear obeys the scissor box and the depth mask, so both are reset here; otherwise state
    // left by earlier drawing could keep part of the target or its depth from being cleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    for (const FrameTarget* t : {&frame_, &scene_}) {
      if (!t->fbo) continue;
      glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
      glViewport(0, 0, t->width, t->height);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    sceneDrawn_ = false;
  }

  // The scaled scene onto the full-size frame, under the widgets.
  void resolveScene() {
    // drawUi and endFrame both call this. The flag lets the first call do the blit and turns the
    // second into nothing, because a second blit would cover the widgets already drawn on frame_.
    if (!sceneDrawn_) return;
    sceneDrawn_ = false;
    // The scissor box clips the destination of a blit too, so it must be off for the scene to fill
    // the frame.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_.fbo);
    glBlitFramebuffer(0, 0, scene_.width, scene_.height, 0, 0, frame_.width, frame_.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
  }

  // Draws one camera: choose the target, clear its viewport, then the opaque list, the sky, the
  // transparent list and the flares. beginFrame must have run, since the targets come from there.
  // The counts are for this pass alone.
  BackendCounts drawPass(const CameraPass& pass) override {
    BackendCounts counts;
    const Texture* target = pass.target;
    GLuint fbo = frame_.fbo;
    // Cameras that draw to the window draw the scaled scene when there is one.
    float scale = 1;
    if (target) {
      // The upload makes the render texture's framebuffer the first time a camera draws into it.
      // It may change the framebuffer binding as it does so, which is why the pass binds its own
      // fbo afterwards.
      GlTexture* t = upload(*target);
      fbo = t ? t->framebuffer : frame_.fbo;
    } else if (scene_.fbo) {
      fbo = scene_.fbo;
      // Taken from the real widths, after rounding, and used for both axes. With a 960 wide scene
      // for a 1280 wide frame it is 0.75, so a viewport starting at x 640 starts at 480 in the
      // scene.
      scale = float(scene_.width) / float(std::max(1, frame_.width));
      sceneDrawn_ = true;
    }
    // Remembered for the length of the pass, so that bindTexture and the mirror material can tell
    // when a texture is the one being drawn into; reading and writing the same texture is
    // undefined in GL.
    targetTexture_ = target;
    quality_ = pass.quality;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    const GLint x = GLint(pass.viewport.x * scale), y = GLint(pass.viewport.y * scale);
    const GLsizei w = std::max(1, int(pass.viewport.width * scale)), h = std::max(1, int(pass.viewport.height * scale));
    glViewport(x, y, w, h);
    // The viewport does not limit glClear but the scissor box does. With it, a camera that covers
    // part of the frame clears its own part and leaves its neighbours' pictures standing.
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLbitfield clear = 0;
    // Skybox clears the colour as well, so the background shows where no sky material is set. A
    // flag other than Skybox, SolidColor and Nothing clears depth alone, which keeps the picture
    // beneath it.
    if (pass.clear == CameraClearFlags::Skybox || pass.clear == CameraClearFlags::SolidColor) clear |= GL_COLOR_BUFFER_BIT;
    if (pass.clear != CameraClearFlags::Nothing) clear |= GL_DEPTH_BUFFER_BIT;
    glClearColor(pass.background.r, pass.background.g, pass.background.b, pass.background.a);
    // Started before the clear, so the clearing is charged to group 0.
    clock_.start(pass.timed);
    if (clear) glClear(clear);

    glEnable(GL_DEPTH_TEST);
    // Less-or-equal lets the sky pass at the far plane, where its depth equals the cleared value
    // of 1. A strict less would reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    // Clockwise triangles face the camera here. A mirrored view turns the winding round, so such a
    // pass sets invertCulling, or the back faces would be drawn in place of the front ones.
    glFrontFace(pass.invertCulling ? GL_CCW : GL_CW);
    pass_ = &pass;
    // A new serial makes the passSet of every program out of date, so use() loads this pass's
    // uniforms again on the first use of each.
    ++passSerial_;
    glDisable(GL_BLEND);
    drawList(pass.opaque, counts);
    // The sky after the opaque world, at the far plane: it shades only where nothing stands.
    clock_.to(0, counts);
    if (pass.sky) drawSky(pass), ++counts.drawCalls;
    glEnable(GL_BLEND);
    // Transparent surfaces are still tested against the opaque depth but do not write their own,
    // so a near one does not cut out those behind it. Writing is turned on again afterwards
    // because clearing depth needs it.
    glDepthMask(GL_FALSE);
    drawList(pass.transparent, counts);
    glDepthMask(GL_TRUE);
    // Flares have no group of their own: their time goes to whichever group the clock was last on.
    if (!pass.flares.empty()) drawFlares(pass), ++counts.drawCalls;
    clock_.to(0, counts);
    clock_.stop(counts);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    targetTexture_ = nullptr;
    // The pass belongs to the caller, so the pointer is dropped before returning. With it null,
    // use() loads no pass uniforms.
    pass_ = nullptr;
    return counts;
  }

  BackendCounts drawUi(const std::vector<UiDrawList>& lists, int width, int height, bool timed) override {
    BackendCounts counts;
    // Comes before the test for empty lists and before any widget, so the scaled scene lies
    // beneath the widgets.
    resolveScene();
    if (lists.empty()) return counts;
    clock_.start(timed);
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 x 0.5 =
    // 0.75. With the colour factors it would give 0.25 + 0.25 = 0.5, and the frame would turn less
    // opaque with each layer.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(ui_.id);
    glUniform2f(ui_.uScreen, float(width), float(height));
    glBindVertexArray(uiVao_);
    glActiveTexture(GL_TEXTURE0);
    for (const UiDrawList& list : lists) {
      if (list.vertices.empty() || list.indices.empty()) continue;
      glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.size() * sizeof(UiVertex)), list.vertices.data(), GL_STREAM_DRAW);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices.size() * sizeof(std::uint32_t)), list.indices.data(),
                   GL_STREAM_DRAW);
      for (std::size_t i = 0; i < list.commands.size(); ++i) {
        UiDrawCommand c = list.commands[i];
        // Drops a command whose indices run past the list, which would make GL read outside the
        // buffer: offset 90 with count 12 does not fit 100 indices. The sum is made in
        // std::size_t.
        if (c.indexCount == 0 || std::size_t(c.indexOffset) + c.indexCount > list.indices.size()) continue;
        // Neighbours that continue the index range with the same texture and clip: one draw.
        while (i + 1 < list.commands.size()) {
          const UiDrawCommand& n = list.commands[i + 1];
          if (!continuesDraw(c, n) || std::size_t(n.indexOffset) + n.indexCount > list.indices.size()) break;
          // c is a copy, so the caller's list is unchanged. Three joined commands of 6 indices
          // starting at 0, 6 and 12 become one draw of 18, and i moves past those taken in.
          c.indexCount += n.indexCount;
          ++i;
        }
        const int x0 = std::max(0, int(c.clip.x)), y0 = std::max(0, int(c.clip.y));
        // Adding 0.999 before the cut to int rounds a fractional edge outwards, while a whole one
        // stays. A clip from 10.5 with width 20.25 ends at 30.75 and gives 31, and its left edge
        // is cut down to 10.
        const int x1 = std::min(width, int(c.clip.x + c.clip.width + 0.999f));
        const int y1 = std::min(height, int(c.clip.y + c.clip.height + 0.999f));
        if (x1 <= x0 || y1 <= y0) continue;
        // Clips count y from the top and GL from the bottom. In a 720 high frame, a clip from y
        // 100 to 150 becomes a box starting at 720 - 150 = 570 with height 50.
        glScissor(x0, height - y1, x1 - x0, y1 - y0);
        bindTexture(c.texture.get(), 0);
        glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(std::size_t(c.indexOffset) * sizeof(std::uint32_t)));
        ++counts.drawCalls;
      }
    }
    clock_.stop(counts);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    return counts;
  }

  void endFrame() override {
    // Does the work when drawUi did not run this frame; after drawUi it finds the flag cleared and
    // returns.
    resolveScene();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const int w = std::max(1, window_.width()), h = std::max(1, window_.height());
    glBlitFramebuffer(0, 0, frame_.width, frame_.height, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
      logOnce("gl.error", spdlog::level::warn, "OpenGL reported error " + std::to_string(e) + " during a frame");
  }

  // Reads frame_ and not the window. A scaled scene reaches frame_ through resolveScene, so call
  // this after endFrame to get the whole picture. Gives nothing before the first beginFrame.
  std::optional<PixelImage> readFramebuffer() override {
    if (!frame_.fbo) return std::nullopt;
    PixelImage image;
    image.width = frame_.width;
    image.height = frame_.height;
    image.rgba.resize(std::size_t(frame_.width) * std::size_t(frame_.height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> bottomUp(image.rgba.size());
    // GL hands rows over from the bottom up, while the image starts at the top, so the loop below
    // copies them in reverse: with 3 rows, image row 0 takes row 2.
    glReadPixels(0, 0, frame_.width, frame_.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const std::size_t row = std::size_t(frame_.width) * 4;
    for (int y = 0; y < frame_.height; ++y)
      std::memcpy(&image.rgba[std::size_t(y) * row], &bottomUp[std::size_t(frame_.height - 1 - y) * row], row);
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;  // what the window shows is opaque
    return image;
  }

private:
  // Gives the GPU object if it has the wanted type and was made by this backend. Null, another
  // type and another backend's object all give null, and the upload then makes a fresh one.
  template <class T>
  T* own(GpuResource* r) const {
    auto* t = dynamic_cast<T*>(r);
    return t && t->owner == this ? t : nullptr;
  }

  // Returns the texture's GL object, refreshed when the versions differ. A changed texture keeps
  // its GL name and gets new contents. Filter and wrap settings are also applied here and not at
  // binding, and they follow the preset in force at the upload. The texture is left bound on the
  // active unit.
  GlTexture* upload(const Texture& texture) {
    GlTexture* t = own<GlTexture>(texture.gpu());
    if (t && texture.gpuVersion() == texture.version()) return t;
    if (!t) {
      auto fresh = std::make_unique<GlTexture>();
      fresh->alive = alive_;
      fresh->owner = this;
      glGenTextures(1, &fresh->texture);
      t = fresh.get();
      texture.setGpu(std::move(fresh));
    }
    glBindTexture(GL_TEXTURE_2D, t->texture);
    // Render textures have just their base level here, so they must not get a mipmap filter: GL
    // treats a texture with missing levels as incomplete.
    const bool mips = texture.mipmaps() && !texture.isRenderTexture();
    if (texture.isRenderTexture()) {
      // The storage and framebuffer of a render texture are made once. Later version changes skip
      // this block and just apply the sampling settings again.
      if (!t->framebuffer) {
        const auto& rt = static_cast<const RenderTexture&>(texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rt.width(), rt.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &t->framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->texture, 0);
        if (rt.depthBits() > 0) {
          glGenRenderbuffers(1, &t->depth);
          glBindRenderbuffer(GL_RENDERBUFFER, t->depth);
          glRenderbufferStorage(GL_RENDERBUFFER, rt.depthBits() == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, rt.width(),
                                rt.height());
          glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t->depth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
          spdlog::error("render texture '{}' ({}x{}) is incomplete", rt.name(), rt.width(), rt.height());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
      }
    } else {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      const std::vector<std::uint8_t>& pixels = texture.pixels();
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      double sum[3] = {};
      // Averages the pixels for the cheap ground. Sums of bytes are divided by the pixel count
      // times 255, so two pixels with red 255 and 0 give 255 / 510 = 0.5. Alpha is left out, and
      // the floor of 1 on the divisor avoids dividing by zero for an empty texture.
      for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c) sum[c] += pixels[i + std::size_t(c)];
      const double n = std::max<double>(1, double(pixels.size() / 4) * 255.0);
      t->mean = Color{float(sum[0] / n), float(sum[1] / n), float(sum[2] / n), 1};
      if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    }
    GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
    switch (texture.filterMode()) {
      case FilterMode::Point: minFilter = mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST, magFilter = GL_NEAREST; break;
      case FilterMode::Bilinear: minFilter = mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR; break;
      // Blending two mip levels doubles a software rasteriser's texel reads: not on low.
      case FilterMode::Trilinear:
        minFilter = !mips ? GL_LINEAR : quality_ == RenderQuality::Low ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
        break;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    const GLint wrap = texture.wrapMode() == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Anisotropic filtering is costly in software rasterisers: high quality only.
    if (mips && maxAnisotropy_ > 1 && quality_ == RenderQuality::High) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(4.0f, maxAnisotropy_));
    texture.setGpuVersion(texture.version());
    return t;
  }

  // The unit is chosen first, so the bind inside upload falls on the unit being set anyway and
  // leaves the textures on the other units in place. The last bind then decides what the unit
  // holds.
  void bindTexture(const Texture* texture, int unit) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    GLuint name = white_;
    // A camera never samples the texture it draws into.
    if (texture && texture != targetTexture_)
      if (GlTexture* t = upload(*texture)) name = t->texture;
    glBindTexture(GL_TEXTURE_2D, name);
  }

  // Returns the mesh's GL object, refilled when the versions differ. The attributes lie in
  // sections one after another, not interleaved: 4 vertices with normals and uv but no colours
  // take 48, 48 and 32 bytes, at offsets 0, 48 and 96. The shared index buffer follows the same
  // idea for the sub-meshes.
  GlMesh* upload(const Mesh& mesh) {
    GlMesh* m = own<GlMesh>(mesh.gpu());
    if (m && mesh.gpuVersion() == mesh.version()) return m;
    if (!m) {
      auto fresh = std::make_unique<GlMesh>();
      fresh->alive = alive_;
      fresh->owner = this;
      glGenVertexArrays(1, &fresh->vao);
      glGenBuffers(1, &fresh->vbo);
      glGenBuffers(1, &fresh->ibo);
      m = fresh.get();
      mesh.setGpu(std::move(fresh));
    }
    const std::size_t n = std::size_t(mesh.vertexCount());
    const std::size_t posBytes = n * sizeof(Vector3), normalBytes = mesh.normals().size() * sizeof(Vector3);
    const std::size_t colorBytes = mesh.colors().size() * sizeof(Color), uvBytes = mesh.uv().size() * sizeof(Vector2);
    const GLenum usage = mesh.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    glBindVertexArray(m->vao);
    glBindBuffer(GL_ARRAY_BUFFER, m->vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(posBytes + normalBytes + colorBytes + uvBytes), nullptr, usage);
    std::size_t offset = 0;
    auto section = [&](GLuint attribute, int components, const void* data, std::size_t bytes) {
      // Turning the array off makes the shader read the constant set in init(). It is needed on a
      // refill too, when a mesh has lost an attribute it had before.
      if (bytes == 0) {
        glDisableVertexAttribArray(attribute);
        return;
      }
      glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(bytes), data);
      glEnableVertexAttribArray(attribute);
      glVertexAttribPointer(attribute, components, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(offset));
      offset += bytes;
    };
    section(0, 3, mesh.vertices().data(), posBytes);
    section(1, 3, mesh.normals().data(), normalBytes);
    section(3, 4, mesh.colors().data(), colorBytes);
    section(4, 2, mesh.uv().data(), uvBytes);
    std::vector<std::uint32_t> indices;
    indices.reserve(mesh.indexCount());
    m->subMeshes.clear();
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
      const auto& t = mesh.triangles(s);
      // Remembers where each sub-mesh starts, counted in indices. Sub-meshes of 36 and 12 indices
      // give (0, 36) and (36, 12), and drawList turns the second start into byte offset 144.
      m->subMeshes.emplace_back(indices.size(), t.size());
      indices.insert(indices.end(), t.begin(), t.end());
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)), indices.data(), usage);
    // glVertexAttribPointer keeps the buffer bound at the time of the call, so the instance buffer
    // must be bound before the loop. drawList can then refill that same buffer without touching
    // the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (GLuint c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(kModelAttribute + c);
      glVertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
                            reinterpret_cast<void*>(c * 4 * sizeof(float)));
      // A divisor of 1 moves on one matrix per instance instead of one per vertex.
      glVertexAttribDivisor(kModelAttribute + c, 1);
    }
    // Unbound so that a later index buffer binding does not end up stored in this mesh's vertex
    // array.
    glBindVertexArray(0);
    mesh.setGpuVersion(mesh.version());
    return m;
  }

  // Loads what is the same for everything in one pass and leaves the program current. Surfaces and
  // ground come here through use(), once per pass; drawSky calls it directly.
  void setPassUniforms(const Program& p, const CameraPass& pass) {
    const PassLighting& l = pass.lighting;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.uViewProjection, 1, GL_FALSE, pass.view.viewProjection.data());
    glUniform3f(p.uCameraPos, pass.view.position.x, pass.view.position.y, pass.view.position.z);
    glUniform3f(p.uToSun, l.toSun.x, l.toSun.y, l.toSun.z);
    setColor3(p.uSunColor, l.sunColor);
    setColor3(p.uAmbient, l.ambient);
    setColor3(p.uZenith, l.zenith);
    setColor3(p.uHorizon, l.horizon);
    setColor3(p.uGround, l.ground);
    int fog = 0;
    // The shader's fog number: 0 for none, 1 for linear, 2 for exponential and 3 for any other
    // mode.
    if (l.fog) fog = l.fogMode == FogMode::Linear ? 1 : (l.fogMode == FogMode::Exponential ? 2 : 3);
    glUniform1i(p.uFogMode, fog);
    setColor3(p.uFogColor, l.fogColor);
    glUniform3f(p.uFogParams, l.fogStart, l.fogEnd, l.fogDensity);
    if (p.uPixelLights >= 0) glUniform1i(p.uPixelLights, pass.pixelLights);
  }

  void drawSky(const CameraPass& pass) {
    const Material& m = *pass.sky;
    const bool cheap = quality_ == RenderQuality::Low;
    const Program& sky = cheap ? cheapSky_ : sky_;
    // Must come first: it makes the program current for the uniform calls below, and it loads the
    // lighting's zenith, horizon and ground colours, which the sky material's own then replace.
    setPassUniforms(sky, pass);
    const Matrix4x4 inverse = pass.view.viewProjection.inverse();
    glUniformMatrix4fv(sky.uInverseViewProjection, 1, GL_FALSE, inverse.data());
    glUniform3f(sky.uSunDisk, pass.lighting.toSun.x, pass.lighting.toSun.y, pass.lighting.toSun.z);
    setColor3(sky.uSunTint, m.getColor("sunColor", Color::white()));
    glUniform1f(sky.uSunSize, m.getFloat("sunSize", 0.03f));
    glUniform1f(sky.uClouds, m.getFloat("clouds", 0.0f));
    setColor3(sky.uCloudColor, m.getColor("cloudColor", Color::white()));
    // The sky's own colours, also when reflections use them.
    setColor3(sky.uZenith, m.getColor("zenithColor", pass.lighting.zenith));
    setColor3(sky.uHorizon, m.getColor("horizonColor", pass.lighting.horizon));
    setColor3(sky.uGround, m.getColor("groundColor", pass.lighting.ground));
    if (cheap) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, cloudTexture());
    }
    // The sky is tested against depth but leaves none, so what is drawn later is compared with the
    // world alone.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
  }

  // The sky shader's cloud noise (three octaves of value noise) over 16 x 16 of its cells, made
  // to repeat, for the low preset's sky: one read per pixel instead of twelve sines.
  GLuint cloudTexture() {
    // Made once, on the first cheap sky, and kept until the backend goes.
    if (clouds_) return clouds_;
    constexpr int kSize = 512, kCells = 16;
    auto hash = [](float x, float y) {
      const double v = std::sin(double(x) * 127.1 + double(y) * 311.7) * 43758.5453;
      return float(v - std::floor(v));
    };
    // Value noise on a lattice of `period` cells that wraps round.
    auto noise = [&](float x, float y, int period) {
      const float fx = std::floor(x), fy = std::floor(y), tx = x - fx, ty = y - fy;
      const int ix = int(fx), iy = int(fy);
      // The double remainder brings any cell number into 0 to period - 1, negative ones too: with
      // period 16, cell 16 becomes 0 and -1 becomes 15. The last cell therefore blends towards the
      // first, and the texture repeats without a seam.
      auto at = [&](int i, int j) { return hash(float(((i % period) + period) % period), float(((j % period) + period) % period)); };
      // Eases the blend so it is level at the cell borders: 0 stays 0, 0.25 becomes about 0.156
      // and 0.5 stays 0.5.
      const float ux = tx * tx * (3 - 2 * tx), uy = ty * ty * (3 - 2 * ty);
      const float a = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * ux;
      const float b = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * ux;
      return a + (b - a) * uy;
    };
    std::vector<std::uint8_t> px(std::size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // Each cell covers 512 / 16 = 32 pixels, so x 48 gives u 1.5.
        const float u = float(x) / kSize * kCells, v = float(y) / kSize * kCells;
        // Each octave's period grows with its frequency (16, 32 and 80 cells), so all three close
        // up at the texture's edge. The weights 0.55, 0.3 and 0.15 add up to 1, which keeps the
        // sum within 0 to 1.
        const float c = noise(u, v, kCells) * 0.55f + noise(u * 2 + 7, v * 2 + 7, kCells * 2) * 0.3f +
                        noise(u * 5 + 3, v * 5 + 3, kCells * 5) * 0.15f;
        px[std::size_t(y) * kSize + std::size_t(x)] = std::uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255));
      }
    glGenTextures(1, &clouds_);
    glBindTexture(GL_TEXTURE_2D, clouds_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, px.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return clouds_;
  }

  // Low quality draws the ground without its detail texture.
  Program& ground() { return quality_ == RenderQuality::Low ? cheapTerrain_ : terrain_; }

  // The surface program of a shader mode, lit per vertex or per pixel; built when first needed
  // (logged when it does not build).
  bool built(int mode, bool vertexLit) {
    Program& p = surfaces_[vertexLit ? 1 : 0][mode];
    if (p.id) return true;
    const std::string defines = "#define MODE " + std::to_string(mode) + "\n" + (vertexLit ? "#define VERTEX_LIT\n" : "");
    return p.build(gl::kSurfaceVertex, gl::kSurfaceFragment, true, defines.c_str());
  }
  Program& surface(int mode, bool vertexLit) {
    built(mode, vertexLit);
    return surfaces_[vertexLit ? 1 : 0][mode];
  }

  // Binds a program, with this pass's uniforms set once per pass.
  const Program& use(Program& p) {
    glUseProgram(p.id);
    // Uniform values stay with their program while others are in use, so one load per pass is
    // enough however often drawList switches between programs.
    if (pass_ && p.passSet != passSerial_) setPassUniforms(p, *pass_), p.passSet = passSerial_;
    return p;
  }

  // Sets everything a draw needs from its material: culling, blend factors, program, uniforms and
  // textures. The program is left current for drawList. Blending itself is switched by drawPass,
  // so the factors chosen here have no effect on the opaque list.
  void bindMaterial(const Material& m) {
    const ShaderKind kind = m.shader();
    // These kinds drop their back faces; the remaining ones, such as particles, show both sides.
    const bool culled = kind == ShaderKind::Lit || kind == ShaderKind::Paint || kind == ShaderKind::Glass || kind == ShaderKind::Terrain ||
                        kind == ShaderKind::Unlit || kind == ShaderKind::Mirror;
    if (culled) glEnable(GL_CULL_FACE), glCullFace(GL_BACK);
    else glDisable(GL_CULL_FACE);
    // Additive particles add their colour times alpha to what is there. The factors zero and one
    // for alpha keep the target's alpha unchanged.
    if (kind == ShaderKind::ParticleAdditive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const Color c = m.color();
    if (kind == ShaderKind::Terrain) {
      const Program& p = use(ground());
      glUniform4f(p.uColor, c.r, c.g, c.b, c.a);
      glUniform4f(p.uTiles, m.getFloat("tile0"), m.getFloat("tile1"), m.getFloat("tile2"), m.getFloat("tile3"));
      glUniform1f(p.uDetailTile, m.getFloat("detailTile", 2.0f));
      // The cheap ground reads the layers' mean colours, not the layers (an upload binds what it
      // uploads, so this comes before the binding of the textures drawn with).
      if (p.uLayerColors >= 0) {
        // Three floats for each of the four layers. A missing layer counts as white, the same
        // colour bindTexture would give it.
        GLfloat means[12];
        for (int i = 0; i < 4; ++i) {
          const Texture* layer = m.getTexture("layer" + std::to_string(i)).get();
          const GlTexture* t = layer ? upload(*layer) : nullptr;
          const Color mean = t ? t->mean : Color::white();
          means[3 * i] = mean.r, means[3 * i + 1] = mean.g, means[3 * i + 2] = mean.b;
        }
        glUniform3fv(p.uLayerColors, 4, means);
      }
      bindTexture(m.getTexture("splatMap").get(), 0);
      if (p.uLayerColors < 0)
        for (int i = 0; i < 4; ++i) bindTexture(m.getTexture("layer" + std::to_string(i)).get(), 1 + i);
      bindTexture(m.getTexture("detail").get(), 5);
      return;
    }
    // The mode goes into the MODE define of the surface shader and is also the index into
    // surfaces_, which has room for 0 to 7. A new mode needs a larger array as well as a shader
    // branch. Terrain has already returned above.
    int mode = 0;
    switch (kind) {
      case ShaderKind::Lit: mode = 0; break;
      case ShaderKind::Paint: mode = 1; break;
      case ShaderKind::Glass: mode = 2; break;
      case ShaderKind::Unlit: mode = 3; break;
      case ShaderKind::VertexColorTransparent: mode = 4; break;
      case ShaderKind::Particle: mode = 5; break;
      case ShaderKind::ParticleAdditive: mode = 6; break;
      case ShaderKind::Terrain:
      case ShaderKind::Sky: mode = 3; break;
      case ShaderKind::Mirror: mode = 7; break;
    }
    const Program& p = use(surface(mode, quality_ == RenderQuality::Low));
    glUniform4f(p.uColor, c.r, c.g, c.b, c.a);
    const Vector2 s = m.mainTextureScale(), o = m.mainTextureOffset();
    glUniform4f(p.uMainST, s.x, s.y, o.x, o.y);
    glUniform1f(p.uGloss, m.getFloat("glossiness", 0.2f));
    glUniform1f(p.uSpecular, m.getFloat("specular", 0.15f));
    // Unlit is the one kind that can opt out of fog, by setting its fog value to 0.
    glUniform1f(p.uUseFog, kind == ShaderKind::Unlit ? m.getFloat("fog", 1.0f) : 1.0f);
    bindTexture(m.mainTexture().get(), 0);
    if (kind == ShaderKind::Mirror) {
      // A mirror seen by the camera that draws its own reflection shows no reflection.
      const Texture* reflection = m.getTexture("_ReflectionTex").get();
      const bool shown = reflection && reflection != targetTexture_;
      glUniform1f(p.uReflection, shown ? m.getFloat("reflectivity", 0.85f) : 0.0f);
      bindTexture(shown ? reflection : nullptr, 1);
    } else {
      glUniform1f(p.uReflection, m.getFloat("reflection", 0.0f));
    }
  }

  // Draws the items in the order given. The bound material starts as null, so each list binds its
  // first one anew, which is needed because the sky may have changed the program and the textures
  // since the last list. Each item needs a material and a mesh.
  void drawList(const std::vector<DrawItem>& items, BackendCounts& counts) {
    const Material* bound = nullptr;
    for (std::size_t i = 0; i < items.size();) {
      const DrawItem& first = items[i];
      clock_.to(first.group, counts);
      if (first.material.get() != bound) {
        bindMaterial(*first.material);
        bound = first.material.get();
        ++counts.materialChanges;
      }
      // Neighbours with the same mesh, sub-mesh and material go in one instanced draw
      // (transparent ones too: they stay in their sorted order).
      std::size_t end = i + 1;
      // Pointers are compared, so two materials with equal values still make separate draws. Just
      // neighbours join: items A A A B A with one mesh give three draws, because moving the last A
      // forward would change the order.
      while (end < items.size() && end - i < std::size_t(kMaxInstances) && items[end].material == first.material &&
             items[end].mesh == first.mesh && items[end].subMesh == first.subMesh && items[end].group == first.group)
        ++end;
      GlMesh* m = upload(*first.mesh);
      // A sub-mesh that is missing or has no indices draws nothing, but its items are still
      // stepped over below.
      if (first.subMesh < int(m->subMeshes.size()) && m->subMeshes[std::size_t(first.subMesh)].second > 0) {
        instances_.clear();
        for (std::size_t k = i; k < end; ++k) instances_.push_back(items[k].model);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // Fresh storage for each draw lets the driver keep the old contents for draws still
        // waiting to read them, instead of stalling until they finish.
        glBufferData(GL_ARRAY_BUFFER, kMaxInstances * sizeof(Matrix4x4), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(instances_.size() * sizeof(Matrix4x4)), instances_.data());
        glBindVertexArray(m->vao);
        const auto [firstIndex, count] = m->subMeshes[std::size_t(first.subMesh)];
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(firstIndex * sizeof(std::uint32_t)), GLsizei(end - i));
        ++counts.drawCalls;
        // Counts every instance: 36 indices drawn for 10 instances are 12 x 10 = 120 triangles.
        counts.triangles[first.group] += long(count / 3) * long(end - i);
        // A software rasteriser starts shading what it was handed while the rest is recorded.
        if (quality_ == RenderQuality::Low && counts.drawCalls % kLowFlushDraws == 0) glFlush();
      }
      i = end;
    }
  }

  // Turns each flare into two triangles, six vertices of eight floats, and draws them in one call
  // over the finished picture, without depth testing. Called from drawPass when there is at least
  // one flare.
  void drawFlares(const CameraPass& pass) {
    std::vector<float> v;
    const float aspect = pass.viewport.height > 0 ? pass.viewport.width / pass.viewport.height : 1.0f;
    const float k = pass.lighting.flareStrength;
    for (const FlareSprite& sprite : pass.flares) {
      FlareSprite f = sprite;
      f.color = f.color * k;
      // The width is divided by the aspect so that a flare comes out round. In a 1600 x 900 view a
      // radius of 0.1 gives ry 0.2 and rx 0.1125, which as clip coordinates are both 90 pixels.
      const float rx = f.radius * 2 / aspect, ry = f.radius * 2;
      const float corners[6][2] = {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}};
      for (const auto& c : corners)
        v.insert(v.end(), {f.center.x + c[0] * rx, f.center.y + c[1] * ry, c[0], c[1], f.color.r, f.color.g, f.color.b, f.color.a});
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Plain addition: flares brighten what lies beneath, and their order makes no difference. The
    // next bindMaterial sets its own factors again.
    glBlendFunc(GL_ONE, GL_ONE);
    glUseProgram(flare_.id);
    glBindVertexArray(flareVao_);
    glBindBuffer(GL_ARRAY_BUFFER, flareVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size() / 8));
    glEnable(GL_DEPTH_TEST);
  }

  // Must outlive the backend, whose destructor makes this window's context current.
  Window& window_;
  std::shared_ptr<bool> alive_;
  Program surfaces_[2][8];  // [lit per vertex][shader mode]
  Program terrain_, cheapTerrain_, sky_, cheapSky_, ui_, flare_;
  GLuint clouds_ = 0;  // the low preset's cloud noise, made when first drawn
  const CameraPass* pass_ = nullptr;  // the pass being drawn
  std::uint64_t passSerial_ = 0;
  GLuint emptyVao_ = 0, instanceVbo_ = 0, uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0, flareVao_ = 0, flareVbo_ = 0, white_ = 0;
  FrameTarget frame_, scene_;  // scene_: the scaled scene of a preset that draws it smaller
  bool sceneDrawn_ = false;     // scene_ holds this frame's cameras, not yet on frame_
  float maxAnisotropy_ = 0;
  // Set at beginFrame and again by each pass. It picks the cheap programs, the per-vertex lighting
  // and the texture filters.
  RenderQuality quality_ = RenderQuality::Low;
  const Texture* targetTexture_ = nullptr;
  // Kept between draws so that its memory is reused instead of allocated for every run.
  std::vector<Matrix4x4> instances_;
  GroupClock clock_;
};

}  // namespace

// Gives null when the context is too old or a program does not build; the half-made backend is
// destroyed on the way out. On success the window's context is left current.
std::unique_ptr<RenderBackend> makeGlBackend(Window& window) {
  auto backend = std::make_unique<GlBackend>(window);
  if (!backend->init()) return nullptr;
  return backend;
}

}  // namespace engine

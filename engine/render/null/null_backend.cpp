// The null backend: draws nothing. Headless runs give it nothing to draw; the recording one (for
// tests of what cameras see) takes every pass and counts what a GPU backend would issue.
#include "engine/render/render_internal.h"

namespace engine {

namespace {

class NullBackend final : public RenderBackend {
public:
  NullBackend(int width, int height, bool recording) : width_(width), height_(height), recording_(recording) {}

  bool isNull() const override { return true; }
  bool drawsFrames() const override { return recording_; }
  void surfaceSize(int& width, int& height) const override { width = width_, height = height_; }
  void beginFrame(int, int, RenderQuality) override {}

  BackendCounts drawPass(const CameraPass& pass) override {
    BackendCounts counts;
    const Material* bound = nullptr;
    for (const auto* list : {&pass.opaque, &pass.transparent}) {
      for (const DrawItem& item : *list) {
        if (item.material.get() != bound) ++counts.materialChanges, bound = item.material.get();
        ++counts.drawCalls;
        if (item.subMesh < item.mesh->subMeshCount()) counts.triangles[item.group] += long(item.mesh->triangles(item.subMesh).size() / 3);
      }
    }
    return counts;
  }

  BackendCounts drawUi(const std::vector<UiDrawList>& lists, int, int, bool) override {
    BackendCounts counts;
    for (const UiDrawList& l : lists)
      for (std::size_t i = 0; i < l.commands.size(); ++i)
        if (i == 0 || !continuesDraw(l.commands[i - 1], l.commands[i])) ++counts.drawCalls;
    return counts;
  }

  void endFrame() override {}
  std::optional<PixelImage> readFramebuffer() override { return std::nullopt; }

private:
  int width_, height_;
  bool recording_;
};

}  // namespace

std::unique_ptr<RenderBackend> makeNullBackend(int width, int height, bool recording) {
  return std::make_unique<NullBackend>(width, height, recording);
}

}  // namespace engine

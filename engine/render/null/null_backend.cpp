// The null backend: draws nothing and counts what a GPU backend would issue, so headless runs
// keep the same frame records and statistics.
#include "engine/render/render_internal.h"

namespace engine {

namespace {

class NullBackend final : public RenderBackend {
public:
  NullBackend(int width, int height) : width_(width), height_(height) {}

  bool isNull() const override { return true; }
  void surfaceSize(int& width, int& height) const override { width = width_, height = height_; }
  void beginFrame(int, int) override {}

  BackendCounts drawPass(const CameraPass& pass) override {
    BackendCounts counts;
    const Material* bound = nullptr;
    for (const auto* list : {&pass.opaque, &pass.transparent}) {
      for (const DrawItem& item : *list) {
        if (item.material.get() != bound) ++counts.materialChanges, bound = item.material.get();
        ++counts.drawCalls;
      }
    }
    return counts;
  }

  BackendCounts drawUi(const std::vector<UiDrawList>& lists, int, int) override {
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
};

}  // namespace

std::unique_ptr<RenderBackend> makeNullBackend(int width, int height) { return std::make_unique<NullBackend>(width, height); }

}  // namespace engine

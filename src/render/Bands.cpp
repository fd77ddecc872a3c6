#include "render/Bands.h"

#include "render/SceneRenderer.h"

#include <algorithm>
#include <atomic>

namespace growsim::render {

namespace {
// The most threads a picture is drawn on when the caller sets no limit.
constexpr int kDefaultThreadLimit = 8;
// A band is at least this many rows high.
constexpr int kMinBandRows = 32;
std::atomic<int> renderThreadLimit{0};
} // namespace

int RenderThreads(int rows) {
    int limit = renderThreadLimit.load();
    if (limit <= 0) limit = std::min(kDefaultThreadLimit, WorkerThreads());
    return std::clamp(rows / kMinBandRows, 1, limit);
}

} // namespace growsim::render

namespace growsim {

void SetRenderThreads(int threads) {
    render::renderThreadLimit.store(threads);
}

} // namespace growsim

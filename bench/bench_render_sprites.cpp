// 2 000 sprites from one sheet drawn through the engine (visit, batch, submit to the SDL
// renderer) beside one raw SDL_RenderGeometry call with the same 2 000 quads on
// the same renderer, in the same run. Runs under SDL's off-screen driver when no display
// is set.
#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchRatio.h"
#include "engine/Engine.h"
#include "engine/backends/sdl/SdlBackend.h"

using namespace engine;

namespace {
constexpr int kSprites = 2000;
// Owns the renderer that the benchmarks share. It stays alive between them and is released at the
// end of main, after the director has let go of its objects.
std::unique_ptr<Backend> g_backend;
Texture2D* g_sheet = nullptr;

bool setUp() {
  // Later calls return here, so the sheet and its frames are made once. A failed creation leaves
  // the pointer null, and the next benchmark tries again.
  if (g_backend) return true;
  // SDL reads these variables when it initialises, so they must be set before the backend is
  // created. The final 0 keeps a value the user has already exported.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_RENDER_VSYNC", "0", 0);
  std::string why;
  g_backend = createSdlBackend(why);
  if (!g_backend) return false;
  setBackend(g_backend.get());
  Director* d = Director::getInstance();
  d->setOpenGLView(GLView::createWithRect("bench", Rect(0, 0, 1366, 768)));
  // The design size equals the window size, so one engine unit is one pixel and the hand-made
  // quads can use the same coordinates.
  d->getOpenGLView()->setDesignResolutionSize(1366, 768, ResolutionPolicy::SHOW_ALL);
  // a 256x256 sheet of 16 frames of 64x64
  std::vector<uint8_t> px(256 * 256 * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>((i * 7) & 0xFF);
  // Bytes 3, 7, 11 and so on are alpha; setting them to 255 makes the whole sheet opaque.
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  Image img;
  img.initWithRGBA(px.data(), 256, 256);
  g_sheet = d->getTextureCache()->addImage(img, "bench:sheet");
  // Frames run row by row: f = 6 lies at x = 6 % 4 * 64 = 128, y = 6 / 4 * 64 = 64.
  for (int f = 0; f < 16; ++f)
    SpriteFrameCache::getInstance()->addSpriteFrame(
        SpriteFrame::createWithTexture(g_sheet, Rect(static_cast<float>(f % 4 * 64), static_cast<float>(f / 4 * 64), 64, 64)),
        "f" + std::to_string(f));
  return true;
}

// Reading one pixel waits until the renderer has really drawn the frame (presenting would
// add the driver's frame pacing, which differs between runs).
void syncPixel(SDL_Renderer* r) {
  uint32_t px;
  SDL_Rect one{0, 0, 1, 1};
  // SDL queues render commands, and reading back flushes that queue. One RGBA32 pixel takes 4
  // bytes, hence the pitch.
  SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
  benchmark::DoNotOptimize(px);
}

// Centres fall in x 40 to 1319 and y 40 to 729, so a 64x64 sprite stays wholly inside 1366x768 and
// both sides fill the same area. For i = 100 the result is (1180, 510).
Point placeOf(int i) { return Point(static_cast<float>(40 + (i * 37) % 1280), static_cast<float>(40 + (i * 53) % 690)); }

void BM_EngineSprites2000(benchmark::State& state) {
  if (!setUp()) {
    state.SkipWithError("no SDL renderer");
    return;
  }
  Director* d = Director::getInstance();
  Scene* scene = Scene::create();
  d->runWithScene(scene);
  for (int i = 0; i < kSprites; ++i) {
    Sprite* s = Sprite::createWithSpriteFrameName("f" + std::to_string(i % 16));
    s->setPosition(placeOf(i));
    scene->addChild(s);
  }
  // Drops the creation references before timing starts; the running scene keeps its children.
  AutoreleasePool::instance().drain();
  SDL_Renderer* r = sdlRendererOf(g_backend.get());
  // The steps are driven by hand, without the director's frame loop, so the timing covers clear,
  // visit, flush and read-back but no present.
  for (auto _ : state) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    scene->visit(*d->getRenderer(), AffineTransform::identity(), 0);
    d->getRenderer()->flush();
    syncPixel(r);
  }
  state.counters["draw_calls"] = static_cast<double>(d->getRenderer()->getLastDrawCallCount());
  d->end();
  AutoreleasePool::instance().drain();
}
BENCHMARK(BM_EngineSprites2000)->Unit(benchmark::kMicrosecond);

// The engine's own share: visiting and batching the same tree, nothing submitted.
void BM_EngineVisitAndBatchOnly2000(benchmark::State& state) {
  if (!setUp()) {
    state.SkipWithError("no SDL renderer");
    return;
  }
  Director* d = Director::getInstance();
  Scene* scene = Scene::create();
  d->runWithScene(scene);
  for (int i = 0; i < kSprites; ++i) {
    Sprite* s = Sprite::createWithSpriteFrameName("f" + std::to_string(i % 16));
    s->setPosition(placeOf(i));
    scene->addChild(s);
  }
  AutoreleasePool::instance().drain();
  // Kept outside the loop so its storage can be reused. finish fills it where the full benchmark
  // calls flush, so the gap between the two results is roughly the cost of submitting and drawing.
  DrawList list;
  for (auto _ : state) {
    scene->visit(*d->getRenderer(), AffineTransform::identity(), 0);
    d->getRenderer()->finish(list);
    benchmark::DoNotOptimize(list.indices.data());
  }
  d->end();
  AutoreleasePool::instance().drain();
}
BENCHMARK(BM_EngineVisitAndBatchOnly2000)->Unit(benchmark::kMicrosecond);

void BM_RawGeometry2000(benchmark::State& state) {
  if (!setUp()) {
    state.SkipWithError("no SDL renderer");
    return;
  }
  SDL_Renderer* r = sdlRendererOf(g_backend.get());
  // Valid only while the SDL backend uses the texture pointer itself as the handle.
  auto* tex = reinterpret_cast<SDL_Texture*>(g_sheet->getHandle());
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  for (int i = 0; i < kSprites; ++i) {
    Point p = placeOf(i);
    int f = i % 16;
    float u0 = (f % 4) * 0.25f, v0 = (f / 4) * 0.25f;
    // The engine's y grows upwards and SDL's downwards, so the top edge is 768 minus the sprite's
    // upper edge. Sprite 0 at (40, 40) gets x0 = 8 and y0 = 696.
    float x0 = p.x - 32, y0 = 768 - (p.y + 32);
    int base = static_cast<int>(v.size());
    v.push_back({{x0, y0 + 64}, {255, 255, 255, 255}, {u0, v0 + 0.25f}});
    v.push_back({{x0 + 64, y0 + 64}, {255, 255, 255, 255}, {u0 + 0.25f, v0 + 0.25f}});
    v.push_back({{x0, y0}, {255, 255, 255, 255}, {u0, v0}});
    v.push_back({{x0 + 64, y0}, {255, 255, 255, 255}, {u0 + 0.25f, v0}});
    // Corners are bottom-left, bottom-right, top-left, top-right; triangles 0-1-2 and 2-1-3 share
    // the diagonal. In total 8000 vertices and 12 000 indices go into one call.
    for (int k : {0, 1, 2, 2, 1, 3}) idx.push_back(base + k);
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  for (auto _ : state) {
    // Selects the window, whichever target was set before.
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderGeometry(r, tex, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
    syncPixel(r);
  }
}
BENCHMARK(BM_RawGeometry2000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  int rc = kbench::runWithRatios(argc, argv, {{"BM_EngineSprites2000", "BM_RawGeometry2000"}}, {1.3});
  // Order matters: the director drops its objects while the backend still exists, then the global
  // pointer is cleared, and only then is the backend destroyed.
  Director::getInstance()->reset();
  setBackend(nullptr);
  g_backend.reset();
  return rc;
}

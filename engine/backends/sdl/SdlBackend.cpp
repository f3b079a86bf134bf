/*
 * Runs a window, its renderer and its input on SDL2 and replays the engine's draw lists. submit
 * converts design units with y up into output pixels with y down, then issues each command's
 * triangles with the right target, clip, texture and blend mode. The first submit or present of a
 * frame clears the window, and present shows it and allows the next clear. pollEvents turns
 * window, mouse, finger and key events into calls on the dispatcher, the view and the application.
 * Texture handles are SDL_Texture pointers cast to integers, so they are valid only while this
 * renderer lives.
 */
#include "engine/backends/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "engine/backends/sdl/SdlAudio.h"

namespace engine {

namespace {

using Key = EventKeyboard::KeyCode;

// Returns false and leaves out untouched for a key with no mapping. Digits, letters and function
// keys are mapped by offset, so the Key enum must keep each of those runs gapless and in order:
// SDLK_c is SDLK_a + 2 and becomes KEY_A + 2.
bool mapKey(SDL_Keycode k, Key& out) {
  if (k >= SDLK_0 && k <= SDLK_9) {
    out = static_cast<Key>(static_cast<int>(Key::KEY_0) + (k - SDLK_0));
    return true;
  }
  if (k >= SDLK_a && k <= SDLK_z) {
    out = static_cast<Key>(static_cast<int>(Key::KEY_A) + (k - SDLK_a));
    return true;
  }
  if (k >= SDLK_F1 && k <= SDLK_F12) {
    out = static_cast<Key>(static_cast<int>(Key::KEY_F1) + (k - SDLK_F1));
    return true;
  }
  switch (k) {
    // Escape, Backspace and the Android back button all act as the one back key.
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK: out = Key::KEY_BACK; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out = Key::KEY_ENTER; return true;
    case SDLK_SPACE: out = Key::KEY_SPACE; return true;
    case SDLK_TAB: out = Key::KEY_TAB; return true;
    case SDLK_DELETE: out = Key::KEY_DELETE; return true;
    case SDLK_LEFT: out = Key::KEY_LEFT_ARROW; return true;
    case SDLK_RIGHT: out = Key::KEY_RIGHT_ARROW; return true;
    case SDLK_UP: out = Key::KEY_UP_ARROW; return true;
    case SDLK_DOWN: out = Key::KEY_DOWN_ARROW; return true;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: out = Key::KEY_SHIFT; return true;
    case SDLK_LCTRL:
    case SDLK_RCTRL: out = Key::KEY_CTRL; return true;
    case SDLK_LALT:
    case SDLK_RALT: out = Key::KEY_ALT; return true;
    case SDLK_MENU: out = Key::KEY_MENU; return true;
    case SDLK_PLUS:
    case SDLK_KP_PLUS: out = Key::KEY_PLUS; return true;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: out = Key::KEY_MINUS; return true;
    default: return false;
  }
}

SDL_BlendFactor factor(uint32_t f) {
  switch (f) {
    case blend::ZERO: return SDL_BLENDFACTOR_ZERO;
    case blend::ONE: return SDL_BLENDFACTOR_ONE;
    case blend::SRC_COLOR: return SDL_BLENDFACTOR_SRC_COLOR;
    case blend::ONE_MINUS_SRC_COLOR: return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
    case blend::SRC_ALPHA: return SDL_BLENDFACTOR_SRC_ALPHA;
    case blend::ONE_MINUS_SRC_ALPHA: return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    case blend::DST_ALPHA: return SDL_BLENDFACTOR_DST_ALPHA;
    case blend::ONE_MINUS_DST_ALPHA: return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
    case blend::DST_COLOR: return SDL_BLENDFACTOR_DST_COLOR;
    // Also catches values not listed above, so the function returns a valid SDL factor for
    // whatever it is given.
    default: return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
  }
}

// Textures hold straight alpha, so both alpha blend functions mean ordinary alpha blending.
SDL_BlendMode blendMode(const BlendFunc& b) {
  if (b == BlendFunc::ALPHA_PREMULTIPLIED || b == BlendFunc::ALPHA_NON_PREMULTIPLIED) return SDL_BLENDMODE_BLEND;
  // The raw ONE, ONE pair is tested too, so it gets the built-in additive mode even when it
  // differs from the ADDITIVE constant.
  if (b == BlendFunc::ADDITIVE || (b.src == blend::ONE && b.dst == blend::ONE)) return SDL_BLENDMODE_ADD;
  if (b == BlendFunc::DISABLE) return SDL_BLENDMODE_NONE;
  // Two spellings of the same product: src * dst + 0 and 0 + dst * src.
  if ((b.src == blend::DST_COLOR && b.dst == blend::ZERO) || (b.src == blend::ZERO && b.dst == blend::SRC_COLOR))
    return SDL_BLENDMODE_MOD;
  // Other pairs apply to colour only; alpha accumulates as src + dst * (1 - src). A renderer may
  // refuse a composed mode, which submit handles when it sets the mode on a texture.
  return SDL_ComposeCustomBlendMode(factor(b.src), factor(b.dst), SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                    SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

class SdlBackend : public Backend {
 public:
  // The order matters: texture handles are forgotten and the blur textures destroyed while their
  // renderer still exists, the audio device closes its own subsystem, and SDL_Quit comes last.
  // Members may still be null if start or createWindow did not get that far.
  ~SdlBackend() override {
    Texture2D::forgetAllHandles();
    for (auto& [k, t] : blurTemps_) SDL_DestroyTexture(t);
    delete audio_;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  bool start(std::string& why) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // SDL can turn touches into mouse events and the reverse. Both are off, since pollEvents
    // handles each kind itself and one tap would otherwise arrive twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      why = SDL_GetError();
      return false;
    }
    if (SDL_GetNumVideoDisplays() < 1) {
      why = "no video display";
      SDL_Quit();
      return false;
    }
    std::string audioWhy;
    // A missing sound device does not fail the start: audio_ stays null and getAudioDevice returns
    // null.
    audio_ = SdlAudio::open(audioWhy);
    if (!audio_) log("audio: no sound device (%s); sounds are silent", audioWhy.c_str());
    return true;
  }

  const char* getName() const override { return "sdl"; }
  bool isHeadless() const override { return false; }

  bool createWindow(const std::string& title, int w, int h, bool fullscreen) override {
    // With a window already open, only the title changes; the size and fullscreen arguments are
    // ignored.
    if (window_) {
      SDL_SetWindowTitle(window_, title.c_str());
      return true;
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (w <= 0 || h <= 0) {
      w = 1366;
      h = 768;
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
      log("window: %s", SDL_GetError());
      return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    // Falls back to software rendering when no accelerated renderer is available. Both requests
    // ask for target textures, which render targets and blurring depend on.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) {
      log("renderer: %s", SDL_GetError());
      return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) log("renderer: %s", info.name);
    return true;
  }

  // Size in output pixels, which on a high-DPI display is larger than the window size in points.
  // It is 0 by 0 until there is a renderer.
  Size getFrameSize() const override {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
  }

  // Returns 0 on failure, which the rest of the class treats as no texture. The pitch is the byte
  // length of one row in the format handed to SDL, so a 10-pixel row takes 20 bytes as RGB565 and
  // 40 as RGBA.
  TextureHandle createTexture(int w, int h, PixelFormat fmt, const void* pixels) override {
    if (!renderer_ || w <= 0 || h <= 0) return 0;
    Uint32 sdlFmt;
    std::vector<uint8_t> tmp;
    const void* data = pixels;
    int pitch;
    switch (fmt) {
      case PixelFormat::RGBA4444: sdlFmt = SDL_PIXELFORMAT_RGBA4444; pitch = w * 2; break;
      case PixelFormat::RGB565: sdlFmt = SDL_PIXELFORMAT_RGB565; pitch = w * 2; break;
      case PixelFormat::RGB888: sdlFmt = SDL_PIXELFORMAT_RGB24; pitch = w * 3; break;
      case PixelFormat::A8:
        // SDL has no alpha-only texture format, so the data is expanded to four bytes per pixel.
        // tmp is declared outside the switch to stay alive until the upload.
        tmp = toRGBA(static_cast<const uint8_t*>(pixels), w, h, PixelFormat::A8);
        data = tmp.data();
        sdlFmt = SDL_PIXELFORMAT_RGBA32;
        pitch = w * 4;
        break;
      default: sdlFmt = SDL_PIXELFORMAT_RGBA32; pitch = w * 4; break;
    }
    SDL_Texture* t = SDL_CreateTexture(renderer_, sdlFmt, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
      log("texture: %s", SDL_GetError());
      return 0;
    }
    if (data) SDL_UpdateTexture(t, nullptr, data, pitch);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return reinterpret_cast<TextureHandle>(t);
  }

  void updateTexture(TextureHandle h, int w, int, PixelFormat fmt, const void* pixels) override {
    if (h && pixels) SDL_UpdateTexture(reinterpret_cast<SDL_Texture*>(h), nullptr, pixels, w * bytesPerPixel(fmt));
  }

  TextureHandle createRenderTarget(int w, int h) override {
    if (!renderer_) return 0;
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) {
      log("render target: %s", SDL_GetError());
      return 0;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // A new target holds undefined pixels, so it is cleared to transparent. The previous target is
    // put back, which lets this be called in the middle of other drawing.
    SDL_Texture* old = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, t);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, old);
    return reinterpret_cast<TextureHandle>(t);
  }

  void destroyTexture(TextureHandle h) override {
    if (h) SDL_DestroyTexture(reinterpret_cast<SDL_Texture*>(h));
  }

  // Target 0 reads the window's back buffer. w and h are outputs, and rgba is resized to four
  // bytes per pixel without padding: 100 by 50 gives 20000 bytes. The render target in use before
  // the call is restored after the read.
  bool readPixels(TextureHandle target, int& w, int& h, std::vector<uint8_t>& rgba) override {
    if (!renderer_) return false;
    SDL_Texture* old = SDL_GetRenderTarget(renderer_);
    SDL_Texture* t = reinterpret_cast<SDL_Texture*>(target);
    if (SDL_SetRenderTarget(renderer_, t) != 0) return false;
    if (t) {
      SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    } else {
      SDL_GetRendererOutputSize(renderer_, &w, &h);
    }
    rgba.resize(static_cast<size_t>(w) * h * 4);
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) == 0;
    SDL_SetRenderTarget(renderer_, old);
    return ok;
  }

  // Clears the window to black once per frame, however many lists are submitted. present calls it
  // as well, so a frame without any list shows black and not old contents.
  void beginFrameIfNeeded() {
    if (frameStarted_) return;
    frameStarted_ = true;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }

  // Design units (or target pixels) to output pixels.
  void map(float x, float y, float& ox, float& oy) const {
    // Inside a render target only y is flipped: with a height of 256, y 10 becomes 246. The
    // viewport and scale apply to the window alone.
    if (target_) {
      ox = x;
      oy = targetH_ - y;
      return;
    }
    ox = vpX_ + x * scaleX_;
    // With a frame height of 768, vpY_ 0 and scaleY_ 2, design y 100 becomes 768 - 200 = 568.
    oy = frameH_ - (vpY_ + y * scaleY_);
  }

  // Uses map, so target_ and the viewport fields must already describe the surface being drawn to.
  // An all-zero rectangle means no clipping.
  void applyClip(const Rect& r) {
    if (r.size.width <= 0 && r.size.height <= 0 && r.origin.x == 0 && r.origin.y == 0) {
      SDL_RenderSetClipRect(renderer_, nullptr);
      return;
    }
    float x0, y0, x1, y1;
    // The y flip makes the rectangle's highest y its top edge, so the top left corner is taken
    // from minX and maxY.
    map(r.getMinX(), r.getMaxY(), x0, y0);
    map(r.getMaxX(), r.getMinY(), x1, y1);
    SDL_Rect c{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
               std::max(0, static_cast<int>(std::ceil(x1 - x0))), std::max(0, static_cast<int>(std::ceil(y1 - y0)))};
    // An empty clip is replaced by one pixel outside the output, so that everything drawn is cut
    // away.
    if (c.w == 0 || c.h == 0) c = SDL_Rect{-10, -10, 1, 1};  // nothing visible
    SDL_RenderSetClipRect(renderer_, &c);
  }

  // Blurs by shrinking: src is copied into a small texture, and drawing that at full size with
  // smoothing spreads the pixels. A larger radius shrinks more: a 200 by 100 texture with radius 3
  // uses div 4 and becomes 50 by 25. The result belongs to blurTemps_ and is overwritten by the
  // next blur of the same reduced size, so it must be drawn before then.
  SDL_Texture* blurred(SDL_Texture* src, float radius, const Rect& clip, bool clipOn) {
    int w, h;
    SDL_QueryTexture(src, nullptr, nullptr, &w, &h);
    const int div = radius >= 4 ? 8 : radius >= 2 ? 4 : 2;
    const int bw = std::max(1, w / div), bh = std::max(1, h / div);
    // Width in the high 32 bits and height in the low 32, so different sizes cannot share a key.
    const uint64_t key = (static_cast<uint64_t>(bw) << 32) | static_cast<uint64_t>(bh);
    SDL_Texture*& tmp = blurTemps_[key];
    if (!tmp) {
      tmp = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, bw, bh);
      // Without a temporary texture the caller draws src unblurred. The map entry stays null, so
      // the next call tries to create it again.
      if (!tmp) return src;
      SDL_SetTextureScaleMode(tmp, SDL_ScaleModeLinear);
    }
    SDL_Texture* cur = SDL_GetRenderTarget(renderer_);
    SDL_SetTextureScaleMode(src, SDL_ScaleModeLinear);
    SDL_SetRenderTarget(renderer_, tmp);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    // Copied without blending, so the colour and alpha of src arrive unchanged and are not mixed
    // with the cleared background.
    SDL_SetTextureBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, src, nullptr, nullptr);
    SDL_SetTextureBlendMode(src, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer_, cur);
    // Changing the render target can lose the clip rectangle, so the caller's clip is applied
    // again.
    if (clipOn) applyClip(clip);
    return tmp;
  }

  // Replays one draw list in order. The viewport is read again for each list, so a resized window
  // takes effect at the next submit. Target and clip start out reset and are reset again at the
  // end, so no state leaks between lists.
  void submit(const DrawList& list) override {
    if (!renderer_) return;
    beginFrameIfNeeded();
    GLView* view = Director::getInstance()->getOpenGLView();
    Size fs = getFrameSize();
    frameH_ = fs.height;
    if (view) {
      Rect vp = view->getViewPortRect();
      vpX_ = vp.origin.x;
      vpY_ = vp.origin.y;
      scaleX_ = view->getScaleX();
      scaleY_ = view->getScaleY();
    } else {
      // Without a view, one design unit is one output pixel.
      vpX_ = vpY_ = 0;
      scaleX_ = scaleY_ = 1;
    }
    verts_.resize(list.vertices.size());
    // One flag per vertex, so a vertex used by several triangles is converted once. The first
    // conversion stays for the whole list, so a vertex must not be shared between commands that
    // draw to different targets.
    mapped_.assign(list.vertices.size(), 0);
    target_ = nullptr;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    Rect clip;
    bool clipOn = false;
    for (const DrawCommand& c : list.commands) {
      switch (c.type) {
        case DrawCommand::Type::BEGIN_TARGET: {
          Texture2D* tex = c.target ? c.target->getTexture() : nullptr;
          SDL_Texture* t = tex ? reinterpret_cast<SDL_Texture*>(tex->getHandle()) : nullptr;
          if (!t) break;
          target_ = t;
          targetH_ = static_cast<float>(tex->getPixelsHigh());
          SDL_SetRenderTarget(renderer_, t);
          // A clip does not carry over into a target, nor back out of it at END_TARGET.
          SDL_RenderSetClipRect(renderer_, nullptr);
          clipOn = false;
          if (c.clear) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, c.clearColor.r, c.clearColor.g, c.clearColor.b, c.clearColor.a);
            SDL_RenderClear(renderer_);
          }
          break;
        }
        case DrawCommand::Type::END_TARGET:
          target_ = nullptr;
          SDL_SetRenderTarget(renderer_, nullptr);
          SDL_RenderSetClipRect(renderer_, nullptr);
          clipOn = false;
          break;
        case DrawCommand::Type::PUSH_CLIP:
        case DrawCommand::Type::POP_CLIP:
          // Both commands carry the clip that applies from here on, so no stack is kept. A pop
          // with an all-zero rectangle means that no clip remains.
          clip = c.clip;
          clipOn = !(c.type == DrawCommand::Type::POP_CLIP && clip.size.width == 0 && clip.size.height == 0 &&
                     clip.origin.x == 0 && clip.origin.y == 0);
          if (clipOn)
            applyClip(clip);
          else
            SDL_RenderSetClipRect(renderer_, nullptr);
          break;
        case DrawCommand::Type::TRIANGLES: {
          if (c.indexCount == 0) break;
          const uint32_t* idx = list.indices.data() + c.firstIndex;
          for (uint32_t k = 0; k < c.indexCount; ++k) {
            // Indices count from the start of the list's vertices, not from the command's first
            // vertex.
            uint32_t i = idx[k];
            if (mapped_[i]) continue;
            mapped_[i] = 1;
            const Vertex& v = list.vertices[i];
            SDL_Vertex& s = verts_[i];
            map(v.x, v.y, s.position.x, s.position.y);
            s.color = SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a};
            s.tex_coord.x = v.u;
            s.tex_coord.y = v.v;
          }
          SDL_Texture* tex = nullptr;
          if (c.texture) {
            tex = reinterpret_cast<SDL_Texture*>(c.texture->getHandle());
            // A texture without a handle skips the command; a null tex would draw the triangles in
            // plain vertex colour.
            if (!tex) break;
            if (c.effect == DrawEffect::BLUR) tex = blurred(tex, c.effectParam, clip, clipOn);
            SDL_SetTextureScaleMode(tex, c.texture->isSmooth() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            // If the renderer rejects a composed mode, the texture is drawn with ordinary alpha
            // blending.
            if (SDL_SetTextureBlendMode(tex, blendMode(c.blend)) != 0) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
          } else {
            // Untextured geometry takes its blend mode from the renderer's draw state, since there
            // is no texture to carry one.
            SDL_SetRenderDrawBlendMode(renderer_, blendMode(c.blend));
          }
          // The whole vertex array is passed because the indices are absolute. Entries not yet
          // mapped hold stale data, but this command does not refer to them.
          SDL_RenderGeometry(renderer_, tex, verts_.data(), static_cast<int>(verts_.size()),
                             reinterpret_cast<const int*>(idx), static_cast<int>(c.indexCount));
          break;
        }
      }
    }
    // Covers a list that ends without END_TARGET; the next drawing must go to the window.
    if (target_) SDL_SetRenderTarget(renderer_, nullptr);
    target_ = nullptr;
    SDL_RenderSetClipRect(renderer_, nullptr);
  }

  // Only stores the path; the picture is taken in the next present. The result tells whether there
  // is a renderer to take it from, not whether a file was written.
  bool requestScreenshot(const std::string& path) override {
    screenshot_ = path;
    screenshotOk_ = false;
    return renderer_ != nullptr;
  }
  bool screenshotDone() const override { return screenshotOk_; }

  void present() override {
    if (!renderer_) return;
    beginFrameIfNeeded();
    if (!screenshot_.empty()) {
      std::vector<uint8_t> px;
      int w = 0, h = 0;
      // Read before SDL_RenderPresent, after which the back buffer's contents are undefined.
      // Clearing the path afterwards makes one request yield one attempt, and screenshotOk_ stays
      // false if reading or writing failed.
      screenshotOk_ = readPixels(0, w, h, px) && Image::writePNG(screenshot_, px.data(), w, h);
      screenshot_.clear();
    }
    SDL_RenderPresent(renderer_);
    frameStarted_ = false;
  }

  Point designPoint(float wx, float wy) const {
    // window coordinates (points) to output pixels, then to design units
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    // On a display with two pixels per point, an 800-point window has 1600 output pixels, so wx
    // 100 becomes 200. The max guards against dividing by zero.
    float px = wx * static_cast<float>(ow) / static_cast<float>(std::max(1, ww));
    float py = wy * static_cast<float>(oh) / static_cast<float>(std::max(1, wh));
    GLView* view = Director::getInstance()->getOpenGLView();
    // SDL's y grows downwards, so without a view it is flipped here to match the design direction.
    return view ? view->convertScreenToDesign(px, py) : Point(px, static_cast<float>(oh) - py);
  }

  // Handles the waiting events and returns true to keep running. A quit request returns false at
  // once, leaving later events in the queue.
  bool pollEvents() override {
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    GLView* view = Director::getInstance()->getOpenGLView();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: return false;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && view) {
            // The event is used only as a signal; the size is read again in pixels, because the
            // event reports window units.
            Size fs = getFrameSize();
            view->setFrameSize(fs.width, fs.height);
          } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
          } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
            if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          if (e.button.which == SDL_TOUCH_MOUSEID) break;
          Point p = designPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
          bool down = e.type == SDL_MOUSEBUTTONDOWN;
          auto btn = e.button.button == SDL_BUTTON_LEFT    ? EventMouse::MouseButton::BUTTON_LEFT
                     : e.button.button == SDL_BUTTON_RIGHT ? EventMouse::MouseButton::BUTTON_RIGHT
                                                           : EventMouse::MouseButton::BUTTON_MIDDLE;
          d->handleMouseButton(p, btn, down);
          // The left button doubles as touch 0. Fingers get ids from 1 upwards, so the two cannot
          // be confused.
          if (e.button.button == SDL_BUTTON_LEFT) {
            if (down) {
              mouseDown_ = true;
              d->handleTouchBegan(0, p);
            } else if (mouseDown_) {
              mouseDown_ = false;
              d->handleTouchEnded(0, p);
            }
          }
          break;
        }
        case SDL_MOUSEMOTION: {
          if (e.motion.which == SDL_TOUCH_MOUSEID) break;
          Point p = designPoint(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
          d->handleMouseMove(p);
          if (mouseDown_) d->handleTouchMoved(0, p);
          break;
        }
        case SDL_MOUSEWHEEL: {
          float dy = static_cast<float>(e.wheel.y), dx = static_cast<float>(e.wheel.x);
          // With natural scrolling SDL reports reversed values, so they are turned back to give
          // one meaning to each direction.
          if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            dx = -dx;
            dy = -dy;
          }
          d->handleMouseScroll(d->getMouseLocation(), dx, dy);
          break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          int ow = 1, oh = 1;
          SDL_GetRendererOutputSize(renderer_, &ow, &oh);
          // Finger positions are fractions of the window: 0.25 across a 1600-pixel output is pixel
          // 400.
          float px = e.tfinger.x * static_cast<float>(ow), py = e.tfinger.y * static_cast<float>(oh);
          int id = fingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
          if (!view) break;
          if (e.type == SDL_FINGERDOWN) view->handleTouchBegin(id, px, py);
          else if (e.type == SDL_FINGERMOTION) view->handleTouchMove(id, px, py);
          else {
            view->handleTouchEnd(id, px, py);
            // Forgotten once lifted, so that the same SDL id gets a new number on its next touch.
            fingers_.erase(e.tfinger.fingerId);
          }
          break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          // Holding a key down gives one press, not a stream of repeats.
          if (e.type == SDL_KEYDOWN && e.key.repeat) break;
          Key k;
          if (mapKey(e.key.keysym.sym, k)) d->handleKey(k, e.type == SDL_KEYDOWN);
          break;
        }
        default: break;
      }
    }
    return true;
  }

  // Maps SDL's 64-bit finger ids to small numbers from 1 to 1000, after which counting restarts at
  // 1. Only a finger going down, marked by fresh, gets a new entry.
  int fingerId(SDL_FingerID f, bool fresh) {
    auto it = fingers_.find(f);
    if (it != fingers_.end()) return it->second;
    if (!fresh) return 1;
    int id = nextFinger_++;
    if (nextFinger_ > 1000) nextFinger_ = 1;
    fingers_[f] = id;
    return id;
  }

  AudioDevice* getAudioDevice() override { return audio_; }
  SDL_Renderer* sdlRenderer() const { return renderer_; }
  bool openURL(const std::string& url) override { return spawnDesktopOpener(url); }
  // Logged first, because the box blocks until the user closes it.
  void messageBox(const std::string& message, const std::string& title) override {
    log("%s: %s", title.c_str(), message.c_str());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(), window_);
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SdlAudio* audio_ = nullptr;
  bool frameStarted_ = false;
  // Target of the list being replayed, null for the window; map chooses its conversion by this.
  SDL_Texture* target_ = nullptr;
  // Set by submit and read by map, so they are valid only while a list is being replayed.
  float targetH_ = 0, frameH_ = 0, vpX_ = 0, vpY_ = 0, scaleX_ = 1, scaleY_ = 1;
  // Kept between submits so that their memory is reused.
  std::vector<SDL_Vertex> verts_;
  std::vector<uint8_t> mapped_;
  std::unordered_map<uint64_t, SDL_Texture*> blurTemps_;
  std::string screenshot_;
  bool screenshotOk_ = false;
  bool mouseDown_ = false;
  std::unordered_map<SDL_FingerID, int> fingers_;
  int nextFinger_ = 1;
};

}  // namespace

// Also null for an SDL back end whose window has not been created yet.
SDL_Renderer* sdlRendererOf(Backend* b) {
  auto* s = dynamic_cast<SdlBackend*>(b);
  return s ? s->sdlRenderer() : nullptr;
}

std::unique_ptr<Backend> createSdlBackend(std::string& why) {
  auto b = std::make_unique<SdlBackend>();
  // On failure the half-started object is destroyed here, and why holds the reason.
  if (!b->start(why)) return nullptr;
  return b;
}

}  // namespace engine

/*
 * Shows game frames in a resizable SDL window, scaled with black bars around them. Present first
 * copies the changed rows into picture_, then takes one of two routes: with the software renderer
 * and a large enough window it scales those rows straight into the window surface, otherwise it
 * uploads them to a texture that DrawPicture renders. picture_ links the routes, because the
 * direct one leaves the texture out of date and DrawPicture refills it from there. HandleEvent
 * just sets flags; RedrawIfNeeded and the next Present act on them. PictureRect places the picture
 * for both routes and for the pointer mapping.
 */
#include "platform/sdl/sdl_window.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel::platform {

namespace {

// The enlarged picture may not grow past what renderers take as a texture.
constexpr int kMaxEnlarged = 8192;

// One window row of the picture: out[x] = in[col[x]], the columns never
// falling (an enlargement: each step is 0 or 1).
void ScaleRowPlain(const uint32_t* __restrict in, const int* __restrict col,
                   uint32_t* __restrict out, int n) {
  for (int x = 0; x < n; ++x) out[x] = in[col[x]];
}

// The same eight window pixels at a time: they come from at most eight
// consecutive game pixels, picked by one permute. Blocks that would read past
// the row's last game pixel (lastBase) are left to the plain loop.
__attribute__((target("avx2"))) void ScaleRowAvx2(const uint32_t* __restrict in,
                                                  const int* __restrict col,
                                                  uint32_t* __restrict out, int n, int lastBase) {
  int x = 0;
  // Each block loads eight game pixels starting at col[x], so col[x] may be at most the row width
  // less 8. For a 640 pixel row lastBase is 632 and the last permitted load covers 632 to 639.
  for (; x + 8 <= n && col[x] <= lastBase; x += 8) {
    const __m256i base = _mm256_set1_epi32(col[x]);
    // The permute wants offsets from the first loaded pixel. As columns rise by at most 1 a step,
    // they stay within 0 to 7: 640 pixels shown 960 wide start with columns 0,1,1,2,3,3,4,5.
    const __m256i idx = _mm256_sub_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(col + x)), base);
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + col[x]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permutevar8x32_epi32(px, idx));
  }
  // Takes what the blocks left over: the tail shorter than eight, and the pixels near the row's
  // right end.
  ScaleRowPlain(in, col + x, out + x, n - x);
}

void ScaleRow(const uint32_t* in, const int* col, uint32_t* out, int n, int width) {
  // The processor is asked once, on the first call. Rows under 8 pixels must go the plain way, as
  // even a load from column 0 would run past their end.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && width >= 8)
    ScaleRowAvx2(in, col, out, n, width - 8);
  else
    ScaleRowPlain(in, col, out, n);
}

}  // namespace

// The half-built window is owned by w from the start, so each early return frees through the
// destructor whatever exists by then.
std::unique_ptr<SdlWindow> SdlWindow::Create(std::string* error) {
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  // Keeps a full screen window on the screen when another window takes the focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The software renderer draws into the window's own framebuffer, not into
  // a texture of a hardware renderer (which would load OpenGL after all).
  if (const char* r = SDL_GetHint(SDL_HINT_RENDER_DRIVER); r && SDL_strcasecmp(r, "software") == 0)
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  w->window_ = SDL_CreateWindow("Kel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!w->window_) {
    if (error) *error = std::string("cannot create the window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_, 160, 120);
  // Render target support is what the enlarged texture in DrawPicture needs. Any renderer will do
  // as a second choice: if the target cannot be used, DrawPicture scales the game texture
  // directly.
  w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_TARGETTEXTURE);
  if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, 0);
  if (!w->renderer_) {
    if (error) *error = std::string("cannot create the renderer: ") + SDL_GetError();
    return nullptr;
  }
  // The renderer's reported name decides whether DirectSurface may ever offer the direct route. If
  // the query fails, softwareRenderer_ stays false and frames go through the texture.
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(w->renderer_, &info) == 0 && info.name)
    w->softwareRenderer_ = std::strcmp(info.name, "software") == 0;
  const char* driver = SDL_GetCurrentVideoDriver();
  w->noFocusModel_ =
      driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
  if (!w->CreateTexture(640, 480)) {
    if (error) *error = std::string("cannot create the frame texture: ") + SDL_GetError();
    return nullptr;
  }
  return w;
}

SdlWindow::~SdlWindow() {
  // Textures belong to the renderer and are destroyed with it, so they have to go first;
  // destroying them afterwards would use dead pointers.
  DestroyTextures();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

void SdlWindow::DestroyTextures() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (enlarged_) SDL_DestroyTexture(enlarged_);
  texture_ = nullptr;
  enlarged_ = nullptr;
  enlargedFactor_ = 0;
}

// Besides the texture this sets the game size in mode_ and clears havePicture_, which makes the
// next Present send the whole frame. On failure the old textures are gone as well, and mode_ keeps
// its former size.
bool SdlWindow::CreateTexture(int width, int height) {
  DestroyTextures();
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               width, height);
  if (!texture_) return false;
  // Until the first frame arrives the picture is black.
  std::vector<uint32_t> black(static_cast<size_t>(width) * static_cast<size_t>(height),
                              0xFF000000u);
  SDL_UpdateTexture(texture_, nullptr, black.data(), width * 4);
  mode_.width = width;
  mode_.height = height;
  havePicture_ = false;
  return true;
}

// A false return does not mean nothing happened: when full screen is refused, the mode is still
// applied as a window.
bool SdlWindow::SetMode(const DisplayMode& mode) {
  if (mode.width <= 0 || mode.height <= 0) return false;
  bool ok = true;
  bool full = mode.fullScreen;
  // Desktop full screen leaves the monitor's resolution alone; the picture is scaled to it
  // instead.
  if (full && SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    ok = false;
    full = false;
  }
  if (!full) {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, mode.width, mode.height);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  // With an unchanged size, as when toggling full screen, the texture and the picture in it are
  // kept.
  if (!texture_ || mode.width != mode_.width || mode.height != mode_.height) {
    if (!CreateTexture(mode.width, mode.height)) {
      // Marking the device lost makes the next Present try to create the texture again before it
      // draws.
      deviceLost_ = true;
      ok = false;
    }
  }
  // Stores full, the state actually reached, rather than the one asked for.
  mode_ = {mode.width, mode.height, full};
  needRedraw_ = true;
  return ok;
}

bool SdlWindow::FullScreen() const {
  // The desktop full screen flag contains this bit, so the test holds for the mode SetMode uses.
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::SetTitle(std::string_view utf8) {
  // A string_view need not end in a zero, which SDL requires, hence the copy.
  SDL_SetWindowTitle(window_, std::string(utf8).c_str());
}

void SdlWindow::SetIcon(const PixelView& icon) {
  if (!icon.pixels || icon.width <= 0 || icon.height <= 0) return;
  // The surface borrows the caller's pixels without copying them; SDL does not write to them here,
  // and freeing the surface leaves them alone. stride counts pixels, while SDL wants bytes, so it
  // is multiplied by 4.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon.pixels),
                                                      icon.width, icon.height, 32, icon.stride * 4,
                                                      SDL_PIXELFORMAT_ARGB8888);
  if (!s) return;
  SDL_SetWindowIcon(window_, s);
  SDL_FreeSurface(s);
}

void SdlWindow::Show() {
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  needRedraw_ = true;
}

// Stops at the first band that fails, when earlier bands may already be in the texture. Present
// answers that by building a new texture and sending everything.
bool SdlWindow::Upload(const PixelView& frame, std::span<const RowRange> changed, bool whole) {
  auto rows = [&](int top, int bottom) {
    // Bands are cut to the frame: in 480 rows, 470 to 500 becomes 470 to 480. A band that ends
    // above its top becomes empty and counts as success.
    top = std::clamp(top, 0, frame.height);
    bottom = std::clamp(bottom, top, frame.height);
    if (bottom == top) return true;
    SDL_Rect r{0, top, frame.width, bottom - top};
    const uint32_t* src = frame.pixels + static_cast<ptrdiff_t>(top) * frame.stride;
    return SDL_UpdateTexture(texture_, &r, src, frame.stride * 4) == 0;
  };
  if (whole) return rows(0, frame.height);
  for (const RowRange& r : changed)
    if (!rows(r.top, r.bottom)) return false;
  return true;
}

// Rows are packed without the frame's stride padding, so row y starts at y * width. Rows outside
// the changed bands keep the previous frame's pixels, which is why a new size must come with whole
// set.
void SdlWindow::KeepPicture(const PixelView& frame, std::span<const RowRange> changed, bool whole) {
  const size_t w = static_cast<size_t>(frame.width);
  picture_.resize(w * static_cast<size_t>(frame.height));
  auto rows = [&](int top, int bottom) {
    top = std::clamp(top, 0, frame.height);
    bottom = std::clamp(bottom, top, frame.height);
    for (int y = top; y < bottom; ++y)
      std::memcpy(&picture_[static_cast<size_t>(y) * w],
                  frame.pixels + static_cast<ptrdiff_t>(y) * frame.stride, w * 4);
  };
  if (whole) {
    rows(0, frame.height);
    return;
  }
  for (const RowRange& r : changed) rows(r.top, r.bottom);
}

PresentResult SdlWindow::Present(const PixelView& frame, std::span<const RowRange> changed) {
  if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return PresentResult::kShown;
  PresentResult result = PresentResult::kShown;
  // An empty list of changes means the whole frame, not that nothing changed. Without an earlier
  // picture, bands alone would leave the other rows undefined.
  bool whole = changed.empty() || !havePicture_;
  if (deviceLost_) {
    // The renderer threw its textures away (a device reset): build them
    // again and send the whole frame, whatever changed.
    if (!CreateTexture(frame.width, frame.height)) return PresentResult::kLost;
    deviceLost_ = false;
    whole = true;
    result = PresentResult::kRestored;
  }
  // A frame may change size without SetMode. The texture follows it, while the window keeps its
  // size and the picture is scaled to fit.
  if (frame.width != mode_.width || frame.height != mode_.height) {
    if (!CreateTexture(frame.width, frame.height)) return PresentResult::kLost;
    whole = true;
  }
  // Must come before DirectSurface, which checks picture_ for its size and havePicture_, and
  // before PresentDirect, which draws from picture_.
  KeepPicture(frame, changed, whole);
  havePicture_ = true;
  if (SDL_Surface* surface = DirectSurface()) {
    PresentDirect(surface, changed, whole);
    return result;
  }
  // Direct presents did not touch the texture, so the current bands alone would leave older rows
  // around them.
  if (textureStale_) whole = true;
  if (!Upload(frame, changed, whole)) {
    // One retry with a fresh texture and the full frame. CreateTexture clears havePicture_, but
    // picture_ already holds this frame, so the flag is set again below.
    if (!CreateTexture(frame.width, frame.height) || !Upload(frame, changed, true))
      return PresentResult::kLost;
    havePicture_ = true;
    result = PresentResult::kRestored;
  }
  textureStale_ = false;
  DrawPicture();
  SDL_RenderPresent(renderer_);
  needRedraw_ = false;
  return result;
}

SDL_Surface* SdlWindow::DirectSurface() {
  if (!softwareRenderer_ || deviceLost_ || !havePicture_ ||
      picture_.size() != static_cast<size_t>(mode_.width) * static_cast<size_t>(mode_.height))
    return nullptr;
  // Fetched anew on each call, because SDL can replace the surface when the window is resized.
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  // The surface must have the same colour layout as picture_, since rows are copied as raw 32-bit
  // values with no conversion.
  if (!s || !s->format || s->format->BytesPerPixel != 4 || s->format->Rmask != 0xFF0000u ||
      s->format->Gmask != 0xFF00u || s->format->Bmask != 0xFFu)
    return nullptr;
  // A window smaller than the game reduces smoothly through the renderer.
  const SDL_Rect dst = PictureRect();
  // This also upholds ScaleRow's rule that columns step by 0 or 1; a reduction would skip columns
  // and break the AVX2 offsets.
  if (dst.w < mode_.width || dst.h < mode_.height) return nullptr;
  return s;
}

void SdlWindow::BuildScaleMaps(const SDL_Rect& dst) {
  const int w = mode_.width, h = mode_.height;
  // The maps depend on sizes alone, so moving the picture within the window does not rebuild them.
  if (dst.w == mapW_ && dst.h == mapH_ && w == mapGameW_ && h == mapGameH_) return;
  mapW_ = dst.w;
  mapH_ = dst.h;
  mapGameW_ = w;
  mapGameH_ = h;
  // Nearest pixel, sampled at the centre of each window pixel (whole
  // multiples repeat every game pixel exactly k times).
  columns_.resize(static_cast<size_t>(dst.w));
  // Doubling both sides expresses the half-pixel centre in integers. For 640 shown 1280 wide, x =
  // 0 and 1 give column 0, x = 2 gives 1, and x = 1279 gives 639, so the index stays inside the
  // row. The 64-bit product cannot overflow for these sizes.
  for (int x = 0; x < dst.w; ++x)
    columns_[static_cast<size_t>(x)] = static_cast<int>((int64_t{2} * x + 1) * w / (int64_t{2} * dst.w));
  rowOf_.resize(static_cast<size_t>(dst.h));
  for (int y = 0; y < dst.h; ++y)
    rowOf_[static_cast<size_t>(y)] = static_cast<int>((int64_t{2} * y + 1) * h / (int64_t{2} * dst.h));
  // The extra last entry, dst.h, serves as the end of the last game row. Walking upwards leaves
  // the smallest window row for each game row: 2 game rows on 3 window rows give 0, 1, 3. The
  // second pass gives a game row without a window row the start of the next one.
  firstRow_.assign(static_cast<size_t>(h) + 1, dst.h);
  for (int y = dst.h - 1; y >= 0; --y) firstRow_[static_cast<size_t>(rowOf_[static_cast<size_t>(y)])] = y;
  for (int r = h - 1; r >= 0; --r)
    firstRow_[static_cast<size_t>(r)] =
        std::min(firstRow_[static_cast<size_t>(r)], firstRow_[static_cast<size_t>(r) + 1]);
}

void SdlWindow::DrawRowsDirect(SDL_Surface* s, const SDL_Rect& dst, int y0, int y1) {
  const int w = mode_.width;
  const bool exact = dst.w == w;
  auto* base = static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(dst.x) * 4;
  auto rowAt = [&](int y) {
    return reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(dst.y + y) * s->pitch);
  };
  for (int y = y0; y < y1; ++y) {
    uint32_t* out = rowAt(y);
    const int sy = rowOf_[static_cast<size_t>(y)];
    // A repeated game row is copied from the window row just drawn, which is cheaper than scaling
    // again. Testing y > y0 keeps it from reading before the map or relying on a row this call did
    // not draw.
    if (y > y0 && rowOf_[static_cast<size_t>(y) - 1] == sy) {
      std::memcpy(out, rowAt(y - 1), static_cast<size_t>(dst.w) * 4);
      continue;
    }
    const uint32_t* in = &picture_[static_cast<size_t>(sy) * static_cast<size_t>(w)];
    if (exact) {
      std::memcpy(out, in, static_cast<size_t>(w) * 4);
      continue;
    }
    ScaleRow(in, columns_.data(), out, dst.w, w);
  }
}

// Draws without sending anything to the window system; the caller does that.
void SdlWindow::DrawWholeDirect(SDL_Surface* s) {
  const SDL_Rect dst = PictureRect();
  BuildScaleMaps(dst);
  // Black bars around the picture.
  const Uint32 black = SDL_MapRGB(s->format, 0, 0, 0);
  // Top, bottom, left, right. A 640 × 480 game in a 1280 × 720 window leaves bars 160 wide at the
  // sides, and the top and bottom ones have no height and are skipped.
  const SDL_Rect bars[] = {{0, 0, s->w, dst.y},
                           {0, dst.y + dst.h, s->w, s->h - dst.y - dst.h},
                           {0, dst.y, dst.x, dst.h},
                           {dst.x + dst.w, dst.y, s->w - dst.x - dst.w, dst.h}};
  for (const SDL_Rect& b : bars)
    if (b.w > 0 && b.h > 0) SDL_FillRect(s, &b, black);
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  DrawRowsDirect(s, dst, 0, dst.h);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  // Remembered so PresentDirect can tell whether this surface still carries the full picture. The
  // pointer is compared, not followed.
  shownSurface_ = s;
  shownW_ = s->w;
  shownH_ = s->h;
}

void SdlWindow::PresentDirect(SDL_Surface* s, std::span<const RowRange> changed, bool whole) {
  // Only the software renderer gets here: it draws into this same window
  // surface, so the picture goes there directly, and only the window rows
  // of the changed bands are scaled and sent to the window system.
  textureStale_ = true;
  // Drawing bands is correct only over an intact earlier picture. A new or resized surface, a
  // dialog drawn on top or a pending redraw each call for the whole picture and its bars.
  if (whole || surfaceDirty_ || needRedraw_ || s != shownSurface_ || s->w != shownW_ ||
      s->h != shownH_) {
    DrawWholeDirect(s);
    SDL_UpdateWindowSurface(window_);
    surfaceDirty_ = false;
    needRedraw_ = false;
    return;
  }
  const SDL_Rect dst = PictureRect();
  BuildScaleMaps(dst);
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  rects_.clear();
  for (const RowRange& r : changed) {
    const int top = std::clamp(r.top, 0, mode_.height);
    const int bottom = std::clamp(r.bottom, top, mode_.height);
    // firstRow_ turns a game band into window rows, with the end exclusive. With 480 rows shown on
    // 720, game rows 1 to 3 (end exclusive) become window rows 1 to 4; a band ending at 480 uses
    // the extra entry and ends at 720.
    const int y0 = firstRow_[static_cast<size_t>(top)], y1 = firstRow_[static_cast<size_t>(bottom)];
    if (y1 <= y0) continue;
    DrawRowsDirect(s, dst, y0, y1);
    rects_.push_back({dst.x, dst.y + y0, dst.w, y1 - y0});
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (!rects_.empty())
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
}

SDL_Rect SdlWindow::PictureRect() const {
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const int w = mode_.width, h = mode_.height;
  // While a size is unknown, the picture is taken to lie unscaled at the top left.
  if (ow <= 0 || oh <= 0 || w <= 0 || h <= 0) return {0, 0, w, h};
  int dw, dh;
  // The axis that runs out first decides; the other follows the aspect.
  if (static_cast<int64_t>(ow) * h <= static_cast<int64_t>(oh) * w) {
    dw = ow;
    dh = static_cast<int>((static_cast<int64_t>(ow) * h * 2 + w) / (2 * w));
  } else {
    dh = oh;
    dw = static_cast<int>((static_cast<int64_t>(oh) * w * 2 + h) / (2 * h));
  }
  return {(ow - dw) / 2, (oh - dh) / 2, dw, dh};
}

float SdlWindow::PixelsPerPoint() const {
  int ww = 0, ow = 0;
  SDL_GetWindowSize(window_, &ww, nullptr);
  SDL_GetRendererOutputSize(renderer_, &ow, nullptr);
  return ww > 0 && ow > 0 ? static_cast<float>(ow) / static_cast<float>(ww) : 1.0f;
}

// Leaves the window as the render target, so a dialog can draw on top before the caller presents.
void SdlWindow::DrawPicture() {
  if (SDL_Surface* surface = DirectSurface()) {
    DrawWholeDirect(surface);
    // The caller draws over it (a dialog): the next frame goes whole.
    surfaceDirty_ = true;
    return;
  }
  // Brings the texture up to date after direct presents. picture_ has no padding, so its stride is
  // the game width.
  if (textureStale_ && texture_ && !deviceLost_ && havePicture_) {
    const PixelView view{picture_.data(), mode_.width, mode_.height, mode_.width};
    if (Upload(view, {}, true)) textureStale_ = false;
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (!texture_ || deviceLost_) return;
  const SDL_Rect dst = PictureRect();
  const int w = mode_.width, h = mode_.height;
  // Both axes must have the same whole factor; 1280 × 960 for 640 × 480 gives 2 and 2.
  const bool exact = dst.w % w == 0 && dst.h % h == 0 && dst.w / w == dst.h / h;
  if (exact || dst.w < w || softwareRenderer_) {
    // Whole multiples are pixel exact; a smaller window reduces smoothly.
    // (The software renderer scales by whole pixels: smooth scaling costs it
    // more than the whole frame's work.)
    SDL_SetTextureScaleMode(texture_, exact || (softwareRenderer_ && dst.w >= w)
                                          ? SDL_ScaleModeNearest
                                          : SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    return;
  }
  // Between whole multiples: enlarge by the next whole factor with exact
  // pixels, then reduce smoothly to the place.
  const int k = std::min(dst.w / w + 1, kMaxEnlarged / std::max(w, h));
  if (k != enlargedFactor_) {
    if (enlarged_) SDL_DestroyTexture(enlarged_);
    enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  w * k, h * k);
    // Zero after a failure makes the next draw try again instead of taking the factor as ready.
    enlargedFactor_ = enlarged_ ? k : 0;
  }
  if (enlarged_ && k > 1 && SDL_SetRenderTarget(renderer_, enlarged_) == 0) {
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    // The target has to return to the window before the second copy, or the enlarged texture would
    // be drawn onto itself.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer_, enlarged_, nullptr, &dst);
  } else {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  }
}

void SdlWindow::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      // Events of other windows in the program are ignored.
      if (e.window.windowID != windowId()) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          // Merely noted here, so a burst of resize events costs one redraw in RedrawIfNeeded.
          needRedraw_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      needRedraw_ = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      // Every texture is gone; the next Present rebuilds them.
      texture_ = nullptr;
      enlarged_ = nullptr;
      enlargedFactor_ = 0;
      // Until Present has rebuilt the texture, this flag keeps DirectSurface, DrawPicture and
      // RedrawIfNeeded from using it.
      deviceLost_ = true;
      break;
    default:
      break;
  }
}

void SdlWindow::RedrawIfNeeded() {
  if (!needRedraw_ || deviceLost_) return;
  needRedraw_ = false;
  if (SDL_Surface* surface = DirectSurface()) {
    DrawWholeDirect(surface);
    SDL_UpdateWindowSurface(window_);
    surfaceDirty_ = false;
    return;
  }
  DrawPicture();
  SDL_RenderPresent(renderer_);
  // The renderer has drawn here, so the next direct present must redraw the whole picture.
  surfaceDirty_ = true;
}

bool SdlWindow::ReadScreen(std::vector<uint32_t>& pixels, int& width, int& height) {
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return false;
  if (SDL_Surface* surface = DirectSurface()) {
    // The window surface holds the picture unless something drew over it.
    if (surfaceDirty_ || surface != shownSurface_) DrawWholeDirect(surface);
  } else {
    // Drawn but not presented, because the renderer's buffer need not keep its contents after a
    // present.
    DrawPicture();
  }
  pixels.assign(static_cast<size_t>(ow) * static_cast<size_t>(oh), 0);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), ow * 4) !=
      0)
    return false;
  width = ow;
  height = oh;
  return true;
}

ViewMapping SdlWindow::Mapping() const {
  ViewMapping m;
  m.gameWidth = mode_.width;
  m.gameHeight = mode_.height;
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  if (ww <= 0 || ow <= 0 || mode_.width <= 0) return m;
  const SDL_Rect dst = PictureRect();
  const double pixelsPerPoint = static_cast<double>(ow) / ww;
  const double s = static_cast<double>(dst.w) / mode_.width;  // renderer pixels per game pixel
  // Converts to window points. On a 2560 × 1440 output for a 1280 × 720 window, a 640 wide game is
  // 1920 pixels wide at x = 320: s is 3, the scale 1.5 and offsetX -106.67. Window point 160, the
  // picture's left edge, then gives 160 / 1.5 - 106.67 = 0.
  m.scale = s / pixelsPerPoint;
  m.offsetX = -dst.x / s;
  m.offsetY = -dst.y / s;
  return m;
}

void SdlWindow::SetCursorVisible(bool visible) {
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlWindow::MovePointer(int windowX, int windowY) {
  // The pointer is left alone while another program has the focus, and under drivers that have no
  // pointer.
  if (Active() && !noFocusModel_) SDL_WarpMouseInWindow(window_, windowX, windowY);
}

bool SdlWindow::Active() const {
  if (noFocusModel_) return true;
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool SdlWindow::CopyFrame(std::vector<uint32_t>& pixels, int& width, int& height) const {
  // picture_ is filled whether or not frames are to be kept; keepFrames_ just controls access to
  // it. The copy has the game's size, without scaling or bars.
  if (!keepFrames_ || !havePicture_ || picture_.empty()) return false;
  pixels = picture_;
  width = mode_.width;
  height = mode_.height;
  return true;
}

DisplayFacts SdlWindow::Describe() const {
  DisplayFacts f;
  SDL_version v;
  SDL_GetVersion(&v);
  const char* driver = SDL_GetCurrentVideoDriver();
  f.api = "SDL " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
          std::to_string(v.patch) + (driver ? std::string(" (") + driver + ")" : std::string());
  // SDL reports a failed lookup as a negative index, which becomes 0, the first display.
  const int index = window_ ? std::max(SDL_GetWindowDisplayIndex(window_), 0) : 0;
  if (const char* name = SDL_GetDisplayName(index)) f.name = name;
  SDL_DisplayMode mode{};
  // If the query fails, the size, depth and refresh rate keep their defaults.
  if (SDL_GetDesktopDisplayMode(index, &mode) == 0) {
    f.width = mode.w;
    f.height = mode.h;
    f.bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    f.refreshHz = mode.refresh_rate;
  }
  return f;
}

}  // namespace kel::platform

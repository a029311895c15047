// The window on screen: GLFW for the window, input and clipboard, ImGui with
// its OpenGL 2 renderer for drawing. The loop sleeps until something happens
// and draws only frames that differ from the one on screen.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <GL/gl.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "toolkit/app.h"
#include "toolkit/dialogs.h"
#include "toolkit/event_loop.h"
#include "toolkit/first_frame_stamp.h"
#include "toolkit/focus.h"
#include "toolkit/font_atlas.h"
#include "toolkit/frame_pacer.h"
#include "toolkit/imgui_draw.h"
#include "toolkit/key_queue.h"
#include "toolkit/window.h"

namespace toolkit {
namespace {

std::mutex glfwErrorMutex;
std::string lastGlfwError;

void onGlfwError(int, const char* description) {
  std::lock_guard lock(glfwErrorMutex);
  lastGlfwError = description ? description : "unknown error";
}

std::string takeGlfwError() {
  std::lock_guard lock(glfwErrorMutex);
  return lastGlfwError;
}

// Whether ImGui still lays something out over the next frames: a window
// appearing is hidden for a frame while it is measured, auto-fits over a
// couple more, and a scroll request lands a frame late.
bool imguiSettling() {
  for (ImGuiWindow* w : GImGui->Windows) {
    if (!w->Active) continue;
    if (w->Hidden || w->HiddenFramesCanSkipItems > 0 || w->HiddenFramesCannotSkipItems > 0 ||
        w->AutoFitFramesX > 0 || w->AutoFitFramesY > 0 || w->ScrollTarget.x != FLT_MAX ||
        w->ScrollTarget.y != FLT_MAX)
      return true;
  }
  return false;
}

// Whether a changed part is small enough to draw on its own (it is grown to
// whole pixels and a margin first). Larger changes redraw the whole frame.
bool isSmallPart(ImVec4& part, const ImDrawData& data) {
  if (part.x > part.z || part.y > part.w) return false;  // no vertex moved: indices did
  part = ImVec4(std::floor(part.x) - 2, std::floor(part.y) - 2, std::ceil(part.z) + 2,
                std::ceil(part.w) + 2);
  float area = (part.z - part.x) * (part.w - part.y);
  return area * 3 < data.DisplaySize.x * data.DisplaySize.y;
}

// Whether the back buffer still holds the frame just shown after a swap (as
// with a software renderer, which copies it out). Looked at on the first
// swaps: the middle row read before and after must match. Until then, and
// where it does not hold, every frame is drawn whole.
struct BackBufferCheck {
  int checked = 0;
  bool kept = true;
  int width = 0, height = 0;
  std::vector<unsigned char> before, after;
  static constexpr int swapsToCheck = 2;

  bool keeps() const { return kept && checked >= swapsToCheck; }

  void readRow(std::vector<unsigned char>& row) const {
    row.assign(size_t(width) * 4, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, height / 2, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
  }
  void beforeSwap(int w, int h) {
    if (checked >= swapsToCheck || !kept) return;
    width = w, height = h;
    readRow(before);
  }
  void afterSwap() {
    if (checked >= swapsToCheck || !kept) return;
    readRow(after);
    kept = before == after;
    ++checked;
  }
};

// Copies a changed part of the font atlas into its texture; with `resize`
// the texture takes the atlas's new size first, holding nothing elsewhere.
void uploadFontRect(ImFontAtlas& atlas, const FontAtlas::Rect& r, bool resize = false) {
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, GLuint(intptr_t(atlas.TexID)));
  if (resize)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.w, r.h, GL_RGBA, GL_UNSIGNED_BYTE,
                  pixels + (size_t(r.y) * width + r.x) * 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glBindTexture(GL_TEXTURE_2D, GLuint(bound));
}

// Makes the font texture anew at the atlas's size, filled only where the
// atlas holds anything (the rest is never sampled). The renderer makes the
// first one, uploading just those rows.
void createFontTexture(ImFontAtlas& atlas, const FontAtlas::Rect& filled) {
  if (atlas.TexID && filled.w > 0) {
    uploadFontRect(atlas, filled, true);
    return;
  }
  int height = atlas.TexHeight;
  if (filled.w > 0) atlas.TexHeight = filled.y + filled.h;
  ImGui_ImplOpenGL2_DestroyFontsTexture();
  ImGui_ImplOpenGL2_CreateFontsTexture();
  atlas.TexHeight = height;
  if (filled.w > 0) uploadFontRect(atlas, filled, true);
}

// Brings the font texture up to date with the atlas; returns whether it was
// made anew.
bool applyFontUpdate(ImFontAtlas& atlas, const FontAtlas::Update& u) {
  if (u.replaced) {
    createFontTexture(atlas, u.dirty);
  } else if (u.dirty.w > 0) {
    uploadFontRect(atlas, u.dirty);
  }
  return u.replaced;
}

}  // namespace

struct Window::Native {
  GLFWwindow* glfw = nullptr;
  ImGuiContext* imgui = nullptr;
  FontAtlas fonts;
  float scale = 1;
  std::vector<unsigned> shownDialogs;  // serials of the popups open last frame
  KeyQueue keys;
  bool inputArrived = false;  // since the last look
  bool exposed = false;       // the window's content must be drawn whole again
  FocusChain focus;           // among the content's buttons and links
};

Window::Window(std::string title) : title_(std::move(title)) {}
Window::~Window() = default;

void Window::setClipboard(std::string text) {
  runOnEventThread([self = shared_from_this(), text = std::move(text)] {
    if (self->native_ && self->native_->glfw) glfwSetClipboardString(self->native_->glfw, text.c_str());
  });
}

void Window::close() {
  runOnEventThread([self = shared_from_this()] {
    if (self->native_ && self->native_->glfw) glfwSetWindowShouldClose(self->native_->glfw, GLFW_TRUE);
  });
}

namespace {

void setWindowIcon(GLFWwindow* window, const StaticResource& png) {
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load_from_memory(png.content.data(), int(png.content.size()), &w,
                                                &h, &channels, 4);
  if (!pixels) return;
  GLFWimage image{w, h, pixels};
  glfwSetWindowIcon(window, 1, &image);
  stbi_image_free(pixels);
}

// Opens, keeps and closes the dialogs as nested modal popups, oldest
// outermost, so the newest is on top and each blocks everything beneath it.
void drawDialogs(const std::vector<std::shared_ptr<Dialog>>& dialogs, size_t level,
                 const LayoutContext& ctx) {
  if (level >= dialogs.size()) return;
  Dialog& d = *dialogs[level];
  std::string id = d.title() + "###dialog" + std::to_string(d.serial());
  if (!ImGui::IsPopupOpen(id.c_str())) ImGui::OpenPopup(id.c_str());
  ImGuiViewport* view = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(view->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // The title uses the current font: a font pushed before Begin and popped
  // inside the popup would unbalance the popup's texture stack.
  bool open = ImGui::BeginPopupModal(
      id.c_str(), nullptr,
      ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  if (!open) return;
  {
    FocusScope focus(d.focusChain(), level + 1 == dialogs.size());
    d.drawBody(ctx);
  }
  drawDialogs(dialogs, level + 1, ctx);
  ImGui::EndPopup();
}

}  // namespace

RunResult Window::showAndRun() {
  App& app = App::current();
  glfwSetErrorCallback(onGlfwError);
  if (!glfwInit()) return {false, "cannot open a window: " + takeGlfwError()};

  // The font atlas is built while the window and its GL context are made,
  // which takes a software renderer a good while. Nothing else touches ImGui
  // until the build is joined.
  native_ = std::make_unique<Native>();
  IMGUI_CHECKVERSION();
  native_->imgui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  float monitorScale = 1, unused = 1;
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor())
    glfwGetMonitorContentScale(monitor, &monitorScale, &unused);
  FontAtlas::Update prebuilt;
  std::jthread fontBuild([&prebuilt, fonts = &native_->fonts, atlas = io.Fonts, &theme = app.theme(),
                          size = app.theme().Size(sizeName::text) * std::max(1.0f, monitorScale)] {
    prebuilt = fonts->update(*atlas, theme, size);
  });

  // OpenGL 2.1 with no profile hint: the ImGui renderer draws with the fixed
  // pipeline, which core profiles lack.
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, app.id().c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, app.id().c_str());
  GLFWwindow* window = glfwCreateWindow(int(size_.x), int(size_.y), title_.c_str(), nullptr, nullptr);
  if (!window) {
    std::string error = takeGlfwError();
    fontBuild.join();
    ImGui::DestroyContext(native_->imgui);
    native_.reset();
    glfwTerminate();
    return {false, "cannot open a window: " + error};
  }
  native_->glfw = window;
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  float sx = 1, sy = 1;
  glfwGetWindowContentScale(window, &sx, &sy);
  native_->scale = std::max(1.0f, sx);
  if (icon_) setWindowIcon(window, *icon_);

  fontBuild.join();
  io.IniFilename = nullptr;  // no imgui.ini in the current folder
  io.LogFilename = nullptr;
  // No ImGui keyboard navigation: the layer's own focus takes the keys.
  // Any input, even input handled in the last frame before the loop would
  // sleep, earns frames of its own: a press and its release taken together
  // need two frames to become a click. ImGui's callbacks chain to these.
  glfwSetWindowUserPointer(window, native_.get());
  static constexpr auto note = [](GLFWwindow* w) {
    static_cast<Native*>(glfwGetWindowUserPointer(w))->inputArrived = true;
  };
  glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int, int, int) { note(w); });
  glfwSetCursorPosCallback(window, [](GLFWwindow* w, double, double) { note(w); });
  glfwSetScrollCallback(window, [](GLFWwindow* w, double, double) { note(w); });
  glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int) { note(w); });
  glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int) { note(w); });
  glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int, int) {
    static_cast<Native*>(glfwGetWindowUserPointer(w))->exposed = true;
    note(w);
  });
  glfwSetWindowRefreshCallback(window, [](GLFWwindow* w) {
    static_cast<Native*>(glfwGetWindowUserPointer(w))->exposed = true;
    note(w);
  });
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  ImGui_ImplOpenGL2_Init();
  applyFontUpdate(*io.Fonts, prebuilt);
  // Keys and characters go through the queue, so quick key strokes (or a
  // busy machine) lose none; the rest of the input goes to ImGui directly.
  glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int scancode, int action, int mods) {
    auto* n = static_cast<Native*>(glfwGetWindowUserPointer(w));
    n->keys.push({KeyEvent::Kind::Key, key, scancode, action, mods, 0});
    n->inputArrived = true;
  });
  glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int c) {
    auto* n = static_cast<Native*>(glfwGetWindowUserPointer(w));
    n->keys.push({KeyEvent::Kind::Char, 0, 0, 0, 0, c});
    n->inputArrived = true;
  });
  setEventLoopWaker([] { glfwPostEmptyEvent(); });

  const Theme* styledTheme = nullptr;
  Variant styledVariant = app.variant();
  float textSize = 0;
  bool minSizeSet = false;
  ImGuiTextMeasurer measurer;
  FramePacer pacer;
  uint64_t shownDigest = 0;
  bool mustDraw = true;  // the window's content was lost or the font texture replaced
  bool firstSwap = true;
  FrameDamage damage;
  BackBufferCheck backBuffer;

  while (!glfwWindowShouldClose(window)) {
    double now = glfwGetTime();
    if (pacer.due(now)) {
      glfwPollEvents();
    } else if (auto deadline = pacer.nextDeadline()) {
      if (*deadline > now) {
        glfwWaitEventsTimeout(*deadline - now);
      } else {
        glfwPollEvents();
      }
    } else {
      glfwWaitEvents();
    }
    now = glfwGetTime();
    if (std::exchange(native_->inputArrived, false)) pacer.noteInput();
    if (std::exchange(native_->exposed, false)) mustDraw = true;
    bool ran = drainEventQueue();
    if (takeRedrawRequest() || ran) pacer.noteChange();
    if (!pacer.due(now) && !mustDraw) continue;

    // Keys are handed over only for a pass that follows at once, so that no
    // press and release reach ImGui within one frame.
    native_->keys.applyFrame([window](const KeyEvent& e) {
      if (e.kind == KeyEvent::Kind::Key) {
        ImGui_ImplGlfw_KeyCallback(window, e.key, e.scancode, e.action, e.mods);
      } else {
        ImGui_ImplGlfw_CharCallback(window, e.codePoint);
      }
    });
    if (!native_->keys.empty()) pacer.noteInput();

    const Theme& theme = app.theme();
    textSize = theme.Size(sizeName::text) * native_->scale;
    FontAtlas::Update fontUpdate = native_->fonts.update(*io.Fonts, theme, textSize);
    if (applyFontUpdate(*io.Fonts, fontUpdate)) mustDraw = true;
    if (styledTheme != &theme || styledVariant != app.variant()) {
      styledTheme = &theme;
      styledVariant = app.variant();
      frameState().palette = makePalette(theme, app.variant());
      applyStyle(ImGui::GetStyle(), frameState().palette, theme, native_->scale);
      mustDraw = true;  // every colour changes
    }
    frameState().fonts = &native_->fonts;

    LayoutContext ctx;
    ctx.padding = theme.Size(sizeName::padding) * native_->scale;
    ctx.innerPadding = theme.Size(sizeName::innerPadding) * native_->scale;
    ctx.text = &measurer;

    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    ImGui::PushFont(fontFor({}));

    ImGuiViewport* view = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(view->Pos);
    ImGui::SetNextWindowSize(view->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("##content", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar();
    if (content_) {
      if (!minSizeSet) {
        // The operator may resize the window, but not below what its content needs.
        Vec natural = windowSizeFor(content_->naturalSize(ctx), ctx);
        glfwSetWindowSizeLimits(window, int(std::ceil(natural.x)), int(std::ceil(natural.y)),
                                GLFW_DONT_CARE, GLFW_DONT_CARE);
        minSizeSet = true;
      }
      content_->place(contentArea({view->Pos.x, view->Pos.y, view->Size.x, view->Size.y}, ctx), ctx);
      FocusScope focus(native_->focus, dialogs_.empty());
      content_->draw(ctx);
    }

    // Dialogs that left the stack take every popup above them along; the
    // ones still open are reopened at their new level.
    std::vector<unsigned> serials;
    for (const auto& d : dialogs_) serials.push_back(d->serial());
    size_t keep = 0;
    while (keep < serials.size() && keep < native_->shownDialogs.size() &&
           serials[keep] == native_->shownDialogs[keep])
      ++keep;
    if (keep < native_->shownDialogs.size()) ImGui::ClosePopupToLevel(int(keep), true);
    native_->shownDialogs = serials;
    auto dialogs = dialogs_;  // a copy: dialogs may close while drawn
    drawDialogs(dialogs, 0, ctx);

    ImGui::End();
    ImGui::PopFont();
    ImGui::Render();

    // An unchanged frame is not drawn: under a software renderer drawing is
    // what costs, and most passes after the first change nothing. A small
    // change (a caret toggling, a bar moving) redraws only the part that
    // changed, where the back buffer keeps the last frame across a swap.
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(window, &fbw, &fbh);
    ImDrawData* drawData = ImGui::GetDrawData();
    // A new size or palette sets mustDraw; the digest covers the rest.
    uint64_t digest = drawDataDigest(*drawData);
    bool changed = mustDraw || digest != shownDigest;
    if (changed) {
      std::optional<ImVec4> part;
      if (!mustDraw && backBuffer.keeps()) part = damage.compare(*drawData);
      // Kept only while parts may be drawn on their own.
      if (backBuffer.kept) damage.keep(*drawData);
      glViewport(0, 0, fbw, fbh);
      ImVec4 bg = ImGui::ColorConvertU32ToFloat4(frameState().palette.background);
      glClearColor(bg.x, bg.y, bg.z, 1);
      if (part && isSmallPart(*part, *drawData)) {
        // The part is cleared and drawn again from everything that touches it.
        clipDrawData(*drawData, *part);
        ImVec2 origin = drawData->DisplayPos, scale = drawData->FramebufferScale;
        int x0 = int((part->x - origin.x) * scale.x), y0 = int((part->y - origin.y) * scale.y);
        int x1 = int((part->z - origin.x) * scale.x), y1 = int((part->w - origin.y) * scale.y);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, fbh - y1, x1 - x0, y1 - y0);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
      } else {
        glClear(GL_COLOR_BUFFER_BIT);
      }
      ImGui_ImplOpenGL2_RenderDrawData(drawData);
      backBuffer.beforeSwap(fbw, fbh);
      glfwSwapBuffers(window);
      backBuffer.afterSwap();
      if (std::exchange(firstSwap, false)) stampFirstFrame();
      shownDigest = digest;
      mustDraw = false;
    }
    ImGuiContext& g = *GImGui;
    // A modal's dimming fades in (and out) over a few frames.
    pacer.setAnimating(ImGui::GetTopMostPopupModal() ? g.DimBgRatio < 1 : g.DimBgRatio > 0);
    // A focused text field's caret needs a frame only when it shows or hides.
    std::optional<double> toggle;
    if (io.WantTextInput && io.ConfigInputTextCursorBlink && g.ActiveId != 0 &&
        g.InputTextState.ID == g.ActiveId)
      toggle = now + untilCaretToggle(g.InputTextState.CursorAnim) + 0.002;
    pacer.setWakeAt(toggle);
    pacer.passDone(now, changed || imguiSettling());
  }

  setEventLoopWaker(nullptr);
  ImGui_ImplOpenGL2_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext(native_->imgui);
  glfwDestroyWindow(window);
  native_->glfw = nullptr;
  glfwTerminate();
  return {};
}

}  // namespace toolkit

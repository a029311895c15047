// The window on screen: GLFW for the window, input and clipboard, ImGui with
// its OpenGL 2 renderer for drawing. The loop sleeps until something happens.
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
#include <utility>

#include "toolkit/app.h"
#include "toolkit/dialogs.h"
#include "toolkit/event_loop.h"
#include "toolkit/focus.h"
#include "toolkit/font_atlas.h"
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

// Frames drawn after each wake-up: ImGui settles hover, popups and
// auto-sizing over a couple of frames.
constexpr int settleFrames = 3;

}  // namespace

struct Window::Native {
  GLFWwindow* glfw = nullptr;
  ImGuiContext* imgui = nullptr;
  FontAtlas fonts;
  float scale = 1;
  std::vector<unsigned> shownDialogs;  // serials of the popups open last frame
  KeyQueue keys;
  bool inputArrived = false;  // since the last look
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
    glfwTerminate();
    return {false, "cannot open a window: " + error};
  }
  native_ = std::make_unique<Native>();
  native_->glfw = window;
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  float sx = 1, sy = 1;
  glfwGetWindowContentScale(window, &sx, &sy);
  native_->scale = std::max(1.0f, sx);
  if (icon_) setWindowIcon(window, *icon_);

  IMGUI_CHECKVERSION();
  native_->imgui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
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
  glfwSetWindowRefreshCallback(window, [](GLFWwindow* w) { note(w); });
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  ImGui_ImplOpenGL2_Init();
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
  float textSize = 0;
  bool minSizeSet = false;
  ImGuiTextMeasurer measurer;
  int settle = settleFrames;
  double animateUntil = 0;

  while (!glfwWindowShouldClose(window)) {
    if (settle > 0) {
      glfwPollEvents();
    } else if (glfwGetTime() < animateUntil) {
      glfwWaitEventsTimeout(1.0 / 60);  // a dialog's fade-in, at display pace
      // Input taken in here (a press and its release at once) needs frames of
      // its own after the fade, or the release would wait for the next event.
      settle = settleFrames;
    } else {
      // A focused text field blinks its caret; otherwise sleep until woken.
      if (io.WantTextInput) {
        glfwWaitEventsTimeout(0.5);
      } else {
        glfwWaitEvents();
      }
      settle = settleFrames;
    }
    if (std::exchange(native_->inputArrived, false)) settle = settleFrames;
    if (drainEventQueue() || takeRedrawRequest()) settle = settleFrames;
    native_->keys.applyFrame([window](const KeyEvent& e) {
      if (e.kind == KeyEvent::Kind::Key) {
        ImGui_ImplGlfw_KeyCallback(window, e.key, e.scancode, e.action, e.mods);
      } else {
        ImGui_ImplGlfw_CharCallback(window, e.codePoint);
      }
    });
    if (!native_->keys.empty()) settle = std::max(settle, 2);

    const Theme& theme = app.theme();
    textSize = theme.Size(sizeName::text) * native_->scale;
    if (native_->fonts.update(*io.Fonts, theme, textSize)) {
      ImGui_ImplOpenGL2_DestroyFontsTexture();
      ImGui_ImplOpenGL2_CreateFontsTexture();
    }
    if (styledTheme != &theme) {
      styledTheme = &theme;
      frameState().palette = makePalette(theme, app.variant());
      applyStyle(ImGui::GetStyle(), frameState().palette, theme, native_->scale);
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
        Vec natural = content_->naturalSize(ctx);
        glfwSetWindowSizeLimits(window, int(std::ceil(natural.x)), int(std::ceil(natural.y)),
                                GLFW_DONT_CARE, GLFW_DONT_CARE);
        minSizeSet = true;
      }
      content_->place({view->Pos.x, view->Pos.y, view->Size.x, view->Size.y}, ctx);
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
    if (serials != native_->shownDialogs) animateUntil = glfwGetTime() + 0.3;
    native_->shownDialogs = serials;
    auto dialogs = dialogs_;  // a copy: dialogs may close while drawn
    drawDialogs(dialogs, 0, ctx);

    ImGui::End();
    ImGui::PopFont();
    ImGui::Render();
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(window, &fbw, &fbh);
    glViewport(0, 0, fbw, fbh);
    ImVec4 bg = ImGui::ColorConvertU32ToFloat4(frameState().palette.background);
    glClearColor(bg.x, bg.y, bg.z, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(window);
    --settle;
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

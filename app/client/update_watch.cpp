/*
 * Polls the update view at the start of each frame, clicks the requested button once and prints
 * the progress to standard error. The WatchState shared by these steps is kept alive by the frame
 * hook that captures it.
 */
#include "app/client/update_watch.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/core/application.h"
#include "engine/ui/ui.h"
#include "src/content/update/ui_r5v_view.h"

namespace {

struct WatchState {
  std::string click;
  bool clicked = false;
  bool tty = false;
  std::string last_line;
  std::chrono::steady_clock::time_point last_print{};
  bool line_open = false;
};

std::shared_ptr<engine::ui::GButton> ShownButton(const std::string& name) {
  auto view = UI_R5VView::View;
  if (!view || view->isDisposed()) return nullptr;
  auto button = view->GetChildAs<engine::ui::GButton>(name);
  return button && button->IsShown() && button->enabled() ? button : nullptr;
}

void Tick(WatchState& s) {
  if (!s.click.empty() && !s.clicked) {
    if (auto b = ShownButton(s.click)) {
      // Set before the click is fired, so that the button is clicked once whatever its handler
      // does.
      s.clicked = true;
      std::fprintf(stderr, "client: clicking %s\n", s.click.c_str());
      b->FireClick();
    }
  }
  auto view = UI_R5VView::View;
  if (!view || view->isDisposed() || !view->pb || !view->pb->visible()) {
    // The rewritten line has no newline yet; end it so that later output starts on a fresh line.
    if (s.line_open) {
      std::fputc('\n', stderr);
      s.line_open = false;
    }
    return;
  }
  std::string line = "update: " + view->pbText->text() + " " + view->pbText2->text();
  if (line == s.last_line) return;
  auto now = std::chrono::steady_clock::now();
  if (s.tty) {
    // The escape clears what a longer previous line left behind.
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    s.line_open = true;
  } else {
    // last_line stays as it was here, so the newest text is still printed once the second is over.
    if (now - s.last_print < std::chrono::seconds(1)) return;
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  std::fflush(stderr);
  s.last_line = line;
  s.last_print = now;
}

}  // namespace

void WatchUpdateScreen(const std::string& click) {
  auto s = std::make_shared<WatchState>();
  s->click = click;
  s->tty = ::isatty(STDERR_FILENO) == 1;
  engine::Application::Get().AddPhaseHook(engine::FramePhase::FrameStart, [s] { Tick(*s); });
}

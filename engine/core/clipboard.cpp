/*
 * Keeps the copied text and a copy count in one process-wide object that Application::Reset
 * empties.
 */
#include "engine/core/clipboard.h"

#include "engine/core/application.h"

namespace engine {

namespace {
struct State {
  std::string text;
  int copies = 0;
};
State& S() {
  static State s;
  // Registers the hook once, on first use; its inner call to S() runs only at a reset, after this
  // initialiser has finished.
  static const bool hooked = [] {
    Application::AddResetHook([] { S() = State(); });
    return true;
  }();
  (void)hooked;
  return s;
}
}  // namespace

void Clipboard::SetText(std::string text) {
  S().text = std::move(text);
  ++S().copies;
}
const std::string& Clipboard::GetText() { return S().text; }
int Clipboard::copies() { return S().copies; }

}  // namespace engine

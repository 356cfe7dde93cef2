/*
 * Turns a PageInput press, release, move or wheel turn into Input.dispatchMouseEvent parameters,
 * with coordinates as doubles and modifiers from ModifiersOf.
 */
#include "engine/chromium/mouse_event.h"

#include "engine/chromium/key_event.h"

namespace {

// Any other button value, such as the button of a plain move, is sent as "none".
const char* ButtonName(PageInput::Button button) {
  switch (button) {
    case PageInput::Button::kLeft:
      return "left";
    case PageInput::Button::kMiddle:
      return "middle";
    case PageInput::Button::kRight:
      return "right";
    default:
      return "none";
  }
}

}  // namespace

Json MouseEventParams(const PageInput& input) {
  using Kind = PageInput::Kind;
  // A wheel turn sends vertical scroll only: a wheelDelta of 120 becomes a deltaY of -120.
  if (input.kind == Kind::kWheel) {
    return Json::Object({{"type", "mouseWheel"},
                         {"x", static_cast<double>(input.point.x)},
                         {"y", static_cast<double>(input.point.y)},
                         {"deltaX", 0},
                         {"deltaY", static_cast<double>(-input.wheelDelta)},
                         {"modifiers", ModifiersOf(input)}});
  }
  const char* type = input.kind == Kind::kMouseDown ? "mousePressed"
                     : input.kind == Kind::kMouseUp ? "mouseReleased"
                                                    : "mouseMoved";
  Json params = Json::Object({{"type", type},
                              {"x", static_cast<double>(input.point.x)},
                              {"y", static_cast<double>(input.point.y)},
                              {"button", ButtonName(input.button)},
                              {"modifiers", ModifiersOf(input)}});
  // Each press and each release carries clickCount 1, so a double click arrives as two single
  // clicks.
  if (input.kind != Kind::kMouseMove) params.Set("clickCount", 1);
  return params;
}

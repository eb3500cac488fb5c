// The @dump line: the dialog on screen described as one JSON object, {"dump": {...}}, with the
// screen, the panel, the keyboard, each section's class, frame, texts, value and display text,
// the button bar, the section being edited and the alert. Main thread only.
#pragma once

#include <string>

namespace ui {
class Window;
}  // namespace ui

namespace fmhost {

std::string dialogDump(ui::Window& window);

}  // namespace fmhost

#pragma once

#include <QFont>

namespace quorvel::ui {

/// The platform's sans-serif at `pixelHeight` pixels: the windows' font in
/// place of "MS Sans Serif", which Linux desktops do not have.
QFont SansSerif(int pixelHeight, bool bold = false);

}  // namespace quorvel::ui

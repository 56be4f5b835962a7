#include "Fonts.h"

namespace quorvel::ui {

QFont SansSerif(int pixelHeight, bool bold) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

}  // namespace quorvel::ui

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace quorvel::ui {

/// Where a window of (whole) size `size` goes to stand centred on `outer`:
/// half the difference of the sizes from outer's top-left corner, halves
/// rounded toward zero, a negative coordinate made 0.
QPoint CentredOn(const QRect& outer, const QSize& size);

/// Where a dialog of (whole) size `size` goes on `screen`: centred
/// horizontally, with a third of the free height above it.
QPoint DialogPosition(const QRect& screen, const QSize& size);

/// The size of `window` with its frame, as far as it is known: before the
/// window manager has framed `window`, the frame of `framed` stands in.
QSize WholeSize(const QWidget& window, const QWidget& framed);

}  // namespace quorvel::ui

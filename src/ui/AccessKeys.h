// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QStringList>

namespace quorvel::ui {

/// Whether menus get access keys: in a Chinese, Japanese or Korean language
/// setting, where captions hold no letters to underline.
bool UsesAccessKeys(const QLocale& locale);

/// The captions of one menu, the menu bar or a submenu, with access keys:
/// the entries that are not separators ("-") get Z, Y, X and so on, one
/// each, from the last entry upwards, as "(&Z)" behind the caption.
QStringList WithAccessKeys(const QStringList& captions);

}  // namespace quorvel::ui

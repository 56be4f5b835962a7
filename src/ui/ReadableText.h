// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string_view>

namespace quorvel::ui {

/// A file path's bytes as text to show: UTF-8 or GBK (read as GB18030, as
/// archives made on Chinese Windows name their files), settled as a source's
/// encoding is (SettleEncoding), so that GBK bytes that happen to be
/// well-formed UTF-8 (谢志强) still read as GBK. Only for showing: the bytes
/// themselves are what opens the file.
QString ReadableFileName(std::string_view path);

/// ReadableFileName of the path's last part, the file's name without its
/// folder.
QString ReadableBaseName(std::string_view path);

/// A message of the conversion core as text to show: UTF-8, except that each
/// path it quotes between “ and ” is read as ReadableFileName reads it.
QString ReadableMessage(std::string_view message);

}  // namespace quorvel::ui

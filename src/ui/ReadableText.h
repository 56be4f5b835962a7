// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string_view>

namespace quorvel::ui {

/// A file path's bytes as text to show: UTF-8 when they are well-formed
/// UTF-8, GBK (read as GB18030) otherwise, as archives made on Chinese
/// Windows name their files. Only for showing: the bytes themselves are what
/// opens the file.
QString ReadableFileName(std::string_view path);

/// ReadableFileName of the path's last part, the file's name without its
/// folder.
QString ReadableBaseName(std::string_view path);

/// A message of the conversion core as text to show: UTF-8, except that each
/// path it quotes between “ and ” is read as ReadableFileName reads it.
QString ReadableMessage(std::string_view message);

}  // namespace quorvel::ui

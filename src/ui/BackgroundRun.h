// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

class QWidget;

namespace quorvel::ui {

/// How long work may take before the busy cursor shows.
inline constexpr std::chrono::milliseconds kMoment{300};

/// Runs `work` on a thread of its own and returns once it has ended,
/// rethrowing whatever it threw. Meanwhile the program's windows are drawn
/// but take no input: no key, click, wheel, shortcut, context menu or drop
/// reaches them, as if a modal window were open. Once the work has lasted
/// longer than `moment`, the busy cursor shows until it ends. Close requests
/// are delivered as usual; a window that must not close during the work
/// refuses them itself. `work` must not touch widgets. Only `responsive`, if
/// given, and the widgets in it take input meanwhile: a progress window.
void RunInBackground(const std::function<void()>& work, std::chrono::milliseconds moment = kMoment,
                     QWidget* responsive = nullptr);

}  // namespace quorvel::ui

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace quorvel::app {

inline constexpr const char* kProgramName = "quorvel";

/// The exit status for a command line that is wrong, as the GNU tools have it.
inline constexpr int kExitUsage = 2;

/// What the command line asks of the desktop program.
struct StartOptions {
    enum class Request { OpenWindow, Help, Version };

    /// --help or --version, whichever came first, wins over everything else.
    Request request = Request::OpenWindow;
    /// --standard: the standard name mode, from now on.
    bool standard = false;
    /// The source files to start with, in the order given.
    std::vector<std::string> files;
    /// The first thing wrong with the command line, empty when nothing is;
    /// without the program's name.
    std::string error;
};

/// Parses the program's arguments, without the program's name: the options
/// -s/--standard, -h/--help and -V/--version, each on its own, and any number
/// of FILEs; after "--" everything is a FILE. Never throws for a wrong command
/// line; it is described in StartOptions::error.
StartOptions ParseCommandLine(const std::vector<std::string>& arguments);

/// What --help prints, in the layout of the GNU tools, so that help2man can
/// make the manual page from it.
std::string HelpText();

/// What --version prints: the version line and the licence.
std::string VersionText();

}  // namespace quorvel::app

// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "support/ProgramVersion.h"

namespace quorvel::app {

StartOptions ParseCommandLine(const std::vector<std::string>& arguments) {
    StartOptions options;
    auto ask = [&options](StartOptions::Request request) {
        if (options.request == StartOptions::Request::OpenWindow) options.request = request;
    };
    auto complain = [&options](const std::string& error) {
        if (options.error.empty()) options.error = error;
    };
    bool onlyFiles = false;
    for (const std::string& argument : arguments) {
        if (onlyFiles || argument.size() < 2 || argument[0] != '-') {
            options.files.push_back(argument);
        } else if (argument == "--") {
            onlyFiles = true;
        } else if (argument == "-h" || argument == "--help") {
            ask(StartOptions::Request::Help);
        } else if (argument == "-V" || argument == "--version") {
            ask(StartOptions::Request::Version);
        } else if (argument == "-s" || argument == "--standard") {
            options.standard = true;
        } else if (argument.starts_with("--")) {
            complain("unrecognized option '" + argument + "'");
        } else {
            complain("invalid option -- '" + argument.substr(1) + "'");
        }
    }
    return options;
}

std::string HelpText() {
    return std::string("Usage: ") + kProgramName + R"( [OPTION]... [FILE]...
Romanise a list of Chinese personal names into toneless Hanyu Pinyin, in a
window with a Chinese user interface.

FILE is a text file with one name per line (GBK, UTF-8 or UTF-16). With FILE,
the window starts with it as the source file, as if it had been chosen in the
open dialog: its target is the default one, with "_en" before the first "." of
its file name (names.txt gives names_en.txt), so that Enter alone converts it.
A file dropped on the window is taken the same way.

With several FILEs, or several files or a folder dropped on the window, the
window takes them all: Enter converts each one into its own default target,
and one window at the end lists any that could not be converted. A folder
brings the text files, CSV files and workbooks directly inside it, without
the targets already made there (names with "_en"). A run that takes a while
shows its progress, and can be cancelled: the file being converted keeps its
old target, and the files after it are not converted.

  -s, --standard   turn the standard name mode on, for this run and the
                     following ones
  -h, --help       display this help and exit
  -V, --version    output version information and exit

The standard name mode romanises every Han character, with the readings of
surnames and the compound surnames, by the national rules for personal names
(GB/T 28039-2011): a compound surname stays one word ("Ouyang Xiu", not
"Ou Yangxiu"). Without it, only the 3500 frequently used characters are known,
each with one reading. The window's context menu (a right click in the window,
or Shift+F10) turns the mode on and off, and the window remembers the choice;
while the mode is on, the caption of the format list says so. F10 opens the
menus from the keyboard.

The options of Qt, such as -platform and -style, are taken as well.
)";
}

std::string VersionText() { return quorvel::VersionText(kProgramName); }

}  // namespace quorvel::app

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConvertSources.h"

#include <unistd.h>

#include <cstdio>
#include <exception>

#include "HelpText.h"
#include "batch/ConvertFile.h"
#include "support/ConversionErrors.h"
#include "targets/TargetNaming.h"

namespace quorvel::cli {

namespace {

constexpr const char* kStandardInputName = "标准输入";
constexpr const char* kStandardOutputName = "标准输出";

// The run's messages are meant for the window. Here success is silent, and
// a missing source is reported by the caller, which knows the file's name.
class SilentNotifier : public UserNotifier {
public:
    void ShowMessage(const std::string&) override {}
};

void ReportFailure(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, message.c_str());
}

void ReportMissingSource(const std::string& source) { ReportFailure("没找到源文件“" + source + "”"); }

// "-" is the standard stream the argument stands for; any other argument
// is a file.
FileOrStream EndOf(const std::string& argument, int standardFd, const char* standardName) {
    return argument == kStandardStream ? FileOrStream::Stream(standardFd, standardName)
                                       : FileOrStream::File(argument);
}

// Converts one source into its target. Returns false, after reporting it,
// when the source was not found; throws what the conversion throws.
bool ConvertOne(const std::string& source, const std::string& target, const ConvertOptions& options) {
    SilentNotifier notifier;
    if (ConvertFile(EndOf(source, STDIN_FILENO, kStandardInputName),
                    EndOf(target, STDOUT_FILENO, kStandardOutputName), options.format, notifier, options.mode,
                    options.roster))
        return true;
    ReportMissingSource(source);
    return false;
}

std::string DefaultTarget(const std::string& source) {
    return source == kStandardStream ? kStandardStream : MakeTargetName(source);
}

}  // namespace

int ConvertSources(const ConvertOptions& options) {
    bool allConverted = true;
    for (const std::string& source : options.sources) {
        const std::string target = options.output ? *options.output : DefaultTarget(source);
        try {
            if (!ConvertOne(source, target, options)) allConverted = false;
        } catch (const std::exception& failure) {
            ReportFailure(failure.what());
            allConverted = false;
        }
    }
    return allConverted ? kExitSuccess : kExitFailure;
}

}  // namespace quorvel::cli

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConvertSources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// A source file opened for reading, for a run into standard output. A path
// that names nothing or a folder counts as missing, as it does for
// ConvertFile.
class OpenedSource {
public:
    explicit OpenedSource(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0) {
            if (errno == ENOENT || errno == ENOTDIR || path.empty()) return;
            throw SourceError("无法读取源文件" + DescribeFileError(path, errno));
        }
        struct stat info;
        if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) Close();
    }
    ~OpenedSource() { Close(); }
    OpenedSource(const OpenedSource&) = delete;
    OpenedSource& operator=(const OpenedSource&) = delete;

    bool Found() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

private:
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int fd_;
};

// Converts one source into its target. Returns false, after reporting it,
// when the source was not found; throws what the conversion throws.
bool ConvertOne(const std::string& source, const std::string& target, const ConvertOptions& options) {
    const bool fromInput = source == kStandardStream;
    const bool toOutput = target == kStandardStream;
    SilentNotifier notifier;
    if (fromInput && toOutput) {
        ConvertStream(STDIN_FILENO, kStandardInputName, STDOUT_FILENO, kStandardOutputName, options.format,
                      options.mode);
        return true;
    }
    if (fromInput) {
        return ConvertFile(STDIN_FILENO, kStandardInputName, target, options.format, notifier, options.mode);
    }
    if (toOutput) {
        const OpenedSource opened(source);
        if (!opened.Found()) {
            ReportMissingSource(source);
            return false;
        }
        ConvertStream(opened.Fd(), source, STDOUT_FILENO, kStandardOutputName, options.format, options.mode);
        return true;
    }
    if (!ConvertFile(source, target, options.format, notifier, options.mode)) {
        ReportMissingSource(source);
        return false;
    }
    return true;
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

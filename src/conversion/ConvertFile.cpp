#include "ConvertFile.h"

#include <sys/stat.h>

#include <cerrno>

#include "SourceLines.h"
#include "SourceReader.h"
#include "TargetWriter.h"

namespace quorvel {

std::string SourceFile;
std::string TargetFile;

namespace {

constexpr std::size_t kOutputBufferSize = 64 * 1024;

bool SourceExists(const std::string& source) {
    struct stat info;
    if (::stat(source.c_str(), &info) == 0) return !S_ISDIR(info.st_mode);
    // Anything but "no such file" may still be a file we cannot see; opening
    // it will tell the user why.
    return errno != ENOENT && errno != ENOTDIR && !source.empty();
}

// Converts every line and writes the names, each followed by CR LF. Names
// are written straight into the buffer through plain pointers, which the
// compiler can keep in registers across the loop.
void WriteNames(SourceLines& lines, const NameWriter& names, TargetWriter& writer) {
    ByteBuffer output(kOutputBufferSize);
    char* cursor = output.data();
    char* limit = output.data() + output.size();
    for (std::string_view line; lines.Next(line);) {
        const std::size_t needed = ConvertedNameCapacity(line.size()) + 2;
        if (static_cast<std::size_t>(limit - cursor) < needed) {
            writer.Write(output.data(), static_cast<std::size_t>(cursor - output.data()));
            if (output.size() < needed) output.Grow(needed, 0);
            cursor = output.data();
            limit = output.data() + output.size();
        }
        cursor = names.Write(line, cursor);
        *cursor++ = '\r';
        *cursor++ = '\n';
    }
    writer.Write(output.data(), static_cast<std::size_t>(cursor - output.data()));
}

}  // namespace

bool ConvertFile(const std::string& source, const std::string& target, NameFormat format,
                 UserNotifier& notifier) {
    const NameWriter names(format);
    if (!SourceExists(source)) {
        notifier.ShowMessage(kNoSourceMessage);
        return false;
    }

    SourceReader reader(source);
    TargetWriter writer(target);
    SourceLines lines(reader);
    try {
        WriteNames(lines, names, writer);
    } catch (const SourceIsNotUtf8&) {
        reader.RestartAsGbk();
        lines.Restart();
        writer.Restart();
        WriteNames(lines, names, writer);
    }
    writer.Commit();
    notifier.ShowMessage(kDoneMessage);
    return true;
}

}  // namespace quorvel

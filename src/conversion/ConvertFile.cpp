#include "ConvertFile.h"

#include <sys/stat.h>

#include <cerrno>

#include "ConversionErrors.h"
#include "FileDescriptors.h"
#include "SourceLines.h"
#include "SourceReader.h"
#include "StandardNames.h"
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

// Writes the converted names to an open descriptor as they come, for
// standard output.
class DescriptorOutput {
public:
    DescriptorOutput(int fd, const std::string& name) : fd_(fd), name_(name) {}
    void Write(const char* data, std::size_t size) {
        if (const int error = WriteAll(fd_, data, size))
            throw TargetError("写入目标文件失败" + DescribeFileError(name_, error));
    }

private:
    int fd_;
    const std::string& name_;
};

// The output block that names are written into, passed on to the target
// whenever it fills.
template <typename Output>
class OutputBlock : public NameSink {
public:
    explicit OutputBlock(Output& output) : output_(output), block_(kOutputBufferSize) {}

    char* Room(std::size_t size) override {
        if (static_cast<std::size_t>(limit() - cursor_) < size) {
            Flush();
            if (block_.size() < size) block_.Grow(size, 0);
            cursor_ = block_.data();
        }
        return cursor_;
    }
    void Wrote(char* end) override { cursor_ = end; }
    void Flush() {
        output_.Write(block_.data(), static_cast<std::size_t>(cursor_ - block_.data()));
        cursor_ = block_.data();
    }
    char* limit() { return block_.data() + block_.size(); }

private:
    Output& output_;
    ByteBuffer block_;
    char* cursor_ = block_.data();
};

// A line handed on in pieces, written piece by piece.
void WriteLongName(SourceLines& lines, std::string_view head, NameWriter& names, NameSink& sink) {
    names.BeginLine();
    names.ContinueLine(head, sink);
    for (std::string_view piece; lines.LineContinues();) {
        lines.NextPiece(piece);
        names.ContinueLine(piece, sink);
    }
    names.FinishLine(sink);
}

void WriteLongName(SourceLines& lines, std::string_view head, StandardNameWriter& names, NameSink& sink) {
    // The standard writer needs room for ConvertedNameCapacity of what it is
    // given; feed it slices that fit a block.
    constexpr std::size_t kSlice = 8 * 1024;
    auto feed = [&](std::string_view text, auto write) {
        while (!text.empty()) {
            const std::string_view slice = text.substr(0, kSlice);
            sink.Wrote(write(slice, sink.Room(ConvertedNameCapacity(slice.size()))));
            text.remove_prefix(slice.size());
        }
    };
    sink.Wrote(names.BeginLine(head, sink.Room(ConvertedNameCapacity(head.size()))));
    for (std::string_view piece; lines.LineContinues();) {
        lines.NextPiece(piece);
        feed(piece, [&](std::string_view slice, char* out) { return names.ContinueLine(slice, out); });
    }
    sink.Wrote(names.FinishLine(sink.Room(ConvertedNameCapacity(0))));
}

// Converts every line and writes the names, each followed by CR LF. Names
// are written straight into the block through plain pointers, which the
// compiler can keep in registers across the loop.
template <typename Names, typename Output>
void WriteNames(SourceReader& reader, Names& names, Output& output) {
    SourceLines lines(reader);
    OutputBlock<Output> block(output);
    char* cursor = block.Room(0);
    char* limit = block.limit();
    for (std::string_view line; lines.Next(line);) {
        if (lines.LineContinues()) [[unlikely]] {
            block.Wrote(cursor);
            WriteLongName(lines, line, names, block);
            cursor = block.Room(2);
            *cursor++ = '\r';
            *cursor++ = '\n';
            limit = block.limit();
            continue;
        }
        const std::size_t needed = ConvertedNameCapacity(line.size()) + 2;
        if (static_cast<std::size_t>(limit - cursor) < needed) {
            block.Wrote(cursor);
            cursor = block.Room(needed);
            limit = block.limit();
        }
        cursor = names.Write(line, cursor);
        *cursor++ = '\r';
        *cursor++ = '\n';
    }
    block.Wrote(cursor);
    block.Flush();
}

template <typename Output>
void WriteNames(SourceReader& reader, NameFormat format, NameMode mode, Output& output) {
    if (mode == NameMode::Standard) {
        StandardNameWriter names(format);
        WriteNames(reader, names, output);
    } else {
        NameWriter names(format);
        WriteNames(reader, names, output);
    }
}

LineEncoding LineEncodingFor(NameMode mode) {
    return mode == NameMode::Standard ? LineEncoding::Utf8 : LineEncoding::Gbk;
}

void CheckFormat(NameFormat format) {
    if (format < 0 || format >= kNameFormatCount)
        throw std::out_of_range("name format " + std::to_string(format) + " is not 0 to 9");
}

void Convert(SourceReader& reader, const std::string& target, NameFormat format, NameMode mode) {
    TargetWriter writer(target);
    WriteNames(reader, format, mode, writer);
    writer.Commit();
}

}  // namespace

bool ConvertFile(const std::string& source, const std::string& target, NameFormat format,
                 UserNotifier& notifier, NameMode mode) {
    CheckFormat(format);
    if (!SourceExists(source)) {
        notifier.ShowMessage(kNoSourceMessage);
        return false;
    }
    SourceReader reader(source, LineEncodingFor(mode));
    Convert(reader, target, format, mode);
    notifier.ShowMessage(kDoneMessage);
    return true;
}

bool ConvertFile(int sourceFd, const std::string& sourceName, const std::string& target, NameFormat format,
                 UserNotifier& notifier, NameMode mode) {
    CheckFormat(format);
    SourceReader reader(sourceFd, sourceName, LineEncodingFor(mode));
    Convert(reader, target, format, mode);
    notifier.ShowMessage(kDoneMessage);
    return true;
}

void ConvertStream(int sourceFd, const std::string& sourceName, int targetFd, const std::string& targetName,
                   NameFormat format, NameMode mode) {
    CheckFormat(format);
    SourceReader reader(sourceFd, sourceName, LineEncodingFor(mode));
    DescriptorOutput output(targetFd, targetName);
    WriteNames(reader, format, mode, output);
}

}  // namespace quorvel

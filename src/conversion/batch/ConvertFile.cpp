// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/ConvertFile.h"

#include <sys/stat.h>

#include <cerrno>

#include "names/StandardNames.h"
#include "sources/SourceLines.h"
#include "sources/SourceReader.h"
#include "support/ConversionErrors.h"
#include "support/FileDescriptors.h"
#include "targets/TargetWriter.h"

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

// The table mode: GBK lines, read a 2-byte pair at a time.
class TableNames {
public:
    explicit TableNames(NameFormat format) : writer_(format) {}

    char* Write(std::string_view line, char* out) const { return writer_.Write(line, out); }

    // A line handed on in pieces, written piece by piece.
    void WriteLong(SourceLines& lines, std::string_view head, NameSink& sink) {
        writer_.BeginLine();
        writer_.ContinueLine(head, sink);
        for (std::string_view piece; lines.LineContinues();) {
            lines.NextPiece(piece);
            writer_.ContinueLine(piece, sink);
        }
        writer_.FinishLine(sink);
    }

private:
    NameWriter writer_;
};

// The standard mode: lines in the source's own GB18030 or UTF-8. Which of
// the two is known once the source's encoding is settled; until then the
// lines are ASCII, which both read alike.
enum class StandardLines { Gb18030, Utf8, NotYetSettled };

template <StandardLines kLines>
class StandardNames {
public:
    StandardNames(NameFormat format, const SourceReader& reader) : writer_(format), reader_(reader) {}

    char* Write(std::string_view line, char* out) const {
        if constexpr (kLines == StandardLines::Gb18030) return writer_.WriteGb18030(line, out);
        if constexpr (kLines == StandardLines::Utf8) return writer_.Write(line, out);
        return reader_.Encoding() == SourceEncoding::Gbk ? writer_.WriteGb18030(line, out)
                                                         : writer_.Write(line, out);
    }

    // A line handed on in pieces, written piece by piece.
    void WriteLong(SourceLines& lines, std::string_view head, NameSink& sink) {
        // The writer needs room for ConvertedNameCapacity of what it is given.
        auto feed = [&](std::string_view text) {
            for (std::size_t at = 0; at < text.size(); at += kSlice) {
                const std::string_view slice = text.substr(at, kSlice);
                sink.Wrote(writer_.ContinueLine(slice, sink.Room(ConvertedNameCapacity(slice.size()))));
            }
        };
        sink.Wrote(writer_.BeginLine(head, sink.Room(ConvertedNameCapacity(head.size())), Text()));
        for (std::string_view piece; lines.LineContinues();) {
            lines.NextPiece(piece);
            feed(piece);
        }
        sink.Wrote(writer_.FinishLine(sink.Room(ConvertedNameCapacity(0))));
    }

private:
    static constexpr std::size_t kSlice = 8 * 1024;

    NameText Text() const {
        if constexpr (kLines == StandardLines::Gb18030) return NameText::Gb18030;
        if constexpr (kLines == StandardLines::Utf8) return NameText::Utf8;
        return reader_.Encoding() == SourceEncoding::Gbk ? NameText::Gb18030 : NameText::Utf8;
    }

    StandardNameWriter writer_;
    const SourceReader& reader_;
};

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
            names.WriteLong(lines, line, block);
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
        if (!reader.Settled()) {
            StandardNames<StandardLines::NotYetSettled> names(format, reader);
            WriteNames(reader, names, output);
        } else if (reader.Encoding() == SourceEncoding::Gbk) {
            StandardNames<StandardLines::Gb18030> names(format, reader);
            WriteNames(reader, names, output);
        } else {
            StandardNames<StandardLines::Utf8> names(format, reader);
            WriteNames(reader, names, output);
        }
    } else {
        TableNames names(format);
        WriteNames(reader, names, output);
    }
}

LineEncoding LineEncodingFor(NameMode mode) {
    return mode == NameMode::Standard ? LineEncoding::Unicode : LineEncoding::Gbk;
}

// Before anything is looked at or told: a wrong format is the caller's fault.
void CheckFormat(NameFormat format) { LayoutOf(format); }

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

// SPDX-License-Identifier: GPL-3.0-or-later
// The batch run's chunks: a source converted a chunk of whole lines at a time
// on several threads must give exactly the bytes of the run line by line, in
// both name modes and whatever the source's encoding, line breaks and line
// lengths.
//
// Input: two control bytes, then the file's text. They pick the chunk size
// (16 to 79 bytes) and the most read at once (16 to 47 bytes), so that lines,
// CR LF pairs and characters are cut everywhere, the helper threads (0 to 2),
// the name mode and the format.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "batch/ChunkPipeline.h"
#include "support/ConversionErrors.h"

namespace {

struct MemoryOutput {
    void Write(const char* data, std::size_t size) { bytes.append(data, size); }
    std::string bytes;
};

int SourceFd() {
    static const int fd = memfd_create("source", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    return fd;
}

// What each way writes, and whether it stopped on a source error (a NUL).
struct Result {
    std::string bytes;
    bool failed = false;
};

// Runs `write` on the source at `path` into memory.
template <typename Write>
Result Catching(const std::string& path, quorvel::LineEncoding encoding, Write write) {
    Result result;
    MemoryOutput output;
    try {
        quorvel::SourceReader reader(path, encoding);
        write(reader, output);
    } catch (const quorvel::SourceError&) {
        result.failed = true;
    }
    result.bytes = output.bytes;
    return result;
}

template <typename Names>
void Compare(const std::string& path, const Names& names, quorvel::LineEncoding encoding,
             quorvel::ChunkShape shape) {
    const Result whole = Catching(path, encoding, [&](quorvel::SourceReader& reader, MemoryOutput& output) {
        quorvel::SourceLines lines(reader);
        Names own(names);
        quorvel::OutputBlock<MemoryOutput> block(output);
        quorvel::WriteLines(lines, own, block);
        block.Flush();
    });
    const Result chunks = Catching(path, encoding, [&](quorvel::SourceReader& reader, MemoryOutput& output) {
        quorvel::ChunkPipeline<Names, MemoryOutput>(reader, names, output, shape).Run();
    });
    if (whole.failed != chunks.failed) std::abort();
    // A source that is not text stops both ways; the chunks may have written
    // the names of more whole lines first, never others.
    if (whole.failed ? chunks.bytes.compare(0, whole.bytes.size(), whole.bytes) != 0
                     : chunks.bytes != whole.bytes)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const unsigned control = data[0], reads = data[1];
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const int fd = SourceFd();
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        std::abort();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const quorvel::ChunkShape shape{16 + (control & 0x3F), (control >> 6) % 3, 16 + (reads & 0x1F)};
    const quorvel::NameFormat format = (reads >> 5) + (control & 1) * 2;
    if (control & 0x80) {
        const quorvel::StandardNames<quorvel::StandardLines::Gb18030> gb18030(format);
        const quorvel::StandardNames<quorvel::StandardLines::Utf8> utf8(format);
        // The reader tells which text it hands on; both ways ask it alike.
        quorvel::SourceEncoding handedOn;
        try {
            handedOn = quorvel::SourceReader(path, quorvel::LineEncoding::Unicode).TextEncoding();
        } catch (const quorvel::SourceError&) {
            return 0;
        }
        if (handedOn == quorvel::SourceEncoding::Gbk)
            Compare(path, gb18030, quorvel::LineEncoding::Unicode, shape);
        else
            Compare(path, utf8, quorvel::LineEncoding::Unicode, shape);
    } else {
        Compare(path, quorvel::TableNames(format), quorvel::LineEncoding::Gbk, shape);
    }
    return 0;
}

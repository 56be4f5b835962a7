// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "batch/WriteBehind.h"

namespace quorvel {
namespace {

// Records what reaches it; fails on the write numbered `failAt` (from 0).
struct RecordingOutput {
    std::string written;
    int writes = 0;
    // The count of writes starts at 0 and goes up, so -1 matches none of them and no write fails.
    int failAt = -1;
    void Write(const char* data, std::size_t size) {
        // A failing write is counted but adds nothing to `written`.
        if (writes++ == failAt) throw std::runtime_error("disk full");
        written.append(data, size);
    }
};

// Fills blocks of 16 bytes with the bytes of `text`, handing each over.
void Feed(WriteBehind<RecordingOutput>& behind, const std::string& text) {
    ByteBuffer block(16);
    std::size_t used = 0;
    for (char c : text) {
        // A full block is handed over only when another byte comes, so 16 bytes of text go to
        // Finish as one full block without any HandOver.
        if (used == block.size()) {
            // The block given away is replaced by the one HandOver returns, which is filled from
            // its start.
            block = behind.HandOver(std::move(block), used);
            used = 0;
        }
        block.data()[used++] = c;
    }
    behind.Finish(block, used);
}

TEST(WriteBehind, WritesEveryBlockWholeAndInOrder) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += std::to_string(i) + ",";
    // Nothing, part of a block, exactly one block, and all 108890 bytes: 6805 full blocks and 10
    // bytes over.
    for (std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{16}, text.size()}) {
        RecordingOutput output;
        WriteBehind<RecordingOutput> behind(output, 16);
        Feed(behind, text.substr(0, size));
        EXPECT_EQ(output.written, text.substr(0, size));
    }
}

TEST(WriteBehind, AFailureReachesTheCallerAndStopsTheWriting) {
    RecordingOutput output;
    output.failAt = 3;
    WriteBehind<RecordingOutput> behind(output, 16);
    EXPECT_THROW(Feed(behind, std::string(16 * 50, 'x')), std::runtime_error);
    EXPECT_EQ(output.written, std::string(16 * 3, 'x'));
    // Three good writes and the failing fourth; the remaining blocks must not be tried.
    EXPECT_EQ(output.writes, 4);
}

}  // namespace
}  // namespace quorvel

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>

#include "names/NameRomanisation.h"
#include "sources/ByteBuffer.h"

namespace quorvel {

/// The output block that names are written into, passed on to `Output` (a
/// TargetWriter, or standard output) whenever it fills.
template <typename Output>
class OutputBlock : public NameSink {
public:
    static constexpr std::size_t kSize = 64 * 1024;

    explicit OutputBlock(Output& output) : output_(output), block_(kSize) {}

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
    /// Drops what was written since the last Flush.
    void Discard() { cursor_ = block_.data(); }
    char* limit() { return block_.data() + block_.size(); }

private:
    Output& output_;
    ByteBuffer block_;
    char* cursor_ = block_.data();
};

/// A block that keeps every name written into it, growing as it must: the
/// names of one chunk of lines, held until it is their turn to be written.
class GrowingBlock : public NameSink {
public:
    explicit GrowingBlock(ByteBuffer& block) : block_(block), cursor_(block.data()) {}

    char* Room(std::size_t size) override {
        const std::size_t used = Size();
        if (block_.size() - used < size) {
            block_.Grow(std::max(2 * block_.size(), used + size), used);
            cursor_ = block_.data() + used;
        }
        return cursor_;
    }
    void Wrote(char* end) override { cursor_ = end; }
    char* limit() { return block_.data() + block_.size(); }
    std::size_t Size() const { return static_cast<std::size_t>(cursor_ - block_.data()); }

private:
    ByteBuffer& block_;
    char* cursor_;
};

}  // namespace quorvel

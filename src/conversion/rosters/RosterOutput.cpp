// SPDX-License-Identifier: GPL-3.0-or-later
#include "rosters/RosterOutput.h"

#include "support/ConversionErrors.h"
#include "support/FileDescriptors.h"

namespace quorvel {

void DescriptorOutput::Write(const char* data, std::size_t size) {
    if (const int error = WriteAll(fd_, data, size))
        throw TargetError("写入目标文件失败" + DescribeFileError(name_, error));
}

void OutputBuffer::Flush() {
    if (used_ > 0) output_.Write(block_.data(), used_);
    used_ = 0;
}

void OutputBuffer::AppendLarge(std::string_view bytes) {
    Flush();
    if (bytes.size() >= kBlockSize) return output_.Write(bytes.data(), bytes.size());
    std::memcpy(block_.data(), bytes.data(), bytes.size());
    used_ = bytes.size();
}

}  // namespace quorvel

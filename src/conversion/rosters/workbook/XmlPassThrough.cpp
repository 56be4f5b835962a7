// SPDX-License-Identifier: GPL-3.0-or-later
#include "rosters/workbook/XmlPassThrough.h"

namespace quorvel {
namespace {

// Bytes of the part held before they can be copied: one tag, or the text
// that the parser has not yet reported. A sheet's markup is far smaller.
constexpr std::size_t kMostHeld = std::size_t{16} << 20;
// Output is gathered into blocks of 256 KiB before the ZipWriter gets it.
constexpr std::size_t kOutBlock = std::size_t{1} << 18;

}  // namespace

XmlPassThrough::XmlPassThrough(ZipWriter& out) : zip_(out) { out_.reserve(kOutBlock); }

void XmlPassThrough::Hold(const char* data, std::size_t size) {
    held_.append(data, size);
    fed_ += size;
}

// Bytes after `settled_` stay held, since a later event may still want to replace them. Views from
// Held are invalid after this.
bool XmlPassThrough::Release() {
    CopyTo(settled_);
    held_.erase(0, static_cast<std::size_t>(copied_ - heldStart_));
    heldStart_ = copied_;
    return held_.size() <= kMostHeld;
}

void XmlPassThrough::Finish() {
    CopyTo(fed_);
    FlushOut();
}

void XmlPassThrough::CopyTo(std::uint64_t offset) {
    if (offset <= copied_) return;
    // `held_` starts at heldStart_: with that at 100, copied_ at 130 and `offset` 150, it takes 20
    // bytes from index 30.
    Out(std::string_view(held_).substr(static_cast<std::size_t>(copied_ - heldStart_),
                                       static_cast<std::size_t>(offset - copied_)));
    copied_ = offset;
}

void XmlPassThrough::SkipAt(std::uint64_t offset, std::size_t length) {
    CopyTo(offset);
    // The skipped bytes count as dealt with, so later copies start after them; an Out call made
    // now lands in their place.
    copied_ = offset + length;
    Settled(copied_);
}

std::string_view XmlPassThrough::Held(std::uint64_t offset, std::size_t length) const {
    return std::string_view(held_).substr(static_cast<std::size_t>(offset - heldStart_), length);
}

void XmlPassThrough::Out(std::string_view bytes) {
    // Flushing first keeps the order when a large run bypasses `out_` below.
    if (out_.size() + bytes.size() > kOutBlock) FlushOut();
    if (bytes.size() >= kOutBlock) {
        zip_.Deflate(bytes.data(), bytes.size());
        return;
    }
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void XmlPassThrough::FlushOut() {
    if (!out_.empty()) zip_.DeflateBlock(out_);
    out_.clear();
    // DeflateBlock may hand back a vector without capacity, so it is reserved again.
    out_.reserve(kOutBlock);
}

}  // namespace quorvel

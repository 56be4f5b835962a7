// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rosters/workbook/ZipWriter.h"

namespace quorvel {

/// Copies an XML part byte for byte into the entry being deflated by a
/// ZipWriter while an XmlPart reads it, so that the reader can replace a tag
/// or add markup between two events and everything else stays as written.
/// Offsets are the part's, as XmlPart::EventOffset gives them.
class XmlPassThrough {
public:
    explicit XmlPassThrough(ZipWriter& out);

    /// Keeps the part's next bytes until the events over them are handled;
    /// call before they are parsed.
    void Hold(const char* data, std::size_t size);
    /// Once they are parsed: copies every byte up to the end of the last
    /// event handled, and drops it. Returns false when more than a tag's
    /// worth of bytes waits (markup no spreadsheet program writes).
    bool Release();
    /// After the last bytes: copies what is left, and passes it all on.
    void Finish();

    /// An event that ends at `offset` was handled.
    void Settled(std::uint64_t offset) {
        if (offset > settled_) settled_ = offset;
    }
    /// Copies the bytes up to `offset` that are not copied yet.
    void CopyTo(std::uint64_t offset);
    /// Copies up to `offset`, then skips the `length` bytes there: what goes
    /// out in their place is up to the caller.
    void SkipAt(std::uint64_t offset, std::size_t length);
    /// The held bytes [offset, offset + length): an event's markup.
    std::string_view Held(std::uint64_t offset, std::size_t length) const;
    /// Adds `bytes` to the output at the point copied so far.
    void Out(std::string_view bytes);

private:
    void FlushOut();

    ZipWriter& zip_;
    std::string held_;             // part bytes from heldStart_ on, not yet copied
    std::uint64_t heldStart_ = 0;  // offset of held_[0] in the part
    std::uint64_t copied_ = 0;     // part bytes up to here are dealt with
    std::uint64_t settled_ = 0;    // the end of the last event handled
    std::uint64_t fed_ = 0;
    std::vector<char> out_;
};

}  // namespace quorvel

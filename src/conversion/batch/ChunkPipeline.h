// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "batch/LineNames.h"
#include "batch/NameBlocks.h"
#include "sources/ByteBuffer.h"
#include "sources/SourceLines.h"
#include "sources/SourceReader.h"
#include "support/ConversionErrors.h"

namespace quorvel {

/// How a source is cut up to be converted on several threads.
struct ChunkShape {
    /// Text read before each cut: a chunk is the whole lines in it.
    std::size_t chunkSize = 64 * 1024;
    /// Threads that convert chunks, beside the one that reads and writes;
    /// with none, that one converts them too.
    unsigned workers = 0;

    /// A thread for each processor the run may use, when there is more than one.
    static ChunkShape ForThisMachine() {
        cpu_set_t allowed;
        const unsigned processors = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                                        ? static_cast<unsigned>(CPU_COUNT(&allowed))
                                        : std::thread::hardware_concurrency();
        ChunkShape shape;
        shape.workers = processors > 1 ? std::min(processors, 4u) : 0u;
        return shape;
    }
};

/// The length of the whole lines at the start of `text`: up to and with the
/// last line break that surely ends a line, 0 when there is none. A CR at
/// the very end is not sure: an LF may follow it.
inline std::size_t EndOfWholeLines(std::string_view text) {
    if (const void* lf = ::memrchr(text.data(), '\n', text.size()))
        return static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1;
    // Without any LF, every CR but a last one is followed by another byte.
    if (text.size() < 2) return 0;
    if (const void* cr = ::memrchr(text.data(), '\r', text.size() - 1))
        return static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()) + 1;
    return 0;
}

/// Converts the lines of a source as WriteLines does, into exactly the same
/// bytes, but a chunk of whole lines at a time, on worker threads: the
/// calling thread reads chunks, and the workers convert them and write their
/// names out, each chunk in its turn. Memory stays bounded: a few chunks are
/// in flight. A source that fits in one chunk is converted on the calling
/// thread alone, and a line longer than a chunk sends the rest of the source
/// down the one thread's line-by-line path, which streams lines of any length.
///
/// When reading fails, the names of the lines read whole before it are
/// written out first, as a run line by line would have, and the error is
/// thrown on; a failure to write stops the run at once.
template <typename Names, typename Output>
class ChunkPipeline {
public:
    ChunkPipeline(SourceReader& reader, const Names& names, Output& output, ChunkShape shape)
        : reader_(reader),
          prototype_(names),
          ownNames_(names),
          output_(output),
          shape_(shape),
          slots_(shape.workers + 2) {
        // The unfinished line carried into a slot is shorter than what the
        // slot before held: a chunk's worth plus one read.
        for (Slot& slot : slots_) {
            slot.text = ByteBuffer(shape.chunkSize + kReadSize);
            slot.names = ByteBuffer(2 * shape.chunkSize);
        }
    }
    ChunkPipeline(const ChunkPipeline&) = delete;
    ChunkPipeline& operator=(const ChunkPipeline&) = delete;

    ~ChunkPipeline() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        work_.notify_all();
        progress_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    void Run() {
        std::string_view carried;  // the unfinished last line of the chunk before
        for (;;) {
            Slot& slot = FreeSlot();
            if (!carried.empty()) std::memcpy(slot.text.data(), carried.data(), carried.size());
            slot.textSize = carried.size();
            bool atEnd;
            try {
                atEnd = Fill(slot);
            } catch (const SourceError&) {
                Submit(slot, EndOfWholeLines({slot.text.data(), slot.textSize}), true);
                Drain();
                throw;
            }
            if (atEnd) {
                Submit(slot, slot.textSize, true);
                break;
            }
            const std::size_t whole = EndOfWholeLines({slot.text.data(), slot.textSize});
            if (whole == 0) {
                Drain();
                ContinueLineByLine({slot.text.data(), slot.textSize});
                return;
            }
            carried = {slot.text.data() + whole, slot.textSize - whole};
            Submit(slot, whole, false);
        }
        Drain();
    }

private:
    struct Slot {
        ByteBuffer text{0};
        std::size_t textSize = 0;
        ByteBuffer names{0};
        std::size_t turn = 0;  // the chunk's place in the source
    };

    // Reads on until the slot holds a chunk's worth; returns whether the
    // source ended first. Reads no more at once than a run line by line
    // would, so that a failure leaves as many whole lines behind.
    bool Fill(Slot& slot) {
        while (slot.textSize < shape_.chunkSize) {
            const std::size_t room = std::min(slot.text.size() - slot.textSize, kReadSize);
            const std::size_t n = reader_.Read(slot.text.data() + slot.textSize, room);
            if (n == 0) return true;
            slot.textSize += n;
        }
        return false;
    }

    // The slot for the next chunk, once the names of the chunk it held
    // are out.
    Slot& FreeSlot() {
        std::unique_lock lock(mutex_);
        progress_.wait(lock, [&] { return failure_ || submitted_ - written_ < slots_.size(); });
        if (failure_) std::rethrow_exception(failure_);
        return slots_[submitted_ % slots_.size()];
    }

    // Hands the first `size` bytes of the slot's text on to be converted;
    // the last chunk of a source that needed no workers is converted here.
    void Submit(Slot& slot, std::size_t size, bool last) {
        slot.textSize = size;
        if (workers_.empty() && (last || shape_.workers == 0)) {
            slot.turn = submitted_++;
            Write(slot, Convert(slot, ownNames_));
            ++written_;
            return;
        }
        if (workers_.empty()) {
            for (unsigned i = 0; i < shape_.workers; ++i) workers_.emplace_back([this] { Work(); });
        }
        {
            const std::lock_guard lock(mutex_);
            slot.turn = submitted_++;
            queue_.push_back(&slot);
        }
        work_.notify_one();
    }

    // Waits until the names of every chunk handed on are out.
    void Drain() {
        std::unique_lock lock(mutex_);
        progress_.wait(lock, [&] { return failure_ || written_ == submitted_; });
        if (failure_) std::rethrow_exception(failure_);
    }

    // The rest of the source, from `alreadyRead` on, line by line on this
    // thread.
    void ContinueLineByLine(std::string_view alreadyRead) {
        SourceLines lines(reader_, alreadyRead);
        OutputBlock<Output> block(output_);
        WriteLines(lines, ownNames_, block);
        block.Flush();
    }

    void Work() {
        const Names names(prototype_);
        for (;;) {
            Slot* slot;
            {
                std::unique_lock lock(mutex_);
                work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                if (stop_) return;
                slot = queue_.front();
                queue_.pop_front();
            }
            try {
                const std::size_t size = Convert(*slot, names);
                {
                    std::unique_lock lock(mutex_);
                    progress_.wait(lock, [&] { return stop_ || failure_ || written_ == slot->turn; });
                    if (stop_ || failure_) continue;
                }
                // Only the chunk whose turn it is writes: no lock needed.
                Write(*slot, size);
            } catch (...) {
                const std::lock_guard lock(mutex_);
                if (!failure_) failure_ = std::current_exception();
                progress_.notify_all();
                continue;
            }
            {
                const std::lock_guard lock(mutex_);
                ++written_;
            }
            progress_.notify_all();
        }
    }

    // Returns the size of the names.
    static std::size_t Convert(Slot& slot, const Names& names) {
        GrowingBlock block(slot.names);
        WriteTextLines({slot.text.data(), slot.textSize}, names, block);
        return block.Size();
    }

    void Write(Slot& slot, std::size_t size) { output_.Write(slot.names.data(), size); }

    static constexpr std::size_t kReadSize = 64 * 1024;

    SourceReader& reader_;
    const Names prototype_;  // what each worker copies
    Names ownNames_;         // this thread's
    Output& output_;
    const ChunkShape shape_;
    std::vector<Slot> slots_;  // a ring: chunk n goes to slot n % size

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable work_, progress_;
    std::deque<Slot*> queue_;     // handed on, not yet taken by a worker
    std::size_t submitted_ = 0;   // chunks handed on
    std::size_t written_ = 0;     // chunks whose names are out, in order
    std::exception_ptr failure_;  // the first conversion or write that failed
    bool stop_ = false;
};

}  // namespace quorvel

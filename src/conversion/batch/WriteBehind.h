// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "sources/ByteBuffer.h"

namespace quorvel {

/// Writes full blocks of output on a second thread while the caller fills
/// the next one, so that converting and writing overlap on two processor
/// cores. Blocks are written whole and in the order they were handed over.
/// The caller fills at most three blocks of `blockSize` bytes in all.
///
/// `Output` has `void Write(const char* data, std::size_t size)`, which may
/// throw. Its first failure stops the writing: nothing handed over after it
/// is written, and the failure is rethrown to the caller by its next
/// HandOver or by Finish. The thread starts with the first hand-over, so a
/// run whose output fits one block writes it on the caller's thread.
template <typename Output>
class WriteBehind {
public:
    WriteBehind(Output& output, std::size_t blockSize) : output_(output), blockSize_(blockSize) {}

    /// Stops the thread; a block not yet written is dropped (call Finish
    /// first to have it written).
    ~WriteBehind() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    /// Hands over the first `size` bytes of `full` to be written and returns
    /// an empty block of at least `blockSize` bytes to fill. Waits while the
    /// block handed over before is still waiting for the writer.
    ByteBuffer HandOver(ByteBuffer full, std::size_t size) {
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !pending_ || failure_; });
        if (failure_) std::rethrow_exception(failure_);
        pending_.emplace(std::move(full));
        pendingSize_ = size;
        std::optional<ByteBuffer> empty = std::exchange(spare_, std::nullopt);
        lock.unlock();
        changed_.notify_all();
        return empty ? std::move(*empty) : ByteBuffer(blockSize_);
    }

    /// Writes the first `size` bytes of `last` after every block handed
    /// over before, and returns once all of it is written. Rethrows the
    /// output's failure.
    void Finish(ByteBuffer& last, std::size_t size) {
        if (thread_.joinable()) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return (!pending_ && !writing_) || failure_; });
            if (failure_) std::rethrow_exception(failure_);
        }
        output_.Write(last.data(), size);
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return pending_ || stopping_; });
            if (stopping_) return;
            ByteBuffer block = std::move(*pending_);
            const std::size_t size = pendingSize_;
            pending_.reset();
            writing_ = true;
            lock.unlock();
            changed_.notify_all();
            std::exception_ptr failure;
            try {
                output_.Write(block.data(), size);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            writing_ = false;
            spare_.emplace(std::move(block));
            if (failure) {
                failure_ = failure;
                changed_.notify_all();
                return;
            }
            changed_.notify_all();
        }
    }

    Output& output_;
    const std::size_t blockSize_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<ByteBuffer> pending_;  // handed over, not yet taken by the writer
    std::size_t pendingSize_ = 0;
    std::optional<ByteBuffer> spare_;  // written, ready to be filled again
    bool writing_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace quorvel

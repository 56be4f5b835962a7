// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <optional>

namespace quorvel {

/// Thrown by a run that was asked to stop (RunProgress::Cancel). Its target
/// is left exactly as it was before the run.
class RunCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "转换已取消"; }
};

/// How far a run has come, and the way to ask it to stop. The run reports to
/// it as it reads; whoever watches it (a progress window, a progress line)
/// reads it from another thread. One RunProgress may serve several runs in
/// turn: StartFile begins the next one, and a cancel holds for all that
/// follow.
class RunProgress {
public:
    /// Begins the next file: nothing read, no names, no total yet.
    void StartFile() {
        total_.store(0, std::memory_order_relaxed);
        done_.store(0, std::memory_order_relaxed);
        names_.store(0, std::memory_order_relaxed);
        committing_.store(false, std::memory_order_relaxed);
    }

    /// The bytes the run reads through, the source's size or the size of a
    /// sheet's part, and how many of them it has read; a total of 0 is not
    /// known (a pipe). A run that reads its part again starts at 0 again.
    void SetTotal(std::uint64_t bytes) { total_.store(bytes, std::memory_order_relaxed); }
    void SetDone(std::uint64_t bytes) { done_.store(bytes, std::memory_order_relaxed); }
    void AddDone(std::uint64_t bytes) { done_.fetch_add(bytes, std::memory_order_relaxed); }
    /// The names converted so far.
    void AddNames(std::uint64_t names) { names_.fetch_add(names, std::memory_order_relaxed); }
    void SetNames(std::uint64_t names) { names_.store(names, std::memory_order_relaxed); }

    std::uint64_t Done() const { return done_.load(std::memory_order_relaxed); }
    std::uint64_t Names() const { return names_.load(std::memory_order_relaxed); }
    /// The share of the total read so far, 0 to 1; none when the total is not
    /// known.
    std::optional<double> Share() const {
        const std::uint64_t total = total_.load(std::memory_order_relaxed);
        if (total == 0) return std::nullopt;
        const std::uint64_t done = Done();
        return done >= total ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
    }

    /// Asks the run to stop at its next read, and every run after it not to
    /// start. A run that has begun to put its target in place finishes that
    /// first: a target is never left half-written.
    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool CancelAsked() const { return cancelled_.load(std::memory_order_relaxed); }

    /// Throws RunCancelled when a cancel was asked, unless the run is putting
    /// its target in place.
    void CheckCancelled() const {
        if (CancelAsked() && !Committing()) throw RunCancelled();
    }

    /// The run has read everything and puts its target in place: from here
    /// on it runs to its end.
    void BeginCommit() { committing_.store(true, std::memory_order_relaxed); }
    bool Committing() const { return committing_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> total_ = 0;
    std::atomic<std::uint64_t> done_ = 0;
    std::atomic<std::uint64_t> names_ = 0;
    std::atomic<bool> cancelled_ = false;
    std::atomic<bool> committing_ = false;
};

}  // namespace quorvel

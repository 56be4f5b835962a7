#pragma once

#include <cstddef>
#include <string>

namespace quorvel {

/// Writes a target file so that it is replaced whole or not at all. The
/// output goes to a new temporary file in the target's folder, which Commit()
/// flushes to disk and renames over the target; a writer destroyed without a
/// successful Commit() removes its temporary file and leaves the target as it
/// was. An existing target keeps its permission bits; when the target is a
/// symbolic link, the file it points to is replaced.
///
/// Where the folder allows no new file but the target itself is writable, the
/// output is collected in an unnamed temporary file elsewhere and copied into
/// the target by Commit(); only a failure during that copy can leave the
/// target incomplete.
class TargetWriter {
public:
    /// Prepares to write `target`. Throws TargetError when it cannot be
    /// created (folder missing, access denied, a folder of that name...).
    explicit TargetWriter(const std::string& target);
    ~TargetWriter();
    TargetWriter(const TargetWriter&) = delete;
    TargetWriter& operator=(const TargetWriter&) = delete;

    /// Writes all of `data`. Throws TargetError when the write fails.
    void Write(const char* data, std::size_t size);

    /// Discards everything written so far.
    void Restart();

    /// Flushes, closes and puts the output in place of the target.
    /// Throws TargetError on any failure; the target is then unchanged.
    void Commit();

private:
    void CommitByRename();
    void CommitInPlace();
    [[noreturn]] void Fail(const char* what, int errorNumber) const;

    std::string target_;     // as given, for messages
    std::string finalPath_;  // the target with symbolic links followed
    std::string tempPath_;   // empty when writing to an unnamed temporary file
    int fd_ = -1;            // the temporary file
    int inPlaceFd_ = -1;     // the target itself, opened for the in-place fallback
    mode_t mode_ = 0;        // permission bits the target ends up with
};

}  // namespace quorvel

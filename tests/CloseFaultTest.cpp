// SPDX-License-Identifier: GPL-3.0-or-later
// A target whose close fails (as on a network file system that reports a
// failed write only then) must not be put in place. This program replaces
// the C library's close() to make that happen on demand.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "TestFiles.h"
#include "batch/ConvertFile.h"

namespace {
bool failNextTargetClose = false;

// Whether `fd` is a temporary file the target writer made beside a target.
bool IsTemporaryTarget(int fd) {
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    return std::string_view(path).find("/.quorvel-") != std::string_view::npos;
}
}  // namespace

extern "C" int close(int fd) {
    const bool fail = failNextTargetClose && IsTemporaryTarget(fd);
    const long result = ::syscall(SYS_close, fd);
    if (fail) {
        failNextTargetClose = false;
        errno = EIO;
        return -1;
    }
    return static_cast<int>(result);
}

namespace quorvel {
namespace {

TEST(CloseFault, TargetIsNotReplacedWhenClosingFails) {
    test::TempFolder folder;
    test::WriteFile(folder / "names.txt", test::Gbk("方子舟\n"));
    test::WriteFile(folder / "names_en.txt", test::kOldTarget);
    failNextTargetClose = true;
    const test::Outcome outcome = test::ConvertCatching(folder / "names.txt", folder / "names_en.txt");
    EXPECT_FALSE(failNextTargetClose) << "the temporary target was never closed";
    EXPECT_TRUE(outcome.targetError);
    EXPECT_TRUE(test::Contains(outcome.message, "关闭目标文件失败")) << outcome.message;
    EXPECT_TRUE(outcome.told.empty());
    EXPECT_EQ(test::ReadFile(folder / "names_en.txt"), test::kOldTarget);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"names.txt", "names_en.txt"}));
}

}  // namespace
}  // namespace quorvel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "batch/ConvertFile.h"
#include "support/ConversionErrors.h"

namespace quorvel::test {

// Builds encoded texts, temporary folders and child processes for the tests, and runs conversions
// so that their errors come back as data. The encoding helpers all go through Recode, which
// reports a failed conversion as a test failure, while the file and folder helpers throw.
std::string Recode(std::string_view text, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    // Four output bytes per input byte, plus four so that empty text still has a buffer. "方子舟" is
    // 9 bytes in UTF-8 and gets 40; GBK uses 6 and leaves 34, so the final resize keeps 40 - 34 =
    // 6.
    std::string in(text), out(text.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    EXPECT_NE(result, static_cast<std::size_t>(-1)) << "cannot convert to " << to;
    out.resize(out.size() - outLeft);
    return out;
}

std::string Gbk(std::string_view utf8) { return Recode(utf8, "UTF-8", "GBK"); }

std::string Utf16(std::string_view utf8, bool bigEndian) {
    return Recode(utf8, "UTF-8", bigEndian ? "UTF-16BE" : "UTF-16LE");
}

std::string Utf8FromGbk(std::string_view gbk) { return Recode(gbk, "GBK", "UTF-8"); }

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in `pattern`, so the path is taken from it
    // only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // A test may have taken away the folder's permissions, and remove_all must be able to list and
    // change it. The error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out write errors that would otherwise be lost when the destructor
    // closes the file.
    if (!file.flush()) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

int RunInChild(const std::function<int()>& body) {
    // The child inherits a copy of stdio's buffers; output still waiting in them could otherwise
    // appear twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
        }
        // Ends the child here, without unwinding: going back into the test would run its
        // destructors, and a TempFolder there would delete the folder the parent still uses. Code
        // 99 means that `body` threw.
        std::_Exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Outcome ConvertCatching(const std::string& source, const std::string& target, NameFormat format) {
    Outcome outcome;
    RecordingNotifier notifier;
    try {
        ConvertFile(source, target, format, notifier);
    } catch (const SourceError& error) {
        outcome.sourceError = true;
        outcome.message = error.what();
    } catch (const TargetError& error) {
        outcome.targetError = true;
        outcome.message = error.what();
    }
    // Copied after the catch blocks, so messages shown before an error are kept too. Exceptions of
    // other types pass through to the caller.
    outcome.told = notifier.messages;
    return outcome;
}

}  // namespace quorvel::test

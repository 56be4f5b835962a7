// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a source file of generated names for benchmarking the batch run.
// Usage: quorvel-bench-make-names COUNT gbk|utf8 TARGET
// gbk writes GBK lines ending in CR LF, utf8 the same names as UTF-8 lines
// ending in LF. Names have 2 to 4 characters, about 5% of them outside the
// character table; the seed is fixed, so the same COUNT gives the same file,
// and a larger COUNT starts with the names of a smaller one.

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "NameSampler.h"

namespace {

constexpr std::uint32_t kSeed = 20240601;
constexpr std::size_t kBlockSize = 1 << 20;

[[noreturn]] void Fail(const std::string& what) {
    std::cerr << "quorvel-bench-make-names: " << what << '\n';
    std::exit(1);
}

class Utf8Encoder {
public:
    Utf8Encoder() : cd_(iconv_open("UTF-8", "GBK")) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) Fail("iconv cannot convert GBK to UTF-8");
    }
    ~Utf8Encoder() { iconv_close(cd_); }
    Utf8Encoder(const Utf8Encoder&) = delete;
    Utf8Encoder& operator=(const Utf8Encoder&) = delete;

    // Each 2-byte GBK character becomes 3 UTF-8 bytes, a line break stays 1.
    std::string_view Encode(std::string_view gbk) {
        utf8_.resize(gbk.size() * 3 / 2 + 1);
        char* in = const_cast<char*>(gbk.data());
        char* out = utf8_.data();
        std::size_t inLeft = gbk.size(), outLeft = utf8_.size();
        if (iconv(cd_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1))
            Fail(std::string("iconv: ") + std::strerror(errno));
        return {utf8_.data(), utf8_.size() - outLeft};
    }

private:
    iconv_t cd_;
    std::string utf8_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) Fail("usage: quorvel-bench-make-names COUNT gbk|utf8 TARGET");
    const std::string_view countText = argv[1], encoding = argv[2];
    std::size_t count = 0;
    const auto [end, error] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
    if (error != std::errc() || end != countText.data() + countText.size()) Fail("COUNT must be a number");
    if (encoding != "gbk" && encoding != "utf8") Fail("the encoding must be gbk or utf8");
    const bool utf8 = encoding == "utf8";

    std::FILE* target = std::fopen(argv[3], "wb");
    if (target == nullptr) Fail(std::string(argv[3]) + ": " + std::strerror(errno));
    quorvel::bench::NameSampler sampler(kSeed, 2, 4, 5);
    Utf8Encoder encoder;
    std::string block;
    for (std::size_t written = 0; written < count;) {
        block.clear();
        for (; written < count && block.size() < kBlockSize; ++written) {
            sampler.AppendName(block);
            block += utf8 ? "\n" : "\r\n";
        }
        const std::string_view bytes = utf8 ? encoder.Encode(block) : std::string_view(block);
        if (std::fwrite(bytes.data(), 1, bytes.size(), target) != bytes.size())
            Fail(std::string(argv[3]) + ": " + std::strerror(errno));
    }
    if (std::fclose(target) != 0) Fail(std::string(argv[3]) + ": " + std::strerror(errno));
    return 0;
}

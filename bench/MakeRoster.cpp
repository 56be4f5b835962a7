// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a CSV roster of generated names for benchmarking the roster run.
// Usage: quorvel-bench-make-roster COUNT gbk|utf8 TARGET
// A header row (序号,学号,姓名,性别,班级,电话,备注), then COUNT rows ending
// in CR LF whose third field is a name as quorvel-bench-make-names draws
// them; every tenth row has a quoted note with a comma in it. gbk writes
// GBK, utf8 the same rows as UTF-8. The seed is fixed: the same COUNT gives
// the same file.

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

#include "GbkToUtf8.h"
#include "NameSampler.h"

namespace {

constexpr std::uint32_t kSeed = 20240601;
constexpr std::size_t kBlockSize = 1 << 20;

[[noreturn]] void Fail(const std::string& what) {
    std::cerr << "quorvel-bench-make-roster: " << what << '\n';
    std::exit(1);
}

// The text of the rows is written in UTF-8 here and turned into GBK for a
// GBK roster.
std::string Gbk(std::string_view utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) Fail("iconv cannot convert UTF-8 to GBK");
    std::string gbk(utf8.size() + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* out = gbk.data();
    std::size_t inLeft = utf8.size(), outLeft = gbk.size();
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1))
        Fail(std::string("iconv: ") + std::strerror(errno));
    iconv_close(cd);
    gbk.resize(gbk.size() - outLeft);
    return gbk;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) Fail("usage: quorvel-bench-make-roster COUNT gbk|utf8 TARGET");
    const std::string_view countText = argv[1], encoding = argv[2];
    std::size_t count = 0;
    const auto [end, error] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
    if (error != std::errc() || end != countText.data() + countText.size()) Fail("COUNT must be a number");
    if (encoding != "gbk" && encoding != "utf8") Fail("the encoding must be gbk or utf8");
    const bool utf8 = encoding == "utf8";

    std::FILE* target = std::fopen(argv[3], "wb");
    if (target == nullptr) Fail(std::string(argv[3]) + ": " + std::strerror(errno));
    quorvel::bench::NameSampler sampler(kSeed, 2, 4, 5);
    quorvel::bench::GbkToUtf8 encoder;
    const std::string header = Gbk("序号,学号,姓名,性别,班级,电话,备注\r\n");
    const std::string male = Gbk(",男,"), female = Gbk(",女,");
    const std::string classes[] = {Gbk("一班"), Gbk("二班"), Gbk("三班")};
    const std::string note = Gbk(",\"转学，待定, 见附表\"\r\n");
    std::string block = header;
    char digits[24];
    for (std::size_t row = 0; row < count;) {
        for (; row < count && block.size() < kBlockSize; ++row) {
            block.append(digits, std::to_chars(digits, digits + sizeof digits, row + 1).ptr);
            block += ',';
            block.append(digits, std::to_chars(digits, digits + sizeof digits, 2024000000 + row).ptr);
            block += ',';
            sampler.AppendName(block);
            block += row % 2 ? female : male;
            block += classes[row % 3];
            block += ",138";
            block.append(digits,
                         std::to_chars(digits, digits + sizeof digits, 10000000 + row % 90000000).ptr);
            block += row % 10 == 0 ? note : ",\r\n";
        }
        const std::string_view bytes = utf8 ? encoder.Encode(block) : std::string_view(block);
        if (std::fwrite(bytes.data(), 1, bytes.size(), target) != bytes.size())
            Fail(std::string(argv[3]) + ": " + std::strerror(errno));
        block.clear();
    }
    if (std::fclose(target) != 0) Fail(std::string(argv[3]) + ": " + std::strerror(errno));
    return 0;
}

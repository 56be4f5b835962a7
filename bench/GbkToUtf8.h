// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <errno.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace quorvel::bench {

/// Turns generated GBK text into UTF-8 with iconv, for the generators'
/// UTF-8 sources. Ends the program on a failure, as the generators do.
class GbkToUtf8 {
public:
    GbkToUtf8() : cd_(iconv_open("UTF-8", "GBK")) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) Die("iconv cannot convert GBK to UTF-8");
    }
    ~GbkToUtf8() { iconv_close(cd_); }
    GbkToUtf8(const GbkToUtf8&) = delete;
    GbkToUtf8& operator=(const GbkToUtf8&) = delete;

    // Each 2-byte GBK character becomes 3 UTF-8 bytes, ASCII stays 1.
    std::string_view Encode(std::string_view gbk) {
        utf8_.resize(gbk.size() * 3 / 2 + 1);
        char* in = const_cast<char*>(gbk.data());
        char* out = utf8_.data();
        std::size_t inLeft = gbk.size(), outLeft = utf8_.size();
        if (iconv(cd_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1))
            Die(std::string("iconv: ") + std::strerror(errno));
        return {utf8_.data(), utf8_.size() - outLeft};
    }

private:
    [[noreturn]] static void Die(const std::string& message) {
        std::fprintf(stderr, "%s\n", message.c_str());
        std::exit(1);
    }

    iconv_t cd_;
    std::string utf8_;
};

}  // namespace quorvel::bench

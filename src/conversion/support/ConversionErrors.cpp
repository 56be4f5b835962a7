// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ConversionErrors.h"

#include <cstring>

namespace quorvel {

std::string DescribeFileError(const std::string& path, int errorNumber) {
    return "“" + path + "”：" + std::strerror(errorNumber);
}

}  // namespace quorvel

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

/// A run that could not go through. The message is Chinese, names the file
/// and the failure, and is ready to show to the user as it is.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The source could not be read, or is not a text file.
class SourceError : public ConversionError {
public:
    using ConversionError::ConversionError;
};

/// The target could not be created, written, closed or put in place.
class TargetError : public ConversionError {
public:
    using ConversionError::ConversionError;
};

/// "“path”：description of errno" for error messages.
std::string DescribeFileError(const std::string& path, int errorNumber);

}  // namespace quorvel

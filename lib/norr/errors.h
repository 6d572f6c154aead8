#pragma once

#include <stdexcept>
#include <string>

namespace norr {

// The common error type: what() is the message in UTF-8.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that should have been a number (or another value) was not.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

} // namespace norr

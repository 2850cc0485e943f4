#pragma once
// The exception classes of the class library. Every error the programs raise or show
// derives from Exception; its Message is what the error box shows.
#include <exception>
#include <string>
#include <utility>

namespace vcl {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char *what() const noexcept override { return Message.c_str(); }
    std::string Message;
};

// A text that is not a number text.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A null value (a missing attribute) converted to text.
class EVariantTypeCastError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be read or parsed as XML.
class EDOMParseError : public Exception {
public:
    EDOMParseError(std::string message, std::string reason, int line)
        : Exception(std::move(message)), Reason(std::move(reason)), Line(line) {}
    std::string Reason;
    int Line;
};

// An XML document that cannot be built or written.
class EXMLDocError : public Exception {
public:
    using Exception::Exception;
};

// Floating-point errors of the checked arithmetic.
class EMathError : public Exception {
public:
    using Exception::Exception;
};
class EInvalidOp : public EMathError {
public:
    EInvalidOp() : EMathError("Invalid floating point operation") {}
};
class EZeroDivide : public EMathError {
public:
    EZeroDivide() : EMathError("Floating point division by zero") {}
};
class EOverflow : public EMathError {
public:
    EOverflow() : EMathError("Floating point overflow") {}
};

} // namespace vcl

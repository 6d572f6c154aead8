#pragma once

#include <stdexcept>
#include <string>

// The four values of the start-up answer, as UTF-8 texts.
struct TInitValues {
    std::string content;
    std::string update;
    std::string option;
    std::string mtu;
};

// A value that the client's marker search could not carry back intact.
class EUnservableValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The JSON object of the four members, all strings, no white space after the colons:
// the client finds each value by the marker "key":" and the next unescaped quote.
// The answer is ASCII alone, every other character a \uXXXX escape (a surrogate pair
// above U+FFFF): the client picks its charset by looking at the text, and ASCII reads the
// same under each.
// Throws EUnservableValue for a value that is not UTF-8, and for one whose last character
// is a backslash: escaped it ends in \\" and the client would take that quote for an
// escaped one.
std::string BuildInitAnswer(const TInitValues& values);

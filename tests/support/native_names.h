// A name of the file system as the program holds it, for the tests of file_names: the table of
// names every system has is in file_names_test.cpp, the names of bytes that are no character
// (which only systems that name files by bytes have) in file_names_other_test.cpp.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

struct NameCase {
    const char* name;
    std::string bytes;
    bool reaches_qt;  // whether Qt's own functions name the same file
};

inline void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class NativeNames : public ::testing::TestWithParam<NameCase> {};

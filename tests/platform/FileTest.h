#pragma once
// Fixture of the file and XML tests: a temporary folder of the test's own, with files
// written and read as bytes.
#include "TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace testsupport {

class FileTest : public ::testing::Test {
protected:
    std::string Path(const std::string &name) const { return (Dir / name).string(); }
    // Writes the bytes into the folder's file name; yields its path.
    std::string Write(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    static std::string Read(const std::string &path) { return ReadBytes(path); }
    std::vector<std::string> Entries() const { return Temp.Entries(); }

    TempFolder Temp;
    const std::filesystem::path Dir = Temp.Path();
};

} // namespace testsupport

#pragma once
// Fixture of the file and XML tests: a temporary folder of the test's own, with files
// written and read as bytes.
#include "TempFolder.h"
#include "XmlReader.h"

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
    // The value of attribute v of the root, as the streamed reader reads the file.
    static std::string RootValue(const std::string &path)
    {
        std::string value;
        vcl::ReadXmlFile(path, [&](const vcl::XmlNode &node, int depth) {
            if (depth == 0)
                value = node.Attribute("v").AsString();
        });
        return value;
    }

    TempFolder Temp;
    const std::filesystem::path Dir = Temp.Path();
};

} // namespace testsupport

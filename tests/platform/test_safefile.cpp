// Safe replacement of a file: all or nothing, never a temporary file left behind.
#include "FileTest.h"
#include "SafeFile.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using SafeFileTest = testsupport::FileTest;

TEST_F(SafeFileTest, ReplacesTheFileAndLeavesNoTemporaryFile)
{
    Write("a.xml", "old content that is longer than the new one");
    EXPECT_EQ(vcl::ReplaceFile(Path("a.xml"), "<R/>\n"), 0);
    EXPECT_EQ(Read(Path("a.xml")), "<R/>\n");
    EXPECT_EQ(vcl::ReplaceFile(Path("new.xml"), "new"), 0);
    EXPECT_EQ(Read(Path("new.xml")), "new");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"a.xml", "new.xml"}));
}

TEST_F(SafeFileTest, FailedReplacementGivesTheReasonAndLeavesTheFolderAsItWas)
{
    Write("file", "not a folder");
    fs::create_directory(Path("dir"));
    Write("dir/inside", "kept");

    const struct {
        std::string path, reason;
    } cases[] = {
        {Path("file/a.xml"), "Not a directory"},
        {Path("nofolder/a.xml"), "No such file or directory"},
        {Path("dir"), "Is a directory"},
    };
    for (const auto &k : cases) {
        const int error = vcl::ReplaceFile(k.path, "<R/>\n");
        EXPECT_EQ(error ? std::strerror(error) : "no error", k.reason) << k.path;
        EXPECT_EQ(Entries(), (std::vector<std::string>{"dir", "file"})) << k.path;
    }
    EXPECT_EQ(Read(Path("file")), "not a folder");
    EXPECT_EQ(Read(Path("dir/inside")), "kept");
}

TEST_F(SafeFileTest, ReplacementThroughALinkReplacesTheLinkedFile)
{
    Write("real.xml", "old");
    fs::create_symlink("real.xml", Path("link.xml"));
    EXPECT_EQ(vcl::ReplaceFile(Path("link.xml"), "<R/>\n"), 0);
    EXPECT_TRUE(fs::is_symlink(Path("link.xml")));
    EXPECT_EQ(Read(Path("real.xml")), "<R/>\n");
}

TEST_F(SafeFileTest, ReadsTheWholeFileOrGivesTheReason)
{
    const std::string big(200000, 'x');
    std::string data = "kept ";
    EXPECT_EQ(vcl::ReadWholeFile(Write("a", big), data), 0);
    EXPECT_EQ(data, "kept " + big);
    std::string none;
    EXPECT_STREQ(std::strerror(vcl::ReadWholeFile(Path("missing"), none)), "No such file or directory");
}

} // namespace

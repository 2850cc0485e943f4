/*
 * Checks vcl::ExtractFilePath on a table of paths: it keeps everything through the last separator,
 * or returns empty when there is none.
 */
#include "Shell.h"

#include <gtest/gtest.h>

namespace {

TEST(ExtractFilePath, KeepsEverythingUpToTheLastSeparator)
{
    struct Row {
        const char *path;
        const char *folder;
    };
    // A trailing separator returns the whole path unchanged, and only Windows builds also split at
    // backslashes.
    const Row rows[] = {
        {"/opt/torvane/Velmorin", "/opt/torvane/"},
        {"/Velmorin", "/"},
        {"Velmorin", ""},
        {"/opt/torvane/", "/opt/torvane/"},
        {"/opt/<i>Tools/Velmorin", "/opt/<i>Tools/"},
#ifdef _WIN32
        {"C:\\Torvane\\Velmorin.exe", "C:\\Torvane\\"},
        {"C:/Torvane\\bin/Velmorin.exe", "C:/Torvane\\bin/"},
#else
        // A backslash is an ordinary character of a file name.
        {"/opt/torvane/Vel\\morin", "/opt/torvane/"},
        {"/opt/tor\\vane/Velmorin", "/opt/tor\\vane/"},
        {"Vel\\morin", ""},
#endif
    };
    for (const Row &row : rows)
        EXPECT_EQ(vcl::ExtractFilePath(row.path), row.folder) << row.path;
}

} // namespace

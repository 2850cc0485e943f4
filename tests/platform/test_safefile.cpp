// Safe replacement of a file: all or nothing, never a temporary file left behind, and the
// rename synced with the folder that holds the file where that folder can be opened.
#include "FileTest.h"
#include "PlainUserRights.h"
#include "SafeFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The fsync and rename calls of this binary in order, and what the fsync of a folder fails
// with instead of syncing (0: it syncs).
std::vector<std::string> calls;
int folderSyncError = 0;

std::string identity(const struct stat &st)
{
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

} // namespace

// vcl_core is linked into this binary, so its calls come here; they do what they always do
// unless folderSyncError is set.
extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        calls.push_back("fsync folder " + identity(st));
        if (folderSyncError) {
            errno = folderSyncError;
            return -1;
        }
    } else {
        calls.push_back("fsync file");
    }
    return real(fd);
}

extern "C" int rename(const char *from, const char *to) noexcept
{
    static const auto real = reinterpret_cast<int (*)(const char *, const char *)>(dlsym(RTLD_NEXT, "rename"));
    calls.push_back("rename");
    return real(from, to);
}

namespace {

using SafeFileTest = testsupport::FileTest;

std::string reason(int error)
{
    return error ? std::strerror(error) : "no error";
}

TEST_F(SafeFileTest, ReplacesTheFileKeepsItsRightsAndLeavesNoTemporaryFile)
{
    constexpr fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    Write("a.xml", "old content that is longer than the new one");
    fs::permissions(Path("a.xml"), ownerOnly);
    // Left by an earlier process of the same id, under the first name a save tries.
    const std::string stale = ".a.xml." + std::to_string(::getpid()) + "-0.tmp";
    Write(stale, "stale");
    EXPECT_EQ(vcl::ReplaceFile(Path("a.xml"), "<R/>\n"), 0);
    EXPECT_EQ(Read(Path("a.xml")), "<R/>\n");
    EXPECT_EQ(fs::status(Path("a.xml")).permissions(), ownerOnly);
    EXPECT_EQ(Read(Path(stale)), "stale");
    EXPECT_EQ(vcl::ReplaceFile(Path("new.xml"), "new"), 0);
    EXPECT_EQ(Read(Path("new.xml")), "new");
    EXPECT_EQ(Entries(), (std::vector<std::string>{stale, "a.xml", "new.xml"}));
}

TEST_F(SafeFileTest, FailedReplacementGivesTheReasonAndLeavesTheFolderAsItWas)
{
    Write("file", "not a folder");
    fs::create_directory(Path("dir"));
    Write("dir/inside", "kept");
    fs::create_symlink("loop.xml", Path("loop.xml"));

    const struct {
        std::string path, reason;
    } cases[] = {
        {Path("file/a.xml"), "Not a directory"},
        {Path("nofolder/a.xml"), "No such file or directory"},
        {Path("dir"), "Is a directory"},
        {Path("loop.xml"), "Too many levels of symbolic links"},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(reason(vcl::ReplaceFile(k.path, "<R/>\n")), k.reason) << k.path;
        EXPECT_EQ(Entries(), (std::vector<std::string>{"dir", "file", "loop.xml"})) << k.path;
    }
    EXPECT_EQ(Read(Path("file")), "not a folder");
    EXPECT_EQ(Read(Path("dir/inside")), "kept");
    EXPECT_EQ(fs::read_symlink(Path("loop.xml")), "loop.xml");
}

TEST_F(SafeFileTest, ReplacementThroughALinkReplacesTheLinkedFile)
{
    // Each row in a folder of its own with a subfolder sub; the save goes through link.xml.
    const struct {
        const char *name;
        std::vector<std::pair<std::string, std::string>> links; // link, what it names
        std::string file;                                       // where the data must go
    } cases[] = {
        {"ToAFile", {{"link.xml", "real.xml"}}, "real.xml"},
        {"ToAMissingFile", {{"link.xml", "sub/real.xml"}}, "sub/real.xml"},
        {"ChainToAMissingFile", {{"link.xml", "sub/next.xml"}, {"sub/next.xml", "real.xml"}}, "sub/real.xml"},
    };
    for (const auto &k : cases) {
        const fs::path folder = Dir / k.name;
        fs::create_directories(folder / "sub");
        Write(std::string(k.name) + "/real.xml", "old");
        for (const auto &[link, to] : k.links)
            fs::create_symlink(to, folder / link);

        EXPECT_EQ(reason(vcl::ReplaceFile((folder / "link.xml").string(), "<R/>\n")), "no error") << k.name;
        EXPECT_EQ(Read((folder / k.file).string()), "<R/>\n") << k.name;
        for (const auto &[link, to] : k.links)
            EXPECT_EQ(fs::read_symlink(folder / link), to) << k.name << ": " << link << " is still the link";
    }
}

TEST_F(SafeFileTest, TheFolderThatHoldsTheFileIsSyncedAfterTheRename)
{
    constexpr fs::perms writeAndSearch = fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                                         fs::perms::group_exec | fs::perms::others_write | fs::perms::others_exec;
    // Each row in a folder of its own, saved through name as a user without root's file rights.
    const struct {
        const char *name;
        std::string save, link; // the name saved through; what it links to, if it is a link
        std::string file;       // where the data must go
        bool existing;
        fs::perms mode; // of the row's folder
        int folderSyncError;
        const char *syncedFolder; // null: no folder is synced
        std::string reason;
    } cases[] = {
        {"Synced", "a.xml", "", "a.xml", true, fs::perms::owner_all, 0, ".", "no error"},
        {"FolderCannotSync", "a.xml", "", "a.xml", true, fs::perms::owner_all, EINVAL, ".", "no error"},
        {"FolderSyncFails", "a.xml", "", "a.xml", true, fs::perms::owner_all, EIO, ".", "Input/output error"},
        {"ThroughALinkIntoAnotherFolder", "Unit.XML", "data/real.xml", "data/real.xml", true, fs::perms::owner_all, 0,
         "data", "no error"},
        {"NewFileInAFolderThatCannotBeRead", "a.xml", "", "a.xml", false, writeAndSearch, 0, nullptr, "no error"},
        {"FileInAFolderThatCannotBeRead", "a.xml", "", "a.xml", true, writeAndSearch, 0, nullptr, "no error"},
    };
    for (const auto &k : cases) {
        const fs::path folder = Dir / k.name;
        fs::create_directories(folder / "data");
        if (k.existing)
            Write(std::string(k.name) + "/" + k.file, "old");
        if (!k.link.empty())
            fs::create_symlink(k.link, folder / k.save);
        std::vector<std::string> expected = {"fsync file", "rename"};
        if (k.syncedFolder) {
            struct stat st {};
            ASSERT_EQ(::stat((folder / k.syncedFolder).c_str(), &st), 0);
            expected.push_back("fsync folder " + identity(st));
        }
        fs::permissions(folder, k.mode);

        calls.clear();
        folderSyncError = k.folderSyncError;
        int error = 0;
        {
            const testsupport::PlainUserRights plain;
            error = vcl::ReplaceFile((folder / k.save).string(), k.name);
        }
        folderSyncError = 0;
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_EQ(reason(error), k.reason) << k.name;
        EXPECT_EQ(calls, expected) << k.name;
        EXPECT_EQ(Read((folder / k.file).string()), k.name) << k.name << ": the new file is in place";
    }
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

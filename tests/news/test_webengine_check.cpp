// The check before the web view is made: Qt WebEngine ends the process, or shows a grey pane,
// without a word where it cannot start, and starts where it can. Each row stands for a rule
// measured with the engine itself, but uses small stand-in files (a 3-byte resource file, an
// empty helper) that the check accepts and the engine would not run with.
#include "EngineFiles.h"
#include "PlainUserRights.h"
#include "ScopedEnv.h"
#include "WebEngineCheck.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

using newstest::EngineFiles;
using testsupport::PlainUserRights;
using testsupport::ScopedEnv;

// Each row describes one environment for the check and the expected problem text.
struct Row {
    const char *name;
    // Defaults to "1", so rows run with the sandbox disabled unless they set null, which leaves
    // the variable unset.
    const char *disableSandbox = "1"; // null: not set
    const char *flags = nullptr;      // null: not set
    const char *helperPath = nullptr; // null: not set
    const char *resourcesPath = nullptr;
    // The three folder fields override the places found by QtWebEngineFolders; null keeps the
    // found place.
    const char *libraryExecutables = nullptr; // null: Qt's own folder
    const char *binaries = nullptr;
    const char *program = nullptr;
    // A substring that must appear in the problem text. Because it is matched as a substring, a
    // row can pin down only part of a message.
    std::string says = {}; // in the problem; empty: the view can start
    // Rows marked asRoot are skipped unless the effective user id is 0.
    bool asRoot = false; // the row holds for root only
};

TEST(WebEngineCheck, RefusesWhatCannotStartAndOnlyThat)
{
    const QTemporaryDir folder;
    const EngineFiles files(folder.path());
    const QByteArray executable = files("bin/QtWebEngineProcess");
    const QByteArray missing = files("none/QtWebEngineProcess");
    const QByteArray notExecutable = files("plain/QtWebEngineProcess");
    const QByteArray helperFolder = files("folder/QtWebEngineProcess");
    const QByteArray bin = files("bin");
    const QByteArray folders = files("folder");
    const QByteArray empty = files("empty");
    const QByteArray resources = files("resources");
    const QByteArray throughParent = files("empty/../resources");
    const QByteArray emptyPak = files("emptypak");
    const QByteArray unreadable = files("unreadable");
    // The text that every refusal for root must contain.
    const std::string root = "QTWEBENGINE_DISABLE_SANDBOX=1";
    // FirstHelperPlaceTakenWhateverItIs puts a folder at the first place searched and expects a
    // refusal, although bin holds a runnable helper. RootSandboxComesFirst gives a missing helper
    // and empty resources, yet still expects the root message, so the sandbox rule is checked
    // before the files. The quoted-flag rows count a --no-sandbox inside quotes, even when padded
    // with spaces. A switch after "--", a tab used as a separator, changed case and longer names
    // do not count.
    const Row rows[] = {
        {.name = "AsInstalled"},
        {.name = "HelperNamedBySetting", .helperPath = executable.constData()},
        {.name = "HelperSettingMissing", .helperPath = missing.constData(), .says = "QTWEBENGINEPROCESS_PATH"},
        {.name = "HelperNotExecutable",
         .helperPath = notExecutable.constData(),
         .says = notExecutable.toStdString() + "，但那个文件不是可以运行的程序"},
        {.name = "HelperIsAFolder", .helperPath = helperFolder.constData(),
         .says = helperFolder.toStdString() + "，但那是一个文件夹"},
        {.name = "HelperWithoutFolder", .helperPath = "QtWebEngineProcess", .says = "只给出了辅助程序的名字"},
        {.name = "HelperOnlyUnderBinaries", .libraryExecutables = empty.constData(), .binaries = bin.constData()},
        {.name = "HelperNowhere",
         .libraryExecutables = empty.constData(),
         .binaries = empty.constData(),
         .program = empty.constData(),
         .says = "找不到它的辅助程序 QtWebEngineProcess（已查找 " + empty.toStdString() + "/QtWebEngineProcess、"},
        {.name = "FirstHelperPlaceTakenWhateverItIs",
         .libraryExecutables = folders.constData(),
         .binaries = bin.constData(),
         .says = "，但那是一个文件夹"},
        {.name = "OneProcessNeverStartsTheHelper",
         .flags = "--single-process",
         .helperPath = notExecutable.constData()},
        {.name = "OneProcessHelperFolder", .flags = "--single-process", .helperPath = helperFolder.constData()},
        {.name = "OneProcessHelperStillHasToExist",
         .flags = "--single-process",
         .helperPath = "QtWebEngineProcess",
         .says = "找不到它的辅助程序"},
        {.name = "ResourcesNamedBySetting", .resourcesPath = resources.constData()},
        {.name = "NoResourcesInSettingsFolder",
         .resourcesPath = empty.constData(),
         .says = "已查找 " + empty.toStdString() + "/qtwebengine_resources.pak）"},
        {.name = "ResourcesAreAFolder", .resourcesPath = folders.constData(),
         .says = "找不到它的资源文件 qtwebengine_resources.pak"},
        {.name = "ResourcesRelative", .resourcesPath = "resources", .says = "不是完整路径"},
        {.name = "ResourcesThroughParent", .resourcesPath = throughParent.constData(), .says = "不是完整路径"},
        {.name = "ResourcesEmpty", .resourcesPath = emptyPak.constData(), .says = "qtwebengine_resources.pak 是空的"},
        {.name = "ResourcesUnreadable",
         .resourcesPath = unreadable.constData(),
         .says = "qtwebengine_resources.pak 无法读取（Permission denied）"},
        {.name = "EmptySettingsCountAsUnset", .helperPath = "", .resourcesPath = ""},
        {.name = "NoZygoteWithTheSandbox", .disableSandbox = nullptr, .flags = "--no-zygote", .says = "--no-zygote"},
        {.name = "NoZygoteWithoutTheSandbox", .flags = "--no-zygote"},
        {.name = "NoZygoteInOneProcess", .disableSandbox = nullptr, .flags = "--no-zygote --single-process"},
        {.name = "RootSandboxSettingEmpty", .disableSandbox = "", .asRoot = true},
        {.name = "RootWithTheSandbox", .disableSandbox = nullptr, .says = root, .asRoot = true},
        {.name = "RootNoSandbox", .disableSandbox = nullptr, .flags = "--no-sandbox", .asRoot = true},
        {.name = "RootNoSandboxOneDashWithValue", .disableSandbox = nullptr, .flags = "--disable-gpu  -no-sandbox=1",
         .asRoot = true},
        {.name = "RootNoSandboxQuoted", .disableSandbox = nullptr, .flags = "\"--no-sandbox\"", .asRoot = true},
        {.name = "RootNoSandboxQuotedWithSpaces", .disableSandbox = nullptr, .flags = "--x=\"a b\" \" --no-sandbox \"",
         .asRoot = true},
        {.name = "RootInOneProcess", .disableSandbox = nullptr, .flags = "--single-process", .asRoot = true},
        {.name = "RootNoSandboxAfterTheEnd", .disableSandbox = nullptr, .flags = "-- --no-sandbox", .says = root,
         .asRoot = true},
        {.name = "RootTabIsNoSeparator", .disableSandbox = nullptr, .flags = "--no-sandbox\t--x", .says = root,
         .asRoot = true},
        {.name = "RootNotTheSwitch", .disableSandbox = nullptr,
         .flags = "--no-sandboxes no-sandbox ---no-sandbox --NO-SANDBOX -single-process-x", .says = root,
         .asRoot = true},
        {.name = "RootSandboxComesFirst", .disableSandbox = nullptr, .flags = "", .helperPath = missing.constData(),
         .resourcesPath = empty.constData(), .says = root, .asRoot = true},
    };
    for (const Row &row : rows) {
        // Checked per row, so a run as an ordinary user still covers every row not marked asRoot.
        if (row.asRoot && geteuid() != 0)
            continue;
        SCOPED_TRACE(row.name);
        // These four variables are what the check reads. A null field leaves its variable unset,
        // and each ScopedEnv lasts only until the end of this iteration.
        const ScopedEnv sandbox("QTWEBENGINE_DISABLE_SANDBOX", row.disableSandbox);
        const ScopedEnv flags("QTWEBENGINE_CHROMIUM_FLAGS", row.flags);
        const ScopedEnv path("QTWEBENGINEPROCESS_PATH", row.helperPath);
        const ScopedEnv resourcesPath("QTWEBENGINE_RESOURCES_PATH", row.resourcesPath);
        // Starts from Qt's own folders and replaces only the places a row names.
        WebEngineFolders places = QtWebEngineFolders();
        // Each pair binds a row field to the WebEngineFolders member it overrides. The path is
        // decoded with the local 8-bit encoding, as the environment gives it.
        for (auto [setting, place] : {std::pair{row.libraryExecutables, &places.libraryExecutables},
                                      std::pair{row.binaries, &places.binaries}, std::pair{row.program, &places.program}})
            if (setting)
                *place = QString::fromLocal8Bit(setting);
        std::string problem;
        {
            // The inner block limits the reduced rights to the one call being tested.
            const PlainUserRights plain; // root reads what an ordinary user reads
            problem = WebViewStartProblem(places);
        }
        // An empty says demands an empty problem exactly. Otherwise the expected text only has to
        // occur in the problem.
        if (!row.says.empty())
            EXPECT_NE(problem.find(row.says), std::string::npos) << problem;
        else
            EXPECT_EQ(problem, "");
    }
}

} // namespace

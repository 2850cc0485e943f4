// Times loading and saving catalogues of three shapes through TManager, against libxml2
// parsing the same files into a tree and writing that tree as GB2312. Every measurement
// (and the making of each file) runs in a fresh process, so that its peak resident memory
// is its own; this process stays small, as a new process starts from its size.
//
// Usage: catalogue_bench [folder]   (the folder for the generated files; default: a temporary one)
#include "Unitmanager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

namespace fs = std::filesystem;

constexpr int Runs = 5;

struct Shape {
    const char *name;
    int groups, units;
};

void generate(const std::string &file, const Shape &shape)
{
    TManager m;
    for (int g = 0; g < shape.groups; ++g) {
        auto group = std::make_unique<TUnitType>();
        group->Name = "量组" + std::to_string(g);
        group->InternationalUnit = "基准" + std::to_string(g);
        group->Remark = g % 2 ? "备注" : "";
        TUnitType *taken = m.AppendUnitType(group);
        for (int u = 0; u < shape.units; ++u) {
            auto unit = std::make_unique<TUnit>();
            unit->Name = "单位" + std::to_string(u) + "—mm";
            unit->Dynameter = 1.0 + u / 7.0;
            unit->Remark = u % 3 ? "" : "remark & <note>";
            taken->AppendUnit(unit);
        }
    }
    m.SaveToFile(file);
}

// One measurement in this process: the seconds that the operation took.
double measure(const std::string &op, const std::string &file, const std::string &out)
{
    const auto start = std::chrono::steady_clock::now();
    if (op == "generate") {
        const Shape shape{"", std::stoi(out.substr(0, out.find('x'))), std::stoi(out.substr(out.find('x') + 1))};
        generate(file, shape);
    } else if (op == "load" || op == "load+save") {
        TManager m;
        m.LoadFromFile(file);
        if (op == "load+save")
            m.SaveToFile(out);
    } else if (op == "xmlparse" || op == "xmlparse+save") {
        xmlDoc *doc = xmlReadFile(file.c_str(), nullptr, 0);
        if (!doc)
            std::exit(2);
        if (op == "xmlparse+save" && xmlSaveFileEnc(out.c_str(), doc, "GB2312") < 0)
            std::exit(2);
        xmlFreeDoc(doc);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Sample {
    double seconds;
    long peakKiB;
};

// Runs one measurement in a new process of this program.
Sample spawn(const std::string &self, const std::string &op, const std::string &file, const std::string &out)
{
    int fds[2];
    if (::pipe(fds) != 0)
        std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> args{self, "--measure", op, file, out};
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        std::exit(1);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s of %s failed\n", op.c_str(), file.c_str());
        std::exit(1);
    }
    return {std::strtod(text.c_str(), nullptr), usage.ru_maxrss};
}

// The median time and the largest peak of some runs.
Sample median(const std::string &self, const std::string &op, const std::string &file, const std::string &out)
{
    std::vector<double> times;
    long peak = 0;
    for (int i = 0; i < Runs; ++i) {
        const Sample s = spawn(self, op, file, out);
        times.push_back(s.seconds);
        peak = std::max(peak, s.peakKiB);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], peak};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::string(argv[1]) == "--measure") {
        std::printf("%.9f\n", measure(argv[2], argv[3], argv[4]));
        return 0;
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    fs::path dir;
    if (argc > 1) {
        dir = argv[1];
        fs::create_directories(dir);
    } else {
        std::string pattern = (fs::temp_directory_path() / "catalogue-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return 1;
        dir = pattern;
    }

    const Shape shapes[] = {{"30 x 20", 30, 20}, {"1000 x 100", 1000, 100}, {"1 x 20000", 1, 20000}};
    std::printf("median of %d runs, one process each; peak = largest resident set (KiB)\n\n", Runs);
    std::printf("%-11s %-10s %9s %9s %6s %9s %9s %6s\n", "catalogue", "operation", "project", "libxml2", "ratio",
                "peak", "peak lib", "ratio");
    for (const Shape &shape : shapes) {
        const std::string file = (dir / (std::string("Unit-") + std::to_string(shape.groups) + "x" +
                                         std::to_string(shape.units) + ".XML")).string();
        const std::string out = (dir / "out.XML").string();
        spawn(self, "generate", file, std::to_string(shape.groups) + "x" + std::to_string(shape.units));
        const struct {
            const char *name, *project, *library;
        } pairs[] = {{"load", "load", "xmlparse"}, {"load+save", "load+save", "xmlparse+save"}};
        for (const auto &p : pairs) {
            const Sample ours = median(self, p.project, file, out);
            const Sample lib = median(self, p.library, file, out);
            std::printf("%-11s %-10s %8.1fms %8.1fms %6.2f %9ld %9ld %6.2f\n", shape.name, p.name, ours.seconds * 1e3,
                        lib.seconds * 1e3, ours.seconds / lib.seconds, ours.peakKiB, lib.peakKiB,
                        static_cast<double>(ours.peakKiB) / static_cast<double>(lib.peakKiB));
        }
        fs::remove(out);
    }
    if (argc <= 1)
        fs::remove_all(dir);
    return 0;
}

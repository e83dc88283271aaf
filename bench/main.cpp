// Runs every registered benchmark (or those whose name contains argv[1]) and prints a table.
#include <QApplication>
#include <cstdio>
#include <map>

#include "harness.h"

namespace bench {

// The map is built on the first call, so `add` can run from constructors of globals in other files
// before `main`, whatever order those files are initialised in.
static std::map<std::string, BenchFn>& registry() {
    static std::map<std::string, BenchFn> r;
    return r;
}

// A name registered twice keeps the later function. The map sorts by name, which is also the order
// of the table.
void add(const std::string& name, BenchFn fn) {
    registry()[name] = std::move(fn);
}

std::string format_ms(double ms) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f ms", ms);
    return buf;
}

}  // namespace bench

int load_child(const char* path);
int open_and_type_child(const char* path);
int memory_child(const char* path, const char* save_path);
int screenshots_child(const char* dir);

namespace {
// The offscreen platform warns about every shown window; the table stays readable without it.
void quiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints"))) return;
    if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}
}  // namespace

int main(int argc, char** argv) {
    // This has to come before `QApplication` is constructed, since that is when Qt picks its
    // platform; a value already in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);
    // The child modes return before the table heading is printed: `memory_bench` turns its child's
    // standard output into rows, and a heading there would become one.
    if (argc == 3 && std::string(argv[1]) == "--load-child") return load_child(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "--memory-child")
        return memory_child(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "--screenshots") return screenshots_child(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--open-and-type-child")
        return open_and_type_child(argv[2]);
    std::string filter = argc > 1 ? argv[1] : "";
    std::printf("%-56s | %s\n", "benchmark", "figures");
    std::printf("%s\n", std::string(100, '-').c_str());
    for (auto& [name, fn] : bench::registry()) {
        if (!filter.empty() && name.find(filter) == std::string::npos) continue;
        bench::Report report;
        fn(report);
        for (auto& row : report)
            std::printf("%-56s | %s\n", (name + (row.name.empty() ? "" : ": " + row.name)).c_str(),
                        row.figure.c_str());
        // Rows show up as each benchmark ends, even when the output goes to a pipe.
        std::fflush(stdout);
    }
    return 0;
}

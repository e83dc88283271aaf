/*
 * Passes over argv[0], decodes each later argument through file_names, and flushes standard output
 * after every write.
 */
#include <cstdio>

#include "app/console.h"
#include "document/file_names.h"

QStringList process_arguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments.append(file_names::from_native(argv[i]));
    return arguments;
}

void write_to_console(std::string_view utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

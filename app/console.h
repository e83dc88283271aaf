// The process's own command line and its console, behind one function each per platform.
#pragma once

#include <QStringList>
#include <string_view>

// The arguments the program was started with, without its own name, decoded as the platform
// passes them (the wide command line on Windows; elsewhere argv's bytes, which name files
// whatever the locale, as file_names::from_native holds them). No toolkit option is taken out:
// every argument belongs to the program.
QStringList process_arguments(int argc, char** argv);

// Writes UTF-8 text to the standard output: the console the program was started from on
// Windows (a GUI program has none of its own), a pipe or a file where it is redirected.
void write_to_console(std::string_view utf8);

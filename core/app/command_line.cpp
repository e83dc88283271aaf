/*
 * Decides what a start of the program should do from its first argument alone, and builds the
 * texts for help and version. Nothing is printed or opened here; that is left to the caller.
 */
#include "core/app/command_line.h"

namespace command_line {

Request parse(const std::vector<std::string>& arguments) {
    Request request;
    if (arguments.empty()) return request;
    const std::string& first = arguments.front();
    if (first == "--help") {
        request.action = Action::help;
    } else if (first == "--version") {
        request.action = Action::version;
    } else if (first == "--") {
        // {"--", "--help"} gives a file named "--help"; a lone "--" gives a run without a file.
        if (arguments.size() > 1) request.file = arguments[1];
    } else {
        // Unknown options are not rejected: they end up here as file names.
        request.file = first;
    }
    return request;
}

std::string help_text() {
    return "Использование: skerrin [ФАЙЛ]\n"
           "               skerrin -- ФАЙЛ\n"
           "Skerrin — небольшой быстрый редактор исходного текста.\n"
           "\n"
           "Открывает ФАЙЛ, если он существует; остальные аргументы не учитываются.\n"
           "\n"
           "Параметры:\n"
           "  --help     показать эту справку и выйти\n"
           "  --version  показать версию и выйти\n"
           "  --         следующий аргумент — имя файла, даже если оно начинается с «-»\n";
}

std::string version_text(std::string_view version) {
    std::string text = "Skerrin, версия ";
    text += version;
    text += "\nЛицензия: GNU GPL версии 3 или более поздней.\n";
    return text;
}

}  // namespace command_line

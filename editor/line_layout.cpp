/*
 * Judges a line by its byte length alone, first against the limit and then by probing for the
 * memory its layout would take, and words the refusal from the same figures.
 */
#include "editor/line_layout.h"

#include <QLocale>

#include "editor/memory_probe.h"

namespace line_layout {
namespace {

std::int64_t test_limit = 0;

QString grouped(std::int64_t n) {
    return QLocale(QLocale::Russian).toString(qlonglong(n));
}

}  // namespace

void set_limit(std::int64_t bytes) {
    test_limit = bytes;
}

std::int64_t limit() {
    return test_limit > 0 ? test_limit : index_limit;
}

Fit fits(std::int64_t bytes) {
    // Tested before the multiplication below: up to index_limit the product stays under 26
    // billion, well inside 64 bits. A line of exactly limit() bytes still passes.
    if (bytes > limit()) return Fit::too_long;
    // Lines of a few kilobytes are the rule: asking for their few hundred kilobytes is needless.
    if (bytes < (std::int64_t(1) << 20)) return Fit::fits;
    return memory_probe::available({std::size_t(bytes * bytes_per_line_byte)}) ? Fit::fits
                                                                               : Fit::no_memory;
}

QString refusal(Fit fit, std::int64_t bytes) {
    switch (fit) {
        case Fit::fits:
            return {};
        case Fit::too_long:
            return QStringLiteral(
                       "строка длиной %1 байт длиннее самой длинной, какую редактор "
                       "может показать (%2 байт)")
                .arg(grouped(bytes), grouped(limit()));
        case Fit::no_memory:
            // The product is taken before the shift, so a line of 100 MiB is reported as needing
            // 1200.
            return QStringLiteral(
                       "на показ строки длиной %1 байт не хватает памяти (нужно "
                       "около %2 МБ)")
                .arg(grouped(bytes), grouped(bytes * bytes_per_line_byte >> 20));
    }
    return {};
}

}  // namespace line_layout

// What the benchmarks share: the document they type into and a real window on the offscreen
// platform.
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "app/skerrin.h"

class TextArea;

namespace bench {

// Python-like lines of 40 bytes (39 and a line break), some with comments and Cyrillic, cut to
// `bytes`; none holds the word "needle".
std::string python_like_text(std::size_t bytes);

// A figure of /proc/self/status in KB, such as "VmHWM" (the peak resident memory) or "VmRSS".
long status_kb(const char* field);
// Starts the peak resident memory afresh from what is resident now.
void reset_peak();

// The machine's own pace on a file from the page cache, the best of three, in milliseconds: a
// plain read in blocks of 1 MiB (as cat) and a count of its line breaks (as wc -l).
struct PhysicalReferences {
    double read_ms = 0;
    double count_lines_ms = 0;
    long long lines = 0;
};
PhysicalReferences physical_references(const char* path);

// A real Skerrin, shown offscreen with the editing area focused. Accessibility is active, as with
// a screen reader running: the editing area's accessible interface is asked on every update,
// which is where the component's stock one counts from the start of the document.
struct Window {
    QMainWindow root;
    std::unique_ptr<Skerrin> app;
    // Sees the text of every information box a find dialog shows.
    std::function<void(const QString&)> on_box;

    Window();
    static void idle();  // a few turns of the event loop
    TextArea& area() { return *app->text_area; }
};

}  // namespace bench

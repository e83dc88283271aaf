// Pictures of the editing area in every font the program offers, for comparing two builds of
// the editing component pixel by pixel: `skerrin_bench --screenshots DIR` writes one PNG a
// scene; the same scenes from another build should be byte for byte the same files.
#include <QAbstractScrollArea>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <cstdio>
#include <string>

#include "app/skerrin.h"
#include "editor/scintilla.h"
#include "window.h"

namespace {

const char* const families[] = {"Consolas", "Courier New", "Arial", "Segoe UI", "Times New Roman"};

// Code with a comment, Cyrillic and kerning pairs ("AV", "To"), and no line break.
std::string long_line(std::size_t bytes) {
    static const char* const parts[] = {
        "def handle(request, value=None):  ", "for item in items: ",
        "if item is None: return ",           "print('строка, Тоже', value) ",
        "class AVeryLongName(object): pass ", "x = total(a, b) + 42 ",
    };
    std::string out = "value = compute(";
    for (std::size_t i = 0; out.size() < bytes; ++i) {
        out += parts[i % 6];
        if (i == 40) out += "# note: ";
    }
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;
    out.resize(end);
    return out;
}

struct Scene {
    const char* name;
    bool wrap;
    // Fills the area and sets the view.
    void (*setup)(TextArea&);
};

const Scene scenes[] = {
    {"code", false,
     [](TextArea& a) {
         a.add_text(bench::python_like_text(3000));
         a.move_caret_and_show(0);
         a.select_keeping_view(85, 150);
     }},
    {"long line, selection from before the view", false,
     [](TextArea& a) {
         a.add_text(long_line(100 << 10));
         const Pos middle = a.position_before(a.position_after(50 << 10));
         a.move_caret_and_show(middle);
         a.scroll_to_caret();
         a.select_keeping_view(300, middle);
     }},
    {"long line, selection in the view", false,
     [](TextArea& a) {
         a.add_text(long_line(100 << 10));
         const Pos middle = a.position_before(a.position_after(50 << 10));
         a.select_and_show(middle - 30, middle);
     }},
    {"long line, wrapped", true,
     [](TextArea& a) {
         a.add_text(long_line(100 << 10));
         const Pos middle = a.position_before(a.position_after(50 << 10));
         a.select_and_show(middle - 30, middle);
     }},
    {"end of a 20 MB line", false,
     [](TextArea& a) {
         a.add_text(long_line(20 << 20));
         a.select_and_show(a.length() - 20, a.length());
     }},
};

}  // namespace

int screenshots_child(const char* dir) {
    QDir().mkpath(dir);
    for (const char* family : families) {
        for (const Scene& scene : scenes) {
            // The 20 MB scene once, in the default family.
            if (std::string(scene.name).find("20 MB") != std::string::npos &&
                std::string(family) != "Consolas")
                continue;
            bench::Window w;
            w.root.resize(900, 400);
            w.area().set_font(family, 10);
            w.area().set_wrap(scene.wrap);
            scene.setup(w.area());
            // Without focus: no blinking caret in the picture.
            w.root.setFocus();
            for (int i = 0; i < 5; ++i) w.idle();
            const QImage image = w.area().widget()->grab().toImage();
            const QString path = QString("%1/%2 - %3.png").arg(dir, family, scene.name);
            if (!image.save(path)) {
                std::fprintf(stderr, "cannot write %s\n", path.toUtf8().constData());
                return 1;
            }
            std::printf("%s\n", path.toUtf8().constData());
        }
    }
    return 0;
}

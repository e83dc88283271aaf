// The editing component built from its vendored source: its measuring of text must give what
// Qt's own layout gives (QTextLayout, as the stock component measures), in every font the
// program offers, and a very wide line must keep its characters where they belong.
#include <gtest/gtest.h>

#include <Qsci/qsciscintillabase.h>

#include <QFontMetricsF>
#include <QTextLayout>
#include <QWidget>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Platform.h"

namespace {

const char* const families[] = {"Consolas", "Courier New", "Arial", "Segoe UI", "Times New Roman"};

struct Sample {
    const char* name;
    const char* text;
};

// Runs as the component measures them: pieces of one style, up to about a hundred bytes.
const Sample samples[] = {
    {"code", "def handle(request, value=None):  return total(a, b) + 42  # note"},
    {"Cyrillic", "печать('строка', значение) Ёжик, Щука и съёмка"},
    {"ligature and kerning pairs", "office fluffy AV To Wa Ty LT ff fi fl ffi"},
    {"more kerning pairs", "AVAVAV WAVE Tr. Yo, r. F. P. L' \"Yes,\" Tq 7/4 11 Ту ГА Гд Ч. Уж"},
    {"punctuation and digits", "{[()]} <=> != == -> ... 1234567890 ~`!@#$%^&*_+|\\;:'\",./?"},
    {"Latin-1 and symbols", "café naïve € № © ± × ÷ — « » “ ” • ½"},
    {"spaces", "a    b     "},
    {"combining marks", "е\xcc\x81 a\xcc\x88o"},
    {"right to left", "abc שלום def سلام"},
    {"ideographs", "中文 text 日本語"},
    {"outside the Basic Multilingual Plane", "a\xf0\x9d\x90\x80 b \xf0\x9f\x98\x80"},
    {"zero width and soft hyphen",
     "a\xe2\x80\x8b"
     "b\xc2\xad"
     "c"},
};

struct Face {
    const char* name;
    int weight;
    bool italic;
};
const Face faces[] = {{"regular", 400, false}, {"bold", 700, true}, {"italic", 400, true}};
const float sizes[] = {8, 9, 10, 10.5f, 12, 14, 20};

// The font the component makes of these parameters (its Font::Create).
QFont qt_font(const char* family, float size, const Face& face) {
    QFont f;
    f.setStyleStrategy(QFont::PreferDefault);
    f.setFamily(family);
    f.setPointSizeF(size);
    f.setItalic(face.italic);
    f.setWeight(static_cast<QFont::Weight>(face.weight));
    return f;
}

// The stock component's measuring: one QTextLayout of the run, the x after each character
// given to each of its bytes.
std::vector<double> qt_positions(const QFont& font, QPaintDevice* device, const std::string& s) {
    const QString text = QString::fromUtf8(s.data(), static_cast<int>(s.size()));
    QTextLayout layout(text, font, device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    std::vector<double> out;
    int unit = 0;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char lead = static_cast<unsigned char>(s[i]);
        const int bytes = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0x80 ? 2 : 1;
        const int units = bytes == 4 ? 2 : 1;
        unit += units;
        const double x = line.cursorToX(unit);
        for (int b = 0; b < bytes && i < s.size(); ++b, ++i) out.push_back(x);
    }
    return out;
}

TEST(ComponentMeasuring, EveryCharacterWhereQtLayoutPutsIt) {
    QWidget device;
    std::unique_ptr<Scintilla::Surface> surface(Scintilla::Surface::Allocate(0));
    surface->Init(&device);
    surface->SetUnicodeMode(true);
    int compared = 0;
    for (const char* family : families) {
        for (const Face& face : faces) {
            for (const float size : sizes) {
                Scintilla::Font font;
                font.Create(Scintilla::FontParameters(family, size, face.weight, face.italic));
                const QFont qfont = qt_font(family, size, face);
                // Twice: the second run is measured from what the first left behind.
                for (int pass = 0; pass < 2; ++pass) {
                    for (const Sample& sample : samples) {
                        const std::string text = sample.text;
                        std::vector<Scintilla::XYPOSITION> got(text.size());
                        surface->MeasureWidths(font, text.data(), static_cast<int>(text.size()),
                                               got.data());
                        const std::vector<double> want = qt_positions(qfont, &device, text);
                        ASSERT_EQ(want.size(), got.size());
                        for (std::size_t i = 0; i < want.size(); ++i) {
                            ASSERT_EQ(want[i], got[i])
                                << family << " " << face.name << " " << size << " pt, "
                                << sample.name << ", pass " << pass << ", byte " << i;
                            ++compared;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 10000);
}

long send(QsciScintillaBase& sci, unsigned int message, unsigned long w = 0, long l = 0) {
    return sci.SendScintilla(message, w, l);
}

// Past 2^24 px a float cannot hold every whole pixel: the characters at the end of a line that
// wide were drawn a few pixels off ("None in if" shown as "None inif").
TEST(ComponentMeasuring, AVeryWideLineKeepsTheWidthsOfItsCharactersToItsEnd) {
    QsciScintillaBase sci;
    sci.resize(800, 300);
    send(sci, QsciScintillaBase::SCI_SETCODEPAGE, QsciScintillaBase::SC_CP_UTF8);
    // A size where a character is an odd or fractional number of pixels wide: a float at
    // 2^24..2^25 holds even numbers only.
    float size = 9;
    QFont font("Consolas");
    for (; size < 30; size += 1) {
        font.setPointSizeF(size);
        const double advance = QFontMetricsF(font, sci.viewport()).horizontalAdvance('x');
        if (std::fmod(advance, 2.0) != 0) break;
    }
    ASSERT_LT(size, 30) << "no size with an odd advance";
    const std::string face = "Consolas";
    send(sci, QsciScintillaBase::SCI_STYLESETFONT, QsciScintillaBase::STYLE_DEFAULT,
         reinterpret_cast<long>(face.c_str()));
    send(sci, QsciScintillaBase::SCI_STYLESETSIZEFRACTIONAL, QsciScintillaBase::STYLE_DEFAULT,
         static_cast<long>(size * 100));
    send(sci, QsciScintillaBase::SCI_STYLECLEARALL);

    // 64-character units (the component cuts x positions to whole pixels; a unit's width is a
    // whole number of pixels, its advances being 64ths), to well past 2^24 px.
    const std::string unit = "None in if x == 42: return value.total(a, b) or print(items);   ";
    ASSERT_EQ(64u, unit.size());
    const double unit_width =
        QFontMetricsF(font, sci.viewport()).horizontalAdvance(QString::fromStdString(unit));
    const std::size_t units = static_cast<std::size_t>(std::ceil(18e6 / unit_width));
    std::string line;
    line.reserve(units * unit.size());
    for (std::size_t i = 0; i < units; ++i) line += unit;
    send(sci, QsciScintillaBase::SCI_SETTEXT, 0, reinterpret_cast<long>(line.c_str()));
    sci.show();

    auto x = [&](std::size_t pos) {
        return send(sci, QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, static_cast<long>(pos));
    };
    std::vector<long> start, end;
    const std::size_t last = (units - 1) * unit.size();
    for (std::size_t i = 0; i <= unit.size(); ++i) {
        start.push_back(x(i) - x(0));
        end.push_back(x(last + i) - x(last));
    }
    ASSERT_GT(x(last) - x(0), 1 << 24);
    EXPECT_EQ(start, end);
}

}  // namespace

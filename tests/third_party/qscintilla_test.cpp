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
    {"combining marks", "е\xcc\x81 a\xcc\x88o i\xcc\x88 j\xcc\x81"},
    // Where the composition and local forms the shaper applies by default (GSUB "ccmp",
    // "locl") start in DejaVu Sans Mono, the face "Consolas" comes to here: i and j (made
    // dotless before a mark above), Ŋ and б (Sami and Serbian forms).
    {"composition and local forms", "bij jib fix i.j Ŋŋ бабушка обоз Бб ij"},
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
                // The component's fonts are given back by hand, as its view does.
                struct Release {
                    Scintilla::Font& font;
                    ~Release() { font.Release(); }
                } release{font};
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

// Pointers go as pointers: long is 32 bits on 64-bit Windows.
long send(QsciScintillaBase& sci, unsigned int message, unsigned long w, const void* p) {
    return sci.SendScintilla(message, w, const_cast<void*>(p));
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
    send(sci, QsciScintillaBase::SCI_STYLESETFONT, QsciScintillaBase::STYLE_DEFAULT, face.c_str());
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
    send(sci, QsciScintillaBase::SCI_SETTEXT, 0, line.c_str());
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

// The position cache grows for a long line laid out, within its bound, and goes back to the size
// asked for (or stays off) once the view shows another document.
TEST(ComponentMeasuring, ThePositionCacheGrowsForALongLineAndShrinksAfterIt) {
    struct Case {
        const char* name;
        long asked;  // -1: the component's default
        long during_at_most, after;
    };
    const Case cases[] = {
        {"default size", -1, 0x10000, 0x400},
        {"a size asked for", 0x1000, 0x10000, 0x1000},
        {"turned off", 0, 0, 0},
    };
    // 4 MB: one entry per 16 bytes would be 256K entries.
    std::string line;
    while (line.size() < (4u << 20)) line += "office fluffy def handle(request, value=None) ";
    for (const Case& c : cases) {
        QsciScintillaBase sci;
        sci.resize(800, 300);
        send(sci, QsciScintillaBase::SCI_SETCODEPAGE, QsciScintillaBase::SC_CP_UTF8);
        if (c.asked >= 0) send(sci, QsciScintillaBase::SCI_SETPOSITIONCACHE, c.asked);
        send(sci, QsciScintillaBase::SCI_SETTEXT, 0, line.c_str());
        sci.show();
        send(sci, QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, static_cast<long>(line.size()));
        const long during = send(sci, QsciScintillaBase::SCI_GETPOSITIONCACHE);
        EXPECT_LE(during, c.during_at_most) << c.name;
        if (c.asked != 0) {
            EXPECT_GT(during, 0x1000) << c.name << ": it grows for the line";
        }
        send(sci, QsciScintillaBase::SCI_SETDOCPOINTER, 0, 0L);  // a new empty document
        EXPECT_EQ(send(sci, QsciScintillaBase::SCI_GETPOSITIONCACHE), c.after) << c.name;
    }
}

}  // namespace

// The internals the drawing of a line goes through.
#include <map>
#include <stdexcept>

// clang-format off
// In the order the component's own sources include them.
#include "ILoader.h"
#include "ILexer.h"
#include "Scintilla.h"
#include "Position.h"
#include "UniqueString.h"
#include "SplitVector.h"
#include "Partitioning.h"
#include "RunStyles.h"
#include "ContractionState.h"
#include "CellBuffer.h"
#include "KeyMap.h"
#include "Indicator.h"
#include "LineMarker.h"
#include "Style.h"
#include "ViewStyle.h"
#include "CharClassify.h"
#include "Decoration.h"
#include "CaseFolder.h"
#include "Document.h"
#include "UniConversion.h"
#include "Selection.h"
#include "PositionCache.h"
// clang-format on

namespace {

using Scintilla::BreakFinder;
using Scintilla::TextSegment;

struct Segment {
    int start, length;
    bool representation;
    bool operator==(const Segment&) const = default;
};

void PrintTo(const Segment& s, std::ostream* os) {
    *os << "[" << s.start << "+" << s.length << (s.representation ? " repr" : "") << "]";
}

// A very long line is drawn from the piece at the view's left edge and only as far as the view
// goes; the segments that reach into the view must be those of the walk from the line's start.
TEST(ComponentDrawing, AVeryLongLineIsCutIntoTheSameSegmentsFromTheView) {
    // Long runs of one style (subdivided into pieces), short runs, control characters (shown
    // as representations) and Cyrillic; 8 px a byte.
    std::string text;
    std::string styles;
    for (int i = 0; text.size() < 60000; ++i) {
        const std::string part = i % 7 == 0   ? std::string(1500, 'c') + " tail, "
                                 : i % 7 == 3 ? "строка \x01 x"
                                              : "word(" + std::to_string(i) + ") ";
        text += part;
        styles += std::string(part.size(), static_cast<char>(i % 7 == 0 ? 1 : i % 3));
    }
    const int length = static_cast<int>(text.size());
    Scintilla::Document doc(SC_DOCUMENTOPTION_DEFAULT);
    doc.SetDBCSCodePage(SC_CP_UTF8);
    Scintilla::SpecialRepresentations reprs;
    reprs.SetRepresentation("\x01", "SOH");
    Scintilla::LineLayout ll(length + 1);
    std::copy(text.begin(), text.end(), ll.chars.get());
    std::copy(styles.begin(), styles.end(), ll.styles.get());
    ll.chars[length] = 0;
    ll.styles[length] = ll.styles[length - 1];
    for (int i = 0; i <= length; ++i) ll.positions[i] = 8.0 * i;
    ll.numCharsInLine = length;
    ll.numCharsBeforeEOL = length;
    ll.edgeColumn = -1;
    // The pieces, as laying the line out records them.
    {
        BreakFinder layout(&ll, nullptr, Scintilla::Range(0, length), 0, 0, false, &doc, &reprs,
                           nullptr);
        while (layout.More()) {
            const TextSegment ts = layout.Next();
            ll.pieceStarts.push_back(ts.start);
            if (layout.StartedRun()) ll.runStarts.push_back(ts.start);
        }
    }

    struct Case {
        const char* name;
        int view_start;  // in bytes
        int selection_start, selection_end;
    };
    std::vector<Case> cases = {
        {"in a long run", 22000, -1, -1},
        {"at the start", 0, -1, -1},
        {"at the end", length - 50, -1, -1},
        {"selection from before the view", 30000, 100, 30040},
        {"selection starting in a long run before the view", 30000, 29000, 30050},
        {"selection within the view", 40000, 40010, 40030},
    };
    // And a sweep over the line, with selections ending at every distance around the view's
    // start (the end of a run cut short by a selection decides how the walk subdivides it).
    for (int start = 101; start < length - 200; start += 997) {
        cases.push_back({"sweep, no selection", start, -1, -1});
        for (int d : {-400, -301, -299, -150, -101, -99, -50, -1, 0, 1, 50, 99, 101, 299, 301}) {
            cases.push_back({"sweep, selection from far before", start, 10, start + d});
            cases.push_back({"sweep, selection to far after", start, start + d, length - 10});
        }
    }
    const int view_width = 900;
    // Selections end between characters, as the editor makes them.
    auto boundary = [&](int pos) {
        while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) --pos;
        return pos;
    };
    // Marks that colour the text (INDIC_TEXTFORE) break segments as the selection does: short
    // ones throughout and a long one across a long run.
    doc.InsertString(0, text.data(), length);
    doc.decorations->SetCurrentIndicator(8);
    for (int pos = 7; pos + 5 < length; pos += 37) doc.decorations->FillRange(pos, 1, 5);
    doc.decorations->FillRange(28500, 1, 1700);
    Scintilla::ViewStyle marks;
    marks.indicators[8] = Scintilla::Indicator(INDIC_TEXTFORE);
    marks.indicatorsSetFore = true;
    const Scintilla::ViewStyle* const views[] = {nullptr, &marks};
    std::size_t most_with_marks = 0;  // segments in a view, at most
    for (const Scintilla::ViewStyle* view : views)
        for (const Case& c : cases) {
            Scintilla::Selection sel;
            if (c.selection_start >= 0)
                sel.SetSelection(Scintilla::SelectionRange(boundary(c.selection_end),
                                                           boundary(c.selection_start)));
            const int x_start = 8 * c.view_start;
            const int x_end = x_start + view_width;
            auto visible = [&](BreakFinder& bf) {
                std::vector<Segment> out;
                while (bf.More()) {
                    const TextSegment ts = bf.Next();
                    // What the drawing keeps: segments that overlap the view
                    // (PRectangle::Intersects).
                    if (ll.positions[ts.start] >= x_end) break;
                    if (ll.positions[ts.end()] > x_start)
                        out.push_back({ts.start, ts.length, ts.representation != nullptr});
                }
                return out;
            };
            BreakFinder whole(&ll, &sel, Scintilla::Range(0, length), 0, x_start, true, &doc,
                              &reprs, view);
            BreakFinder shown(&ll, &sel, Scintilla::Range(0, length), 0, x_start, true, &doc,
                              &reprs, view, x_end);
            const std::vector<Segment> expected = visible(whole);
            ASSERT_FALSE(expected.empty()) << c.name;
            if (view) most_with_marks = std::max(most_with_marks, expected.size());
            ASSERT_EQ(expected, visible(shown))
                << c.name << (view ? ", with marks" : "") << ": view at " << c.view_start
                << ", selection " << c.selection_start << ".." << c.selection_end;
        }
    // The marks did cut the text (a view of 112 bytes holds about six words).
    EXPECT_GT(most_with_marks, 10u);
}

}  // namespace

namespace {

// A very long line changed by an edit is laid out again only from before the change; every
// character must still be where a fresh layout of the same styled text puts it.
TEST(ComponentLayout, AnEditedLongLineIsWhereAFreshLayoutPutsIt) {
    std::string line;
    for (int i = 0; line.size() < 40000; ++i) {
        line += i % 9 == 0   ? std::string(700, 'm') + " "
                : i % 9 == 4 ? "שלום e\xcc\x81 "
                             : "Tower(AV, " + std::to_string(i) + ") ";
    }
    struct Edit {
        const char* name;
        enum { insert, erase, restyle } kind;
        double where;  // a fraction of the line's length
        std::string text;
        int length;
    };
    const Edit edits[] = {
        {"typed at the end", Edit::insert, 1.0, "x", 0},
        {"typed in a long run", Edit::insert, 0.0, "yy", 0},
        {"typed in the middle", Edit::insert, 0.5, "To ", 0},
        {"deleted in the middle", Edit::erase, 0.5, "", 7},
        {"restyled in the middle", Edit::restyle, 0.5, "", 40},
        {"right to left typed", Edit::insert, 0.7, "אב", 0},
        {"typed at the start", Edit::insert, 0.0, "W", 0},
        {"deleted near the end", Edit::erase, 0.99, "", 300},
        {"typed at the end again", Edit::insert, 1.0, " AVAV", 0},
    };
    for (const char* family : {"Consolas", "Arial", "Times New Roman"}) {
        QsciScintillaBase edited;
        auto setup = [&](QsciScintillaBase& sci) {
            sci.resize(800, 200);
            send(sci, SCI_SETCODEPAGE, SC_CP_UTF8);
            for (int style : {static_cast<int>(STYLE_DEFAULT), 0, 1}) {
                send(sci, SCI_STYLESETFONT, style, family);
                send(sci, SCI_STYLESETSIZE, style, 10);
            }
            send(sci, SCI_STYLESETBOLD, 1, 1);
            sci.show();
        };
        setup(edited);
        send(edited, SCI_SETTEXT, 0, line.c_str());
        send(edited, SCI_STARTSTYLING, 20000);
        send(edited, SCI_SETSTYLING, 3000, 1);
        auto x = [](QsciScintillaBase& sci, long pos) {
            return send(sci, SCI_POINTXFROMPOSITION, 0, pos) -
                   send(sci, SCI_POINTXFROMPOSITION, 0, 0L);
        };
        x(edited, 10);  // laid out whole once
        for (const Edit& e : edits) {
            const long length = send(edited, SCI_GETLENGTH);
            long pos = static_cast<long>(e.where * length);
            pos = send(edited, SCI_POSITIONBEFORE, pos + 1);
            if (e.kind == Edit::insert) {
                send(edited, SCI_INSERTTEXT, pos, e.text.c_str());
            } else if (e.kind == Edit::erase) {
                pos = std::min(pos, length - e.length);
                pos = send(edited, SCI_POSITIONBEFORE, pos + 1);
                const long end = send(edited, SCI_POSITIONBEFORE, pos + e.length + 1);
                send(edited, SCI_DELETERANGE, pos, end - pos);
            } else {
                send(edited, SCI_STARTSTYLING, pos);
                send(edited, SCI_SETSTYLING, e.length, 1);
            }
            const long now = send(edited, SCI_GETLENGTH);
            // Every 13th character or so, and the end.
            std::vector<long> samples;
            for (long p = 0; p < now; p = send(edited, SCI_POSITIONAFTER, p + 12))
                samples.push_back(p);
            samples.push_back(now);
            std::vector<long> got;
            for (long p : samples) got.push_back(x(edited, p));

            // The same cells (text and styles) in a new widget.
            std::vector<char> cells(2 * now + 2);
            Sci_TextRange range{{0, static_cast<Sci_PositionCR>(now)}, cells.data()};
            send(edited, SCI_GETSTYLEDTEXT, 0, &range);
            QsciScintillaBase fresh;
            setup(fresh);
            send(fresh, SCI_ADDSTYLEDTEXT, 2 * now, cells.data());
            std::vector<long> want;
            for (long p : samples) want.push_back(x(fresh, p));
            ASSERT_EQ(want, got) << family << ", " << e.name;
        }
    }
}

}  // namespace

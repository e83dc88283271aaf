// The component's index of line starts after insertions of every kind: the lines it counts must
// be those the text has, a CR LF pair counting as one line end, across the edges of what is
// inserted (a CR before the insertion and an LF at its start, an insertion between CR and LF).
#include <gtest/gtest.h>

#include <Qsci/qsciscintillabase.h>

#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Where each line starts in `text`: after CR LF, a lone CR or a lone LF.
std::vector<long> line_starts(const std::string& text) {
    std::vector<long> starts = {0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\r' || text[i] == '\n') starts.push_back(long(i + 1));
    }
    return starts;
}

struct Component {
    std::unique_ptr<QsciScintillaBase> sci = std::make_unique<QsciScintillaBase>();
    long send(unsigned message, unsigned long w = 0, long l = 0) {
        return sci->SendScintilla(message, w, l);
    }
    void insert(long at, const std::string& bytes) {
        send(QsciScintillaBase::SCI_SETTARGETRANGE, at, at);
        sci->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, bytes.size(), bytes.c_str());
    }
    std::vector<long> starts() {
        std::vector<long> out;
        const long lines = send(QsciScintillaBase::SCI_GETLINECOUNT);
        for (long line = 0; line < lines; ++line)
            out.push_back(send(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
        return out;
    }
};

struct Insertion {
    const char* name;
    std::string before;
    long at;
    std::string inserted;
};

const Insertion insertions[] = {
    {"LF lines into nothing", "", 0, "a\nb\n\nc"},
    {"an LF right after a CR", "x\ry", 2, "\nz"},
    {"text between a CR and its LF", "x\r\ny", 2, "ab\ncd"},
    {"one LF between a CR and its LF", "x\r\ny", 2, "\n"},
    {"ending in CR before an LF", "x\ny", 1, "a\r"},
    {"CR LF lines", "start", 5, "a\r\nb\r\n"},
    {"a lone CR", "ab", 1, "\r"},
    {"no line end at all", "a\nb", 2, "xyz"},
    {"only LF", "a\nb", 1, "\n"},
    {"Cyrillic lines", "", 0, "строка\nещё\n"},
};

void PrintTo(const Insertion& i, std::ostream* os) {
    *os << i.name;
}

class LineEnds : public ::testing::TestWithParam<Insertion> {};

TEST_P(LineEnds, AreThoseOfTheText) {
    Component c;
    c.insert(0, GetParam().before);
    c.insert(GetParam().at, GetParam().inserted);
    std::string text = GetParam().before;
    text.insert(std::size_t(GetParam().at), GetParam().inserted);
    EXPECT_EQ(c.starts(), line_starts(text));
}

INSTANTIATE_TEST_SUITE_P(Rows, LineEnds, ::testing::ValuesIn(insertions), [](const auto& info) {
    std::string name;
    for (const char ch : std::string(info.param.name)) name += std::isalnum(ch) ? ch : '_';
    return name;
});

// Random insertions of LF, CR, letters and Cyrillic at random places, checked after each.
TEST(LineEnds, StayThoseOfTheTextThroughRandomInsertions) {
    const std::string pieces[] = {"a", "\n", "\r", "\r\n", "ж", "bc"};
    std::mt19937 random(15);
    for (int script = 0; script < 20; ++script) {
        Component c;
        std::string text;
        for (int step = 0; step < 60; ++step) {
            std::string inserted;
            const int n = 1 + int(random() % 12);
            for (int i = 0; i < n; ++i) inserted += pieces[random() % std::size(pieces)];
            // At a character boundary (the component would move a cut UTF-8 sequence's bytes
            // apart the same way, but the model need not follow that).
            long at = text.empty() ? 0 : long(random() % (text.size() + 1));
            while (at > 0 && at < long(text.size()) && (text[std::size_t(at)] & 0xC0) == 0x80) --at;
            c.insert(at, inserted);
            text.insert(std::size_t(at), inserted);
            ASSERT_EQ(c.starts(), line_starts(text))
                << "script " << script << ", step " << step << ": inserted " << inserted.size()
                << " bytes at " << at;
        }
    }
}

}  // namespace

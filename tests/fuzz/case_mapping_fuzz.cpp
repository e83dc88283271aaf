// Upper and lower case piece by piece, as the editing commands convert a long selection (pieces
// cut where piece_end says, of sizes the input chooses, each converted with the text after it),
// against ICU converting the whole text at once (root locale); and the caret's new place, which the
// commands take from the converted length of the text before it, against the converted lengths of
// the characters before it, each taken alone (only final sigma looks at its neighbours, and it
// never changes a length).
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <string>

#include "core/editor/case_mapping.h"
#include "tests/fuzz/fuzz.h"

namespace {

using case_mapping::Case;

std::string icu_convert(std::string_view s, Case to) {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* map = ucasemap_open("", 0, &status);
    FUZZ_CHECK(U_SUCCESS(status), "ucasemap_open: %s", u_errorName(status));
    std::string out(s.size() * 3 + 16, '\0');
    const int32_t n = (to == Case::upper ? ucasemap_utf8ToUpper : ucasemap_utf8ToLower)(
        map, out.data(), int32_t(out.size()), s.data(), int32_t(s.size()), &status);
    ucasemap_close(map);
    FUZZ_CHECK(U_SUCCESS(status), "ICU conversion: %s", u_errorName(status));
    out.resize(std::size_t(n));
    return out;
}

const char32_t alphabet[] = {
    'a',    'z',    'A',    'Z',     's',     'S',     'i',    'I',    ' ',    '\n',   '\'',
    '.',    ':',    '^',    '`',     '-',     '1',     0x00DF, 0x1E9E, 0x03A3, 0x03C3, 0x03C2,
    0x0391, 0x0390, 0x0130, 0x0131,  0x0149,  0x01C5,  0x01F0, 0xFB00, 0xFB03, 0x0301, 0x0345,
    0x00AD, 0x0416, 0x0436, 0x10400, 0x10428, 0x1F600, 0x0587, 0x1F88, 0x00B7, 0x2019, 0x0000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const Case to = in.flag() ? Case::upper : Case::lower;
    const std::size_t piece = 1 + in.below(24);
    const std::size_t caret_choice = in.below(1 << 20);
    const bool raw = in.byte() < 0x20;
    const std::string_view rest = in.rest();
    if (raw) {  // ill-formed bytes are copied unchanged: only that nothing breaks
        (void)case_mapping::convert(rest, to);
        (void)case_mapping::piece_end(rest, piece);
        return 0;
    }
    const std::string text = fuzz::text_from(rest, alphabet, std::size(alphabet));
    const std::string want = icu_convert(text, to);
    const std::string whole = case_mapping::convert(text, to);
    FUZZ_CHECK(whole == want, "whole: %zu bytes against ICU's %zu", whole.size(), want.size());

    // Pieces may end at any character: the converter carries what the one rule that looks
    // around (final sigma) needs from piece to piece, and reads ahead in the rest.
    std::string joined;
    case_mapping::Converter converter(to, piece);
    for (std::string_view rest_of = text; !rest_of.empty();) {
        const std::size_t cut = case_mapping::piece_end(rest_of, piece);
        FUZZ_CHECK(cut > 0 && cut <= rest_of.size(), "piece_end %zu of %zu", cut, rest_of.size());
        FUZZ_CHECK(
            cut == rest_of.size() || (static_cast<unsigned char>(rest_of[cut]) & 0xC0) != 0x80,
            "a piece ends inside a character, before byte %02X",
            static_cast<unsigned char>(rest_of[cut]));
        converter.convert(rest_of.substr(0, cut), rest_of.substr(cut), joined);
        rest_of.remove_prefix(cut);
    }
    FUZZ_CHECK(joined == want, "piece by piece (%zu): %zu bytes against ICU's %zu", piece,
               joined.size(), want.size());
    const std::string limited = case_mapping::convert(text, to, piece);
    FUZZ_CHECK(limited == want, "in stretches of %zu: %zu bytes against ICU's %zu", piece,
               limited.size(), want.size());

    // The caret before a character: its offset in the converted text.
    std::size_t chars = 0;
    for (const char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    const std::size_t target = caret_choice % (chars + 1);
    std::size_t caret = 0, expected = 0;
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t k = 0; k < target; ++k) {
        int32_t i = int32_t(caret);
        UChar32 c;
        U8_NEXT(p, i, int32_t(text.size()), c);
        expected +=
            icu_convert(std::string_view(text).substr(caret, std::size_t(i) - caret), to).size();
        caret = std::size_t(i);
    }
    const std::size_t got =
        case_mapping::convert(std::string_view(text).substr(0, caret), to).size();
    FUZZ_CHECK(got == expected, "caret at %zu: %zu against %zu", caret, got, expected);
    return 0;
}

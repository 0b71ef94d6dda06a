// Feeds arbitrary bytes to the navigator control's reader of dropped data: the first byte says
// which of the four formats the data offers (the workplace's link format, UTF-8 text, UTF-16
// text, plain text: bits 0 to 3), and each offered format takes a length byte and that many
// bytes of the rest, the last one all that is left.
//
// The text read is the one of the first format offered in that order, up to its first NUL, and
// none without a format; the texts of the Unicode formats are whole UTF-8.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <sitewalker/ui/CDropTarget.h>

#include <com/NavigatorInterfaces.h>

#include "FuzzKit.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <QStringDecoder>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

using fuzz::check;

std::string up_to_nul(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    return std::string(bytes.constData(), end < 0 ? bytes.size() : end);
}

// Well-formed UTF-8: shortest forms, no surrogates, nothing beyond U+10FFFF.
bool whole_utf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead >= 0xc2 && lead < 0xe0 ? 2
                                          : lead >= 0xe0 && lead < 0xf0   ? 3
                                          : lead >= 0xf0 && lead < 0xf5   ? 4
                                                                          : 0;
        if (length == 0 || i + length > text.size())
            return false;
        char32_t code = length == 1 ? lead : lead & (0x7f >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3f);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xd800 && code < 0xe000))) ||
            (length == 4 && (code < 0x10000 || code > 0x10ffff)))
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const char* const formats[] = {weftline_mime, "text/plain;charset=utf-8",
                                   "text/plain;charset=utf-16", "text/plain"};
    const unsigned offered = data[0] & 0xf;
    std::size_t at = 1;
    QMimeData mime;
    QByteArray contents[4];
    int last = -1;
    for (int i = 0; i < 4; ++i)
        if (offered & (1u << i))
            last = i;
    for (int i = 0; i < 4; ++i) {
        if (!(offered & (1u << i)))
            continue;
        std::size_t length = size - at;
        if (i != last && at < size)
            length = std::min<std::size_t>(data[at++], size - at);
        else if (i != last)
            length = 0;
        contents[i] = QByteArray(reinterpret_cast<const char*>(data) + at,
                                 static_cast<qsizetype>(length));
        at += length;
        mime.setData(QString::fromLatin1(formats[i]), contents[i]);
    }

    const std::optional<std::string> text = CDropTarget::ReadDroppedText(mime);
    if (offered == 0) {
        check(!text, "a drop without text gave one");
        return 0;
    }
    check(text.has_value(), "a drop with text gave none");
    check(text->find('\0') == std::string::npos, "the text goes on behind a NUL");
    int first = 0;
    while (!(offered & (1u << first)))
        ++first;
    const QByteArray& bytes = contents[first];
    if (first == 0 || first == 3) {
        check(*text == up_to_nul(bytes), "the text is not the first format's, up to its NUL");
    } else {
        const QString decoded = first == 1 ? QString::fromUtf8(bytes)
                                           : QString(QStringDecoder(QStringDecoder::Utf16).decode(bytes));
        check(*text == up_to_nul(decoded.toUtf8()), "the Unicode text is not the first format's");
        check(whole_utf8(*text), "a Unicode text is not whole UTF-8");
    }
    return 0;
}

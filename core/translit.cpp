// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// iconv under a locale of its own: the transliteration tables are the thread's LC_CTYPE's,
// and "C" has almost none ("Ł" → "?"), so the conversion runs under C.UTF-8 for its span.
#include "core/translit.h"

#include <iconv.h>
#include <locale.h>

#include "core/cp850.h"
#include "core/utf8text.h"

namespace {

// The thread's locale switched to C.UTF-8 for as long as the object lives.
class TranslitLocale {
public:
    TranslitLocale() {
        static const locale_t kLocale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (kLocale) previous_ = uselocale(kLocale);
    }
    ~TranslitLocale() {
        if (previous_) uselocale(previous_);
    }
    TranslitLocale(const TranslitLocale&) = delete;
    TranslitLocale& operator=(const TranslitLocale&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

}  // namespace

std::optional<std::string> Cp850Spelling(char32_t c) {
    if (cp850::canEncode(c) || utf8::hidden(c) || c == U'?') return std::nullopt;
    std::string in;
    utf8::append(in, c);
    if (in.empty()) return std::nullopt;
    const TranslitLocale locale;
    const iconv_t cd = iconv_open("CP850//TRANSLIT", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char out[32];
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out;
    std::size_t outLeft = sizeof out;
    const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    const std::size_t flushed = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1) || flushed == static_cast<std::size_t>(-1) || inLeft != 0)
        return std::nullopt;
    std::string spelling(out, static_cast<std::size_t>(outPtr - out));
    // iconv writes "?" for what it has no spelling for; a control character it might write
    // would break the line.
    if (spelling.empty() || spelling.find('?') != std::string::npos) return std::nullopt;
    for (const char b : spelling)
        if (static_cast<unsigned char>(b) < 0x20 || b == 0x7F || b == ';') return std::nullopt;
    return spelling;
}

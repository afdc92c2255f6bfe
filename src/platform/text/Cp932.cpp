/*
 * Converts between QString and CP932 bytes through iconv, one code point at a time. A single
 * shared Encoder caches the result of each code point and records whether the bytes decode back to
 * the same character. toCp932 encodes and reports whether anything was lost or changed; fromCp932
 * decodes and puts U+FFFD in place of bad bytes. cp932Length and leftCp932Bytes measure and cut
 * text by its CP932 byte width, and isCp932Encodable checks for an exact round trip. Every encoder
 * call goes through one mutex because iconv descriptors carry state.
 */
#include "platform/text/Cp932.h"

#include <QList>
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace pel::text {
namespace {

// Encodes one code point (as UTF-8 bytes) to CP932; empty when CP932 cannot hold it.
// iconv descriptors are not thread-safe, so a cache guarded by a mutex serves all callers.
class Encoder {
public:
    Encoder() {
        // There are two descriptors: one encodes, and the other decodes the result to check the
        // round trip.
        cd_ = iconv_open("CP932", "UTF-8");
        back_ = iconv_open("UTF-8", "CP932");
    }
    ~Encoder() {
        iconv_close(cd_);
        iconv_close(back_);
    }

    // Bytes for cp (empty when CP932 has no form for it); *exact tells whether the bytes decode
    // back to cp. iconv maps a few characters to a best-fit byte (¥ to 0x5C, which reads back
    // as "\"): those are written that way but reported as changed.
    QByteArray encodeChar(char32_t cp, bool* exact = nullptr) {
        if (exact) *exact = true;
        // ASCII passes through as itself, without the lock or iconv, and counts as exact.
        if (cp < 0x80) return QByteArray(1, static_cast<char>(cp));
        std::lock_guard lock(mu_);
        auto it = cache_.find(cp);
        if (it != cache_.end()) {
            if (exact) *exact = it->second.second;
            return it->second.first;
        }
        QByteArray utf8 = QString::fromUcs4(&cp, 1).toUtf8();
        // One code point needs at most two CP932 bytes, so eight bytes are plenty.
        char out[8];
        char* in = utf8.data();
        size_t inLeft = static_cast<size_t>(utf8.size());
        char* o = out;
        size_t outLeft = sizeof out;
        // The shift state is reset before each conversion, so an earlier failure cannot affect
        // this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        QByteArray r;
        // A conversion counts only when it returned success and consumed the whole input.
        if (iconv(cd_, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1) && inLeft == 0)
            r = QByteArray(out, static_cast<int>(o - out));
        bool same = false;
        if (!r.isEmpty()) {
            QByteArray back(8, '\0');
            char* bi = r.data();
            size_t biLeft = static_cast<size_t>(r.size());
            char* bo = back.data();
            size_t boLeft = static_cast<size_t>(back.size());
            iconv(back_, nullptr, nullptr, nullptr, nullptr);
            if (iconv(back_, &bi, &biLeft, &bo, &boLeft) != static_cast<size_t>(-1))
                same = QString::fromUtf8(back.constData(), static_cast<int>(bo - back.data())) ==
                       QString::fromUcs4(&cp, 1);
        }
        // Code points that cannot be encoded are cached too (empty bytes), so they are not tried
        // again.
        cache_.emplace(cp, std::make_pair(r, same));
        if (exact) *exact = same;
        return r;
    }

private:
    iconv_t cd_;
    iconv_t back_;
    std::mutex mu_;
    std::unordered_map<char32_t, std::pair<QByteArray, bool>> cache_;
};

Encoder& encoder() {
    // A function-local static is created on first use, and C++ makes that creation thread-safe.
    static Encoder e;
    return e;
}

}  // namespace

QByteArray toCp932(const QString& s, bool* lossy) {
    QByteArray out;
    out.reserve(s.size() * 2);
    bool lost = false;
    for (char32_t cp : s.toUcs4()) {
        bool exact = true;
        QByteArray b = encoder().encodeChar(cp, &exact);
        if (b.isEmpty()) {
            // An unencodable character becomes "?", which makes the result lossy; a best-fit
            // character, which is written but not exact, also marks it.
            out.append('?');
            lost = true;
        } else {
            out.append(b);
            lost = lost || !exact;
        }
    }
    if (lossy) *lossy = lost;
    return out;
}

QString fromCp932(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    static std::mutex mu;
    std::lock_guard lock(mu);
    static iconv_t cd = iconv_open("UTF-8", "CP932");
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Each input byte yields at most three UTF-8 bytes (a half-width katakana, a double-byte
    // character or U+FFFD), plus slack.
    QByteArray out(bytes.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* o = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1)) {
            // EILSEQ is an invalid sequence and EINVAL an incomplete one at the end; for example,
            // a lead byte left at the end gives one U+FFFD. Any other error stops decoding and
            // keeps what was converted.
            if (errno == EILSEQ || errno == EINVAL) {
                // Replace the offending byte and carry on.
                const char repl[] = "\xEF\xBF\xBD";
                if (outLeft < 3) break;
                memcpy(o, repl, 3);
                o += 3;
                outLeft -= 3;
                ++in;
                --inLeft;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            } else {
                break;
            }
        }
    }
    out.truncate(static_cast<int>(o - out.data()));
    return QString::fromUtf8(out);
}

int cp932Length(const QString& s) {
    int n = 0;
    for (char32_t cp : s.toUcs4()) {
        // An unencodable character counts as 1 because toCp932 writes it as "?".
        if (cp < 0x80) { ++n; continue; }
        QByteArray b = encoder().encodeChar(cp);
        n += b.isEmpty() ? 1 : static_cast<int>(b.size());
    }
    return n;
}

QString leftCp932Bytes(const QString& s, int maxBytes) {
    if (maxBytes <= 0) return {};
    int n = 0;
    int pos = 0;
    while (pos < s.size()) {
        // The walk uses UTF-16 units so that s.left(pos) can be returned, and a surrogate pair is
        // never split.
        char32_t cp = s.at(pos).unicode();
        int units = 1;
        if (s.at(pos).isHighSurrogate() && pos + 1 < s.size() && s.at(pos + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(s.at(pos), s.at(pos + 1));
            units = 2;
        }
        int w = 1;
        if (cp >= 0x80) {
            QByteArray b = encoder().encodeChar(cp);
            w = b.isEmpty() ? 1 : static_cast<int>(b.size());
        }
        // The cut happens at the first character that does not fit: "aあb" with maxBytes 2 gives
        // "a", since "あ" would bring the count to 3.
        if (n + w > maxBytes) break;
        n += w;
        pos += units;
    }
    return s.left(pos);
}

bool isCp932Encodable(const QString& s) {
    for (char32_t cp : s.toUcs4()) {
        bool exact = true;
        // A best-fit mapping counts as not encodable, because its bytes read back as another
        // character.
        if (cp >= 0x80 && (encoder().encodeChar(cp, &exact).isEmpty() || !exact)) return false;
    }
    return true;
}

}  // namespace pel::text

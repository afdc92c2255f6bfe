#pragma once
// Codes of the chart (account codes, sub-account codes) as small integer keys, so that a journal
// line finds its rows without hashing text: a code of one to nine ASCII digits is its number and
// its length (so "0100" and "100" stay two codes); any other code is kept as text, found exactly as
// it is written. The posting passes look up two or four codes per journal line; a code that is a
// number costs a few instructions and one probe of an integer table.
#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace pel::engine {

// The integer key of a code of one to nine ASCII digits (below 2^34), nothing for any other code.
inline std::optional<quint64> numericCode(QStringView code)
{
    const qsizetype n = code.size();
    if (n == 0 || n > 9) return std::nullopt;
    quint64 v = 0;
    for (const QChar c : code) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9') return std::nullopt;
        v = v * 10 + (u - u'0');
    }
    return (v << 4) | quint64(n);
}

// Integer key → small int, open addressing. Keys below 2^63; the table never holds more than
// half its slots.
class IntKeyMap {
public:
    // Inserts or replaces.
    void insert(quint64 key, int value)
    {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        Slot& s = probe(key);
        if (s.key == kEmpty) {
            s.key = key;
            ++count_;
        }
        s.value = value;
    }
    // Keeps the first value of a key.
    void insertIfMissing(quint64 key, int value)
    {
        if (find(key) < 0) insert(key, value);
    }
    int find(quint64 key) const
    {
        if (slots_.empty()) return -1;
        const Slot& s = const_cast<IntKeyMap*>(this)->probe(key);
        return s.key == kEmpty ? -1 : s.value;
    }
    bool empty() const { return count_ == 0; }

private:
    static constexpr quint64 kEmpty = ~quint64(0);
    struct Slot {
        quint64 key = kEmpty;
        int value = -1;
    };
    Slot& probe(quint64 key)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = std::size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
        while (slots_[i].key != kEmpty && slots_[i].key != key) i = (i + 1) & mask;
        return slots_[i];
    }
    void grow()
    {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot());
        count_ = 0;
        for (const Slot& s : old)
            if (s.key != kEmpty) insert(s.key, s.value);
    }
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// Code → position (the row's index in the chart as read). A code added again replaces the
// earlier position, as a hash insert would.
class CodeIndex {
public:
    void insert(const QString& code, int index)
    {
        if (const auto k = numericCode(code)) numeric_.insert(*k, index);
        else text_.insert(code, index);
    }
    // -1 when the code is not in the chart.
    int find(QStringView code) const
    {
        if (const auto k = numericCode(code)) return numeric_.find(*k);
        if (text_.isEmpty()) return -1;
        return text_.value(code.toString(), -1);
    }

private:
    IntKeyMap numeric_;
    QHash<QString, int> text_;
};

// A code under a row of the chart (a sub-account under its account): (row, code) → position.
class SubCodeIndex {
public:
    void insert(int row, const QString& code, int index)
    {
        if (const auto k = numericCode(code)) numeric_.insert(keyOf(row, *k), index);
        else text_.insert({row, code}, index);
    }
    int find(int row, QStringView code) const
    {
        if (row < 0) return -1;
        if (const auto k = numericCode(code)) return numeric_.find(keyOf(row, *k));
        if (text_.isEmpty()) return -1;
        return text_.value({row, code.toString()}, -1);
    }

private:
    static quint64 keyOf(int row, quint64 code) { return (quint64(quint32(row)) << 34) | code; }
    IntKeyMap numeric_;
    QHash<std::pair<int, QString>, int> text_;
};

}  // namespace pel::engine

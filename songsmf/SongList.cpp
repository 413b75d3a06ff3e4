/*
 * Parses the song list block into entries and keeps them in the chosen sort order; read and
 * setSortMode both end by sorting. The block is a big-endian 16-bit count followed by entries,
 * each a 2-byte number, a 4-byte date, a 2-byte name length and the name.
 */
#include "songsmf/SongList.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

bool SongList::read(const QByteArray &block)
{
    if (block.isEmpty())
        return false;
    m_entries.clear();
    if (block.size() < 2)
        return false;

    const auto *data = reinterpret_cast<const uchar *>(block.constData());
    const int size = block.size();
    const int count = qFromBigEndian<quint16>(data);
    // Every entry is backed by at least its 8-byte head, so the list never outgrows the block.
    for (int offset = 2; offset < size;) {
        // A truncated entry or trailing bytes end the parsing; only the count check below decides
        // whether the block is taken.
        if (size - offset < 8)
            break;
        const uchar *head = data + offset;
        const int nameSize = qFromBigEndian<quint16>(head + 6);
        if (size - offset - 8 < nameSize)
            break;
        const char *name = reinterpret_cast<const char *>(head + 8);
        const void *zero = std::memchr(name, 0, size_t(nameSize));
        // The name stops at its first zero byte: a 5-byte field holding Abc and two zeros gives
        // the name Abc, and the next entry starts 13 bytes further on.
        const int nameLength = zero ? int(static_cast<const char *>(zero) - name) : nameSize;

        Entry entry;
        entry.number = qFromBigEndian<quint16>(head);
        entry.date = qFromBigEndian<quint32>(head + 2);
        entry.name = QString::fromUtf8(name, nameLength);
        m_entries.append(entry);
        offset += 8 + nameSize;
    }

    if (m_entries.size() != count) {
        m_entries.clear();
        return false;
    }
    sort();
    return true;
}

void SongList::setSortMode(int mode)
{
    if (mode < NameAscending || mode > NumberDescending)
        return;
    m_sortMode = mode;
    sort();
}

const SongList::Entry *SongList::findByNumber(int songNumber) const
{
    // Only the low 8 bits count, so 261 looks for number 5.
    const quint16 wanted = quint8(songNumber);
    for (const Entry &entry : m_entries) {
        if (entry.number == wanted)
            return &entry;
    }
    return nullptr;
}

void SongList::sort()
{
    // Names compare case-insensitively. Stable sorts keep equal keys in block order after read, or
    // in the previous mode's order after setSortMode.
    auto byName = [](const Entry &a, const Entry &b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    };
    switch (m_sortMode) {
    case NameAscending:
        std::stable_sort(m_entries.begin(), m_entries.end(), byName);
        break;
    case NameDescending:
        // Swapping the arguments sorts in descending order without reversing ties.
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [&byName](const Entry &a, const Entry &b) { return byName(b, a); });
        break;
    case DateDescending:
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry &a, const Entry &b) { return a.date > b.date; });
        break;
    case DateAscending:
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry &a, const Entry &b) { return a.date < b.date; });
        break;
    case NumberAscending:
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry &a, const Entry &b) { return a.number < b.number; });
        break;
    case NumberDescending:
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry &a, const Entry &b) { return a.number > b.number; });
        break;
    }
}

/*
 * Finds USB sound cards in a folder laid out like sysfs and procfs under m_root. Each cardN in
 * sys/class/sound is traced up to the USB device with idVendor and idProduct. Its ports are the
 * Output subdevices listed in proc/asound/cardN/midiM files. Opening a port is left to the Opener
 * function, so no real device is touched.
 */
#include "usb/alsa/SysfsSoundCardSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // Reads at most 4096 bytes and trims, so a file holding "0a12" and a newline parses. A missing
    // file gives empty text, which readHex16 rejects.
    return file.read(4096).trimmed();
}

bool readHex16(const QString &path, quint16 *value)
{
    bool ok = false;
    const uint v = QString::fromLatin1(readSmallFile(path)).toUInt(&ok, 16);
    if (!ok || v > 0xFFFF)
        return false;
    *value = static_cast<quint16>(v);
    return true;
}

} // namespace

// cleanPath drops a trailing slash, so the paths joined below never hold a doubled separator.
SysfsSoundCardSource::SysfsSoundCardSource(const QString &root, Opener opener)
    : m_root(QDir::cleanPath(root)), m_opener(std::move(opener))
{
}

bool SysfsSoundCardSource::readUsbIdentity(const QString &cardDevicePath, const QString &stopAt,
                                           SoundCard *card)
{
    // Walk up from the card's device (a USB interface) to the USB device that carries the ids.
    QString dir = QFileInfo(cardDevicePath).canonicalFilePath();
    // The stop point is made canonical too, so the comparison with resolved paths can match.
    const QString top = QFileInfo(stopAt).canonicalFilePath();
    // The walk stops at stopAt or the filesystem root. The first directory holding both id files
    // decides: bad contents there fail the card rather than go on upward.
    while (!dir.isEmpty() && dir != top && dir != QStringLiteral("/")) {
        if (QFileInfo::exists(dir + QStringLiteral("/idVendor")) &&
            QFileInfo::exists(dir + QStringLiteral("/idProduct"))) {
            if (!readHex16(dir + QStringLiteral("/idVendor"), &card->vendorId) ||
                !readHex16(dir + QStringLiteral("/idProduct"), &card->productId))
                return false;
            card->name = QString::fromUtf8(readSmallFile(dir + QStringLiteral("/product")));
            return true;
        }
        dir = QFileInfo(dir).path();
    }
    return false;
}

int SysfsSoundCardSource::countOutputSubdevices(const QByteArray &procText)
{
    // MultilineOption lets ^ match at each line start. Text with "Output 0" and "Output 1" lines
    // counts 2.
    static const QRegularExpression output(QStringLiteral("^Output \\d+"),
                                           QRegularExpression::MultilineOption);
    int count = 0;
    auto it = output.globalMatch(QString::fromUtf8(procText));
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

QVector<SoundCard> SysfsSoundCardSource::usbCards()
{
    QVector<SoundCard> cards;
    const QDir classDir(m_root + QStringLiteral("/sys/class/sound"));
    static const QRegularExpression cardName(QStringLiteral("^card(\\d+)$"));
    static const QRegularExpression midiName(QStringLiteral("^midi(\\d+)$"));
    for (const QString &entry : classDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QRegularExpressionMatch match = cardName.match(entry);
        if (!match.hasMatch())
            continue;
        SoundCard card;
        card.number = match.captured(1).toInt();
        // Cards with no USB device above them are not listed.
        if (!readUsbIdentity(classDir.filePath(entry) + QStringLiteral("/device"),
                             m_root + QStringLiteral("/sys"), &card))
            continue;
        const QDir proc(m_root + QStringLiteral("/proc/asound/card%1").arg(card.number));
        QVector<int> devices;
        for (const QString &midi : proc.entryList(QDir::Files)) {
            const QRegularExpressionMatch m = midiName.match(midi);
            if (m.hasMatch())
                devices.append(m.captured(1).toInt());
        }
        // Numeric order puts midi2 before midi10, so ports follow device numbers.
        std::sort(devices.begin(), devices.end());
        for (int device : devices) {
            QFile file(proc.filePath(QStringLiteral("midi%1").arg(device)));
            // An unreadable midi file loses that device's ports, but the card stays listed.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const int subdevices = countOutputSubdevices(file.read(64 * 1024));
            for (int s = 0; s < subdevices; ++s)
                card.ports.append({device, s});
        }
        // A card without output subdevices is still listed, with no ports.
        cards.append(card);
    }
    // Sorted by number, so card2 comes before card10 whatever the directory listing's order.
    std::sort(cards.begin(), cards.end(),
              [](const SoundCard &a, const SoundCard &b) { return a.number < b.number; });
    return cards;
}

std::unique_ptr<RawMidiHandle> SysfsSoundCardSource::openPort(int card, RawMidiPortAddress port)
{
    // With no opener, every open fails with null.
    return m_opener ? m_opener(card, port) : nullptr;
}

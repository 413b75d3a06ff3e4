/*
 * Parses the virtual instrument's key=value settings straight into the struct's fields, line by
 * line, with small helpers that check whole numbers, shares and dotted 7-bit versions against
 * their ranges; the first unusable line stops the parse.
 */
#include "instrument/VirtualInstrumentConfig.h"

#include <QList>
#include <limits>

namespace {

// Base 10 only; text that is not a whole number, or one outside min..max, fails and leaves *out
// untouched.
bool parseInt(const QString &text, qint64 min, qint64 max, qint64 *out)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    if (!ok || v < min || v > max)
        return false;
    *out = v;
    return true;
}

// A share from 0 to 1, written with a dot ("0.05") whatever the locale.
bool parseShare(const QString &text, double *out)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!ok || !(v >= 0.0 && v <= 1.0))
        return false;
    *out = v;
    return true;
}

bool parseDotted(const QString &text, int parts, QList<int> *out)
{
    const QStringList fields = text.split(QLatin1Char('.'));
    if (fields.size() != parts)
        return false;
    out->clear();
    for (const QString &field : fields) {
        bool ok = false;
        const int v = field.toInt(&ok, 10);
        if (!ok || v < 0 || v > 127) // every byte travels 7-bit
            return false;
        out->append(v);
    }
    return true;
}

} // namespace

// Fields change as lines are applied, so lines before a failing one stay in effect and a key given
// twice keeps its last value.
bool VirtualInstrumentConfig::parse(const QByteArray &text, QString *error)
{
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Without '=' eq is -1 and left() yields the whole line; ok = eq > 0 below refuses that
        // and a line starting with '='.
        const int eq = line.indexOf(QLatin1Char('='));
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        qint64 n = 0;
        QList<int> dotted;
        const auto number = [&](qint64 min, qint64 max) { return parseInt(value, min, max, &n); };
        bool ok = eq > 0;
        if (!ok) {
        } else if (key == QLatin1String("name")) {
            // The name is stored before the check, so an empty one is kept even though the line
            // then fails.
            ok = !value.isEmpty();
            name = value;
        } else if (key == QLatin1String("ports")) {
            // The comma expression assigns only after the range check passed and still yields
            // true, so ok reflects the check alone.
            ok = number(1, 16) && (ports = int(n), true);
        } else if (key == QLatin1String("firmware")) {
            ok = parseDotted(value, 4, &dotted);
            if (ok)
                firmware = quint32(dotted[0]) << 24 | quint32(dotted[1]) << 16 | quint32(dotted[2]) << 8 |
                           quint32(dotted[3]);
        } else if (key == QLatin1String("protocol")) {
            ok = parseDotted(value, 2, &dotted);
            if (ok) {
                protocolMajor = quint8(dotted[0]);
                protocolMinor = quint8(dotted[1]);
            }
        } else if (key == QLatin1String("busy")) {
            ok = number(0, 1) && (busy = n != 0, true);
        } else if (key == QLatin1String("mute")) {
            ok = number(0, 1) && (mute = n != 0, true);
        } else if (key == QLatin1String("delay-ms")) {
            ok = number(0, 60000) && (delayMs = int(n), true);
        } else if (key == QLatin1String("packet-size")) {
            ok = number(1, 65536) && (packetSize = int(n), true);
        } else if (key == QLatin1String("rate")) {
            ok = number(0, 1000000000) && (rate = n, true);
        } else if (key == QLatin1String("corrupt-checksum")) {
            ok = number(0, 1000000000) && (corruptChecksum = int(n), true);
        } else if (key == QLatin1String("drop-message")) {
            ok = number(0, 1000000000) && (dropMessage = int(n), true);
        } else if (key == QLatin1String("lose-message")) {
            ok = number(0, 1000000000) && (loseMessage = int(n), true);
        } else if (key == QLatin1String("unplug-after-bytes")) {
            ok = number(0, std::numeric_limits<qint64>::max()) && (unplugAfterBytes = n, true);
        } else if (key == QLatin1String("open-fails")) {
            ok = number(0, 1) && (openFails = n != 0, true);
        } else if (key == QLatin1String("write-result")) {
            ok = number(0, 127) && (writeResult = quint8(n), true);
        } else if (key == QLatin1String("demo-songs")) {
            ok = number(1, 127) && (demoSongs = int(n), true);
        } else if (key == QLatin1String("change-written-byte")) {
            ok = number(0, 1 << 24) && (changeWrittenByte = int(n), true);
        } else if (key == QLatin1String("song-block-bytes")) {
            ok = number(1, 1 << 20) && (songBlockBytes = int(n), true);
        } else if (key == QLatin1String("chaos")) {
            // Any 32-bit seed, 0 included, turns chaos on; the upper limit keeps the quint32 cast
            // exact.
            ok = number(0, 0xFFFFFFFFll) && (chaos = true, chaosSeed = quint32(n), true);
        } else if (key == QLatin1String("chaos-rate")) {
            double rate = 0;
            ok = parseShare(value, &rate) && (chaosRate = rate, true);
        } else {
            ok = false;
        }
        if (!ok) {
            // Line numbers count from 1 and include skipped blank and comment lines, so they match
            // the file as seen in an editor.
            if (error)
                *error = QStringLiteral("instrument.conf line %1: cannot use \"%2\"").arg(i + 1).arg(line);
            return false;
        }
    }
    return true;
}

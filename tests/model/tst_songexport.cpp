/*
 * Tests how the model reads a packed song list, sorts it, looks up songs by number, and exports
 * songs as MIDI files into a per-user song folder. The helpers build big-endian list blocks and
 * registered models. They also describe folder entries by lstat, so a test can snapshot a folder
 * before and after exports and compare it entry by entry, inode included. initTestCase saves
 * XDG_DATA_HOME, XDG_CACHE_HOME and HOME. init points them at three new temporary folders before
 * every test, and cleanupTestCase puts them back, so every folder the model resolves lies inside
 * those temporaries.
 */
#include "tests/support/SongFixtures.h"

#include "desktop/ProgramIdentity.h"
#include "model/ModelMemAPI.h"
#include "songsmf/SongList.h"
#include "songsmf/SongSmfConverter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One entry as a list block encodes it: number, date and raw name bytes, which may hold a zero
// byte or any UTF-8.
struct ListedSong
{
    quint16 number;
    quint32 date;
    QByteArray name;
};

// Lays out a block as a 2-byte count, then for each song an 8-byte head (number in 2 bytes, date
// in 4, name length in 2) followed by the name, all big-endian. The count is passed apart from the
// entries so that blocks whose count disagrees with them can be built. Example: {1, 10, "b"} with
// count 1 gives 0001, then 0001 0000000a 0001 and the byte of "b", 11 bytes in all.
QByteArray songListBlock(quint16 count, const QList<ListedSong> &songs)
{
    QByteArray block(2, '\0');
    qToBigEndian(count, block.data());
    for (const ListedSong &song : songs) {
        QByteArray head(8, '\0');
        qToBigEndian(song.number, head.data());
        qToBigEndian(song.date, head.data() + 2);
        qToBigEndian(quint16(song.name.size()), head.data() + 6);
        block += head + song.name;
    }
    return block;
}

// Count taken from the list itself, for well-formed blocks.
QByteArray songListBlock(const QList<ListedSong> &songs)
{
    return songListBlock(quint16(songs.size()), songs);
}

// Renders the model's list as "number:name" in the model's own order, so one comparison checks
// both content and sort order.
QStringList entries(ModelMemAPI &model)
{
    QStringList out;
    for (const SongList::Entry &entry : model.songList())
        out << QStringLiteral("%1:%2").arg(entry.number).arg(entry.name);
    return out;
}

// Numbers only, in model order, for the sort tests where names don't matter.
QList<int> numbers(ModelMemAPI &model)
{
    QList<int> out;
    for (const SongList::Entry &entry : model.songList())
        out << entry.number;
    return out;
}

// Every test gets its model through here, so each one starts from a registered model.
std::unique_ptr<ModelMemAPI> makeModel()
{
    auto model = std::make_unique<ModelMemAPI>();
    model->completeRegistration();
    return model;
}

// The program's own levels below a data or cache folder: "/organisation/program".
QString programLevels()
{
    // The leading slash lets callers append the result straight to a folder path.
    return QLatin1Char('/') + ProgramIdentity::folderLevels().join(QLatin1Char('/'));
}

// Where songs are kept below a data folder.
QString songLevels()
{
    return programLevels() + QStringLiteral("/Songs");
}

// The first level below a data folder, which the export may have to create and must leave at mode
// 0700.
QString organisationLevel()
{
    return QLatin1Char('/') + ProgramIdentity::kOrganization;
}

// Masking with 07777 keeps permission bits and drops the file type. lstat reports a link's own
// mode, not its target's. A missing entry gives -1, which never equals 0700, so such a check
// fails.
int modeOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// WriteOnly truncates an existing file. The result is true only if the file opened and every byte
// was written.
bool writeFile(const QString &path, const QByteArray &content = "x")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Hidden and system entries are listed too, so leftover dot files or pipes show up. Name order
// makes the result comparable with a fixed QStringList.
QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}

// A file that can't be opened reads as empty, which differs from any expected non-empty content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What an entry is, without following a link: a file with its bytes and inode, so that a file
// replaced by an equal one shows, a link with its target, or the kind of anything else.
QString describe(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::lstat(native.constData(), &info) != 0)
        return QStringLiteral("missing");
    if (S_ISREG(info.st_mode))
        return QStringLiteral("file %1 %2").arg(info.st_ino).arg(QString::fromLatin1(readFile(path).toHex()));
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        // readlink doesn't add a terminating zero and returns -1 on error; the length clamp below
        // turns an error into an empty target.
        const ssize_t size = ::readlink(native.constData(), target, sizeof target);
        return QStringLiteral("link ") + QFile::decodeName(QByteArray(target, int(qMax<ssize_t>(0, size))));
    }
    // Pipes and other special entries all read as "other".
    return S_ISDIR(info.st_mode) ? QStringLiteral("folder") : QStringLiteral("other");
}

// Every entry of a folder described.
QMap<QString, QString> snapshot(const QString &folder)
{
    // Keyed by entry name, so two snapshots compare entry by entry whatever order the listing came
    // in.
    QMap<QString, QString> out;
    for (const QString &name : folderEntries(folder))
        out.insert(name, describe(folder + QLatin1Char('/') + name));
    return out;
}

// The song exported as the letter says: A is twoTrackSong(), B the same song at another tempo,
// so its file differs from A's in bytes, not in size.
QByteArray songData(char which)
{
    const QByteArray a = twoTrackSong();
    // The replacement has the same length as the bytes it replaces, which keeps A and B the same
    // size.
    return which == 'A' ? a
                        : QByteArray(a).replace(QByteArray::fromHex("07a120"), QByteArray::fromHex("07a121"));
}

// The bytes an export of that song is expected to write, as the converter gives them; a conversion
// that returns nonzero yields an empty array.
QByteArray smfOf(char which)
{
    const QByteArray data = songData(which);
    QByteArray smf;
    return SongSmfConverter::convert(data.constData(), data.size(), &smf) == 0 ? smf : QByteArray();
}

} // namespace

// Each private slot is one QtTest case; a slot ending in _data feeds rows to the slot of the same
// name.
class TestSongExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void readSongList_data();
    void readSongList();
    void emptyBlockKeepsTheList();
    void sortModes_data();
    void sortModes();
    void songNameByNumber();

    void fileNames_data();
    void fileNames();
    void longNameAtHighCounter();
    void filesOutlastTheModel();
    void exportAgain_data();
    void exportAgain();
    void counterWhenNameTakenAndFailedConversion();
    void refusedExports();

    void privateSongFolder();
    void songFolderChoice_data();
    void songFolderChoice();
    void openedUpFolderClosedAgain();
    void unsafeFolders_data();
    void unsafeFolders();

private:
    QString dataDir() const { return m_data->path(); }
    QString cacheDir() const { return m_cache->path(); }
    QString homeDir() const { return m_home->path(); }
    // Where the tests expect the export folder to be while XDG_DATA_HOME points at the temporary
    // data folder.
    QString songFolder() const { return dataDir() + songLevels(); }
    // A block the model refuses fails the current test here, before anything is exported.
    void loadList(ModelMemAPI &model, const QList<ListedSong> &songs)
    {
        QVERIFY(model.readSongList(songListBlock(songs)));
    }

    void restoreEnvironment();

    // Tracks whether the variable existed at all, so restoring can unset it rather than set it to
    // an empty value.
    bool m_dataWasSet = false;
    bool m_cacheWasSet = false;
    QByteArray m_savedData;
    QByteArray m_savedCache;
    // HOME is always written back as it was read, with no separate flag for whether it was set.
    QByteArray m_savedHome;
    // Each temporary folder is removed with everything in it when its pointer is reset.
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestSongExport::initTestCase()
{
    // Put into QStandardPaths test mode before any model is made.
    QStandardPaths::setTestModeEnabled(true);
    m_dataWasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    m_savedData = qgetenv("XDG_DATA_HOME");
    m_cacheWasSet = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    m_savedCache = qgetenv("XDG_CACHE_HOME");
    m_savedHome = qgetenv("HOME");
}

void TestSongExport::restoreEnvironment()
{
    // A variable that was unset at start is unset again rather than set empty.
    m_dataWasSet ? qputenv("XDG_DATA_HOME", m_savedData) : qunsetenv("XDG_DATA_HOME");
    m_cacheWasSet ? qputenv("XDG_CACHE_HOME", m_savedCache) : qunsetenv("XDG_CACHE_HOME");
    qputenv("HOME", m_savedHome);
}

void TestSongExport::init()
{
    // Every test gets its own data, cache and home folders, so the user's are never touched.
    m_data.reset();
    // The previous test's folders go first. The environment is then restored, because
    // songFolderChoice changes XDG_DATA_HOME itself, and only then are new folders made and
    // pointed to.
    m_cache.reset();
    m_home.reset();
    restoreEnvironment();
    m_data = std::make_unique<QTemporaryDir>();
    m_cache = std::make_unique<QTemporaryDir>();
    m_home = std::make_unique<QTemporaryDir>();
    // If any temporary folder failed, the test stops before the environment points anywhere.
    QVERIFY(m_data->isValid() && m_cache->isValid() && m_home->isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataDir()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheDir()));
    qputenv("HOME", QFile::encodeName(homeDir()));
}

// Removes the last test's folders and hands the environment back as it was at start.
void TestSongExport::cleanupTestCase()
{
    m_data.reset();
    m_cache.reset();
    m_home.reset();
    restoreEnvironment();
}

void TestSongExport::readSongList_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("list");

    // Dates and numbers differ from name order, so the first row can only pass if the list is
    // sorted by name with case ignored: "A" comes before "b".
    const ListedSong b{1, 10, "b"}, a{2, 30, "A"}, c{3, 20, "c"};
    QTest::newRow("three songs, sorted by name")
        << songListBlock({b, a, c}) << true << lines({"2:A", "1:b", "3:c"});
    // Rejected rows expect an empty list, even though the model held "9:old" before: a malformed
    // non-empty block clears the list.
    QTest::newRow("count says 3, two entries") << songListBlock(3, {b, a}) << false << QStringList();
    // One extra full entry beyond the count is refused.
    QTest::newRow("count says 1, two entries") << songListBlock(1, {b, a}) << false << QStringList();
    QTest::newRow("no songs") << songListBlock({}) << true << QStringList();
    // Too short even for the count.
    QTest::newRow("one byte") << QByteArray(1, '\0') << false << QStringList();
    // Dropping the last byte cuts the last name short, so that entry runs past the end.
    QTest::newRow("entry runs past the end") << songListBlock({b, a}).chopped(1) << false << QStringList();
    // The name length field claims far more bytes than the two that follow it.
    QTest::newRow("name length beyond the block")
        << songListBlock(1, {}) + QByteArray::fromHex("0001 00000000 ffff 6162") << false << QStringList();
    // Two trailing bytes, fewer than a head's eight, are ignored and the block is accepted.
    QTest::newRow("trailing bytes shorter than an entry")
        << songListBlock({b}) + QByteArray::fromHex("0001") << true << lines({"1:b"});
    // The name is cut at its first zero byte, so "ab\0cd" lists as "ab".
    QTest::newRow("name ends at a zero byte")
        << songListBlock({{5, 0, QByteArray("ab\0cd", 5)}}) << true << lines({"5:ab"});
    // Name bytes are read as UTF-8, so the two-byte sequences become single characters.
    QTest::newRow("UTF-8 name") << songListBlock({{6, 0,
                                                   "Gr\xc3\xb6\xc3\x9f"
                                                   "e"}})
                                << true << QStringList({QStringLiteral("6:Gr\u00f6\u00dfe")});
}

void TestSongExport::readSongList()
{
    QFETCH(QByteArray, block);
    QFETCH(bool, accepted);
    QFETCH(QStringList, list);

    auto model = makeModel();
    // The list starts non-empty so each row shows whether the old entries were replaced, cleared
    // or kept.
    loadList(*model, {{9, 0, "old"}});
    QCOMPARE(model->readSongList(block), accepted);
    QCOMPARE(entries(*model), list);
}

void TestSongExport::emptyBlockKeepsTheList()
{
    auto model = makeModel();
    loadList(*model, {{9, 0, "old"}});
    // Unlike a malformed non-empty block, which clears the list, an empty block is refused and the
    // old list stays.
    QVERIFY(!model->readSongList(QByteArray()));
    QCOMPARE(entries(*model), lines({"9:old"}));
}

// Modes 0 to 5 pick the order; any other value is ignored and the mode set before stays, which
// sortModes makes 5. With names beta, Alpha, gamma and Delta, mode 0 gives Alpha (2), beta (1),
// Delta (300), gamma (3).
void TestSongExport::sortModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("storedMode");
    QTest::addColumn<QList<int>>("order");

    QTest::newRow("name ascending, ignoring case") << 0 << 0 << QList<int>({2, 1, 300, 3});
    QTest::newRow("name descending") << 1 << 1 << QList<int>({3, 300, 1, 2});
    // Song 300's date 0xFFFFFFF0 comes first in descending order only if dates compare unsigned;
    // as a signed 32-bit value it would be negative and come last.
    QTest::newRow("date descending, unsigned") << 2 << 2 << QList<int>({300, 1, 3, 2});
    QTest::newRow("date ascending") << 3 << 3 << QList<int>({2, 3, 1, 300});
    QTest::newRow("number ascending") << 4 << 4 << QList<int>({1, 2, 3, 300});
    QTest::newRow("number descending") << 5 << 5 << QList<int>({300, 3, 2, 1});
    QTest::newRow("6 ignored") << 6 << 5 << QList<int>({300, 3, 2, 1});
    QTest::newRow("-1 ignored") << -1 << 5 << QList<int>({300, 3, 2, 1});
}

void TestSongExport::sortModes()
{
    QFETCH(int, mode);
    QFETCH(int, storedMode);
    QFETCH(QList<int>, order);

    auto model = makeModel();
    // A fresh model starts in mode 0.
    QCOMPARE(model->sortMode(), 0);
    loadList(*model, {{1, 30, "beta"}, {2, 10, "Alpha"}, {3, 20, "gamma"}, {300, 0xFFFFFFF0, "Delta"}});
    // Setting mode 5 first gives a known previous mode, so the rows with 6 and -1 can show it is
    // kept.
    model->setSortMode(5);
    model->setSortMode(mode);
    QCOMPARE(model->sortMode(), storedMode);
    QCOMPARE(numbers(*model), order);

    // A list read later comes in the current order.
    QVERIFY(model->readSongList(
        songListBlock({{300, 0xFFFFFFF0, "Delta"}, {2, 10, "Alpha"}, {1, 30, "beta"}, {3, 20, "gamma"}})));
    // The second block lists the songs in another order, yet the same order comes out.
    QCOMPARE(numbers(*model), order);
}

void TestSongExport::songNameByNumber()
{
    auto model = makeModel();
    // Song 259 and the two entries numbered 3 test the 8-bit rule and duplicate numbers together.
    loadList(*model, {{7, 0, "seven"}, {259, 0, "too high"}, {3, 0, "three"}, {3, 0, "three again"}});
    bool found = false;
    QCOMPARE(model->songName(3, &found), QStringLiteral("three"));
    QVERIFY(found);
    // Song numbers are taken as 8 bits: 259 asks for song 3.
    QCOMPARE(model->songName(259, &found), QStringLiteral("three"));
    // 7 - 256 is -249, whose low 8 bits are 7.
    QCOMPARE(model->songName(7 - 256, &found), QStringLiteral("seven"));
    // A number with no entry gives an empty name and clears found, which the call before had set.
    QCOMPARE(model->songName(8, &found), QString());
    QVERIFY(!found);
}

// Leading spaces are dropped and a leading dot becomes "_"; reserved characters become "_". A name
// with nothing left falls back to "NewSong" followed by the song number plus one. Trace of
// "../../etc/x": the first dot becomes "_", the slashes become "_" and the inner dots stay, giving
// "_._.._etc_x".
void TestSongExport::fileNames_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("spaces, dot and colon") << 3 << QByteArray("  .my:song") << QStringLiteral("_my_song.mid");
    // Song 4 gives NewSong5, and 255 gives NewSong256 in the next row: the number plus one.
    QTest::newRow("only spaces") << 4 << QByteArray("   ") << QStringLiteral("NewSong5.mid");
    QTest::newRow("empty") << 255 << QByteArray() << QStringLiteral("NewSong256.mid");
    QTest::newRow("every reserved character")
        << 1 << QByteArray("a\\b/c:d*e?f\"g<h>i|j\xc2\xa5k") << QStringLiteral("a_b_c_d_e_f_g_h_i_j_k.mid");
    QTest::newRow("parent folders") << 1 << QByteArray("../../etc/x") << QStringLiteral("_._.._etc_x.mid");
    QTest::newRow("hidden") << 1 << QByteArray(".hidden") << QStringLiteral("_hidden.mid");
    // " .." loses its space, then its leading dot becomes "_", leaving "_." before ".mid".
    QTest::newRow("spaces before dots") << 1 << QByteArray(" ..") << QStringLiteral("_..mid");
    QTest::newRow("inner spaces and dots kept")
        << 1 << QByteArray("My Song 2.0") << QStringLiteral("My Song 2.0.mid");
    // Nothing that draws nothing yet changes how the name reads.
    QTest::newRow("right-to-left override")
        << 1 << QByteArray("\xe2\x80\xaegpj.exe") << QStringLiteral("_gpj.exe.mid");
    // The invisible separators become "_", as in the row above.
    QTest::newRow("line and paragraph separators") << 1
                                                   << QByteArray("a\xe2\x80\xa8"
                                                                 "b\xe2\x80\xa9"
                                                                 "c")
                                                   << QStringLiteral("a_b_c.mid");
    QTest::newRow("controls") << 1
                              << QByteArray("a\x07"
                                            "b\x1b[1m\xc2\x85")
                              << QStringLiteral("a_b_[1m_.mid");
    QTest::newRow("format character beyond the first plane") << 1
                                                             << QByteArray("a\xf3\xa0\x81\x81"
                                                                           "b\xe2\x80\x8b")
                                                             << QStringLiteral("a_b_.mid");
    // Names are cut to at most 239 UTF-8 bytes without splitting a character: 239 one-byte
    // characters fit, 119 two-byte characters (238 bytes) fit where 120 would need 240, and 59
    // four-byte characters (236 bytes) fit where 60 would need 240.
    QTest::newRow("long name cut to fit")
        << 1 << QByteArray(300, 'x') << QString(239, QLatin1Char('x')) + QStringLiteral(".mid");
    QTest::newRow("long name cut between characters")
        << 1 << QByteArray("\xc3\xa9").repeated(200) << QString(119, QChar(0xE9)) + QStringLiteral(".mid");
    QTest::newRow("long name of surrogate pairs")
        << 1 << QByteArray("\xf0\x9f\x8e\xb9").repeated(100)
        << QString::fromUtf8("\xf0\x9f\x8e\xb9").repeated(59) + QStringLiteral(".mid");
}

void TestSongExport::fileNames()
{
    QFETCH(int, number);
    QFETCH(QByteArray, name);
    QFETCH(QString, fileName);

    auto model = makeModel();
    // The number is cast to the 16 bits a list entry holds.
    loadList(*model, {{quint16(number), 0, name}});
    QVERIFY(model->exportSong(number, twoTrackSong()));
    const QFileInfo exported(model->lastExportPath());
    QCOMPARE(exported.fileName(), fileName);
    // The file lies directly in the export folder, and the check below shows that nothing else,
    // not even a temporary file, is left there.
    QCOMPARE(exported.absolutePath(), model->exportFolder());
    QVERIFY(exported.isFile());
    QCOMPARE(folderEntries(model->exportFolder()), QStringList({fileName}));
    // The export is also read back by a separate checker; any non-empty answer becomes the failure
    // message.
    const QString problem = checkWithIndependentReader(exported.filePath(), twoTrackSongAsRead());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestSongExport::longNameAtHighCounter()
{
    // The longest name with the longest counter, written under a temporary name beside it first,
    // still fits the file system.
    const QString base(239, QLatin1Char('x'));
    QVERIFY(QDir().mkpath(songFolder()));
    // The base name and counters 0 to 999 are all taken, so the export has to reach counter 1000.
    // That makes 239 bytes plus "_1000.mid", 248 bytes in all.
    QVERIFY(writeFile(songFolder() + QLatin1Char('/') + base + QStringLiteral(".mid")));
    for (int counter = 0; counter < 1000; ++counter)
        QVERIFY(writeFile(songFolder() + QStringLiteral("/%1_%2.mid").arg(base).arg(counter)));

    auto model = makeModel();
    loadList(*model, {{1, 0, QByteArray(300, 'x')}});
    QVERIFY(model->exportSong(1, twoTrackSong()));
    QCOMPARE(model->lastExportPath(), songFolder() + QLatin1Char('/') + base + QStringLiteral("_1000.mid"));
    // The long name is cut exactly as in fileNames before the counter is added.
    QCOMPARE(readFile(model->lastExportPath()), smfOf('A'));
}

void TestSongExport::filesOutlastTheModel()
{
    // A sequencer's session refers to the files where they are: nothing in the folder goes,
    // whatever it is, nor the files earlier versions left in the cache folder.
    const QString folder = songFolder();
    QVERIFY(QDir().mkpath(folder));
    const QString outside = dataDir() + QStringLiteral("/outside.mid");
    QVERIFY(writeFile(outside, "outside"));
    QVERIFY(writeFile(folder + QStringLiteral("/old.mid"), "old"));
    QVERIFY(writeFile(folder + QStringLiteral("/.hidden.mid"), "hidden"));
    QVERIFY(writeFile(folder + QStringLiteral("/keep.txt")));
    QVERIFY(QDir(folder).mkdir(QStringLiteral("folder.mid")));
    // A link inside the folder to a file outside it; neither the link nor its target may change.
    QVERIFY(QFile::link(outside, folder + QStringLiteral("/link.mid")));
    // A file at the program's levels below the cache folder, which must outlive every model.
    const QString cached = cacheDir() + programLevels() + QStringLiteral("/Cached.mid");
    QVERIFY(QDir().mkpath(QFileInfo(cached).path()));
    QVERIFY(writeFile(cached, "cached"));
    const QMap<QString, QString> before = snapshot(folder);

    auto model = makeModel();
    // Making the model and resolving its folder changes nothing in the folder.
    QCOMPARE(model->exportFolder(), folder);
    QCOMPARE(snapshot(folder), before);
    loadList(*model, {{1, 0, "Song"}, {2, 0, "Other"}});
    QVERIFY(model->exportSong(1, twoTrackSong()));
    const QString song = model->lastExportPath();
    QVERIFY(model->exportSong(2, songData('B')));
    const QString other = model->lastExportPath();
    QCOMPARE(QFileInfo(song).fileName(), QStringLiteral("Song.mid"));
    QCOMPARE(QFileInfo(other).fileName(), QStringLiteral("Other.mid"));
    // The folder should hold exactly what it held before plus the two new files.
    QMap<QString, QString> after = before;
    after.insert(QStringLiteral("Song.mid"), describe(song));
    after.insert(QStringLiteral("Other.mid"), describe(other));
    QCOMPARE(snapshot(folder), after);

    // Destroying the model and making a new one leaves every entry as it was, inodes included.
    model.reset();
    QCOMPARE(snapshot(folder), after);
    model = makeModel();
    QCOMPARE(snapshot(folder), after);
    QCOMPARE(readFile(song), smfOf('A'));
    QCOMPARE(readFile(other), smfOf('B'));
    const QString problem = checkWithIndependentReader(song, twoTrackSongAsRead());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    model.reset();
    QCOMPARE(readFile(outside), QByteArray("outside"));
    QCOMPARE(readFile(cached), QByteArray("cached"));
}

void TestSongExport::exportAgain_data()
{
    // Entries in the song folder before the first export: "file <name> <content>" (A or B for a
    // song's file, A~ for A with its last byte changed, A+ for A and one more byte, or x),
    // "link <name>" to a file outside that holds A, "folder <name>", "pipe <name>".
    QTest::addColumn<QStringList>("setup");
    // Each letter is one export, so "AB" exports song A and then song B.
    QTest::addColumn<QByteArray>("exports"); // the songs exported in turn, as songData() names them
    QTest::addColumn<bool>("restart");       // a new model for every export
    QTest::addColumn<QStringList>("names");  // the file each export gives

    const QStringList none;
    // An export whose bytes match an existing file of the song reuses that name, even from a new
    // model. Changed bytes take the next counter, and changing back finds the earlier file again.
    QTest::newRow("the same song again")
        << none << QByteArray("AA") << false << lines({"Song.mid", "Song.mid"});
    QTest::newRow("the same song after a restart")
        << none << QByteArray("AA") << true << lines({"Song.mid", "Song.mid"});
    QTest::newRow("a changed song") << none << QByteArray("AB") << false << lines({"Song.mid", "Song_0.mid"});
    QTest::newRow("a changed song after a restart")
        << none << QByteArray("AB") << true << lines({"Song.mid", "Song_0.mid"});
    QTest::newRow("changed and back")
        << none << QByteArray("ABAB") << false << lines({"Song.mid", "Song_0.mid", "Song.mid", "Song_0.mid"});
    // An existing copy under a counter name is reused even while Song.mid itself is free.
    QTest::newRow("the same bytes under a later name")
        << lines({"file Song_2.mid A"}) << QByteArray("A") << false << lines({"Song_2.mid"});
    // Song_1 is chosen although Song_4 was written first.
    QTest::newRow("the earliest of two copies") << lines({"file Song_4.mid A", "file Song_1.mid A"})
                                                << QByteArray("A") << false << lines({"Song_1.mid"});
    // Only identical bytes count: the same size or the same leading bytes with more after them are
    // not enough.
    QTest::newRow("the same size, other bytes")
        << lines({"file Song.mid A~"}) << QByteArray("A") << false << lines({"Song_0.mid"});
    QTest::newRow("the same bytes and more")
        << lines({"file Song.mid A+"}) << QByteArray("A") << false << lines({"Song_0.mid"});
    // Song.mid holds other bytes, so the first export writes Song_0 and the second finds and
    // reuses it.
    QTest::newRow("another file") << lines({"file Song.mid x"}) << QByteArray("AA") << false
                                  << lines({"Song_0.mid", "Song_0.mid"});
    // A link is never taken as the song's file, even when it leads to identical bytes.
    QTest::newRow("a link to the same bytes")
        << lines({"link Song.mid"}) << QByteArray("AA") << true << lines({"Song_0.mid", "Song_0.mid"});
    QTest::newRow("a folder") << lines({"folder Song.mid"}) << QByteArray("A") << false
                              << lines({"Song_0.mid"});
    // The test would hang if the export opened either pipe to compare bytes, since opening a pipe
    // for reading waits for a writer; both names count as taken.
    QTest::newRow("a pipe, never waited for")
        << lines({"pipe Song.mid", "pipe Song_0.mid"}) << QByteArray("A") << false << lines({"Song_1.mid"});
    // A file with identical bytes under another song's name doesn't count.
    QTest::newRow("another song's file")
        << lines({"file Other.mid A"}) << QByteArray("A") << false << lines({"Song.mid"});
    // Only "_" followed by the counter, with a lowercase ".mid", is read as one of the song's
    // names, so none of these is reused.
    QTest::newRow("names the counter does not make")
        << lines({"file Song_01.mid A", "file Song-0.mid A", "file Song_.mid A", "file Song.MID A"})
        << QByteArray("A") << false << lines({"Song.mid"});
}

void TestSongExport::exportAgain()
{
    QFETCH(QStringList, setup);
    QFETCH(QByteArray, exports);
    QFETCH(bool, restart);
    QFETCH(QStringList, names);

    const QString folder = songFolder();
    QVERIFY(QDir().mkpath(folder));
    const QString outside = dataDir() + QStringLiteral("/outside.mid");
    QVERIFY(writeFile(outside, smfOf('A')));
    const QMap<QString, QByteArray> contents{{QStringLiteral("A"), smfOf('A')},
                                             {QStringLiteral("B"), smfOf('B')},
                                             {QStringLiteral("A~"), smfOf('A').chopped(1) + '~'},
                                             {QStringLiteral("A+"), smfOf('A') + '+'},
                                             {QStringLiteral("x"), QByteArray("x")}};
    for (const QString &entry : setup) {
        // The second word is the entry's name; for a file the last word selects its content from
        // the map above.
        const QStringList words = entry.split(QLatin1Char(' '));
        const QString path = folder + QLatin1Char('/') + words.at(1);
        if (words.first() == QStringLiteral("file"))
            QVERIFY(writeFile(path, contents.value(words.last())));
        else if (words.first() == QStringLiteral("link"))
            QVERIFY(QFile::link(outside, path));
        else if (words.first() == QStringLiteral("folder"))
            QVERIFY(QDir().mkdir(path));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    const QMap<QString, QString> before = snapshot(folder);

    std::unique_ptr<ModelMemAPI> model;
    QMap<QString, QString> written; // each new file as it was first seen
    for (int i = 0; i < exports.size(); ++i) {
        // A model is made on the first export, and again on every export when the row asks for a
        // restart.
        if (!model || restart) {
            model.reset();
            model = makeModel();
            loadList(*model, {{1, 0, "Song"}});
        }
        QVERIFY(model->exportSong(1, songData(exports.at(i))));
        const QString path = model->lastExportPath();
        QCOMPARE(path, folder + QLatin1Char('/') + names.at(i));
        QCOMPARE(readFile(path), smfOf(exports.at(i)));
        // Each new name is described only when first written, so a later export that reuses it
        // must leave the same bytes and inode, which the final snapshot checks.
        if (!before.contains(names.at(i)) && !written.contains(names.at(i)))
            written.insert(names.at(i), describe(path));
    }
    model.reset();

    // Nothing there before changed, no file was written twice or replaced, and nothing else
    // was left behind.
    QMap<QString, QString> expected = before;
    // The expected folder is the setup unchanged plus each new file as it was first written.
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        expected.insert(it.key(), it.value());
    QCOMPARE(snapshot(folder), expected);
    QCOMPARE(readFile(outside), smfOf('A'));
}

void TestSongExport::counterWhenNameTakenAndFailedConversion()
{
    // Entries that are not the song's file keep their names: the export takes the next free one.
    const QString folder = songFolder();
    // mkpath makes a folder named "My Song.mid", which blocks that name.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/My Song.mid")));
    // Other.mid is a dangling link and Other_0.mid a folder, so song 2 has to reach Other_1.
    // Other.mid.part shares the prefix but blocks nothing.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/Other_0.mid")));
    QVERIFY(writeFile(folder + QStringLiteral("/Other.mid.part")));
    QVERIFY(QFile::link(QStringLiteral("/nonexistent"), folder + QStringLiteral("/Other.mid")));

    auto model = makeModel();
    loadList(*model, {{1, 0, "My Song"}, {2, 0, "Other"}});
    QVERIFY(model->exportSong(1, twoTrackSong()));
    QCOMPARE(model->lastExportPath(), folder + QStringLiteral("/My Song_0.mid"));
    const QString problem = checkWithIndependentReader(model->lastExportPath(), twoTrackSongAsRead());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // A dangling link is taken as well.
    QVERIFY(model->exportSong(2, twoTrackSong()));
    QCOMPARE(model->lastExportPath(), folder + QStringLiteral("/Other_1.mid"));

    // Song data that can't be converted: no file is made, and every entry stays as it was.
    const QMap<QString, QString> before = snapshot(folder);
    // Changing these bytes makes conversion fail, which the refused export below shows.
    const QByteArray broken =
        twoTrackSong().replace(QByteArray::fromHex("ff03025431"), QByteArray::fromHex("ff03025439"));
    QVERIFY(!model->exportSong(1, broken));
    // A failed export clears the last export path as well.
    QVERIFY(model->lastExportPath().isEmpty());
    QCOMPARE(snapshot(folder), before);
    // The full listing shows that the failed conversion left no temporary file behind.
    QCOMPARE(folderEntries(folder), lines({"My Song.mid", "My Song_0.mid", "Other.mid", "Other.mid.part",
                                           "Other_0.mid", "Other_1.mid"}));
}

void TestSongExport::refusedExports()
{
    auto model = makeModel();
    loadList(*model, {{1, 0, "Song"}});
    QVERIFY(model->exportSong(1, twoTrackSong()));
    const QString exported = model->lastExportPath();

    // Empty song data is refused and also clears the last export path.
    QVERIFY(!model->exportSong(1, QByteArray()));
    QVERIFY(model->lastExportPath().isEmpty());
    // Song 2 is not in the list.
    QVERIFY(!model->exportSong(2, twoTrackSong()));
    QVERIFY(!model->exportSong(1, QByteArray("not a song")));
    // A refused export leaves the earlier file as it was, and adds none.
    QCOMPARE(folderEntries(model->exportFolder()), lines({"Song.mid"}));
    QCOMPARE(readFile(exported), smfOf('A'));

    // 257 is taken as song 1.
    QVERIFY(model->exportSong(257, twoTrackSong()));
    // The same bytes lead back to the same file, as exportAgain shows for repeated exports.
    QCOMPARE(model->lastExportPath(), exported);
}

void TestSongExport::privateSongFolder()
{
    auto model = makeModel();
    QCOMPARE(model->exportFolder(), songFolder());
    QVERIFY(!QFileInfo::exists(model->exportFolder())); // made only when a song is exported
    loadList(*model, {{1, 0, "Song"}});
    QVERIFY(model->exportSong(1, twoTrackSong()));
    // Each level the export had to create, from the organisation level down to the song folder, is
    // mode 0700.
    QCOMPARE(modeOf(dataDir() + organisationLevel()), 0700);
    QCOMPARE(modeOf(dataDir() + programLevels()), 0700);
    QCOMPARE(modeOf(model->exportFolder()), 0700);
}

void TestSongExport::songFolderChoice_data()
{
    // firstMade is the highest level that doesn't exist before the export.
    QTest::addColumn<QString>("dataHome"); // <data>, <home> stand for the test's folders
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("firstMade"); // the first level the export creates

    QTest::newRow("set") << QStringLiteral("<data>") << QStringLiteral("<data>") + songLevels()
                         << QStringLiteral("<data>") + organisationLevel();
    QTest::newRow("not set") << QString() << QStringLiteral("<home>/.local/share") + songLevels()
                             << QStringLiteral("<home>/.local");
    // A relative XDG_DATA_HOME is ignored and the folder falls back under HOME, as when the
    // variable is unset.
    QTest::newRow("relative, ignored")
        << QStringLiteral("data") << QStringLiteral("<home>/.local/share") + songLevels()
        << QStringLiteral("<home>/.local");
    // A data folder that doesn't exist yet is created, starting from its first missing level.
    QTest::newRow("missing") << QStringLiteral("<home>/new/data")
                             << QStringLiteral("<home>/new/data") + songLevels()
                             << QStringLiteral("<home>/new");
}

void TestSongExport::songFolderChoice()
{
    QFETCH(QString, dataHome);
    QFETCH(QString, expected);
    QFETCH(QString, firstMade);
    // Replaces the placeholders with this test's real folders.
    const auto resolved = [this](QString text) {
        return text.replace(QStringLiteral("<data>"), dataDir()).replace(QStringLiteral("<home>"), homeDir());
    };
    if (dataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", QFile::encodeName(resolved(dataHome)));

    auto model = makeModel();
    QCOMPARE(model->exportFolder(), resolved(expected));
    loadList(*model, {{1, 0, "Song"}});
    QVERIFY(model->exportSong(1, twoTrackSong()));
    // The loop below walks up from the song folder with QFileInfo::path while the path still
    // starts with firstMade, so it checks every level the export created and stops at the first
    // that existed before.
    QCOMPARE(QFileInfo(model->lastExportPath()).absolutePath(), resolved(expected));
    // What the export had to create is closed to everyone else.
    for (QString level = resolved(expected); level.startsWith(resolved(firstMade));
         level = QFileInfo(level).path())
        QCOMPARE(modeOf(level), 0700);
}

void TestSongExport::openedUpFolderClosedAgain()
{
    const QString organisation = dataDir() + organisationLevel();
    QVERIFY(QDir().mkpath(organisation));
    // The level exists already but is open to everyone; the export must narrow it to 0700.
    QVERIFY(::chmod(QFile::encodeName(organisation).constData(), 0777) == 0);
    auto model = makeModel();
    loadList(*model, {{1, 0, "Song"}});
    QVERIFY(model->exportSong(1, twoTrackSong()));
    QCOMPARE(modeOf(organisation), 0700);
}

// Each row names what to do ("link", "file" or "owner") and which level to do it to.
void TestSongExport::unsafeFolders_data()
{
    QTest::addColumn<QString>("setup");

    QTest::newRow("organisation's level is a link") << QStringLiteral("link organisation");
    QTest::newRow("program's level is a link") << QStringLiteral("link program");
    QTest::newRow("songs' level is a link") << QStringLiteral("link songs");
    QTest::newRow("program's level is a file") << QStringLiteral("file program");
    QTest::newRow("songs' level is a file") << QStringLiteral("file songs");
    QTest::newRow("organisation's level is someone else's") << QStringLiteral("owner organisation");
    QTest::newRow("program's level is someone else's") << QStringLiteral("owner program");
    QTest::newRow("songs' level is someone else's") << QStringLiteral("owner songs");
}

void TestSongExport::unsafeFolders()
{
    QFETCH(QString, setup);
    const QStringList words = setup.split(QLatin1Char(' '));
    const QString &what = words.at(0);
    const QString &level = words.at(1);
    // Rows that change an owner run only as root.
    if (what == QStringLiteral("owner") && ::geteuid() != 0)
        QSKIP("changing a folder's owner needs root");

    // Somewhere else, a song folder whose file must stay as it is, and alone, whatever the
    // folder points to.
    const QString elsewhere = dataDir() + QStringLiteral("/elsewhere");
    // The part of songLevels below the organisation level, added to elsewhere, mirrors the real
    // structure. A link at any one level then makes the song folder path lead to elsewhereSongs.
    const QString elsewhereSongs = elsewhere + songLevels().mid(organisationLevel().size());
    QVERIFY(QDir().mkpath(elsewhereSongs));
    const QString victim = elsewhereSongs + QStringLiteral("/victim.mid");
    QVERIFY(writeFile(victim, "victim"));

    const QString folder = songFolder();
    const QString program = QFileInfo(folder).path();
    const QString organisation = QFileInfo(program).path();
    const QString levelPath = level == QStringLiteral("organisation") ? organisation
                              : level == QStringLiteral("program")    ? program
                                                                      : folder;
    // Only the level's parent is made, so the link, file or owner change can be put at the level
    // itself.
    QVERIFY(QDir().mkpath(QFileInfo(levelPath).path()));
    QString victimInFolder = folder + QStringLiteral("/victim.mid");
    if (what == QStringLiteral("link")) {
        // Each target is the counterpart of the linked level, so the song folder path always ends
        // in elsewhereSongs.
        const QString target = level == QStringLiteral("organisation") ? elsewhere
                               : level == QStringLiteral("program")    ? QFileInfo(elsewhereSongs).path()
                                                                       : elsewhereSongs;
        QVERIFY(QFile::link(target, levelPath));
        QCOMPARE(readFile(victimInFolder), QByteArray("victim")); // the folder leads there
        // From here on the file is read through its real path, which doesn't pass through the
        // link.
        victimInFolder = victim;
    } else if (what == QStringLiteral("file")) {
        QVERIFY(writeFile(levelPath));
    } else {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(victimInFolder, "victim"));
        // Gives the level another owner; gid_t(-1) tells chown to leave the group as it is.
        QVERIFY(::chown(QFile::encodeName(levelPath).constData(), 4242, gid_t(-1)) == 0);
    }

    auto model = makeModel();
    QCOMPARE(model->exportFolder(), folder);
    loadList(*model, {{1, 0, "Song"}});
    // Every case is refused and no path is recorded.
    QVERIFY(!model->exportSong(1, twoTrackSong()));
    QVERIFY(model->lastExportPath().isEmpty());
    model.reset();
    // The folder the links lead to still holds only its own file, with its bytes unchanged.
    QCOMPARE(folderEntries(elsewhereSongs), lines({"victim.mid"}));
    QCOMPARE(readFile(victim), QByteArray("victim"));
    // When a level only changed owner, the song folder itself keeps its one file unchanged too.
    if (what == QStringLiteral("owner")) {
        QCOMPARE(folderEntries(folder), lines({"victim.mid"}));
        QCOMPARE(readFile(victimInFolder), QByteArray("victim"));
    }
}

// Runs the test object under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSongExport)

#include "tst_songexport.moc"

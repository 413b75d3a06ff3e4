#include "tests/support/SongFixtures.h"

#include "desktop/ProgramIdentity.h"
#include "model/ModelMemAPI.h"
#include "songsmf/SongList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ListedSong
{
    quint16 number;
    quint32 date;
    QByteArray name;
};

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

QByteArray songListBlock(const QList<ListedSong> &songs)
{
    return songListBlock(quint16(songs.size()), songs);
}

QStringList entries(ModelMemAPI &model)
{
    QStringList out;
    for (const SongList::Entry &entry : model.songList())
        out << QStringLiteral("%1:%2").arg(entry.number).arg(entry.name);
    return out;
}

QList<int> numbers(ModelMemAPI &model)
{
    QList<int> out;
    for (const SongList::Entry &entry : model.songList())
        out << entry.number;
    return out;
}

std::unique_ptr<ModelMemAPI> makeModel()
{
    auto model = std::make_unique<ModelMemAPI>();
    model->completeRegistration();
    return model;
}

// The program's own levels below a cache folder: "/organisation/program".
QString programLevels()
{
    return QLatin1Char('/') + ProgramIdentity::folderLevels().join(QLatin1Char('/'));
}

QString organisationLevel()
{
    return QLatin1Char('/') + ProgramIdentity::kOrganization;
}

int modeOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

bool writeFile(const QString &path, const QByteArray &content = "x")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}

} // namespace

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
    void oldFilesRemoved();
    void counterWhenNameTakenAndFailedConversion();
    void refusedExports();

    void privateCacheFolder();
    void cacheFolderChoice_data();
    void cacheFolderChoice();
    void openedUpFolderClosedAgain();
    void unsafeFolders_data();
    void unsafeFolders();

private:
    QString cacheDir() const { return m_cache->path(); }
    QString homeDir() const { return m_home->path(); }
    void loadList(ModelMemAPI &model, const QList<ListedSong> &songs)
    {
        QVERIFY(model.readSongList(songListBlock(songs)));
    }

    void restoreEnvironment();

    bool m_cacheWasSet = false;
    QByteArray m_savedCache;
    QByteArray m_savedHome;
    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestSongExport::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_cacheWasSet = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    m_savedCache = qgetenv("XDG_CACHE_HOME");
    m_savedHome = qgetenv("HOME");
}

void TestSongExport::restoreEnvironment()
{
    m_cacheWasSet ? qputenv("XDG_CACHE_HOME", m_savedCache) : qunsetenv("XDG_CACHE_HOME");
    qputenv("HOME", m_savedHome);
}

void TestSongExport::init()
{
    // Every test gets its own cache and home folders, so the user's are never touched.
    m_cache.reset();
    m_home.reset();
    restoreEnvironment();
    m_cache = std::make_unique<QTemporaryDir>();
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_cache->isValid() && m_home->isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheDir()));
    qputenv("HOME", QFile::encodeName(homeDir()));
}

void TestSongExport::cleanupTestCase()
{
    m_cache.reset();
    m_home.reset();
    restoreEnvironment();
}

void TestSongExport::readSongList_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("list");

    const ListedSong b{1, 10, "b"}, a{2, 30, "A"}, c{3, 20, "c"};
    QTest::newRow("three songs, sorted by name")
        << songListBlock({b, a, c}) << true << lines({"2:A", "1:b", "3:c"});
    QTest::newRow("count says 3, two entries") << songListBlock(3, {b, a}) << false << QStringList();
    QTest::newRow("count says 1, two entries") << songListBlock(1, {b, a}) << false << QStringList();
    QTest::newRow("no songs") << songListBlock({}) << true << QStringList();
    QTest::newRow("one byte") << QByteArray(1, '\0') << false << QStringList();
    QTest::newRow("entry runs past the end") << songListBlock({b, a}).chopped(1) << false << QStringList();
    QTest::newRow("name length beyond the block")
        << songListBlock(1, {}) + QByteArray::fromHex("0001 00000000 ffff 6162") << false << QStringList();
    QTest::newRow("trailing bytes shorter than an entry")
        << songListBlock({b}) + QByteArray::fromHex("0001") << true << lines({"1:b"});
    QTest::newRow("name ends at a zero byte")
        << songListBlock({{5, 0, QByteArray("ab\0cd", 5)}}) << true << lines({"5:ab"});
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
    loadList(*model, {{9, 0, "old"}});
    QCOMPARE(model->readSongList(block), accepted);
    QCOMPARE(entries(*model), list);
}

void TestSongExport::emptyBlockKeepsTheList()
{
    auto model = makeModel();
    loadList(*model, {{9, 0, "old"}});
    QVERIFY(!model->readSongList(QByteArray()));
    QCOMPARE(entries(*model), lines({"9:old"}));
}

void TestSongExport::sortModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("storedMode");
    QTest::addColumn<QList<int>>("order");

    QTest::newRow("name ascending, ignoring case") << 0 << 0 << QList<int>({2, 1, 300, 3});
    QTest::newRow("name descending") << 1 << 1 << QList<int>({3, 300, 1, 2});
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
    QCOMPARE(model->sortMode(), 0);
    loadList(*model, {{1, 30, "beta"}, {2, 10, "Alpha"}, {3, 20, "gamma"}, {300, 0xFFFFFFF0, "Delta"}});
    model->setSortMode(5);
    model->setSortMode(mode);
    QCOMPARE(model->sortMode(), storedMode);
    QCOMPARE(numbers(*model), order);

    // A list read later comes in the current order.
    QVERIFY(model->readSongList(
        songListBlock({{300, 0xFFFFFFF0, "Delta"}, {2, 10, "Alpha"}, {1, 30, "beta"}, {3, 20, "gamma"}})));
    QCOMPARE(numbers(*model), order);
}

void TestSongExport::songNameByNumber()
{
    auto model = makeModel();
    loadList(*model, {{7, 0, "seven"}, {259, 0, "too high"}, {3, 0, "three"}, {3, 0, "three again"}});
    bool found = false;
    QCOMPARE(model->songName(3, &found), QStringLiteral("three"));
    QVERIFY(found);
    // Song numbers are taken as 8 bits: 259 asks for song 3.
    QCOMPARE(model->songName(259, &found), QStringLiteral("three"));
    QCOMPARE(model->songName(7 - 256, &found), QStringLiteral("seven"));
    QCOMPARE(model->songName(8, &found), QString());
    QVERIFY(!found);
}

void TestSongExport::fileNames_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("spaces, dot and colon") << 3 << QByteArray("  .my:song") << QStringLiteral("_my_song.mid");
    QTest::newRow("only spaces") << 4 << QByteArray("   ") << QStringLiteral("NewSong5.mid");
    QTest::newRow("empty") << 255 << QByteArray() << QStringLiteral("NewSong256.mid");
    QTest::newRow("every reserved character")
        << 1 << QByteArray("a\\b/c:d*e?f\"g<h>i|j\xc2\xa5k") << QStringLiteral("a_b_c_d_e_f_g_h_i_j_k.mid");
    QTest::newRow("parent folders") << 1 << QByteArray("../../etc/x") << QStringLiteral("_._.._etc_x.mid");
    QTest::newRow("hidden") << 1 << QByteArray(".hidden") << QStringLiteral("_hidden.mid");
    QTest::newRow("spaces before dots") << 1 << QByteArray(" ..") << QStringLiteral("_..mid");
    QTest::newRow("inner spaces and dots kept")
        << 1 << QByteArray("My Song 2.0") << QStringLiteral("My Song 2.0.mid");
    // Nothing that draws nothing yet changes how the name reads.
    QTest::newRow("right-to-left override")
        << 1 << QByteArray("\xe2\x80\xaegpj.exe") << QStringLiteral("_gpj.exe.mid");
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
    QTest::newRow("long name cut to fit")
        << 1 << QByteArray(300, 'x') << QString(240, QLatin1Char('x')) + QStringLiteral(".mid");
    QTest::newRow("long name cut between characters")
        << 1 << QByteArray("\xc3\xa9").repeated(200) << QString(120, QChar(0xE9)) + QStringLiteral(".mid");
    QTest::newRow("long name of surrogate pairs")
        << 1 << QByteArray("\xf0\x9f\x8e\xb9").repeated(100)
        << QString::fromUtf8("\xf0\x9f\x8e\xb9").repeated(60) + QStringLiteral(".mid");
}

void TestSongExport::fileNames()
{
    QFETCH(int, number);
    QFETCH(QByteArray, name);
    QFETCH(QString, fileName);

    auto model = makeModel();
    loadList(*model, {{quint16(number), 0, name}});
    QVERIFY(model->exportSong(number, twoTrackSong()));
    const QFileInfo exported(model->lastExportPath());
    QCOMPARE(exported.fileName(), fileName);
    QCOMPARE(exported.absolutePath(), model->exportFolder());
    QVERIFY(exported.isFile());
    QCOMPARE(folderEntries(model->exportFolder()), QStringList({fileName}));
    const QString problem = checkWithIndependentReader(exported.filePath(), twoTrackSongAsRead());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestSongExport::oldFilesRemoved()
{
    const QString folder = cacheDir() + programLevels();
    QVERIFY(QDir().mkpath(folder));
    const QString outside = cacheDir() + QStringLiteral("/outside.mid");
    QVERIFY(writeFile(outside));
    QVERIFY(writeFile(folder + QStringLiteral("/old.mid")));
    QVERIFY(writeFile(folder + QStringLiteral("/.hidden.mid")));
    QVERIFY(writeFile(folder + QStringLiteral("/keep.txt")));
    QVERIFY(writeFile(folder + QStringLiteral("/keep.mid.txt")));
    QVERIFY(QDir(folder).mkdir(QStringLiteral("folder.mid")));
    QVERIFY(QFile::link(outside, folder + QStringLiteral("/link.mid")));
    const QStringList kept = lines({"folder.mid", "keep.mid.txt", "keep.txt", "link.mid"});

    auto model = makeModel();
    QCOMPARE(model->exportFolder(), folder);
    QCOMPARE(folderEntries(folder), kept); // regular ".mid" files only; links aren't followed
    QVERIFY(QFileInfo::exists(outside));

    loadList(*model, {{1, 0, "Song"}, {2, 0, "Other"}});
    QVERIFY(model->exportSong(1, twoTrackSong()));
    QVERIFY(model->exportSong(1, twoTrackSong()));
    QCOMPARE(QFileInfo(model->lastExportPath()).fileName(), QStringLiteral("Song.mid"));
    QVERIFY(model->exportSong(2, twoTrackSong()));
    QCOMPARE(folderEntries(folder), lines({"Other.mid"}) + kept);
    const QString problem = checkWithIndependentReader(model->lastExportPath(), twoTrackSongAsRead());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    model.reset();
    QCOMPARE(folderEntries(folder), kept);
    QVERIFY(QFileInfo::exists(outside));
}

void TestSongExport::counterWhenNameTakenAndFailedConversion()
{
    // An entry that can't be removed keeps its name: the export takes the next free one.
    const QString folder = cacheDir() + programLevels();
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/My Song.mid")));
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

    // Song data that can't be converted: the new file goes, the older entry stays.
    const QByteArray broken =
        twoTrackSong().replace(QByteArray::fromHex("ff03025431"), QByteArray::fromHex("ff03025439"));
    QVERIFY(!model->exportSong(1, broken));
    QVERIFY(model->lastExportPath().isEmpty());
    QCOMPARE(folderEntries(folder), lines({"My Song.mid", "Other.mid", "Other.mid.part", "Other_0.mid"}));
}

void TestSongExport::refusedExports()
{
    auto model = makeModel();
    loadList(*model, {{1, 0, "Song"}});
    QVERIFY(model->exportSong(1, twoTrackSong()));
    const QString exported = model->lastExportPath();

    QVERIFY(!model->exportSong(1, QByteArray()));
    QVERIFY(model->lastExportPath().isEmpty());
    QVERIFY(!QFileInfo::exists(exported)); // the older export went first

    QVERIFY(!model->exportSong(2, twoTrackSong()));
    QVERIFY(!model->exportSong(1, QByteArray("not a song")));
    QVERIFY(folderEntries(model->exportFolder()).isEmpty());

    // 257 is taken as song 1.
    QVERIFY(model->exportSong(257, twoTrackSong()));
}

void TestSongExport::privateCacheFolder()
{
    auto model = makeModel();
    QCOMPARE(model->exportFolder(), cacheDir() + programLevels());
    QVERIFY(!QFileInfo::exists(model->exportFolder())); // made only when a song is exported
    loadList(*model, {{1, 0, "Song"}});
    QVERIFY(model->exportSong(1, twoTrackSong()));
    QCOMPARE(modeOf(cacheDir() + organisationLevel()), 0700);
    QCOMPARE(modeOf(model->exportFolder()), 0700);
}

void TestSongExport::cacheFolderChoice_data()
{
    QTest::addColumn<QString>("cacheHome"); // <cache>, <home> stand for the test's folders
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("firstMade"); // the first level the export creates

    QTest::newRow("set") << QStringLiteral("<cache>") << QStringLiteral("<cache>") + programLevels()
                         << QStringLiteral("<cache>") + organisationLevel();
    QTest::newRow("not set") << QString() << QStringLiteral("<home>/.cache") + programLevels()
                             << QStringLiteral("<home>/.cache");
    QTest::newRow("relative, ignored")
        << QStringLiteral("cache") << QStringLiteral("<home>/.cache") + programLevels()
        << QStringLiteral("<home>/.cache");
    QTest::newRow("missing") << QStringLiteral("<home>/new/cache")
                             << QStringLiteral("<home>/new/cache") + programLevels()
                             << QStringLiteral("<home>/new");
}

void TestSongExport::cacheFolderChoice()
{
    QFETCH(QString, cacheHome);
    QFETCH(QString, expected);
    QFETCH(QString, firstMade);
    const auto resolved = [this](QString text) {
        return text.replace(QStringLiteral("<cache>"), cacheDir())
            .replace(QStringLiteral("<home>"), homeDir());
    };
    if (cacheHome.isEmpty())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", QFile::encodeName(resolved(cacheHome)));

    auto model = makeModel();
    QCOMPARE(model->exportFolder(), resolved(expected));
    loadList(*model, {{1, 0, "Song"}});
    QVERIFY(model->exportSong(1, twoTrackSong()));
    QCOMPARE(QFileInfo(model->lastExportPath()).absolutePath(), resolved(expected));
    // What the export had to create is closed to everyone else.
    for (QString level = resolved(expected); level.startsWith(resolved(firstMade));
         level = QFileInfo(level).path())
        QCOMPARE(modeOf(level), 0700);
}

void TestSongExport::openedUpFolderClosedAgain()
{
    const QString organisation = cacheDir() + organisationLevel();
    QVERIFY(QDir().mkpath(organisation));
    QVERIFY(::chmod(QFile::encodeName(organisation).constData(), 0777) == 0);
    auto model = makeModel();
    loadList(*model, {{1, 0, "Song"}});
    QVERIFY(model->exportSong(1, twoTrackSong()));
    QCOMPARE(modeOf(organisation), 0700);
}

void TestSongExport::unsafeFolders_data()
{
    QTest::addColumn<QString>("setup");

    QTest::newRow("organisation's level is a link") << QStringLiteral("link organisation");
    QTest::newRow("program's level is a link") << QStringLiteral("link program");
    QTest::newRow("program's level is a file") << QStringLiteral("file program");
    QTest::newRow("organisation's level is someone else's") << QStringLiteral("owner organisation");
    QTest::newRow("program's level is someone else's") << QStringLiteral("owner program");
}

void TestSongExport::unsafeFolders()
{
    QFETCH(QString, setup);
    const QStringList words = setup.split(QLatin1Char(' '));
    const QString &what = words.at(0);
    const QString &level = words.at(1);
    if (what == QStringLiteral("owner") && ::geteuid() != 0)
        QSKIP("changing a folder's owner needs root");

    // Somewhere else, a ".mid" file that must survive whatever the folder points to.
    const QString elsewhere = cacheDir() + QStringLiteral("/elsewhere");
    const QString elsewhereProgram = elsewhere + QLatin1Char('/') + ProgramIdentity::kApplication;
    QVERIFY(QDir().mkpath(elsewhereProgram));
    const QString victim = elsewhereProgram + QStringLiteral("/victim.mid");
    QVERIFY(writeFile(victim));

    const QString folder = cacheDir() + programLevels();
    QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
    const QString organisation = QFileInfo(folder).path();
    QString victimInFolder = folder + QStringLiteral("/victim.mid");
    if (what == QStringLiteral("link") && level == QStringLiteral("organisation")) {
        QVERIFY(QDir(organisation).removeRecursively());
        QVERIFY(QFile::link(elsewhere, organisation));
        victimInFolder = victim;
    } else if (what == QStringLiteral("link")) {
        QVERIFY(QFile::link(elsewhereProgram, folder));
        victimInFolder = victim;
    } else if (what == QStringLiteral("file")) {
        QVERIFY(writeFile(folder));
    } else {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(victimInFolder));
        const QString owned = level == QStringLiteral("organisation") ? organisation : folder;
        QVERIFY(::chown(QFile::encodeName(owned).constData(), 4242, gid_t(-1)) == 0);
    }

    auto model = makeModel();
    QCOMPARE(model->exportFolder(), folder);
    loadList(*model, {{1, 0, "Song"}});
    QVERIFY(!model->exportSong(1, twoTrackSong()));
    QVERIFY(model->lastExportPath().isEmpty());
    model.reset();
    QVERIFY(QFileInfo::exists(victim));
    if (what != QStringLiteral("file"))
        QVERIFY(QFileInfo::exists(victimInFolder));
}

QTEST_GUILESS_MAIN(TestSongExport)

#include "tst_songexport.moc"

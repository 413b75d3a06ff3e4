// The window in every language it speaks: each page and overlay state, walked widget by widget,
// with every text checked against the box its widget draws it in, in the widget's own font.
// In the pseudo-language, whose every text is marked and longer, a text still in English is
// one that escaped translation.

#include "app/BackupFlow.h"
#include "app/BusyOverlay.h"
#include "app/ImageResources.h"
#include "app/MainTabView.h"
#include "app/ModelEditor.h"
#include "model/LibraryProblem.h"
#include "model/ModelMemAPI.h"
#include "model/ResultCodes.h"
#include "songsmf/SongListEntry.h"
#include "tests/support/LibraryFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowRig.h"
#include "views/DaisyButton.h"
#include "views/DeviceSelector.h"
#include "views/DrawnTextSource.h"
#include "views/FileNameLineEdit.h"
#include "views/FileView.h"
#include "views/MessageView.h"
#include "views/PerformanceRecallView.h"
#include "views/PerformanceSendReceiveButton.h"
#include "views/SettingsView.h"
#include "views/SongImportView.h"
#include "views/SongItemWidget.h"
#include "views/TextLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>

#include <memory>
#include <vector>

namespace {

const char *const kLanguages[] = {"en", "de", "ja", "pseudo"};

// The translators of one language for as long as it lives, installed before the window is made.
class Language
{
public:
    explicit Language(const QString &name)
    {
        if (name == QLatin1String("en"))
            return;
        add(QStringLiteral(QUORVANE_TRANSLATIONS_DIR), QStringLiteral("quorvane_") + name);
        if (name != QLatin1String("pseudo"))
            add(QLibraryInfo::location(QLibraryInfo::TranslationsPath), QStringLiteral("qtbase_") + name);
    }
    bool isLoaded() const { return m_loaded; }

private:
    void add(const QString &folder, const QString &file)
    {
        auto translator = std::make_unique<QTranslator>();
        m_loaded = translator->load(file, folder) && QCoreApplication::installTranslator(translator.get());
        m_translators.push_back(std::move(translator));
    }
    std::vector<std::unique_ptr<QTranslator>> m_translators;
    bool m_loaded = true;
};

QString describe(const QWidget *widget)
{
    QString path;
    for (const QWidget *w = widget; w; w = w->parentWidget())
        path.prepend(QLatin1Char('/') + QString::fromLatin1(w->metaObject()->className()));
    return path;
}

// The texts on show that do not fit their boxes: each with its widget, its box and the box it needs.
QStringList misfits(const QWidget *root)
{
    QStringList found;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root))
            continue;
        const auto *source = dynamic_cast<const DrawnTextSource *>(widget);
        if (!source) {
            // Every text the window shows is drawn by a widget that names its boxes.
            const auto *label = qobject_cast<const QLabel *>(widget);
            const auto *button = qobject_cast<const QAbstractButton *>(widget);
            if ((label && !label->text().isEmpty()) || (button && !button->text().isEmpty()))
                found << describe(widget) + QStringLiteral(": its text is drawn where nothing checks it");
            continue;
        }
        const QFontMetrics metrics(widget->font());
        const QString whole = widget->property("text").toString();
        for (const DrawnTextSource::Text &drawn : source->drawnTexts()) {
            if (drawn.text.isEmpty())
                continue;
            // The boxes are as tall as the font's pixel size: the ascent and descent beyond it
            // that the font keeps for accents and marks may reach past them.
            const int spare = metrics.height() - widget->font().pixelSize();
            const QRect needed = metrics.boundingRect(drawn.box, drawn.flags, drawn.text);
            if (needed.left() < drawn.box.left() || needed.right() > drawn.box.right() ||
                needed.height() > drawn.box.height() + spare)
                found << QStringLiteral("%1: \"%2\" needs %3x%4, has %5x%6")
                             .arg(describe(widget), drawn.text)
                             .arg(needed.width())
                             .arg(needed.height())
                             .arg(drawn.box.width())
                             .arg(drawn.box.height());
        }
        // A label or button shows all its text, never a part of it.
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        if (button && !whole.isEmpty() && source->drawnTexts().isEmpty())
            found << describe(widget) + QStringLiteral(": \"%1\" is not shown").arg(whole);
    }
    return found;
}

// What is plainly data rather than the program's words: names of songs, files, devices.
QString withoutData(QString text, const QStringList &data)
{
    for (const QString &item : data)
        text.remove(item);
    // Marked texts, innermost first (a marked text may carry another as its argument).
    static const QRegularExpression marked(QStringLiteral("\\[[^\\[\\]]*\\]"));
    QString before;
    do {
        before = text;
        text.remove(marked);
    } while (text != before);
    return text;
}

// The texts a person reads or hears that are still English: two letters of ASCII in a row
// outside every marked text and every name of data.
QStringList englishTexts(const QWidget *root, const QStringList &data)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QStringList found;
    const auto check = [&](const QWidget *widget, const char *what, const QString &text) {
        if (withoutData(text, data).contains(word))
            found << QStringLiteral("%1 %2: \"%3\"").arg(describe(widget), QLatin1String(what), text);
    };
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root))
            continue;
        if (const auto *source = dynamic_cast<const DrawnTextSource *>(widget))
            for (const DrawnTextSource::Text &drawn : source->drawnTexts())
                check(widget, "shows", drawn.text);
        check(widget, "is named", widget->accessibleName());
        check(widget, "is described", widget->accessibleDescription());
        check(widget, "tips", widget->toolTip());
    }
    return found;
}

} // namespace

class TestLanguages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void textsFit_data();
    void textsFit();
    void messagesFit_data();
    void messagesFit();

private:
    void check(const QString &language, const QWidget *window, const QStringList &data);
    QString libraryFolder() const;

    TestEnvironment m_environment;
};

void TestLanguages::initTestCase()
{
    QVERIFY(m_environment.setUp());
    ImageResources::registerImages();
    // A library to show on the file pages, with one file for the save page to ask about.
    QVERIFY(QDir().mkpath(libraryFolder()));
    QVERIFY(LibraryFixtures::writeLibrary(libraryFolder() + QStringLiteral("/Warm Pad.QLB")));
}

void TestLanguages::cleanupTestCase()
{
    ImageResources::unregisterImages();
}

QString TestLanguages::libraryFolder() const
{
    return m_environment.filePath(QStringLiteral("Performances"));
}

void TestLanguages::check(const QString &language, const QWidget *window, const QStringList &data)
{
    // The pseudo-language is longer than any translation on purpose: it only shows what
    // escaped translation.
    if (language == QLatin1String("pseudo")) {
        const QStringList english = englishTexts(window, data + QStringList{QStringLiteral("Quorvane")});
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
    } else {
        const QStringList tooBig = misfits(window);
        QVERIFY2(tooBig.isEmpty(), qPrintable(tooBig.join(QLatin1Char('\n'))));
    }
}

void TestLanguages::textsFit_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("state");
    const char *const states[] = {"recall",         "recall offline", "receiving",      "receive damaged",
                                  "link lost",      "song import",    "setup",          "setup list open",
                                  "setup no device", "load",          "save",           "save question",
                                  "backing up",     "backup stopped", "backup complete"};
    for (const char *language : kLanguages)
        for (const char *state : states)
            QTest::addRow("%s, %s", language, state) << QString::fromLatin1(language) << QString::fromLatin1(state);
}

// Each page and overlay as a user meets it, with what the instrument and the files hold.
void TestLanguages::textsFit()
{
    QFETCH(QString, language);
    QFETCH(QString, state);
    const Language translators(language);
    QVERIFY(translators.isLoaded());

    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    if (state == QLatin1String("receiving") || state == QLatin1String("backing up") ||
        state == QLatin1String("backup stopped"))
        content.config.rate = 2000; // the demo performance takes about two seconds
    else if (state == QLatin1String("receive damaged"))
        content.config.corruptChecksum = 2;
    else if (state == QLatin1String("link lost"))
        content.config.unplugAfterBytes = 1000;
    const bool withInstrument = state != QLatin1String("recall offline") && state != QLatin1String("setup no device");
    WindowRig rig(content, withInstrument);
    if (withInstrument)
        WAIT_ONLINE(rig);
    QStringList data{content.config.name};
    for (const StoredSong &song : content.songs)
        data << QString::fromLatin1(song.name);

    if (state == QLatin1String("recall")) {
        QTest::mouseClick(rig.recall()->receiveButton(), Qt::LeftButton);
        WAIT_IDLE(rig);
        QVERIFY(rig.editor->messageView()->isHidden());
        data << rig.recall()->nameLabel()->text().trimmed();
    } else if (state == QLatin1String("receiving")) {
        QTest::mouseClick(rig.recall()->receiveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.editor->busyOverlay()->shownText().isEmpty(), kWaitMs);
        check(language, rig.window.get(), data);
        WAIT_IDLE(rig);
        return;
    } else if (state == QLatin1String("receive damaged") || state == QLatin1String("link lost")) {
        QTest::mouseClick(rig.recall()->receiveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(rig.editor->messageView()->isVisible(), kWaitMs);
    } else if (state.startsWith(QLatin1String("backup")) || state == QLatin1String("backing up")) {
        // A folder for each: backups of one minute would share a name.
        const QString folder =
            m_environment.filePath(QStringLiteral("Backups/%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY(QDir().mkpath(folder));
        rig.editor->backupFlow()->setChoosers([folder](const QString &) { return folder; }, nullptr);
        rig.tabs()->selectPage(2);
        QTest::mouseClick(rig.setup()->backUpButton(), Qt::LeftButton);
        BusyOverlay *busy = rig.editor->busyOverlay();
        if (state == QLatin1String("backup complete")) {
            QTRY_VERIFY_WITH_TIMEOUT(rig.editor->messageView()->isVisible(), kWaitMs);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!busy->shownText().isEmpty(), kWaitMs);
            if (state == QLatin1String("backup stopped")) {
                QTest::keyClick(busy->cancelButton(), Qt::Key_Space);
                check(language, rig.window.get(), data);
                QTRY_VERIFY_WITH_TIMEOUT(rig.editor->messageView()->isVisible(), kWaitMs);
            } else {
                check(language, rig.window.get(), data);
                QTest::keyClick(busy->cancelButton(), Qt::Key_Space);
                QTRY_VERIFY_WITH_TIMEOUT(rig.editor->messageView()->isVisible(), kWaitMs);
                return;
            }
        }
        data << folder;
    } else if (state.startsWith(QLatin1String("song import"))) {
        rig.tabs()->selectPage(1);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.model->songList().isEmpty() && rig.songs()->tile(0)->isVisible(), kWaitMs);
    } else if (state.startsWith(QLatin1String("setup"))) {
        rig.tabs()->selectPage(2);
        if (state == QLatin1String("setup list open"))
            rig.setup()->deviceSelector()->showList(true);
    } else if (state == QLatin1String("load") || state.startsWith(QLatin1String("save"))) {
        LibraryFixtures::givePerformance(rig.model.get());
        FileView *page = rig.tabs()->fileView();
        rig.tabs()->selectPage(state == QLatin1String("load") ? 3 : 4);
        page->locationField()->setText(libraryFolder());
        page->nameField()->setText(QStringLiteral("Warm Pad"));
        data << QStringLiteral("Warm Pad") << libraryFolder() << QStringLiteral(".QLB");
        if (state == QLatin1String("save question")) {
            QTest::mouseClick(page->actionButton(), Qt::LeftButton);
            QVERIFY(rig.editor->messageView()->isVisible());
        }
    }
    check(language, rig.window.get(), data);
}

void TestLanguages::messagesFit_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : kLanguages)
        QTest::newRow(language) << QString::fromLatin1(language);
}

// Every message the window can show for a transfer's result or a file's problem, in the
// message panel, with a long file name where the message names one.
void TestLanguages::messagesFit()
{
    QFETCH(QString, language);
    const Language translators(language);
    QVERIFY(translators.isLoaded());
    WindowRig rig(VirtualInstrumentContent::builtIn(), false);
    MessageView *messages = rig.editor->messageView();
    const QString fileName = QStringLiteral("Evening Strings for the Autumn Tour.QLB");
    const QStringList data{fileName, QStringLiteral("No space left on device")};

    const int results[] = {kResultFailed,      kResultPerformanceDamaged, kResultSongUnusable, kStatusBusy,
                           kStatusUnsupported, kStatusNoAnswer,           kStatusPortFailed,   kFileNewerVersion,
                           kFileUnknownVersion};
    for (int result : results) {
        rig.editor->showResultMessage(result, {});
        QVERIFY(messages->isVisible());
        check(language, rig.window.get(), data);
        messages->dismiss();
    }
    for (int value = int(LibraryProblem::None) + 1; value <= int(LibraryProblem::WriteFailed); ++value) {
        const auto problem = LibraryProblem(value);
        for (const QString &text : {FileView::loadFailure(problem),
                                    FileView::saveFailure(problem, data.at(1), QStringLiteral("/tmp/") + fileName)}) {
            messages->showMessage(MessageView::Error, text, QString(), QStringLiteral("OK"));
            QVERIFY(messages->isVisible());
            check(language, rig.window.get(), data + QStringList{QStringLiteral("OK")});
            messages->dismiss();
        }
        if (QTest::currentTestFailed())
            qWarning("the problem was %d", value);
        QVERIFY(!QTest::currentTestFailed());
    }
}

QTEST_MAIN(TestLanguages)
#include "tst_languages.moc"

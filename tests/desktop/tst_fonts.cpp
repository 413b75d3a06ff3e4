#include "desktop/fonts/FontDatabaseLoader.h"
#include "desktop/fonts/SystemFonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

#include <memory>

class TestFonts : public QObject
{
    Q_OBJECT

private slots:
    // First: the font database is still empty.
    void guiThreadWaitsForTheWholeDatabase();
    void endsWhenNeverToldToFill();
    void hasFamily_data();
    void hasFamily();
    void hasFamilyAgreesWithQt();
};

void TestFonts::guiThreadWaitsForTheWholeDatabase()
{
    auto loader = std::make_unique<FontDatabaseLoader>();
    loader->fillQtDatabase();

    // Straight away, while the thread may still be filling it: the query waits for all of it.
    const QStringList families = QFontDatabase().families();
    QVERIFY(families.contains(QStringLiteral("M PLUS 1")));
    QFont font(QStringLiteral("M PLUS 1"));
    font.setPixelSize(20);
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("M PLUS 1"));
    loader->wait();
}

void TestFonts::endsWhenNeverToldToFill()
{
    // A start that ends before its application object is whole still ends: the thread stops
    // after fontconfig instead of waiting to be told.
    {
        FontDatabaseLoader untold;
    }

    FontDatabaseLoader waited;
    waited.fillQtDatabase();
    waited.wait();
    waited.wait();
}

void TestFonts::hasFamily_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("installed");
    QTest::newRow("installed") << QStringLiteral("M PLUS 1") << true;
    QTest::newRow("other case") << QStringLiteral("m plus 1") << true;
    QTest::newRow("unknown") << QStringLiteral("No Such Family 7f3a") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestFonts::hasFamily()
{
    QFETCH(QString, family);
    QFETCH(bool, installed);
    QCOMPARE(SystemFonts::hasFamily(family), installed);
    // What fontconfig has, Qt's database has by the same name: asked for, it needs no stand-in.
    if (installed)
        QVERIFY(QFontDatabase().hasFamily(family));
}

void TestFonts::hasFamilyAgreesWithQt()
{
    // Qt names a family that several foundries make "Family [foundry]"; the plain names are
    // the ones a font is asked for by. Qt also lists its names for the generic families,
    // which no font carries.
    const QStringList generic = {QStringLiteral("Serif"), QStringLiteral("Sans Serif"),
                                 QStringLiteral("Monospace")};
    int checked = 0;
    for (const QString &family : QFontDatabase().families()) {
        if (family.contains(QLatin1Char('[')) || generic.contains(family))
            continue;
        ++checked;
        QVERIFY2(SystemFonts::hasFamily(family), qPrintable(family));
    }
    QVERIFY(checked > 0);
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"

#include "desktop/fonts/FontDatabaseLoader.h"
#include "desktop/fonts/SystemFonts.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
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

    // Straight away, while the thread may still be reading: the query waits for all of it.
    const QStringList families = QFontDatabase().families();
    QVERIFY(families.contains(QStringLiteral("M PLUS 1")));

    // Text drawn meanwhile on this thread comes out in the font asked for.
    QFont font(QStringLiteral("M PLUS 1"));
    font.setPixelSize(20);
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("M PLUS 1"));
    QImage image(120, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Recall 受信"));
    }
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixel(x, y) != qRgb(255, 255, 255);
    QVERIFY(inked > 50);

    loader->wait();
    QCOMPARE(QFontDatabase().families(), families);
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
    QTest::newRow("without spaces") << QStringLiteral("MPLUS1") << true;
    QTest::newRow("the old name") << QStringLiteral("M+ 1c regular") << false;
    QTest::newRow("unknown") << QStringLiteral("No Such Family 7f3a") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("not Latin") << QStringLiteral("夜想曲") << false;
}

void TestFonts::hasFamily()
{
    QFETCH(QString, family);
    QFETCH(bool, installed);
    QCOMPARE(SystemFonts::hasFamily(family), installed);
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

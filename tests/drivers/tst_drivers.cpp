#include "drivers/UsbDriverFactory.h"
#include "usb/IUsbBulkDriver.h"

#include <QStandardPaths>
#include <QTest>

// Which instruments a program can talk to.
class TestDrivers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void usbDriverPutsTheVirtualInstrumentLast();
};

void TestDrivers::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestDrivers::usbDriverPutsTheVirtualInstrumentLast()
{
    // The system's instruments first, the virtual one last; a folder that cannot be used is
    // refused with a reason.
    QString error;
    auto driver = createUsbDriver({true, QString()}, &error);
    QVERIFY(driver);
    QVector<UsbDeviceDescriptor> list;
    QVERIFY(driver->getDeviceList(&list));
    QVERIFY(!list.isEmpty());
    QCOMPARE(list.last().name, QStringLiteral("VESPERA"));
    QVERIFY(!createUsbDriver({true, QStringLiteral("/nonexistent/folder")}, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestDrivers)
#include "tst_drivers.moc"

/*
 * Qt Test suite for the program's custom widgets: the button, text label, message panel and
 * horizontal scroll bar, plus the Picture lookup of stored images. Most tests build a widget, set
 * its state, render it through WidgetPixels::painted and compare chosen pixels or geometry with
 * hand-worked values. Data-driven tests pair an X_data slot, which fills named columns row by row,
 * with an X slot that QFETCHes one row per run. initTestCase runs before every other slot and
 * calls ImageResources::registerImages once before any test reads pictures from ":/images/".
 */
#include "app/ImageResources.h"
#include "tests/support/WidgetPixels.h"
#include "views/DaisyButton.h"
#include "views/HorizontalScrollBar.h"
#include "views/HorizontalScrollBarButton.h"
#include "views/MessageView.h"
#include "views/Picture.h"
#include "views/TextLabel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QtMath>

namespace {

// A double-resolution picture of one colour, so the painted button tells which was drawn.
QPixmap solid(const QColor &color, const QSize &size = QSize(192, 84))
{
    // The default 192 by 84 is twice the 96 by 42 button that daisyPixmapChoice paints these into.
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

// The rightmost column holding a pixel of the label's text colour.
int rightmostTextColumn(const QImage &image)
{
    // Columns are scanned right to left, each top to bottom, so the first pixel with nonzero alpha
    // lies in the rightmost inked column; this relies on a transparent background, and an image
    // with no such pixel gives -1.
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 0)
                return x;
    return -1;
}

} // namespace

// QTest runs the private slots in declaration order, calling initTestCase first and running each X
// once for every row that X_data adds.
class TestViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void daisyPixmapChoice_data();
    void daisyPixmapChoice();
    void daisyColourButtons_data();
    void daisyColourButtons();
    void daisyWithoutPictures();
    void daisyShowsEachStatesPicture_data();
    void daisyShowsEachStatesPicture();
    void picturesFollowTheScreenRatio();
    void daisyComesBackUnpressed();
    void buttonKeys_data();
    void buttonKeys();
    void daisyFontStyle();
    void buttonPicturesExist_data();
    void buttonPicturesExist();
    void labelBackground();
    void labelMargin_data();
    void labelMargin();
    void messageFitsLongWords_data();
    void messageFitsLongWords();

    void scrollBarGeometry_data();
    void scrollBarGeometry();
    void scrollBarMouse();
    void scrollBarWithoutRange();
};

void TestViews::initTestCase()
{
    // Test mode points QStandardPaths at test-only locations, so nothing the widgets save lands in
    // the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    ImageResources::registerImages();
}

void TestViews::daisyPixmapChoice_data()
{
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QColor>("shown");
    // Four distinct colours, passed to setPixmaps in this order, let one pixel tell which state's
    // picture was drawn.
    const QColor normal(10, 200, 10), pressed(200, 10, 10), off(10, 10, 200), offPressed(200, 200, 10);
    // A non-checkable button shows the normal and pressed pictures; a checked one shows the same
    // two, and only an unchecked checkable button switches to the off pair.
    QTest::newRow("plain") << false << false << false << normal;
    QTest::newRow("plain, down") << false << false << true << pressed;
    QTest::newRow("checked") << true << true << false << normal;
    QTest::newRow("checked, down") << true << true << true << pressed;
    QTest::newRow("unchecked") << true << false << false << off;
    QTest::newRow("unchecked, down") << true << false << true << offPressed;
}

void TestViews::daisyPixmapChoice()
{
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    QFETCH(bool, down);
    QFETCH(QColor, shown);
    DaisyButton button(nullptr, DaisyButton::PixmapStyle);
    button.resize(96, 42);
    button.setCheckable(checkable);
    button.setChecked(checked);
    button.setPixmaps(solid(QColor(10, 200, 10)), solid(QColor(200, 10, 10)), solid(QColor(10, 10, 200)),
                      solid(QColor(200, 200, 10)));
    button.setDown(down);
    const QImage image = WidgetPixels::painted(&button);
    // The picture covers the button at twice its resolution.
    QCOMPARE(image.pixelColor(1, 1), shown);
    // (95, 41) is the bottom-right pixel of the 96 by 42 button, so the picture reaches both
    // corners.
    QCOMPARE(image.pixelColor(95, 41), shown);
    QCOMPARE(button.focusPolicy(), Qt::TabFocus); // Tab reaches it, a click does not take the focus
}

void TestViews::daisyColourButtons_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QColor>("fill");
    // The style arrives as an int and is cast back with DaisyButton::Style; 1 is grey and 2 red
    // here.
    QTest::newRow("grey") << 1 << false << QColor(155, 155, 155);
    // Pressing lightens each channel by 6, so grey 155 becomes 161.
    QTest::newRow("grey, down") << 1 << true << QColor(155 + 6, 155 + 6, 155 + 6);
    QTest::newRow("red") << 2 << false << QColor(219, 99, 100);
}

void TestViews::daisyColourButtons()
{
    QFETCH(int, style);
    QFETCH(bool, down);
    QFETCH(QColor, fill);
    DaisyButton button(nullptr, DaisyButton::Style(style));
    button.resize(94, 40);
    button.setText(QStringLiteral("OK"));
    button.setDown(down);
    const QImage image = WidgetPixels::painted(&button);
    const QColor inside = image.pixelColor(5, 5);
    // A tolerance of 1 per channel absorbs rounding in the blended fill; on failure the colour
    // found is printed.
    QVERIFY2(qAbs(inside.red() - fill.red()) <= 1 && qAbs(inside.green() - fill.green()) <= 1 &&
                 qAbs(inside.blue() - fill.blue()) <= 1,
             qPrintable(inside.name()));
    // The outline, faintly lighter under the veil of a pressed button.
    const QColor outline = image.pixelColor(0, 20);
    // The left edge (0, 20), right edge (93, 20) and bottom edge (47, 39) must have a red channel
    // of 0 when up and at most 16 when pressed.
    QVERIFY2(outline.red() <= (down ? 16 : 0), qPrintable(outline.name()));
    QVERIFY2(image.pixelColor(93, 20).red() <= (down ? 16 : 0), qPrintable(image.pixelColor(93, 20).name()));
    QVERIFY2(image.pixelColor(47, 39).red() <= (down ? 16 : 0), qPrintable(image.pixelColor(47, 39).name()));
    // The text in the style's colour.
    const QColor text = style == 1 ? QColor(59, 59, 59) : QColor(255, 255, 255);
    // For a pressed button found stays false and the check below passes on down alone; otherwise
    // the scan stops at the first pixel that exactly matches the style's text colour.
    bool found = false;
    for (int y = 0; y < 40 && !found; ++y)
        for (int x = 0; x < 94 && !found; ++x)
            found = !down && image.pixelColor(x, y) == text;
    QVERIFY(found || down);
}

void TestViews::daisyWithoutPictures()
{
    DaisyButton pixmapStyle(nullptr, DaisyButton::PixmapStyle);
    pixmapStyle.resize(96, 42);
    pixmapStyle.setText(QStringLiteral("Name"));
    // A pixmap-style button with no pictures paints nothing at all, not even its text.
    QVERIFY(WidgetPixels::allTransparent(WidgetPixels::painted(&pixmapStyle)));
}

void TestViews::daisyShowsEachStatesPicture_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QString>("picture");
    // Each row names the resource for its state: "_press" for down, "_off" for unchecked.
    QTest::newRow("on") << true << false << QStringLiteral("button_96x42");
    QTest::newRow("on, down") << true << true << QStringLiteral("button_96x42_press");
    QTest::newRow("off") << false << false << QStringLiteral("button_96x42_off");
    QTest::newRow("off, down") << false << true << QStringLiteral("button_96x42_off_press");
}

// The program's pictures, read when first shown: at a ratio of 1 the halved picture of the
// state, drawn 1:1.
void TestViews::daisyShowsEachStatesPicture()
{
    QFETCH(bool, checked);
    QFETCH(bool, down);
    QFETCH(QString, picture);
    DaisyButton button(nullptr, DaisyButton::PixmapStyle);
    button.resize(96, 42);
    button.setCheckable(true);
    button.setPictures(QStringLiteral("button_96x42"));
    button.setChecked(checked);
    button.setDown(down);
    const QImage shown = WidgetPixels::painted(&button);
    const QImage expected =
        QImage(QStringLiteral(":/images/%1_1x.png").arg(picture)).convertToFormat(QImage::Format_ARGB32);
    // The _1x picture must be exactly the button's 96 by 42, so it is drawn pixel for pixel.
    QCOMPARE(expected.size(), button.size());
    // Both corners, the centre and one lower-left point are sampled.
    for (const QPoint &p : {QPoint(0, 0), QPoint(48, 21), QPoint(10, 30), QPoint(95, 41)})
        QCOMPARE(shown.pixel(p), expected.pixel(p));
}

void TestViews::picturesFollowTheScreenRatio()
{
    // At ratio 1 the halved picture is returned: 24 by 24, tagged ratio 1.
    const QPixmap one = Picture::pixmap(QStringLiteral("icon_drag"), 1.0);
    QCOMPARE(one.size(), QSize(24, 24));
    QCOMPARE(one.devicePixelRatio(), 1.0);
    // Any larger ratio draws from the full picture, scaled where the ratio is not 2.
    for (const qreal ratio : {1.25, 2.0, 3.0}) {
        // Ratios 1.25, 2 and 3 all yield the 48 by 48 picture tagged ratio 2.
        const QPixmap pixmap = Picture::pixmap(QStringLiteral("icon_drag"), ratio);
        QCOMPARE(pixmap.size(), QSize(48, 48));
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
        // A pixmap fits the ratio it was made for and not ratio 1; a null pixmap fits nothing.
        QVERIFY(Picture::fits(pixmap, ratio));
        QVERIFY(!Picture::fits(pixmap, 1.0));
    }
    QVERIFY(Picture::fits(one, 1.0));
    QVERIFY(!Picture::fits(QPixmap(), 1.0));

    // A picture for one screen: its own pixels there, and its place in the window's pixels.
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        // forScreen reports the place through the pointer; it is the same (594, 6) at every ratio.
        QPointF place;
        const QPixmap mark = Picture::forScreen(QStringLiteral("background_mark"), ratio, &place);
        QCOMPARE(place, QPointF(594, 6));
        // Size is the logical size times the ratio, rounded up: at 1.5, 36 by 30 becomes 54 by 45
        // and the column's 480 rows become 720.
        QCOMPARE(mark.size(), QSize(qCeil(36 * ratio), qCeil(30 * ratio)));
        QCOMPARE(mark.devicePixelRatio(), ratio);
        QCOMPARE(Picture::forScreen(QStringLiteral("background_column"), ratio).size(),
                 QSize(1, qCeil(480 * ratio)));
    }
}

void TestViews::daisyComesBackUnpressed()
{
    // The button is a child of a shown window so that hiding and showing it are real visibility
    // changes.
    QWidget window;
    DaisyButton *button = new DaisyButton(&window, DaisyButton::GreyStyle);
    window.show();
    button->setDown(true);
    button->hide();
    button->show();
    // A button hidden while down is no longer down when shown again.
    QVERIFY(!button->isDown());
}

void TestViews::buttonKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("presses");
    // Key and modifiers are stored as ints and cast back to Qt::Key and Qt::KeyboardModifiers
    // before the click.
    QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
    QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    // X11 reports the keypad's Enter with the keypad modifier.
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
    QTest::newRow("ctrl+return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
    QTest::newRow("a letter") << int(Qt::Key_A) << int(Qt::NoModifier) << false;
}

void TestViews::buttonKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, presses);
    QWidget window;
    DaisyButton *button = new DaisyButton(&window, DaisyButton::GreyStyle);
    window.show();
    // Waiting for exposure lets setFocus take effect, so the key events reach the button.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    button->setFocus();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (presses) {
        // Up to ten seconds are allowed, since the click may land after an animation.
        QTRY_COMPARE_WITH_TIMEOUT(clicked.count(), 1, 10000);
    } else {
        QTest::qWait(200); // an animated click would have landed by now
        QCOMPARE(clicked.count(), 0);
    }
}

void TestViews::daisyFontStyle()
{
    DaisyButton button(nullptr, DaisyButton::RedStyle);
    // The first argument sets bold and the second the pixel size.
    button.setFontStyle(true, 19);
    QCOMPARE(button.font().weight(), int(QFont::Bold));
    QCOMPARE(button.font().pixelSize(), 19);
    button.setFontStyle(false, 14);
    QCOMPARE(button.font().weight(), int(QFont::Normal));

    TextLabel label(nullptr);
    // With the third argument true, the label's font carries NoSubpixelAntialias in its style
    // strategy.
    label.setFontStyle(false, 28, true);
    QCOMPARE(label.font().pixelSize(), 28);
    QCOMPARE(label.font().styleStrategy() & QFont::NoSubpixelAntialias, QFont::NoSubpixelAntialias);
}

void TestViews::buttonPicturesExist_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    // Each name with the stored picture's size in pixels.
    const QList<QPair<const char *, QSize>> pictures{
        {"button_96x42", {192, 84}},     {"button_96x42_press", {192, 84}},
        {"button_96x42_off", {192, 84}}, {"button_96x42_off_press", {192, 84}},
        {"button_114x68", {228, 136}},   {"button_114x68_press", {228, 136}},
        {"button_158x61", {316, 122}},   {"button_158x61_press", {316, 122}},
        {"background_column", {1, 960}}, {"background_mark", {72, 60}},
        {"icon_computer", {96, 96}},     {"icon_device", {96, 96}},
        {"icon_drag", {48, 48}},
    };
    // Each at twice its size in the window, and halved for a screen of ratio 1.
    for (const auto &picture : pictures) {
        const QString name = QString::fromLatin1(picture.first);
        QTest::newRow(picture.first) << name << picture.second;
        // QSize division rounds, so background_column's 1 by 960 expects 1 by 480 and icon_drag's
        // 48 by 48 expects 24 by 24.
        QTest::newRow(qPrintable(name + QStringLiteral("_1x")))
            << name + QStringLiteral("_1x") << picture.second / 2;
    }
}

void TestViews::buttonPicturesExist()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    // A missing resource gives a null 0 by 0 image, which fails the comparison.
    const QImage image(QStringLiteral(":/images/%1.png").arg(name));
    QCOMPARE(image.size(), size);
}

void TestViews::labelBackground()
{
    TextLabel label(nullptr);
    label.resize(100, 24);
    // By default the background is fully transparent and the text black, so an empty label paints
    // no pixel.
    QCOMPARE(label.backgroundColor(), QColor(0, 0, 0, 0));
    QCOMPARE(label.textColor(), QColor(Qt::black));
    QVERIFY(WidgetPixels::allTransparent(WidgetPixels::painted(&label)));

    label.setBackgroundColor(QColor(49, 52, 49));
    label.setTextColor(Qt::white);
    label.setText(QStringLiteral("Sort"));
    const QImage image = WidgetPixels::painted(&label);
    // The top-right corner (99, 0) lies away from the text, so it shows that the fill covers the
    // whole label.
    QCOMPARE(image.pixelColor(99, 0), QColor(49, 52, 49));
}

void TestViews::labelMargin_data()
{
    QTest::addColumn<int>("margin");
    QTest::newRow("no margin") << 0;
    QTest::newRow("margin 8") << 8;
}

void TestViews::labelMargin()
{
    QFETCH(int, margin);
    TextLabel label(nullptr);
    label.resize(200, 24);
    label.setTextColor(Qt::white);
    label.setMargin(margin);
    label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The four narrow glyphs end in a vertical stroke, so the rightmost inked column marks the
    // text's end.
    label.setText(QStringLiteral("IIII"));
    const int right = rightmostTextColumn(WidgetPixels::painted(&label));
    // The text ends just before the margin, whatever the font's side bearing.
    QVERIFY2(right <= 199 - margin && right >= 199 - margin - 3, qPrintable(QString::number(right)));
}

void TestViews::messageFitsLongWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("keptWhole");
    QTest::addColumn<QString>("cut");

    // The spaces are removed so the path is one word that cannot be broken.
    const QString path =
        QStringLiteral("/media/usb/Performances/Live Sets/2026/Autumn/An-Extremely-Long-Name.QLB")
            .remove(QLatin1Char(' '));
    // Japanese has no spaces: its lines break between characters, so no part of it is cut.
    const QString japanese =
        QStringLiteral("楽器からの応答が途中で途切れました。ケーブルを確認して、もう一度受信してください。");
    // An ordinary sentence wraps at spaces and comes back unchanged.
    QTest::newRow("English sentence")
        << QStringLiteral("The instrument's answer broke off. Check the cable and receive again.")
        << QStringList{} << QString();
    QTest::newRow("Japanese sentence") << japanese << QStringList{japanese} << QString();
    // The line break keeps the heading on its own line, whole, while the path is shortened.
    QTest::newRow("long path") << QStringLiteral("File load error.\n") + path
                               << QStringList{QStringLiteral("File load error.")} << path;
    // The Japanese brackets and sentence around the path stay whole; only the path is shortened.
    QTest::newRow("long path in Japanese")
        << QStringLiteral("「") + path + QStringLiteral("」を読み込めません。")
        << QStringList{QStringLiteral("「"), QStringLiteral("」を読み込めません。")} << path;
}

// A word too wide for the panel loses its middle; text that can break between its characters
// is left whole.
void TestViews::messageFitsLongWords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, keptWhole);
    QFETCH(QString, cut);

    MessageView view(nullptr);
    view.showMessage(MessageView::Error, text, QString(), QStringLiteral("OK"));
    const QString shown = view.text();
    for (const QString &part : keptWhole)
        QVERIFY2(shown.contains(part), qPrintable(shown));
    // An empty cut means the text must be shown unchanged, with no accessible description.
    if (cut.isEmpty()) {
        QCOMPARE(shown, text);
        QVERIFY(view.accessibleDescription().isEmpty());
    } else {
        // A shortened text no longer holds the whole path, but does hold the ellipsis U+2026.
        QVERIFY2(!shown.contains(cut) && shown.contains(QChar(0x2026)), qPrintable(shown));
        // The path's first and last six characters survive, and the accessible description carries
        // the full original text.
        QVERIFY(shown.contains(cut.left(6)) && shown.contains(cut.right(6)));
        QCOMPARE(view.accessibleDescription(), text);
    }
}

void TestViews::scrollBarGeometry_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("pageStep");
    QTest::addColumn<int>("value");
    QTest::addColumn<QRectF>("handle");

    // A 620 by 18 bar: the groove runs from 28 to 592, 564 long.
    QTest::newRow("start") << 0 << 564 << 564 << 0 << QRectF(28, 3, 282, 12);
    // At the maximum the handle ends at the groove's end: 592 − 282 = 310.
    QTest::newRow("end") << 0 << 564 << 564 << 564 << QRectF(310, 3, 282, 12);
    // Width 564 × 564 / 1692 = 188, leaving 376 free; half the range moves it 188 from 28.
    QTest::newRow("middle") << 0 << 1128 << 564 << 564 << QRectF(28 + 376.0 / 2, 3, 188, 12);
    // Relative to the minimum the value is 282 of 564, half, so it sits 141 past 28.
    QTest::newRow("offset range") << 100 << 664 << 564 << 382 << QRectF(28 + 282.0 / 2, 3, 282, 12);
    // With minimum equal to maximum the handle has zero width at x 0.
    QTest::newRow("nothing to scroll") << 0 << 0 << 564 << 0 << QRectF(0, 3, 0, 12);
}

void TestViews::scrollBarGeometry()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, pageStep);
    QFETCH(int, value);
    QFETCH(QRectF, handle);
    HorizontalScrollBar bar(nullptr);
    bar.resize(620, 18);
    bar.show();
    bar.setRange(minimum, maximum);
    bar.setPageStep(pageStep);
    bar.setValue(value);
    const QRectF actual = bar.handleGeometry();
    // x and width may be fractional, so they are compared within 0.01; y and height must be
    // exactly 3 and 12.
    QVERIFY2(qAbs(actual.x() - handle.x()) < 0.01 && qAbs(actual.width() - handle.width()) < 0.01 &&
                 actual.y() == handle.y() && actual.height() == handle.height(),
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(actual.x())
                            .arg(actual.y())
                            .arg(actual.width())
                            .arg(actual.height())));
    // The arrow buttons take 28 pixels at each end, which is why the groove runs from 28 to 592.
    QCOMPARE(bar.leftButton()->geometry(), QRect(0, 0, 28, 18));
    QCOMPARE(bar.rightButton()->geometry(), QRect(592, 0, 28, 18));

    if (handle.width() > 0) {
        // For the start row: left 28, right 310, centre 169; probes at 27, 169 and 311 must give
        // SubPage, Slider and AddPage.
        const int left = int(handle.left());
        const int right = int(handle.right());
        QCOMPARE(bar.hitTest(QPoint(left - 1, 9)),
                 left - 1 < handle.left() ? QStyle::SC_ScrollBarSubPage : QStyle::SC_ScrollBarSlider);
        QCOMPARE(bar.hitTest(QPoint(int(handle.center().x()), 9)), QStyle::SC_ScrollBarSlider);
        QCOMPARE(bar.hitTest(QPoint(right + 1, 9)), QStyle::SC_ScrollBarAddPage);
    } else {
        // With an empty handle, a click in the groove counts as the add-page area.
        QCOMPARE(bar.hitTest(QPoint(300, 9)), QStyle::SC_ScrollBarAddPage);
    }

    // The handle is painted where the geometry says, in its colour on the bar's background.
    const QImage image = WidgetPixels::painted(&bar);
    // (300, 1) is above the handle, whose rows are 3 to 14, so it shows the bar's background.
    QCOMPARE(image.pixelColor(300, 1), QColor(37, 37, 37));
    if (handle.width() > 0)
        QCOMPARE(image.pixelColor(int(handle.center().x()), 9), QColor(138, 138, 138));
    else
        QCOMPARE(image.pixelColor(300, 9), QColor(37, 37, 37));
}

void TestViews::scrollBarMouse()
{
    QWidget window;
    HorizontalScrollBar *bar = new HorizontalScrollBar(&window);
    // With range 0 to 1128 and page 564 the handle is 188 wide, spanning 28 to 216 at value 0.
    bar->setGeometry(0, 0, 620, 18);
    bar->setRange(0, 1128);
    bar->setPageStep(564);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Right of the handle pages right; left of it pages back.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(500, 9));
    // A click at 500 is right of the handle and adds one page; the handle then spans 216 to 404,
    // so a click at 60 pages back to 0.
    QCOMPARE(bar->value(), 564);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(60, 9));
    QCOMPARE(bar->value(), 0);

    // Dragging the handle by a quarter of the free groove scrolls a quarter of the range.
    const QPoint grip = bar->handleGeometry().center().toPoint();
    // From value 0 the grip is the handle's centre, x 122.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grip);
    // The move event is sent directly with the left button held, so the bar sees a drag; 94 pixels
    // is a quarter of the 376 free pixels.
    QMouseEvent move(QEvent::MouseMove, grip + QPoint(94, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, grip + QPoint(94, 0));
    // A quarter of 1128 is 282; 4 units of slack absorb rounding from pixels to values.
    QVERIFY2(qAbs(bar->value() - 282) <= 4, qPrintable(QString::number(bar->value())));

    // The arrows page too.
    bar->setValue(0);
    // An arrow click moves by the whole page step of 564.
    QTest::mouseClick(bar->rightButton(), Qt::LeftButton);
    QCOMPARE(bar->value(), 564);
    QTest::mouseClick(bar->leftButton(), Qt::LeftButton);
    QCOMPARE(bar->value(), 0);
}

void TestViews::scrollBarWithoutRange()
{
    HorizontalScrollBar bar(nullptr);
    bar.resize(620, 18);
    bar.show();
    bar.setRange(0, 0);
    bar.setPageStep(564);
    // With no range the handle has zero width, and neither arrow nor groove click moves the value
    // off 0.
    QCOMPARE(bar.handleGeometry().width(), 0.0);
    QTest::mouseClick(bar.rightButton(), Qt::LeftButton);
    QCOMPARE(bar.value(), 0);
    QTest::mouseClick(bar.leftButton(), Qt::LeftButton);
    QCOMPARE(bar.value(), 0);
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(300, 9));
    QCOMPARE(bar.value(), 0);
    // A disabled arrow paints nothing; an enabled one its arrow.
    QVERIFY(WidgetPixels::countColor(WidgetPixels::painted(bar.leftButton()), QColor(138, 138, 138)) > 10);
    // An enabled arrow paints more than 10 pixels in the handle's grey 138.
    bar.leftButton()->setEnabled(false);
    QVERIFY(WidgetPixels::allTransparent(WidgetPixels::painted(bar.leftButton())));
}

// QTEST_MAIN creates the QApplication and runs every slot; the moc include is needed because the
// Q_OBJECT class is defined in this file.
QTEST_MAIN(TestViews)
#include "tst_views.moc"

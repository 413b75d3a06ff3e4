/*
 * Builds the Settings page (instrument chooser, firmware line, a red status message, back-up and
 * restore buttons, version and notice footer) and keeps it in step with the model as one of its
 * assistants. A choice in the selector calls selectDevice directly, with m_selectionInProgress set
 * so that a deviceSelected callback during that call leaves the list alone. Connection-state
 * callbacks show or hide the message, enable the transfer buttons and set the selector's
 * always-notify mode. The firmware refresh is deferred through the event loop, and each window
 * activation schedules one repaint through a zero timer.
 */
#include "views/SettingsView.h"

#include "model/ModelMemAPI.h"
#include "views/DaisyButton.h"
#include "views/DeviceSelector.h"
#include "views/TextLabel.h"
#include "views/ViewStyle.h"

#include <QEvent>
#include <QPixmap>
#include <QTimerEvent>

namespace {
// Centred on the 640-pixel page: (640 - 344) / 2 = 148, the left edge shared by the message and
// Back Up; Restore's right edge, 334 + 158 = 492, matches the selector's.
const QRect kSelectorGeometry((640 - 344) / 2, 82, 344, 32);
const QRect kFirmwareCaptionGeometry(158, 157, 210, 32);
const QRect kFirmwareValueGeometry(368, 157, 124, 32);
const QRect kMessageGeometry(148, 226, 344, 32);
// Below the device chooser and its message, in the song page's button style.
const QRect kBackUpGeometry(148, 264, 158, 61);
const QRect kRestoreGeometry(334, 264, 158, 61);
constexpr int kButtonPixelSize = 15;
const QRect kVersionGeometry(0, 330, 640, 18);
const QRect kNoticeGeometry(0, 348, 640, 18);
constexpr int kValueMargin = 8;
constexpr int kFooterMargin = 10;
constexpr int kPixelSize = 19;
constexpr int kFooterPixelSize = 13;
const QColor kWhite(Qt::white);
const QColor kBlack(Qt::black);
const QColor kRed(Qt::red);

TextLabel *makeLabel(QWidget *parent, const QRect &geometry, Qt::Alignment alignment, const QColor &textColor,
                     int pixelSize)
{
    TextLabel *label = new TextLabel(parent);
    label->setGeometry(geometry);
    label->setAlignment(alignment);
    label->setTextColor(textColor);
    label->setFontStyle(false, pixelSize, false);
    return label;
}
} // namespace

SettingsView::SettingsView(QWidget *parent, ModelMemAPI *model, void *host, QWidget *popupParent)
    : QWidget(parent), ModelMemAPIAssistant(model), m_host(host)
{
    setGeometry(ViewStyle::kPageRect);

    m_deviceSelector = new DeviceSelector(this, popupParent);
    m_deviceSelector->setGeometry(kSelectorGeometry);
    m_firmwareCaption =
        makeLabel(this, kFirmwareCaptionGeometry, Qt::AlignLeft | Qt::AlignVCenter, kWhite, kPixelSize);
    m_firmwareCaption->setText(SettingsView::tr("Firmware Version"));
    m_firmwareValue =
        makeLabel(this, kFirmwareValueGeometry, Qt::AlignRight | Qt::AlignVCenter, kWhite, kPixelSize);
    m_firmwareValue->setMargin(kValueMargin);
    m_firmwareValue->setBackgroundColor(kBlack);
    m_messageLabel = makeLabel(this, kMessageGeometry, Qt::AlignCenter, kRed, kPixelSize);
    m_messageLabel->hide();
    // Both transfer buttons share the 158x61 picture set, the font size and a tool tip.
    const auto makeButton = [this](const QRect &geometry, const QString &text, const QString &tip) {
        DaisyButton *button = new DaisyButton(this, DaisyButton::PixmapStyle);
        button->setGeometry(geometry);
        button->setText(text);
        button->setToolTip(tip);
        button->setFontStyle(false, kButtonPixelSize);
        button->setPictures(QStringLiteral("button_158x61"));
        return button;
    };
    m_backUpButton = makeButton(kBackUpGeometry, SettingsView::tr("Back Up..."),
                                SettingsView::tr("Back up the performance and every song into a folder"));
    m_restoreButton = makeButton(kRestoreGeometry, SettingsView::tr("Restore..."),
                                 SettingsView::tr("Send a backed-up performance back to the instrument"));
    connect(m_backUpButton, &QPushButton::clicked, this, &SettingsView::backUpRequested);
    connect(m_restoreButton, &QPushButton::clicked, this, &SettingsView::restoreRequested);
    // Tab goes from the selector to Back Up, then Restore.
    setTabOrder(m_deviceSelector, m_backUpButton);
    setTabOrder(m_backUpButton, m_restoreButton);
    TextLabel *version =
        makeLabel(this, kVersionGeometry, Qt::AlignRight | Qt::AlignVCenter, kWhite, kFooterPixelSize);
    version->setMargin(kFooterMargin);
    // QUORVANE_VERSION must expand to a string literal, as it is joined to the text at compile
    // time.
    version->setText(QStringLiteral("Quorvane " QUORVANE_VERSION));
    TextLabel *notice =
        makeLabel(this, kNoticeGeometry, Qt::AlignRight | Qt::AlignVCenter, kWhite, kFooterPixelSize);
    notice->setMargin(kFooterMargin);
    notice->setText(legalNotice());

    // Registered only once every widget exists, so the callbacks find them built; the first fill
    // from the model's state follows.
    model->addAssistant(this);
    refreshFirmwareValue();
    const int state = model->connectionState();
    showMessageFor(state);
    enableTransferButtons(state);
    m_deviceSelector->setAlwaysNotify(state != kOnline);
    // Direct, so selectDevice runs inside the selector's signal, before the emit returns.
    connect(m_deviceSelector, &DeviceSelector::selectionChanged, this, &SettingsView::deviceSelectionChanged,
            Qt::DirectConnection);
    // The open list covers the firmware line but for a strip of its black box: the line
    // steps aside while the list is open.
    connect(m_deviceSelector, &DeviceSelector::listShown, this, [this](bool shown) {
        // The caption and value are hidden and shown together, following the list.
        m_firmwareCaption->setVisible(!shown);
        m_firmwareValue->setVisible(!shown);
    });
}

SettingsView::~SettingsView()
{
    model()->removeAssistant(this);
}

QString SettingsView::legalNotice()
{
    // A bullet: the program's font sets a middle dot flush against the word after it.
    return SettingsView::tr("\u00A9 The Quorvane developers \u2022 GPL-3.0-or-later");
}

void SettingsView::reloadSelector()
{
    const QStringList names = model()->deviceNames();
    const int index = model()->currentDeviceIndex();
    // The model's name for no instrument is also a saved value; the user reads it in their
    // language.
    const auto shownName = [](const QString &name) {
        // Only the model's no-device name is translated; instrument names are shown as the model
        // gives them.
        return name == ModelMemAPI::noDeviceName() ? tr("No Assign") : name;
    };
    QStringList shown;
    for (const QString &name : names)
        shown << shownName(name);
    m_deviceSelector->setItems(shown, index);
    // The chosen instrument went away (unplugged): its name stays in the box, dimmed, instead
    // of an empty box, until another is chosen.
    const QString chosen = model()->getStrCurrent(kDeviceName);
    // Absent only when the index points at no entry and the saved name is not listed: e.g. index
    // -1 with saved "X" not among the names shows "X" dimmed; if "X" is listed, no absent text is
    // set.
    const bool absent = (index < 0 || index >= names.size()) && !names.contains(chosen);
    m_deviceSelector->setAbsentText(absent ? shownName(chosen) : QString());
}

void SettingsView::showMessageFor(int connectionState)
{
    // The message is shown only while the state is kNotReady.
    if (connectionState != kNotReady) {
        m_messageLabel->hide();
        return;
    }
    m_messageLabel->setText(ModelParameters::resultMessage(model()->statusMessageResult()));
    m_messageLabel->show();
}

void SettingsView::refreshFirmwareValue()
{
    const QString text = model()->firmwareVersionString();
    // Blank when there is no version text or no instrument is chosen (index below 0).
    m_firmwareValue->setText(text.isEmpty() || model()->currentDeviceIndex() < 0 ? QString() : text);
}

void SettingsView::deviceSelectionChanged(int index)
{
    // A negative index (nothing chosen) selects nothing in the model.
    if (index < 0)
        return;
    // Set only for the length of the call, so deviceSelected can tell a selection made from this
    // page.
    m_selectionInProgress = true;
    model()->selectDevice(index);
    m_selectionInProgress = false;
}

void SettingsView::enableTransferButtons(int connectionState)
{
    m_backUpButton->setEnabled(connectionState == kOnline);
    m_restoreButton->setEnabled(connectionState == kOnline);
}

void SettingsView::connectionStateChanged(int state)
{
    showMessageFor(state);
    enableTransferButtons(state);
    m_deviceSelector->setAlwaysNotify(state != kOnline);
}

void SettingsView::statusMessageResultChanged(int)
{
    showMessageFor(model()->connectionState());
}

void SettingsView::firmwareVersionChanged(const QString &)
{
    // Asking for the chosen device takes the link's lock, which must not be taken while the
    // store's lock is held for this notification.
    QMetaObject::invokeMethod(this, &SettingsView::refreshFirmwareValue, Qt::QueuedConnection);
}

void SettingsView::deviceListChanged()
{
    // The list is closed before its items are replaced.
    m_deviceSelector->showList(false);
    reloadSelector();
    refreshFirmwareValue();
}

void SettingsView::deviceSelected()
{
    // A selection made from this page leaves the list as the selector has it; one made elsewhere
    // closes it.
    if (!m_selectionInProgress)
        m_deviceSelector->showList(false);
    reloadSelector();
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Reloaded on every show, so the list reflects the model even if it changed while the page was
    // hidden.
    reloadSelector();
    // The page's one control has the keyboard: Space opens the list.
    m_deviceSelector->setFocus(Qt::OtherFocusReason);
}

bool SettingsView::event(QEvent *event)
{
    // The window's activation reaches a child widget as WindowActivate (ActivationChange goes
    // to the top-level window only).
    if (event->type() == QEvent::WindowActivate && m_repaintTimer == 0)
        m_repaintTimer = startTimer(0);
    return QWidget::event(event);
}

void SettingsView::timerEvent(QTimerEvent *event)
{
    // Timers other than the repaint timer go to the base class.
    if (event->timerId() != m_repaintTimer) {
        QWidget::timerEvent(event);
        return;
    }
    // Killed on its first tick, so each scheduled repaint happens once and a later activation can
    // start a new timer.
    killTimer(m_repaintTimer);
    m_repaintTimer = 0;
    update();
}

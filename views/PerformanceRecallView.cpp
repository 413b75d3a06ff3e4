/*
 * Builds the Recall page from fixed-geometry labels and buttons and keeps them in step with the
 * model, which the constructor registers this view with as an assistant. Clicks go to the
 * communication manager (send, or request the instrument's performance) or write the Auto Sync
 * parameter. The overridden callbacks re-read the current performance summary and refresh the
 * name, the "Received at" line, the date with its edit mark, and which buttons are enabled.
 * Registration in the constructor is paired with removal in the destructor.
 */
#include "views/PerformanceRecallView.h"

#include "model/ModelMemAPI.h"
#include "protocol/ModelCommunicationManager.h"
#include "views/AccessibleControl.h"
#include "views/DaisyButton.h"
#include "views/PerformanceSendReceiveButton.h"
#include "views/TextLabel.h"
#include "views/ViewStyle.h"

namespace {
const QColor kBlack(Qt::black);
const QColor kWhite(Qt::white);

const QRect kHeaderGeometry(10, 10, 620, 19);
const QRect kNameGeometry(10, 29, 620, 42);
const QRect kReceivedAtGeometry(10, 74, 310, 24);
const QRect kDateGeometry(320, 74, 310, 24);
const QRect kSendGeometry(223, 137, 194, 74);
const QRect kReceiveGeometry(223, 248, 194, 74);
const QRect kAutoLabelGeometry(534, 301, 96, 19);
const QRect kAutoButtonGeometry(534, 320, 96, 42);
constexpr int kLabelMargin = 6;
constexpr int kAutoLabelMargin = 7;

// Every label here gets white text and an opaque background, and is centred vertically whatever
// horizontal alignment is asked for; noSubpixelAntialias is passed through as the third font-style
// argument.
TextLabel *makeLabel(QWidget *parent, const QRect &geometry, Qt::Alignment alignment, int margin,
                     const QColor &background, int pixelSize, bool noSubpixelAntialias = false)
{
    TextLabel *label = new TextLabel(parent);
    label->setGeometry(geometry);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setMargin(margin);
    label->setBackgroundColor(background);
    label->setTextColor(kWhite);
    label->setFontStyle(false, pixelSize, noSubpixelAntialias);
    return label;
}
} // namespace

PerformanceRecallView::PerformanceRecallView(QWidget *parent, ModelMemAPI *model, MessageView *messageView)
    : QWidget(parent), ModelMemAPIAssistant(model), m_messageView(messageView)
{
    setGeometry(ViewStyle::kPageRect);
    // Paired with removeAssistant in the destructor, so the model stops calling a destroyed view.
    model->addAssistant(this);

    TextLabel *header =
        makeLabel(this, kHeaderGeometry, Qt::AlignLeft, kLabelMargin, ViewStyle::kCaptionGrey, 14);
    header->setText(PerformanceRecallView::tr("Performance Name"));
    m_nameLabel = makeLabel(this, kNameGeometry, Qt::AlignLeft, kLabelMargin, kBlack, 28, true);
    m_receivedAtLabel = makeLabel(this, kReceivedAtGeometry, Qt::AlignLeft, kLabelMargin, kBlack, 16);
    m_dateLabel = makeLabel(this, kDateGeometry, Qt::AlignRight, kLabelMargin, kBlack, 16);

    // true makes this the send button and false the receive button; the flag picks the arrow and
    // the accessible texts.
    m_sendButton = new PerformanceSendReceiveButton(this, true);
    m_sendButton->setGeometry(kSendGeometry);
    connect(m_sendButton, &QPushButton::clicked, this, &PerformanceRecallView::sendButtonClicked);
    m_receiveButton = new PerformanceSendReceiveButton(this, false);
    m_receiveButton->setGeometry(kReceiveGeometry);
    connect(m_receiveButton, &QPushButton::clicked, this, &PerformanceRecallView::receiveButtonClicked);

    TextLabel *autoLabel =
        makeLabel(this, kAutoLabelGeometry, Qt::AlignLeft, kAutoLabelMargin, ViewStyle::kCaptionGrey, 12);
    autoLabel->setText(PerformanceRecallView::tr("Auto Sync"));
    m_autoButton = new DaisyButton(this, DaisyButton::PixmapStyle);
    m_autoButton->setGeometry(kAutoButtonGeometry);
    m_autoButton->setCheckable(true);
    // A switch: a check box to a screen reader, named by its caption.
    AccessibleControl::setRole(m_autoButton, QAccessible::CheckBox);
    m_autoButton->setAccessibleName(tr("Auto Sync"));
    m_autoButton->setFontStyle(false, 16);
    m_autoButton->setPictures(QStringLiteral("button_96x42"));
    // The start shows the switch as it is without writing the parameter.
    const bool on = model->isAutomaticSendReceive();
    m_autoButton->setChecked(on);
    m_autoButton->setText(on ? PerformanceRecallView::tr("ON") : PerformanceRecallView::tr("OFF"));
    // Connected only after the first setChecked, so setting the start state emits no toggled into
    // autoButtonToggled.
    connect(m_autoButton, &QPushButton::toggled, this, &PerformanceRecallView::autoButtonToggled);

    ModelMemAPI::PerformanceSummary summary;
    model->currentPerformanceSummary(&summary);
    // With no performance held the name label is cleared, whatever name the summary carries.
    showName(summary.hasPerformance ? summary.name : QString());

    // Fills the buttons and status lines once from the model's current state; after this only the
    // callbacks update them.
    updateButtons(model->connectionState());
    updateStatus();
}

PerformanceRecallView::~PerformanceRecallView()
{
    model()->removeAssistant(this);
}

void PerformanceRecallView::sendButtonClicked()
{
    // With no communication manager the click does nothing.
    if (ModelCommunicationManager *manager = model()->manager())
        manager->sendPerformance();
}

void PerformanceRecallView::receiveButtonClicked()
{
    if (ModelCommunicationManager *manager = model()->manager())
        manager->requestPerformance();
}

void PerformanceRecallView::autoButtonToggled(bool checked)
{
    // Writes the parameter as 1 or 0; the switch's ON/OFF text is set only here in
    // automaticSendReceiveChanged and in the constructor, not by this slot.
    model()->setIntCurrent(kAutomaticSendReceive, checked ? 1 : 0, false);
}

void PerformanceRecallView::updateButtons(int connectionState)
{
    ModelMemAPI::PerformanceSummary summary;
    model()->currentPerformanceSummary(&summary);
    // Sending needs an online link and a held performance; receiving needs only the link. E.g.
    // online with no performance: Send disabled, Receive enabled.
    m_sendButton->setEnabled(connectionState == kOnline && summary.hasPerformance);
    m_receiveButton->setEnabled(connectionState == kOnline);
}

void PerformanceRecallView::updateStatus()
{
    ModelMemAPI::PerformanceSummary summary;
    model()->currentPerformanceSummary(&summary);
    m_receivedAtLabel->setText(summary.hasPerformance ? PerformanceRecallView::tr("Received at") : QString());
    // "*" marks a performance received since the last library load or save.
    if (model()->performanceDataEditFlag() != 0)
        m_dateLabel->setText(summary.hasPerformance ? summary.date + PerformanceRecallView::tr(" *")
                                                    : PerformanceRecallView::tr("*"));
    else
        m_dateLabel->setText(summary.hasPerformance ? summary.date : QString());
}

void PerformanceRecallView::connectionStateChanged(int state)
{
    // Only the buttons depend on the link; the labels are left as they are.
    updateButtons(state);
}

void PerformanceRecallView::performanceDataEditFlagChanged(int)
{
    updateStatus();
}

void PerformanceRecallView::performanceNameChanged(const QString &name)
{
    // Send depends on whether a performance is held, so the buttons are checked again along with
    // the name.
    updateButtons(model()->connectionState());
    showName(name);
}

void PerformanceRecallView::showName(const QString &name)
{
    m_nameLabel->setText(name);
    // The instrument pads a name to its field's width; a screen reader hears the name alone.
    m_nameLabel->setAccessibleName(name.trimmed());
}

void PerformanceRecallView::performanceDataAcquisitionDateChanged(const QString &)
{
    // Refreshes both the buttons and the status lines, since each reads the summary.
    updateButtons(model()->connectionState());
    updateStatus();
}

void PerformanceRecallView::automaticSendReceiveChanged(bool on)
{
    m_autoButton->setText(on ? PerformanceRecallView::tr("ON") : PerformanceRecallView::tr("OFF"));
    // When the state changes, setChecked emits toggled, which passes through autoButtonToggled and
    // writes the same value to the parameter again.
    m_autoButton->setChecked(on);
}

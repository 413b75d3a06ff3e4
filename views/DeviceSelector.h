#pragma once

#include "views/DrawnTextSource.h"

#include <QStringList>
#include <QWidget>

class DeviceListBackgroundView;
class DeviceListWidget;

// The instrument chooser of the Setup page: a box showing the chosen device that opens a
// list of the attached ones.
class DeviceSelector : public QWidget, public DrawnTextSource
{
    Q_OBJECT

public:
    // The open list lives in a layer over popupParent, so it can reach beyond the page.
    DeviceSelector(QWidget *parent, QWidget *popupParent);
    ~DeviceSelector() override;

    void setItems(const QStringList &names, int currentIndex);
    // Shown, dimmed, while no row is current: the chosen instrument that is no longer there.
    void setAbsentText(const QString &text);
    void showList(bool show);
    // The user chose row: tell unless it is the current one (or alwaysNotify), then close.
    void choose(int row);

    int currentIndex() const { return m_currentIndex; }
    QString currentText() const;
    bool isListShown() const;
    void setAlwaysNotify(bool on) { m_alwaysNotify = on; }
    bool alwaysNotify() const { return m_alwaysNotify; }
    DeviceListWidget *listWidget() const { return m_list; }
    DeviceListBackgroundView *backgroundView() const { return m_background; }

    QVector<Text> drawnTexts() const override;

signals:
    void selectionChanged(int index);
    // The list opened or closed.
    void listShown(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The chosen name, or the dimmed one of an instrument that went away.
    QString shownText() const;

    DeviceListBackgroundView *m_background;
    DeviceListWidget *m_list;
    QWidget *m_page;
    int m_currentIndex = -1;
    QString m_absentText;
    bool m_alwaysNotify = false;
    bool m_closingList = false;
};

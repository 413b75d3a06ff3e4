#pragma once

#include <QLabel>
#include <QPixmap>

// One song tile: the song's name and a handle that says it can be dragged away.
class SongItemWidget : public QLabel
{
    Q_OBJECT

public:
    explicit SongItemWidget(QWidget *parent);

    // The list's current tile carries the focus ring while the list has the keyboard.
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_dragIcon;
    bool m_current = false;
};

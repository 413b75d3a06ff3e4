#pragma once

#include <QLabel>
#include <QPixmap>

// One song tile: the song's name and a handle that says it can be dragged away.
class SongItemWidget : public QLabel
{
    Q_OBJECT

public:
    explicit SongItemWidget(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_dragIcon;
};

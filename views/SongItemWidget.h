#pragma once

#include "views/DrawnTextSource.h"

#include <QLabel>

// One song tile: the song's name and a handle that says it can be dragged away.
class SongItemWidget : public QLabel, public DrawnTextSource
{
    Q_OBJECT

public:
    explicit SongItemWidget(QWidget *parent);

    // The list's current tile carries the focus ring while the list has the keyboard.
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    // The name, cut at its end where it is longer than the tile.
    QVector<Text> drawnTexts() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_current = false;
};

#pragma once

#include <QScrollArea>

// The scrolling strip of song tiles: horizontal only, with the program's scroll bar. While
// not enabled (the instrument is offline) neither the wheel nor the scroll bar moves it.
class SongItemListView : public QScrollArea
{
    Q_OBJECT

public:
    SongItemListView(QWidget *parent, int scrollBarHeight);

    QWidget *contentWidget() const { return m_content; }
    void setListEnabled(bool enabled);
    bool isListEnabled() const { return m_listEnabled; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QWidget *m_content;
    int m_scrollBarHeight;
    bool m_listEnabled = false;
};

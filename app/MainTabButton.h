#pragma once

#include "views/DrawnTextSource.h"

#include <QPushButton>
#include <QStringList>

// One of the five tabs along the bottom of the window; its label has one or two lines.
class MainTabButton : public QPushButton, public DrawnTextSource
{
    Q_OBJECT

public:
    MainTabButton(QWidget *parent, int index);

    void setLabel(const QString &text);
    int index() const { return m_index; }
    const QStringList &lines() const { return m_lines; }
    QVector<Text> drawnTexts() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_index;
    QStringList m_lines;
};

#pragma once

#include <QWidget>

// An empty page of the page area's size, holding a tab's place until its page exists.
class PlaceholderPage : public QWidget
{
    Q_OBJECT

public:
    explicit PlaceholderPage(QWidget *parent);
};

#pragma once

#include <QApplication>

// The program's application object.
class CApplication : public QApplication
{
    Q_OBJECT

public:
    CApplication(int &argc, char **argv) : QApplication(argc, argv) {}
};

#pragma once

#include "views/LineEdit.h"

// The file page's name and location fields: white text on black, no frame.
class FileNameLineEdit : public LineEdit
{
    Q_OBJECT

public:
    explicit FileNameLineEdit(QWidget *parent);
};

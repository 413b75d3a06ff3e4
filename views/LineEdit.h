#pragma once

#include "views/nativeedit/NativeEdit.h"

#include <QLineEdit>

// A line edit that shows its text in Qt but takes typed text through the in-place editor,
// where the platform's input methods work. Read-only for Qt itself.
class LineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit LineEdit(QWidget *parent);
    ~LineEdit() override;

    bool isEditing() const { return m_nativeEdit != nullptr; }
    NativeEditHandle nativeEdit() const { return m_nativeEdit; }
    // Ends an open edit as Enter or Escape would.
    void commitEdit();
    void cancelEdit();

    bool event(QEvent *event) override;

signals:
    // Return in the field, or in its editor once the typed text is in.
    void submitted();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void openNativeEditor();

    NativeEditHandle m_nativeEdit = nullptr;
    QString m_savedText;
    bool m_busy = false;
};

#pragma once

#include "memapi/IMemAPI.h"

#include <QPointer>
#include <QWidget>

class QCloseEvent;

// The widget a host window places and sizes: it answers which parameter is under a point,
// opens files handed over from outside and decides whether the window may close.
class Editor : public QWidget
{
    Q_OBJECT

public:
    explicit Editor(void *host);

    // The parameter of the proxy widget at (x, y); kInvalidParamId with *pResult false when
    // there is none.
    virtual ParamId getParamIdAt(int x, int y, bool *pResult = nullptr);
    virtual void firstHook() {}
    virtual void secondHook() {}
    virtual bool handleNativeEvent(const QByteArray &eventType, void *message, long *result);
    // Called once, after the host has placed the editor and set its own size.
    virtual void hostWindowReady() {}
    virtual bool openFile(const QString &path);
    virtual bool canClose(QCloseEvent *event);

    // An optional menu bar the host places above the editor.
    QWidget *menuBar() const { return m_menuBar; }

signals:
    void menuBarChanged();

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
    void *host() const { return m_host; }

private:
    void *m_host;
    QPointer<QWidget> m_menuBar;
};

/*
 * A host-facing editor base whose hooks do nothing by default: native events are not handled,
 * files are not opened, and closing is always allowed.
 */
#include "app/Editor.h"

#include "memapi/MemProxy.h"

Editor::Editor(void *host) : QWidget(nullptr), m_host(host) {}

ParamId Editor::getParamIdAt(int x, int y, bool *pResult)
{
    // The result is null when no child is at the point or the child is not a MemProxy; a detached
    // proxy also counts as none.
    const MemProxy *proxy = dynamic_cast<const MemProxy *>(childAt(x, y));
    const bool found = proxy && proxy->isAttached();
    if (pResult)
        *pResult = found;
    return found ? proxy->paramId() : kInvalidParamId;
}

bool Editor::handleNativeEvent(const QByteArray &, void *, long *)
{
    return false;
}

bool Editor::openFile(const QString &)
{
    return false;
}

bool Editor::canClose(QCloseEvent *)
{
    return true;
}

bool Editor::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    // Routes Qt's native events through the virtual hook, so subclasses override one method only.
    return handleNativeEvent(eventType, message, result);
}

#pragma once

#include <QByteArray>

// A performance as the instrument sends it: header bulk dump, data blocks (the name block
// first) and footer. blockCount counts the data blocks, name block included.
QByteArray buildPerformance(const QByteArray &name, int blockCount, int dataBytesPerBlock);

// The performance the virtual instrument holds when no folder gives it one.
QByteArray demoPerformance();

#pragma once

#include <QByteArray>
#include <QString>

class ModelMemAPI;

// Library files for the tests, built byte for byte as the program writes them, so that a test
// needs neither a model nor an instrument to make one.
namespace LibraryFixtures {

QByteArray littleEndian(qint32 value);
QByteArray record(qint32 id, const QByteArray &payload);
QByteArray intRecord(qint32 id, qint32 value);
// The container around records.
QByteArray container(const QByteArray &records);
// The records of a file naming the instrument device, holding a performance called name:
// performance when given, else a small one built under that name.
QByteArray namedRecords(const QByteArray &name, qint32 format = 0x01000000, qint32 protocol = 0x01030000,
                        const QByteArray &device = "Nowhere", const QByteArray &performance = QByteArray());
// Writes a library holding a performance called name; false when it cannot.
bool writeLibrary(const QString &path, const QByteArray &name = "Test Pad");
// Gives a model a performance called name, as if it had been received, so that it has
// something to save.
void givePerformance(ModelMemAPI *model, const QByteArray &name = "Test Pad");

} // namespace LibraryFixtures

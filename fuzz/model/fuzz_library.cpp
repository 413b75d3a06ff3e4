// Any bytes as a library file: read as a container and, when that succeeds, decoded and
// loaded into a model, as opening the file would.
#include "model/LibraryFile.h"
#include "model/ModelMemAPI.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QStandardPaths>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// One application and one model for the whole run: a model starts threads and reads settings.
ModelMemAPI &model()
{
    static ModelMemAPI *instance = [] {
        // Settings and the song export folder go to a scratch folder, never the user's.
        static QByteArray scratch = QDir::tempPath().toLocal8Bit() + "/fuzz_library_XXXXXX";
        if (!mkdtemp(scratch.data()))
            abort();
        qputenv("HOME", scratch);
        qputenv("XDG_DATA_HOME", scratch);
        QStandardPaths::setTestModeEnabled(true);
        static int argc = 1;
        static char name[] = "fuzz_library";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        auto *m = new ModelMemAPI();
        m->completeRegistration();
        return m;
    }();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ModelMemAPI &target = model();
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    QByteArray records;
    if (!LibraryFile::read(file, &records) || records.isEmpty())
        return 0;
    LibraryFile::decodeRecords(records);
    QDataStream stream(records);
    LibraryFile::prepareStream(stream);
    target.loadCurrentValues(stream, LibraryFile::kFlagMask, {});
    return 0;
}

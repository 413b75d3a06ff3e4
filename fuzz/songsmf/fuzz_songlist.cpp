// Song list blocks handed to the model, sorted in every order and looked up by number.
#include "model/ModelMemAPI.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {
ModelMemAPI *model = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Nothing of the user's: test settings and a song folder of our own.
    QStandardPaths::setTestModeEnabled(true);
    static QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    model = new ModelMemAPI();
    model->completeRegistration();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Read in place, so a read past the fuzzer's buffer is caught.
    const QByteArray block = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    model->readSongList(block);
    const int first = size > 0 ? data[0] : 0;
    model->setSortMode(first % 7);
    model->setSortMode((first / 7) % 6);
    bool found = false;
    model->songName(first, &found);
    return 0;
}

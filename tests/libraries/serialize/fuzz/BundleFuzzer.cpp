// Feeds arbitrary bytes to the project bundle reader as a project file from disk.

#include "FuzzSupport.h"

#include "serialize/Bundle.h"
#include "serialize/ObjectStorage.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QString bundlePath()
{
    static QTemporaryDir folder;
    return folder.filePath(QStringLiteral("fuzz.zvrj"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SerializeFuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QString const path = bundlePath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<char const*>(data), static_cast<qint64>(size));
    }
    State::GetBundleVersion(path);
    Serialize::ObjectStorage storage;
    SerializeFuzz::deleteGraph(State::ReadBundle(path, storage, [](Serialize::ISerializable const*) { return true; }));
    return 0;
}

/*
 * Loads a whole file into memory, parses it as JSON and accepts only an object at the top level,
 * logging the reason for each refusal.
 */
#include "PresetFile.h"

#include "Korrin/Core/PropertyJson.h"

#include <glog/logging.h>

#include <QFile>

namespace Korrin {
namespace ClientAPI {

bool ReadPresetFile(const Korrin::ioPath& file, const std::string& what, Core::Property& root)
{
    QFile in(QString::fromStdString(file.utf8string()));
    if (file.empty() || !in.open(QIODevice::ReadOnly)) {
        LOG(ERROR) << "Can not read the " << what << " " << file.utf8string();
        return false;
    }
    const QByteArray text = in.readAll();
    // readAll() returns whatever it got before a failure, so without this check a partly read file
    // would be reported as invalid JSON.
    if (in.error() != QFileDevice::NoError) {
        LOG(ERROR) << "Can not read the " << what << " " << file.utf8string() << ": " << in.errorString().toStdString();
        return false;
    }
    try {
        root = Core::PropertyJson::Read(text.toStdString());
    } catch (const Core::PropertyException& fault) {
        LOG(ERROR) << "The " << what << " " << file.utf8string() << " is not valid JSON: " << fault.what();
        return false;
    }
    // `root` already holds the parsed value here, so callers may use it only after true.
    if (root.GetType() != Core::Property::TypeObject) {
        LOG(ERROR) << "The " << what << " " << file.utf8string() << " is not a JSON object";
        return false;
    }
    return true;
}

} // namespace ClientAPI
} // namespace Korrin

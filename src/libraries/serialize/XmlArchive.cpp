#include "serialize/XmlArchive.h"

#include "serialize/Deserializer.h"
#include "serialize/FormatterQDS.h"
#include "serialize/ParserQDS.h"
#include "serialize/SerializerFake.h"

#include <glog/logging.h>

#include <exception>

namespace Serialize {

IFormatter* MakeFormatter(QByteArray& bytes, IContentReceiver& receiver, std::function<void(QByteArray const&)> drain)
{
    return new FormatterQDS(bytes, receiver, std::move(drain));
}

IParser* MakeParser(QByteArray const& bytes, IContentExtractor& extractor, ObjectStorage& storage)
{
    return new ParserQDS(bytes, extractor, storage);
}

namespace {

// The objects reachable from the root through pointers and by-value members.
Resolver reachableFrom(ISerializable const* root)
{
    Resolver reached;
    Predeclarator list;
    SerializerFake<ISerializer> walk(reached, list);
    (walk) & root;
    return reached;
}

} // namespace

ISerializable* ReadArchive(QByteArray const& bytes, IContentExtractor& extractor, ObjectStorage& storage,
    std::function<bool(ISerializable const*)> const& accepts)
{
    ParserQDS parser(bytes, extractor, storage);
    if (parser.HasError()) {
        LOG(WARNING) << "Archive not read: " << parser.ErrorString().toStdString();
        return nullptr;
    }
    Deserializer reader(parser);
    ISerializable* root = nullptr;
    try {
        (reader) & root;
    } catch (std::exception const& error) {
        // The reader has already deleted what it created.
        LOG(WARNING) << "Archive not read: " << error.what();
        return nullptr;
    } catch (...) {
        LOG(WARNING) << "Archive not read: unknown failure";
        return nullptr;
    }

    // Our writer puts into an archive exactly the objects its root reaches. Anything else (an object nobody points
    // at, two bodies under one id) could only be kept by pointers into objects the caller does not know about.
    char const* refusal = nullptr;
    try {
        if (!root) {
            refusal = "it has no root";
        } else if (parser.UnreadNumbers() != 0) {
            // Our writer writes every number in range; one that does not read would leave its field at a value the
            // archive does not hold, such as a time of 0 that reorders clips.
            refusal = "a number in it does not read";
        } else if (!accepts(root)) {
            refusal = "its root is of another class";
        } else {
            Resolver const reached = reachableFrom(root);
            for (ISerializable* object : reader.CreatedObjects())
                if (reached.find(object->GetObjectId()) != object)
                    refusal = "it holds objects its root does not reach";
        }
    } catch (...) {
        refusal = "its objects cannot be walked";
    }
    if (!refusal)
        return root;
    LOG(WARNING) << "Archive not read: " << refusal;
    for (ISerializable* object : reader.CreatedObjects())
        delete object;
    return nullptr;
}

} // namespace Serialize

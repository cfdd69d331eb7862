#pragma once

class QString;

namespace Types {
class Image;
}

namespace Serialize {

// Where the pictures of an archive being read come from.
class IContentExtractor
{
public:
    // A new picture that the caller takes over, or null when the name stores none.
    virtual Types::Image* GetImage(QString const& name) = 0;
    virtual ~IContentExtractor();
};

} // namespace Serialize

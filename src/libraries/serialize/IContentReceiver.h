#pragma once

class QString;

namespace Types {
class Image;
}

namespace Serialize {

// Where the pictures of an archive being written go.
class IContentReceiver
{
public:
    // Stores the picture (null allowed) and returns the name it is stored under; the string lives as long as the
    // receiver.
    virtual QString const& PutImage(Types::Image const* image) = 0;
    virtual ~IContentReceiver();
};

} // namespace Serialize

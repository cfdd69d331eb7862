#pragma once

class QString;
class QStringList;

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
    // Told, before the archive's first picture is asked for, the name each picture element of the archive holds (a
    // name may come more than once): false refuses the archive. Every extractor admits all unless it has a budget.
    virtual bool AdmitPictures(QStringList const& names);
    virtual ~IContentExtractor();
};

} // namespace Serialize

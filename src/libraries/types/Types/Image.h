#pragma once

#include <QPixmap>

namespace Types {

// A picture value referenced from records by pointer (a clip's preview, a range's thumbnail).
class Image : public QPixmap
{
public:
    using QPixmap::QPixmap;
    Image() = default;
    Image(QPixmap const& picture)
        : QPixmap(picture)
    { }
};

} // namespace Types

#pragma once

// The sizes an XML archive may have. They are checked over the raw bytes in one pass before the document is parsed,
// so a hostile document costs neither the parser's memory (an object for every element) nor its time (the check for
// duplicate attributes is quadratic in the attributes of one element). The bounds leave a wide margin over the
// archive of a project of 10,000 clips.

#include <QByteArray>
#include <QString>

namespace Serialize {

class XmlBounds
{
public:
    static constexpr int maxElements = 2000000;
    static constexpr int maxAttributes = 64; // of one element; an archive element has at most four
    static constexpr int maxValueLength = 1 << 20; // bytes of one attribute value or one run of text

    // Empty when the document keeps within the bounds, else which bound it exceeds.
    static QString Check(QByteArray const& bytes);
};

} // namespace Serialize

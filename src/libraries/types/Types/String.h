#pragma once

#include <QString>

namespace Types {

// A shared string value. Records point at strings owned elsewhere (a controller, an archive's object storage): two
// records hold the same path when they hold the same pointer.
class String : public QString
{
public:
    using QString::QString;
    String() = default;
    String(QString const& text)
        : QString(text)
    { }
};

} // namespace Types

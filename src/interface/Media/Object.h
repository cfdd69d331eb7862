#pragma once

namespace Media {

// The common base of the media records. Its one value is 0 in every new record and travels with copies; nothing
// gives it another value yet, and no archive or log carries it.
class Object
{
public:
    long long userData = 0;
};

} // namespace Media

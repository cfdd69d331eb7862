#pragma once

#include "Message/Types.h"
#include "Types/Archived.h"

#include <string>

namespace State {

// One export in progress: the chosen preset's identifiers, the output frame size, progress, size and time figures and
// the error text. The export dialog owns it and resets it before each export. A run-time record: archives hold an
// empty body, only the log shows fields.
template <class T> class ExportState : public Serialize::ISerializable
{
    SPLICERLY_ARCHIVED_TEMPLATE(ExportState, "ExportState")

public:
    // A change of progress or elapsed time alone is routine and logged one band lower.
    static bool isSignificantChange(const ExportState* old, const ExportState* now);

    const T* target = nullptr;
    bool isStarted = false;
    bool isFinished = false; // ended, successfully or not
    bool isAborted = false;
    bool isFailed = false;
    std::string presetId;
    std::string formatId;
    std::string videoCodecId;
    std::string audioCodecId;
    std::string errorMessage; // UTF-8
    double progress = 0.0; // 0.0 to 1.0
    int width = 0;
    int height = 0;
    long long estimatedSize = 0; // bytes
    long long elapsedTime = 0; // seconds
};

template <class T> bool ExportState<T>::isSignificantChange(const ExportState* old, const ExportState* now)
{
    return old->target != now->target || old->isStarted != now->isStarted || old->isFinished != now->isFinished
        || old->isAborted != now->isAborted || old->isFailed != now->isFailed || old->presetId != now->presetId
        || old->formatId != now->formatId || old->videoCodecId != now->videoCodecId
        || old->audioCodecId != now->audioCodecId || old->errorMessage != now->errorMessage || old->width != now->width
        || old->height != now->height || old->estimatedSize != now->estimatedSize;
}

template <class T> template <class Archive> void ExportState<T>::InteractionWithArchive(Archive& archive)
{
    if constexpr (Types::Archived::isLogging<Archive>) {
        Types::Archived::field(archive, "target", target);
        Types::Archived::field(archive, "isStarted", isStarted);
        Types::Archived::field(archive, "isFinished", isFinished);
        Types::Archived::field(archive, "isAborted", isAborted);
        Types::Archived::field(archive, "isFailed", isFailed);
        Types::Archived::field(archive, "presetId", presetId);
        Types::Archived::field(archive, "formatId", formatId);
        Types::Archived::field(archive, "videoCodecId", videoCodecId);
        Types::Archived::field(archive, "audioCodecId", audioCodecId);
        Types::Archived::field(archive, "errorMessage", errorMessage);
        Types::Archived::field(archive, "progress", progress);
        Types::Archived::field(archive, "width", width);
        Types::Archived::field(archive, "height", height);
        Types::Archived::field(archive, "estimatedSize", estimatedSize);
        Types::Archived::field(archive, "elapsedTime", elapsedTime);
    }
}

} // namespace State

namespace Message::Types::Details {
// Export traffic belongs in the informational log; routine progress changes fall to level 20.
template <class T> struct BaseLevel<State::ExportState<T>>
{
    static constexpr int value = 10;
};
} // namespace Message::Types::Details

namespace Timeline {
class Object;
}

// The model's export state is compiled once, in Model/RecordArchives.cpp.
// Its registration is defined with the model's others, in Model/ArchiveUnit.cpp.
template <> const Serialize::Registrator State::ExportState<Timeline::Object>::s_registrator;
extern template class State::ExportState<Timeline::Object>;

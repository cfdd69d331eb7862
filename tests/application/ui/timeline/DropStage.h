// Drags onto the timeline scene as the graphics view hands them over (scene drag events at a scene point, from a widget
// of this program or from outside), and a log of the requests the scene sends to the timeline's owner.
#pragma once

#include "Message/Subscriber.h"
#include "Model/DragData.h"
#include "Timeline/Requests.h"
#include "Types/String.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace TimelineViewTest {

// The requests addressed to one timeline, in the order sent, as text: "file <path> @<position>",
// "transition <clip index> <duration>", "title <position> <duration> track <n> preset|none",
// "clip <path> track <n> level <n> @<position> select|keep", "split <clip index>:<offset> ...". Clips are named by
// their index in `clips`, "?" when unknown. The handler runs before the timeline's owner, or after it, so it reads
// nothing the owner may have taken over.
class RequestLog : public Message::Subscriber<Timeline::FileAddRequest, Timeline::TitleAddRequest,
                       Timeline::TransitionAddRequest, Timeline::ClipAddRequest, Timeline::SplitRequest>
{
public:
    explicit RequestLog(const Timeline::Object* timeline)
        : Message::Details::Agent("RequestLog", false)
    {
        subscribe(timeline);
    }

    std::vector<const Timeline::Clip*> clips;
    std::vector<std::string> lines;

protected:
    std::string name(const Timeline::Clip* clip) const
    {
        for (std::size_t i = 0; i < clips.size(); ++i) {
            if (clips[i] == clip)
                return std::to_string(i);
        }
        return "?";
    }
    static std::string text(const Types::String* path) { return path ? path->toStdString() : "(null)"; }
    void notify(const Timeline::FileAddRequest& r) override
    {
        lines.push_back("file " + text(r.path) + " @" + std::to_string(r.position));
    }
    void notify(const Timeline::TitleAddRequest& r) override
    {
        lines.push_back("title " + std::to_string(r.position) + " " + std::to_string(r.duration) + " track "
            + std::to_string(r.track) + (r.preset ? " preset" : " none"));
    }
    void notify(const Timeline::TransitionAddRequest& r) override
    {
        lines.push_back(
            "transition " + name(r.clip) + " " + std::to_string(r.duration) + (r.transition ? "" : " none"));
    }
    void notify(const Timeline::ClipAddRequest& r) override
    {
        lines.push_back("clip " + text(r.path) + " track " + std::to_string(r.track) + " level "
            + std::to_string(r.level) + " @" + std::to_string(r.position) + (r.select ? " select" : " keep"));
    }
    void notify(const Timeline::SplitRequest& r) override
    {
        std::string line = "split";
        for (const auto& [clip, offset] : r.offsets)
            line += " " + name(clip) + ":" + std::to_string(offset);
        lines.push_back(line);
    }
};

// The mime data of a drag from a collection panel: the record written under its type.
template <class Record> std::unique_ptr<QMimeData> recordDrag(const Record& record)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(Record::mimeType, DragData::write(record));
    return data;
}

// Hands a drag event to the scene as the view does; whether the scene accepted it. `source` is the widget the drag
// started from, null for a drag from another program.
inline bool sendDrag(QGraphicsScene* scene, QEvent::Type type, const QMimeData* data, const QPointF& at,
    QWidget* source, Qt::DropAction* action = nullptr)
{
    QGraphicsSceneDragDropEvent event(type);
    event.setMimeData(data);
    event.setScenePos(at);
    event.setSource(source);
    event.setPossibleActions(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    event.setProposedAction(Qt::MoveAction);
    event.setDropAction(Qt::MoveAction);
    event.setButtons(Qt::LeftButton);
    QCoreApplication::sendEvent(scene, &event);
    if (action)
        *action = event.dropAction();
    return event.isAccepted();
}

// A whole drag: enter and moves at each point, then a drop at the last one; whether the drop was accepted.
inline bool dragAndDrop(QGraphicsScene* scene, const QMimeData* data, const std::vector<QPointF>& path, QWidget* source)
{
    sendDrag(scene, QEvent::GraphicsSceneDragEnter, data, path.front(), source);
    for (const QPointF& point : path)
        sendDrag(scene, QEvent::GraphicsSceneDragMove, data, point, source);
    return sendDrag(scene, QEvent::GraphicsSceneDrop, data, path.back(), source);
}

} // namespace TimelineViewTest

// Draws the preview pictures of the built-in titles: each preset, as the registration builds it from the stock
// pictures, drawn through the title provider at the moment it is fully shown, over a dark backdrop, scaled to the
// preview size and written as <output folder>/<key>.png. For each item it prints where it falls in the 1280 x 720
// frame of titles, so the authors of the stock pictures can check that a picture frames its text.
//
// Usage: title_previews <output folder>  (SPLICERLY_RESOURCES names the folder that holds resources/samples/)

#include "logic/Overlay/Registrator.h"
#include "logic/Overlay/TitleOverlayProvider.h"

#include "EditorCollection/Requests.h"
#include "Message/Subscriber.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTimeLine>

#include <cstdio>
#include <vector>

namespace {

const QSize frame(1280, 720);
const QSize previewSize(160, 90);
const int titleLength = 12000;

// Most titles are fully shown half-way; a typed text once typed, a zooming one at its normal size.
int fullyShown(const std::string& key)
{
    if (key == "Typewriter" || key == "ZoomOut")
        return titleLength - 1;
    if (key == "ZoomIn")
        return 0;
    return titleLength / 2;
}

class Presets : public Message::Subscriber<EditorCollection::RegisterItemRequest<Overlay::Preset>>
{
public:
    Presets()
        : Message::Details::Agent("TitlePreviews")
    {
        subscribe(static_cast<const Overlay::Preset*>(nullptr));
    }
    void notify(const EditorCollection::RegisterItemRequest<Overlay::Preset>& request) override
    {
        records.push_back(request.item);
    }
    std::vector<const Overlay::Preset*> records;
};

QImage draw(const Overlay::Preset& preset)
{
    QTimeLine line(titleLength);
    line.setEasingCurve(QEasingCurve::Linear);
    line.setFrameRange(0, titleLength);
    QGraphicsScene scene(QRectF(QPointF(0, 0), frame));
    TitleOverlayProvider::instance().createOverlayPreset(preset, 0, titleLength, &line, &scene);
    line.setCurrentTime(fullyShown(preset.tag));

    int index = 0;
    for (QGraphicsItem* item : scene.items(Qt::AscendingOrder)) {
        const QRectF r = item->sceneBoundingRect();
        std::printf("%s %d %s %.0f %.0f %.0f %.0f\n", preset.tag.c_str(), ++index,
            item->isVisible() ? "shown" : "hidden", r.left(), r.top(), r.right(), r.bottom());
    }

    QImage picture(frame, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0x20, 0x24, 0x2c));
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    scene.render(&painter, QRectF(QPointF(0, 0), frame), scene.sceneRect());
    painter.end();
    return picture.scaled(previewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: title_previews <output folder>\n");
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(output.path())) {
        std::fprintf(stderr, "title_previews: can not make %s\n", argv[1]);
        return 1;
    }
    Presets presets;
    Overlay::Register();
    for (const Overlay::Preset* preset : presets.records) {
        const QString path = output.filePath(QString::fromStdString(preset->tag) + QStringLiteral(".png"));
        if (!draw(*preset).save(path, "PNG")) {
            std::fprintf(stderr, "title_previews: can not write %s\n", qPrintable(path));
            return 1;
        }
    }
    return presets.records.size() == 23 ? 0 : 1;
}
